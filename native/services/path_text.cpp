#include "path_text.h"

#include "utf8_valid.h"
#ifdef _WIN32
#include "wide_text.h"
#endif

#include <cstddef>
#include <cstdint>

namespace qm {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    std::size_t run_start = 0;
    while (pos < bytes.size()) {
        if (static_cast<std::uint8_t>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        std::size_t bad_len = 0;
        const std::size_t len = utf8_sequence_length(bytes, pos, bad_len);
        if (len != 0) {
            pos += len;
            continue;
        }
        out.append(bytes.substr(run_start, pos - run_start));
        out.append(kReplacement);
        pos += bad_len;
        run_start = pos;
    }
    out.append(bytes.substr(run_start));
    return out;
}

std::string path_to_text(const std::filesystem::path& path) {
#ifdef _WIN32
    // Windows paths are UTF-16 that may hold unpaired surrogates; each of those becomes U+FFFD.
    return utf8_from_wide(path.native());
#else
    // POSIX paths are bytes; the system gives them no encoding, so they are read as UTF-8.
    return utf8_lossy(path.native());
#endif
}

std::filesystem::path path_from_text(std::string_view text) {
#ifdef _WIN32
    // A narrow string would be read in the ANSI code page, not as UTF-8.
    return std::filesystem::path(wide_from_utf8(text));
#else
    return std::filesystem::path(std::string(text));
#endif
}

}  // namespace qm
