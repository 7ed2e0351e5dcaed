#pragma once

#ifdef _WIN32
#include <random>
#else
#include <stdlib.h>
#include <unistd.h>
#endif

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace qm::test {

// Who may enter a TempFolder besides its owner. Tests that drop root rights to see a user's file
// errors need their folder open to others.
enum class FolderAccess { OwnerOnly, OthersMayEnter };

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    explicit TempFolder(FolderAccess access = FolderAccess::OwnerOnly) {
#ifdef _WIN32
        // The Windows tests never drop rights, so who may enter makes no difference there.
        (void)access;
        // Windows has no mkdtemp; creating the folder fails when the name is taken.
        std::random_device random;
        do {
            m_path = std::filesystem::temp_directory_path() /
                     ("qm-test-" + std::to_string(random()) + std::to_string(random()));
        } while (!std::filesystem::create_directory(m_path));
#else
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-test-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        if (access == FolderAccess::OthersMayEnter) {
            using std::filesystem::perms;
            std::filesystem::permissions(m_path, perms::owner_all | perms::group_read |
                                                     perms::group_exec | perms::others_read |
                                                     perms::others_exec);
        }
#endif
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

    const std::filesystem::path& path() const {
        return m_path;
    }

    // Writes `bytes` to `name` inside the folder, creating the folders on the way.
    std::filesystem::path write(const std::filesystem::path& name, const std::string& bytes) const {
        const std::filesystem::path file = m_path / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    // Makes a file `name` of `size` zero bytes that takes no disk space.
    std::filesystem::path sparse(const std::filesystem::path& name, std::uintmax_t size) const {
        const std::filesystem::path file = write(name, "");
        std::filesystem::resize_file(file, size);
        return file;
    }

    // Creates the folder `name` inside the folder, with its parents.
    std::filesystem::path mkdir(const std::filesystem::path& name) const {
        std::filesystem::create_directories(m_path / name);
        return m_path / name;
    }

private:
    std::filesystem::path m_path;
};

// The whole content of a file, or "<missing>" when it cannot be read.
inline std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return "<missing>";
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the rest of a scope in another working directory.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& dir)
        : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;
    ~WorkingDirectory() { std::filesystem::current_path(m_previous); }

private:
    std::filesystem::path m_previous;
};

}  // namespace qm::test
