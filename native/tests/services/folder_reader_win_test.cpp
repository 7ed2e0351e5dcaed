// The folder reader and its command on Windows: folder names in any script, drive roots and
// trailing separators, links and junctions, files another program holds or the user may not
// read, and the system's error texts. Wine (where these tests run in CI) cannot make links or
// junctions, nor deny access through an access-control list; those cases skip themselves there
// and run on Windows.

#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "command_table.h"
#include "error_text.h"
#include "file_links.h"
#include "folder_reader.h"
#include "json_text.h"
#include "path_text.h"
#include "settings_store.h"
#include "temp_folder.h"
#include "utf8_valid.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

class NoSettingsHost : public CommandHost {
public:
    SettingsStore& settings_store() override { return *m_store; }
    fs::path resource_dir() const override { return {}; }
    void quit_application() override {}

private:
    std::unique_ptr<SettingsStore> m_store = load_settings("Z:\\nowhere\\settings.json");
};

// Runs md_read_folder with `folder` as the page would send it, and gives the parsed reply.
Json read_folder_command(const std::string& folder) {
    NoSettingsHost host;
    const CommandReply reply = dispatch_command("md_read_folder", Json{{"folder", folder}}, host);
    EXPECT_EQ(reply.kind, ReplyKind::Success) << reply.error;
    return parse_json(reply.value.text()).value_or(Json());
}

struct NameCase {
    const char* label;
    std::string folder;  // UTF-8, as the page sends it
};

TEST(FolderReaderWindows, ReadsFoldersNamedInAnyScript) {
    const NameCase cases[] = {
        {"Japanese", "明朝"},
        {"outside the Basic Multilingual Plane", "\xF0\xA0\xAE\xB7野家"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder dir;
        const fs::path folder = dir.path() / path_from_text(c.folder);
        fs::create_directory(folder);
        std::ofstream(folder / path_from_text(c.folder + ".md"), std::ios::binary) << "# 見出し";
        const std::string text = path_to_text(folder);
        ASSERT_TRUE(text.ends_with("\\" + c.folder));
        const Json reply = read_folder_command(text);
        EXPECT_EQ(reply["folder"], text);
        ASSERT_EQ(reply["files"].size(), 1u) << reply.dump();
        EXPECT_EQ(reply["files"][0]["name"], c.folder + ".md");
        EXPECT_EQ(reply["files"][0]["path"], text + "\\" + c.folder + ".md");
        EXPECT_EQ(reply["files"][0]["content"], "# 見出し");
    }
}

TEST(FolderReaderWindows, KeepsTheFolderAsGivenWithATrailingSeparator) {
    TempFolder dir;
    dir.write("docs\\a.md", "a");
    const std::string given = path_to_text(dir.path()) + "\\docs\\";
    const Json reply = read_folder_command(given);
    EXPECT_EQ(reply["folder"], given);
    ASSERT_EQ(reply["files"].size(), 1u);
    EXPECT_EQ(reply["files"][0]["path"], given + "a.md");
}

TEST(FolderReaderWindows, ReadsTheSystemDrivesRootKeepingItAsGiven) {
    wchar_t windows[MAX_PATH];
    ASSERT_NE(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    const fs::path root_path = fs::path(windows).root_path();
    const std::string root = path_to_text(root_path);
    ASSERT_EQ(root.size(), 3u) << root;  // "C:\\"
    // A file of our own at the root, where the user may write there (under Wine; on Windows
    // only with administrator rights).
    const std::string name = "qm-root-" + std::to_string(::GetCurrentProcessId()) + ".md";
    const fs::path file = root_path / name;
    const bool written = static_cast<bool>(std::ofstream(file, std::ios::binary) << "root");
    const Json reply = read_folder_command(root);
    std::error_code ignored;
    fs::remove(file, ignored);

    EXPECT_EQ(reply["folder"], root);
    bool found = false;
    for (const Json& entry : reply["files"]) {
        EXPECT_EQ(entry["path"], root + entry["name"].get<std::string>());
        found = found || entry["name"] == name;
    }
    EXPECT_EQ(found, written);
}

TEST(FolderReaderWindows, SkipsSymbolicLinks) {
    TempFolder dir;
    dir.write("real.md", "real");
    dir.mkdir("sub.md");
    const bool file_link =
        ::CreateSymbolicLinkW((dir.path() / "link.md").c_str(), (dir.path() / "real.md").c_str(),
                              SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    const bool folder_link = ::CreateSymbolicLinkW(
        (dir.path() / "folder-link.md").c_str(), (dir.path() / "sub.md").c_str(),
        SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    if (!file_link || !is_link(dir.path() / "link.md")) {
        GTEST_SKIP() << "this system makes no symbolic links (Wine, or Windows without the "
                        "right to create them)";
    }
    EXPECT_TRUE(!folder_link || is_link(dir.path() / "folder-link.md"));
    EXPECT_FALSE(is_link(dir.path() / "real.md"));
    EXPECT_FALSE(is_link(dir.path() / "sub.md"));
    const Result<FolderResult> result = read_markdown_folder(dir.path());
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().files.size(), 1u);
    EXPECT_EQ(result.value().files[0].name, "real.md");
}

// A junction leads to a folder and needs no right to be made; only the command processor makes
// one simply.
TEST(FolderReaderWindows, AJunctionCountsAsALink) {
    TempFolder dir;
    const fs::path target = dir.mkdir("target");
    const fs::path junction = dir.path() / "junction";
    const std::wstring mklink =
        L"cmd /c mklink /J \"" + junction.native() + L"\" \"" + target.native() + L"\" >NUL 2>&1";
    if (::_wsystem(mklink.c_str()) != 0 || !fs::exists(junction)) {
        GTEST_SKIP() << "this system makes no junctions (Wine)";
    }
    EXPECT_TRUE(is_link(junction));
    EXPECT_FALSE(is_link(target));
}

TEST(FolderReaderWindows, ShowsAFileAnotherProgramHoldsAsAReadError) {
    TempFolder dir;
    const fs::path held = dir.write("1-held.md", "held");
    dir.write("2-free.md", "free");
    // Opened without sharing, as editors and backup tools sometimes do.
    const HANDLE handle = ::CreateFileW(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    const Result<FolderResult> result = read_markdown_folder(dir.path());
    ::CloseHandle(handle);
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().files.size(), 2u);
    EXPECT_EQ(result.value().files[0].content, "> ⚠ 読み込みエラー: Permission denied");
    EXPECT_EQ(result.value().files[1].content, "free");
}

TEST(FolderReaderWindows, ShowsAFileTheUserMayNotReadAsAReadError) {
    TempFolder dir;
    const fs::path locked = dir.write("1-locked.md", "secret");
    dir.write("2-free.md", "free");
    // Nobody may read the file's data; its size and name stay visible, as in a shared folder.
    EXPLICIT_ACCESS_W deny{};
    wchar_t everyone[] = L"EVERYONE";
    ::BuildExplicitAccessWithNameW(&deny, everyone, FILE_READ_DATA, DENY_ACCESS, NO_INHERITANCE);
    PACL acl = nullptr;
    ASSERT_EQ(::SetEntriesInAclW(1, &deny, nullptr, &acl), static_cast<DWORD>(ERROR_SUCCESS));
    std::wstring name = locked.native();
    const DWORD set = ::SetNamedSecurityInfoW(
        name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, acl, nullptr);
    ::LocalFree(acl);
    ASSERT_EQ(set, static_cast<DWORD>(ERROR_SUCCESS));
    const HANDLE probe = ::CreateFileW(locked.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        ::CloseHandle(probe);
        GTEST_SKIP() << "access-control lists do not deny anything here (Wine)";
    }
    const Result<FolderResult> result = read_markdown_folder(dir.path());
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(result.value().files.size(), 2u);
    EXPECT_EQ(result.value().files[0].content, "> ⚠ 読み込みエラー: Permission denied");
    EXPECT_EQ(result.value().files[1].content, "free");
}

// Set QM_EXPECT_ANSI_CODE_PAGE to make sure a run really is under the locale it is meant for.
void expect_code_page_asked_for() {
    if (const char* expected = std::getenv("QM_EXPECT_ANSI_CODE_PAGE")) {
        EXPECT_EQ(std::to_string(::GetACP()), expected) << "the locale did not take effect";
    }
}

TEST(ErrorText, IsValidUtf8OnOneLine) {
    expect_code_page_asked_for();
    const DWORD codes[] = {ERROR_FILE_NOT_FOUND,    ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
                           ERROR_SHARING_VIOLATION, ERROR_DISK_FULL,      0x7FFF};
    for (const DWORD code : codes) {
        const std::string text =
            error_text(std::error_code(static_cast<int>(code), std::system_category()));
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_TRUE(is_valid_utf8(text)) << code;
        EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << code << ": " << text;
    }
    // A C library error number is not a Windows error code: ENOENT is 2, like
    // ERROR_FILE_NOT_FOUND, but EACCES (13) would read as ERROR_INVALID_DATA.
    EXPECT_EQ(errno_text(EACCES), "Permission denied");
}

TEST(ErrorText, AFolderThatCannotBeListedGivesValidText) {
    expect_code_page_asked_for();
    TempFolder dir;
    dir.write("a.md", "a");
    // A file given as a folder reads as missing; a name that no file system takes cannot be
    // listed at all.
    NoSettingsHost host;
    for (const std::string& folder : {path_to_text(dir.path() / "a.md"), std::string("Z:\\<>")}) {
        const CommandReply reply =
            dispatch_command("md_read_folder", Json{{"folder", folder}}, host);
        EXPECT_EQ(reply.kind, ReplyKind::Failure) << folder;
        EXPECT_TRUE(is_valid_utf8(reply.error));
        EXPECT_EQ(reply.error.find_first_of("\r\n"), std::string::npos);
    }
}

}  // namespace
}  // namespace qm
