#include "path_text.h"

#include "utf8_valid.h"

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
    const std::wstring& wide = path.native();
    std::string out;
    out.reserve(wide.size());
    auto append_code_point = [&out](char32_t c) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    };
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(wide[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < wide.size() &&
            static_cast<char16_t>(wide[i + 1]) >= 0xDC00 &&
            static_cast<char16_t>(wide[i + 1]) <= 0xDFFF) {
            const char32_t low = static_cast<char16_t>(wide[i + 1]);
            append_code_point(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            append_code_point(0xFFFD);
        } else {
            append_code_point(unit);
        }
    }
    return out;
#else
    // POSIX paths are bytes; the system gives them no encoding, so they are read as UTF-8.
    return utf8_lossy(path.native());
#endif
}

}  // namespace qm
