#include <windows.h>

#include <shlobj.h>

#include "settings_store.h"

namespace qm {

Result<std::filesystem::path> user_data_dir() {
    // The roaming folder follows the user between the machines of a domain, as settings should.
    wchar_t* folder = nullptr;
    const HRESULT result =
        ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder);
    if (FAILED(result) || folder == nullptr || folder[0] == L'\0') {
        ::CoTaskMemFree(folder);
        return Error{"user data dir"};
    }
    std::filesystem::path dir(folder);
    ::CoTaskMemFree(folder);
    return dir / kAppIdentifier;
}

}  // namespace qm
