#include <windows.h>

#include <string>

#include "error_text.h"
#include "executable_path.h"

namespace qm {

Result<std::filesystem::path> current_executable() {
    // The name is cut to the buffer when it does not fit, so the buffer grows until it does.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return Error{error_text(
                std::error_code(static_cast<int>(::GetLastError()), std::system_category()))};
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace qm
