#include "file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace qm {

namespace {

// Closes the descriptor and removes the temporary file unless the replacement went through.
class TempFile {
public:
    TempFile(int fd, std::filesystem::path path) : m_fd(fd), m_path(std::move(path)) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        if (!m_kept) {
            ::unlink(m_path.c_str());
        }
    }

    int fd() const { return m_fd; }
    const std::filesystem::path& path() const { return m_path; }

    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    void keep() { m_kept = true; }

private:
    int m_fd;
    std::filesystem::path m_path;
    bool m_kept = false;
};

bool write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A rename would replace a file whatever its permission bits, so read-only is checked first. The
// bits are looked at as well as access(), since access() grants everything to root.
bool is_read_only(const struct stat& info, const std::filesystem::path& path) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return true;
    }
    return ::access(path.c_str(), W_OK) != 0;
}

void sync_folder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

ReplaceOutcome replace_file(const std::filesystem::path& target, std::string_view text) {
    std::error_code error;
    std::filesystem::path file = target;
    if (std::filesystem::is_symlink(target, error)) {
        // Replacing the link itself would cut it off from the file the user pointed it at.
        file = std::filesystem::weakly_canonical(target, error);
        if (error) {
            return ReplaceOutcome::Failed;
        }
    }

    struct stat info {};
    bool existed = false;
    if (::stat(file.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return ReplaceOutcome::Failed;
        }
        if (is_read_only(info, file)) {
            return ReplaceOutcome::ReadOnly;
        }
        existed = true;
    } else if (errno != ENOENT) {
        return ReplaceOutcome::Failed;
    }

    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    // A hidden name beside the file, unique to this process and attempt.
    std::string prefix = ".";
    prefix += file.filename().string();
    prefix += '.';
    prefix += std::to_string(::getpid());
    prefix += '.';
    int fd = -1;
    std::filesystem::path temp_path;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp_path = folder / (prefix + std::to_string(attempt) + ".tmp");
        fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return ReplaceOutcome::Failed;
        }
    }
    if (fd < 0) {
        return ReplaceOutcome::Failed;
    }
    TempFile temp(fd, temp_path);

    if (existed) {
        ::fchmod(temp.fd(), info.st_mode & 07777);
    }
    if (!write_all(temp.fd(), text) || ::fsync(temp.fd()) != 0 || !temp.close()) {
        return ReplaceOutcome::Failed;
    }
    if (::rename(temp.path().c_str(), file.c_str()) != 0) {
        return ReplaceOutcome::Failed;
    }
    temp.keep();
    sync_folder(folder);
    return ReplaceOutcome::Replaced;
}

}  // namespace qm
