// Saving settings on Windows: the replacement in one step, the read-only attribute, files that
// another program holds open, and the roaming data folder. Wine cannot make links, so the case
// of a linked settings file skips itself there.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_replace.h"
#include "settings_store.h"
#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempFolder;

// Directory order is unspecified, so comparing the result with a list works because the tests here
// expect exactly one entry. A temporary file left behind would make the list longer and fail the
// comparison.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

using Names = std::vector<std::string>;

TEST(FileReplaceWindows, WritesTheTextExactlyAndLeavesNoTemporaryFile) {
    TempFolder dir;
    const fs::path file = dir.path() / "settings.json";
    // The text holds bare \n line ends and characters outside ASCII. A stream in text mode would
    // write \r\n on Windows, and a conversion through the ANSI code page could change the font
    // name, so the comparison of bytes below catches both.
    const std::string text = "{\n  \"fontName\": \"明朝\"\n}";
    EXPECT_EQ(replace_file(file, "old"), ReplaceOutcome::Replaced) << "a new file";
    EXPECT_EQ(replace_file(file, text), ReplaceOutcome::Replaced) << "an existing file";
    EXPECT_EQ(read_file(file), text) << "line ends stay \\n";
    EXPECT_EQ(names_in(dir.path()), Names{"settings.json"});
}

TEST(FileReplaceWindows, KeepsTheHiddenAttribute) {
    TempFolder dir;
    const fs::path file = dir.write("settings.json", "{}");
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
    // A file that takes the place of another brings its own attributes, so Hidden survives only if
    // it is carried over on purpose.
    EXPECT_EQ(replace_file(file, "{\n}"), ReplaceOutcome::Replaced);
    EXPECT_EQ(read_file(file), "{\n}");
    EXPECT_NE(::GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(FileReplaceWindows, FailsWithoutChangesWhereItCannotWrite) {
    TempFolder dir;
    dir.mkdir("folder.json");
    // Two different obstacles give the same outcome: a parent folder that does not exist, which
    // must not be created as a side effect, and a target name already taken by a folder, which
    // must stay a folder.
    EXPECT_EQ(replace_file(dir.path() / "missing" / "settings.json", "x"), ReplaceOutcome::Failed);
    EXPECT_FALSE(fs::exists(dir.path() / "missing"));
    EXPECT_EQ(replace_file(dir.path() / "folder.json", "x"), ReplaceOutcome::Failed);
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder.json"));
    EXPECT_EQ(names_in(dir.path()), Names{"folder.json"});
}

TEST(FileReplaceWindows, TheReadOnlyAttributeMeansReadOnly) {
    TempFolder dir;
    const fs::path file = dir.write("settings.json", R"({"darkMode": true})");
    ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    // Read-only has an outcome of its own, apart from Failed, so a caller can tell a protected
    // file from a write that went wrong. The old text must remain, with no temporary file beside
    // it.
    EXPECT_EQ(replace_file(file, "{}"), ReplaceOutcome::ReadOnly);
    EXPECT_EQ(read_file(file), R"({"darkMode": true})");
    EXPECT_EQ(names_in(dir.path()), Names{"settings.json"});
    ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(FileReplaceWindows, AFileHeldOpenByAnotherHandleStaysWhole) {
    TempFolder dir;
    const fs::path file = dir.write("settings.json", R"({"zoom": 1})");
    // The store is loaded before the handle is taken, so its record already holds zoom 1 when the
    // save is blocked.
    const auto store = load_settings(file);
    // Held the way many programs open a file: others may read it, but not replace it.
    const HANDLE held = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The handle shares reading but neither writing nor deletion, so Windows refuses to put
    // another file in its place while it is open. The reply still carries zoom 2, so a failed
    // write does not undo the merge in memory.
    const Json reply = store->save(Json{{"zoom", 2}});
    ::CloseHandle(held);

    EXPECT_EQ(reply, (Json{{"zoom", 2}})) << "the record in memory keeps the merge";
    EXPECT_EQ(read_file(file), R"({"zoom": 1})");
    EXPECT_EQ(names_in(dir.path()), Names{"settings.json"});

    // An empty object changes no key, yet the save still writes the whole record. That is how the
    // zoom of 2 from the blocked save reaches the disk.
    store->save(Json::object());
    EXPECT_EQ(read_file(file), "{\n  \"zoom\": 2\n}") << "the next save, once the file is free";
}

TEST(FileReplaceWindows, ALinkedFileIsUpdatedThroughTheLink) {
    TempFolder dir;
    const fs::path real = dir.write("dotfiles\\quillmere.json", R"({"zoom": 1})");
    const fs::path link = dir.path() / "settings.json";
    // The flag lets an account without elevation make the link when developer mode is on. The call
    // can report success and still leave no usable link, so the condition also looks for the file
    // through it.
    if (!::CreateSymbolicLinkW(link.c_str(), real.c_str(),
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        !fs::exists(link)) {
        GTEST_SKIP() << "this system makes no symbolic links (Wine, or Windows without the "
                        "right to create them)";
    }
    EXPECT_EQ(replace_file(link, "{}"), ReplaceOutcome::Replaced);
    // Both checks are needed. Replacing the link itself would leave an ordinary file at the link's
    // path and the old text in the real file.
    EXPECT_EQ(read_file(real), "{}");
    EXPECT_TRUE(::GetFileAttributesW(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
}

TEST(UserDataDirWindows, IsTheIdentifiersFolderInTheRoamingDataFolder) {
    const Result<fs::path> dir = user_data_dir();
    ASSERT_TRUE(dir.ok()) << dir.error();
    EXPECT_TRUE(dir.value().is_absolute());
    EXPECT_EQ(dir.value().filename(), "com.bramblecote.quillmere");
    // Just the parent has to exist. The application's own folder may not have been created yet, so
    // nothing is asserted about it.
    EXPECT_TRUE(fs::is_directory(dir.value().parent_path()));
    EXPECT_TRUE(dir.value().parent_path().wstring().ends_with(L"\\Roaming"))
        << dir.value().parent_path();
}

}  // namespace
}  // namespace qm
