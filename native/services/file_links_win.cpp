#include <windows.h>

#include "file_links.h"

namespace qm {

namespace {

// Windows' C++ library reads every link as what it leads to, so the entry's own attributes and
// reparse tag are asked for. 0 when nothing is there, -1 when the entry cannot be looked at.
int link_state(const std::filesystem::path& path) {
    WIN32_FIND_DATAW data{};
    const HANDLE find =
        ::FindFirstFileExW(path.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? 0 : -1;
    }
    ::FindClose(find);
    // For a reparse point, dwReserved0 holds its tag.
    return (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                   IsReparseTagNameSurrogate(data.dwReserved0)
               ? 1
               : 0;
}

}  // namespace

bool is_link_entry(const std::filesystem::directory_entry& entry) {
    return link_state(entry.path()) != 0;
}

bool is_link(const std::filesystem::path& path) {
    return link_state(path) == 1;
}

}  // namespace qm
