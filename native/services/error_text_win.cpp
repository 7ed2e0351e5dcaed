/*
 * Asks Windows for the wide text of system-category codes and takes the C++ library's message for
 * the others, errno numbers among them. Both routes end in the same trimming.
 */
#include <windows.h>

#include <memory>

#include "error_text.h"
#include "path_text.h"
#include "wide_text.h"

namespace qm {

namespace {

// Removes the line break (and spaces) that system messages end with.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' ||
                             text.back() == '\t')) {
        text.pop_back();
    }
    return text;
}

struct LocalFreer {
    void operator()(wchar_t* text) const { ::LocalFree(text); }
};

std::string system_message(DWORD code) {
    wchar_t* buffer = nullptr;
    // Windows allocates the buffer and stores its address through the cast pointer. Inserts are
    // ignored because no arguments are passed for marks such as %1.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // A buffer still null after a failure is not passed to the freer.
    const std::unique_ptr<wchar_t, LocalFreer> owned(buffer);
    std::string text = length == 0 ? std::string() : trimmed(utf8_from_wide({buffer, length}));
    // Reached also by a message of blanks alone; code 5 without text gives "error 5".
    if (text.empty()) {
        return "error " + std::to_string(code);
    }
    return text;
}

}  // namespace

std::string error_text(const std::error_code& error) {
    // The C++ library would give the narrow text in the ANSI code page.
    if (error.category() == std::system_category()) {
        return system_message(static_cast<DWORD>(error.value()));
    }
    return trimmed(utf8_lossy(error.message()));
}

std::string errno_text(int error_number) {
    return error_text(std::error_code(error_number, std::generic_category()));
}

}  // namespace qm
