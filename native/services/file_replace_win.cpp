#include <windows.h>

#include <algorithm>
#include <string>

#include "file_links.h"
#include "file_replace.h"

namespace qm {

namespace {

// Closes the handle and removes the temporary file unless the replacement went through.
class TempFile {
public:
    TempFile(HANDLE handle, std::filesystem::path path)
        : m_handle(handle), m_path(std::move(path)) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        close();
        if (!m_kept) {
            ::DeleteFileW(m_path.c_str());
        }
    }

    HANDLE handle() const { return m_handle; }
    const std::filesystem::path& path() const { return m_path; }

    bool close() {
        const HANDLE handle = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle) != 0;
    }
    void keep() { m_kept = true; }

private:
    HANDLE m_handle;
    std::filesystem::path m_path;
    bool m_kept = false;
};

bool write_all(HANDLE handle, std::string_view text) {
    while (!text.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, text.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

// The file a link leads to, through every link on the way; empty when that cannot be told.
std::filesystem::path link_target(const std::filesystem::path& link) {
    const HANDLE handle =
        ::CreateFileW(link.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::wstring buffer(MAX_PATH, L'\0');
    DWORD length =
        ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = ::GetFinalPathNameByHandleW(handle, buffer.data(),
                                             static_cast<DWORD>(buffer.size()), 0);
    }
    ::CloseHandle(handle);
    if (length == 0 || length >= buffer.size()) {
        return {};
    }
    buffer.resize(length);
    return std::filesystem::path(buffer);
}

}  // namespace

ReplaceOutcome replace_file(const std::filesystem::path& target, std::string_view text) {
    std::filesystem::path file = target;
    if (is_link(target)) {
        // Replacing the link itself would cut it off from the file the user pointed it at.
        file = link_target(target);
        if (file.empty()) {
            return ReplaceOutcome::Failed;
        }
    }

    const DWORD attributes = ::GetFileAttributesW(file.c_str());
    // The new file keeps what the user set on the old one, as its permission bits on POSIX.
    DWORD kept_attributes = FILE_ATTRIBUTE_NORMAL;
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return ReplaceOutcome::Failed;
        }
        // A replacing move would go through the read-only attribute, which the user set to keep
        // the file as it is.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            return ReplaceOutcome::ReadOnly;
        }
        kept_attributes = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                        FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept_attributes == 0) {
            kept_attributes = FILE_ATTRIBUTE_NORMAL;
        }
    } else if (::GetLastError() != ERROR_FILE_NOT_FOUND) {
        return ReplaceOutcome::Failed;  // among others, a missing folder
    }

    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // A name beside the file, unique to this process and attempt.
    const std::wstring prefix =
        L"." + file.filename().native() + L"." + std::to_wstring(::GetCurrentProcessId()) + L".";
    HANDLE handle = INVALID_HANDLE_VALUE;
    std::filesystem::path temp_path;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        temp_path = folder / (prefix + std::to_wstring(attempt) + L".tmp");
        handle = ::CreateFileW(temp_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               kept_attributes, nullptr);
        if (handle == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) {
            return ReplaceOutcome::Failed;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) {
        return ReplaceOutcome::Failed;
    }
    TempFile temp(handle, temp_path);

    if (!write_all(temp.handle(), text) || !::FlushFileBuffers(temp.handle()) || !temp.close()) {
        return ReplaceOutcome::Failed;
    }
    // Fails, leaving the old file whole, while another program holds the file open without
    // letting it be replaced.
    if (!::MoveFileExW(temp.path().c_str(), file.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return ReplaceOutcome::Failed;
    }
    temp.keep();
    return ReplaceOutcome::Replaced;
}

}  // namespace qm
