/*
 * Tests the settings store against real files. Loading reads settings.json into a record in
 * memory, save lays a patch over that record, returns the result and replaces the file, and the
 * tests compare the reply, the file's text and a fresh load. Much of it concerns trouble: files
 * that cannot be used are set aside under a new name, and a write that fails leaves the old file
 * whole while the record in memory keeps the change. The last tests cover how the data folder is
 * chosen and created. The file relies on POSIX calls for modes, inodes, FIFOs and size limits.
 */
#include "settings_store.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempFolder;

// The thirteen keys the page writes on every save, in the order the page happens to send them.
constexpr const char* kPageSave = R"({
    "theme": "", "tocScale": 1, "darkMode": true, "lastFolder": "/home/u/notes",
    "bodyFontSize": 15, "codeFontSize": 13, "sidebarMinified": false,
    "headingFontScale": 1.25, "hasOpenedFolder": true, "restoreLastFolder": true,
    "bodyFontFamily": "游ゴシック", "codeFontFamily": "", "headingFontFamily": ""})";

// The exact bytes expected after saving kPageSave: keys sorted, two spaces of indent, non-ASCII
// text unescaped and no newline at the end. A change in the JSON writer's layout shows up here.
constexpr const char* kPageSaveFile =
    "{\n"
    "  \"bodyFontFamily\": \"游ゴシック\",\n"
    "  \"bodyFontSize\": 15,\n"
    "  \"codeFontFamily\": \"\",\n"
    "  \"codeFontSize\": 13,\n"
    "  \"darkMode\": true,\n"
    "  \"hasOpenedFolder\": true,\n"
    "  \"headingFontFamily\": \"\",\n"
    "  \"headingFontScale\": 1.25,\n"
    "  \"lastFolder\": \"/home/u/notes\",\n"
    "  \"restoreLastFolder\": true,\n"
    "  \"sidebarMinified\": false,\n"
    "  \"theme\": \"\",\n"
    "  \"tocScale\": 1\n"
    "}";

// A bad literal is reported but does not end the test, so a default Json stands in for it.
Json json(const std::string& text) {
    std::optional<Json> value = parse_json(text);
    EXPECT_TRUE(value.has_value()) << text;
    return value.value_or(Json());
}

std::string compact(const Json& value) {
    return write_json(value, JsonLayout::Compact);
}

// Names in the folder other than settings.json: leftovers of a replacement.
std::vector<std::string> stray_files(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != "settings.json") {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

// A file replaced by a rename has another inode number, while one rewritten in place keeps its
// own. That is how the tests tell the two apart.
ino_t inode_of(const fs::path& file) {
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0);
    return info.st_ino;
}

class SettingsStoreTest : public testing::Test {
protected:
    fs::path settings_file() const { return m_dir.path() / "settings.json"; }
    void write_settings(const std::string& text) const { m_dir.write("settings.json", text); }
    // Reads from disk on each call, so a second load() acts as a restart of the program.
    std::unique_ptr<SettingsStore> load() const { return load_settings(settings_file()); }

    TempFolder m_dir;
};

struct IgnoredFileCase {
    const char* label;
    std::string text;
};

class IgnoredSettingsFileTest : public SettingsStoreTest,
                                public testing::WithParamInterface<IgnoredFileCase> {};

TEST_P(IgnoredSettingsFileTest, StartsEmptyAndTheFirstSaveKeepsTheOldFileAside) {
    write_settings(GetParam().text);
    // The name for the old file is settled at load, but settings.json itself stays as it was until
    // the first save.
    const auto store = load();
    EXPECT_EQ(compact(store->get()), "{}");
    EXPECT_EQ(read_file(settings_file()), GetParam().text) << "loading must not write";
    const std::optional<std::string> kept = store->take_kept_name();
    ASSERT_TRUE(kept.has_value());
    EXPECT_TRUE(kept->starts_with("settings.json.broken-")) << *kept;
    // Taking the name also clears it, so a caller that wants to tell the user must keep the first
    // answer.
    EXPECT_EQ(store->take_kept_name(), std::nullopt) << "the name is told once";

    store->save(json(R"({"darkMode": false})"));
    EXPECT_EQ(read_file(settings_file()), "{\n  \"darkMode\": false\n}");
    // The old text survives byte for byte under the announced name, so nothing the user wrote is
    // lost when the new record takes its place.
    EXPECT_EQ(read_file(m_dir.path() / *kept), GetParam().text);
}

// The cases fall into three groups: valid JSON that is not an object, text that the parser must
// refuse, and input made to strain it. 1e999 is beyond the range of a double, 100,000 nested
// arrays could exhaust the stack of a recursive parser, and the last file passes 2 MiB.
INSTANTIATE_TEST_SUITE_P(
    Cases, IgnoredSettingsFileTest,
    testing::Values(
        IgnoredFileCase{"array", R"([{"darkMode": true}])"},
        IgnoredFileCase{"string", R"("darkMode")"}, IgnoredFileCase{"null", "null"},
        IgnoredFileCase{"syntax_error", R"({"darkMode": true,})"},
        IgnoredFileCase{"trailing_text", R"({"darkMode": true} x)"},
        IgnoredFileCase{"byte_order_mark", "\xEF\xBB\xBF{\"darkMode\": true}"},
        IgnoredFileCase{"not_utf8", "{\"theme\": \"\xFF\"}"},
        IgnoredFileCase{"huge_number", R"({"zoom": 1e999})"},
        IgnoredFileCase{"too_deep", std::string(100'000, '[') + std::string(100'000, ']')},
        IgnoredFileCase{"too_big", "{\"a\": \"" + std::string(2 * 1024 * 1024, 'x') + "\"}"}),
    [](const testing::TestParamInfo<IgnoredFileCase>& info) {
        return std::string(info.param.label);
    });

// Blank text counts as empty: the store starts with {} and sets nothing aside, unlike the broken
// files above.
TEST_F(SettingsStoreTest, AnEmptyFileIsLikeNoFile) {
    write_settings(" \n");
    const auto store = load();
    EXPECT_EQ(compact(store->get()), "{}");
    EXPECT_EQ(store->take_kept_name(), std::nullopt);
}

TEST_F(SettingsStoreTest, ASettingsPathThatIsNoRegularFileIsSetAsideNotRead) {
    for (const char* kind : {"folder", "fifo"}) {
        SCOPED_TRACE(kind);
        // The second pass would otherwise meet the regular file that the first one saved, and
        // mkfifo fails when the name is taken.
        fs::remove_all(settings_file());
        if (std::string(kind) == "folder") {
            fs::create_directory(settings_file());
        } else {
            ASSERT_EQ(::mkfifo(settings_file().c_str(), 0600), 0);
        }
        const auto store = load();  // a FIFO read would block here
        EXPECT_EQ(compact(store->get()), "{}");
        const std::optional<std::string> kept = store->take_kept_name();
        ASSERT_TRUE(kept.has_value());
        store->save(json(R"({"darkMode": true})"));
        EXPECT_EQ(read_file(settings_file()), "{\n  \"darkMode\": true\n}");
        // symlink_status looks at the entry without opening it, which matters for the FIFO.
        EXPECT_TRUE(fs::exists(fs::symlink_status(m_dir.path() / *kept)));
        fs::remove_all(m_dir.path() / *kept);
    }
}

TEST_F(SettingsStoreTest, FirstRunHasNoFileUntilTheFirstSave) {
    const auto store = load();
    EXPECT_EQ(compact(store->get()), "{}");
    EXPECT_FALSE(fs::exists(settings_file()));
}

TEST_F(SettingsStoreTest, SavesThePageRecordInKeyByteOrder) {
    const auto store = load();
    // The reply is the whole merged record, so it must give the same text as the file.
    const Json reply = store->save(json(kPageSave));
    EXPECT_EQ(read_file(settings_file()), kPageSaveFile);
    EXPECT_EQ(settings_file_text(reply), kPageSaveFile);
    EXPECT_EQ(settings_file_text(load()->get()), kPageSaveFile) << "reloads the same record";
}

TEST_F(SettingsStoreTest, MergesShallowlyAndKeepsUnknownKeys) {
    write_settings(R"({"darkMode": true, "theme": "x", "fonts": {"a": 1, "b": 2}, "zoom": 2})");
    const auto store = load();

    // Merging is one level deep: "fonts" is replaced as a whole, so {"a":1,"b":2} gives way to
    // {"c":3} and is not joined with it. Keys that the patch does not name, here "theme" and
    // "zoom", stay.
    EXPECT_EQ(compact(store->save(json(R"({"darkMode": false, "fonts": {"c": 3}})"))),
              R"({"darkMode":false,"fonts":{"c":3},"theme":"x","zoom":2})");
    // A null is stored as a value and does not remove the key, unlike in JSON Merge Patch.
    EXPECT_EQ(compact(store->save(json(R"({"lastFolder": null})"))),
              R"({"darkMode":false,"fonts":{"c":3},"lastFolder":null,"theme":"x","zoom":2})");
    EXPECT_EQ(read_file(settings_file()),
              "{\n  \"darkMode\": false,\n  \"fonts\": {\n    \"c\": 3\n  },\n"
              "  \"lastFolder\": null,\n  \"theme\": \"x\",\n  \"zoom\": 2\n}");
    EXPECT_EQ(compact(store->get()), compact(load()->get()));
}

TEST_F(SettingsStoreTest, PatchThatIsNotAnObjectChangesNothingButRewritesTheFile) {
    write_settings(R"({"zoom":2})");
    const auto store = load();
    for (const char* patch : {"[1]", "3", "null", "\"x\""}) {
        // With the file gone before each save, finding it afterwards proves that it was written
        // even though the record did not change.
        fs::remove(settings_file());
        EXPECT_EQ(compact(store->save(json(patch))), R"({"zoom":2})") << patch;
        EXPECT_EQ(read_file(settings_file()), "{\n  \"zoom\": 2\n}") << patch;
    }
}

TEST_F(SettingsStoreTest, ReplacesTheFileInOneStepAndKeepsItsMode) {
    write_settings(R"({"zoom": 1})");
    // A new file does not take over the old one's mode by itself, so the store has to carry 0600
    // across the replacement.
    fs::permissions(settings_file(), fs::perms::owner_read | fs::perms::owner_write);
    const ino_t before = inode_of(settings_file());
    const auto store = load();

    store->save(json(R"({"zoom": 2})"));

    EXPECT_EQ(read_file(settings_file()), "{\n  \"zoom\": 2\n}");
    EXPECT_NE(inode_of(settings_file()), before) << "a new file is renamed over the old one";
    EXPECT_EQ(fs::status(settings_file()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    // Nothing else may remain in the folder, neither a temporary file nor a copy set aside.
    EXPECT_TRUE(stray_files(m_dir.path()).empty());
}

// Makes writes past `bytes` fail as on a full disk, for the rest of the scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &m_saved);
        // Passing the limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write fails with an error that the store can handle.
        m_saved_handler = ::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. The hard limit stays as it was, because a process
        // without privileges could not raise it again in the destructor.
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        ::signal(SIGXFSZ, m_saved_handler);
    }

private:
    rlimit m_saved{};
    sighandler_t m_saved_handler;
};

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheOldFileWholeAndLeavesNoTemporaryFile) {
    write_settings(R"({"zoom": 1})");
    const ino_t before = inode_of(settings_file());
    const auto store = load();

    // Declared outside the inner scope so that it can be checked once the limit is lifted; a check
    // that failed under the limit might not get its message written.
    Json reply;
    {
        // Eight bytes are fewer than the new text needs, so the write breaks off partway.
        FileSizeLimit full_disk(8);
        reply = store->save(json(R"({"lastFolder": "/a/rather/long/folder/name"})"));
    }

    // The reply already has the new value although the file does not: the change is kept in memory
    // when the write fails.
    EXPECT_EQ(compact(reply), R"({"lastFolder":"/a/rather/long/folder/name","zoom":1})");
    EXPECT_EQ(read_file(settings_file()), R"({"zoom": 1})");
    EXPECT_EQ(inode_of(settings_file()), before);
    EXPECT_TRUE(stray_files(m_dir.path()).empty());

    // An empty patch changes nothing but still writes the whole record, which brings the earlier
    // change to disk.
    store->save(json("{}"));
    EXPECT_EQ(read_file(settings_file()),
              "{\n  \"lastFolder\": \"/a/rather/long/folder/name\",\n  \"zoom\": 1\n}")
        << "a later successful save writes everything";
}

TEST_F(SettingsStoreTest, ReadOnlyFileIsLeftAsItIs) {
    write_settings(R"({"darkMode": true})");
    // Renaming over a file needs write permission on the folder and not on the file, so this mode
    // alone would not stop a replacement; the store has to respect it.
    fs::permissions(settings_file(), fs::perms::owner_read | fs::perms::group_read);
    const auto store = load();

    EXPECT_EQ(compact(store->save(json(R"({"darkMode": false})"))), R"({"darkMode":false})");
    EXPECT_EQ(read_file(settings_file()), R"({"darkMode": true})");
    // The change lived only in the first store, so a fresh load shows the old value again.
    EXPECT_EQ(compact(load()->get()), R"({"darkMode":true})") << "after a restart";
    EXPECT_TRUE(stray_files(m_dir.path()).empty());
}

// A missing folder makes the save fail quietly, and the reply still carries the patch. Creating
// the folder belongs to open_settings_store, tested at the end.
TEST_F(SettingsStoreTest, SaveDoesNotCreateAMissingFolder) {
    const fs::path folder = m_dir.path() / "gone";
    const auto store = load_settings(folder / "settings.json");
    EXPECT_EQ(compact(store->save(json(R"({"zoom": 2})"))), R"({"zoom":2})");
    EXPECT_FALSE(fs::exists(folder));
}

TEST_F(SettingsStoreTest, ALinkedFileIsUpdatedThroughTheLink) {
    const fs::path real = m_dir.write("dotfiles/quillmere.json", R"({"zoom": 1})");
    fs::create_symlink(real, settings_file());
    const auto store = load();
    EXPECT_EQ(compact(store->get()), R"({"zoom":1})");

    store->save(json(R"({"zoom": 3})"));
    // A rename over settings.json itself would turn the link into a plain file and leave the real
    // one stale, so the replacement has to happen at the link's target.
    EXPECT_TRUE(fs::is_symlink(settings_file()));
    EXPECT_EQ(read_file(real), "{\n  \"zoom\": 3\n}");
}

// A null pointer stands for a variable that is not set, as getenv reports it; an empty string is
// one that is set but blank.
struct DataDirCase {
    const char* xdg_config_home;
    const char* home;
    std::optional<fs::path> expected;
};

TEST(UserDataDir, FollowsTheXdgRule) {
    // XDG_CONFIG_HOME counts only when it is absolute. Empty, relative or unset, it gives way to
    // .config under HOME, which must be absolute too, so "config" with "home/u" yields no folder
    // at all.
    const std::vector<DataDirCase> cases = {
        {"/x/config", "/home/u", fs::path("/x/config/com.bramblecote.quillmere")},
        {"relative/config", "/home/u", fs::path("/home/u/.config/com.bramblecote.quillmere")},
        {"", "/home/u", fs::path("/home/u/.config/com.bramblecote.quillmere")},
        {nullptr, "/home/u", fs::path("/home/u/.config/com.bramblecote.quillmere")},
        {"/x/config", nullptr, fs::path("/x/config/com.bramblecote.quillmere")},
        {nullptr, nullptr, std::nullopt},
        {"", "", std::nullopt},
        {"config", "home/u", std::nullopt},
    };
    for (const DataDirCase& c : cases) {
        EXPECT_EQ(user_data_dir_from(c.xdg_config_home, c.home), c.expected)
            << (c.xdg_config_home ? c.xdg_config_home : "(unset)") << " / "
            << (c.home ? c.home : "(unset)");
    }
}

// Sets or clears an environment variable for the rest of the scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            // Copied into a string, because the text that getenv points to may change once setenv
            // or unsetenv is called.
            m_old = old;
        }
        // A null value clears the variable. The last argument of setenv lets it overwrite one that
        // is already set.
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    // A variable that was not set before is removed again and not left as an empty string, since
    // the two differ to a program that reads it.
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used
    // below do.
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(UserDataDir, FailsWithUserDataDirWhenNoFolderIsKnown) {
    // Both variables have to go, because either one with an absolute path would be enough to find
    // a folder.
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    const Result<fs::path> dir = user_data_dir();
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error(), "user data dir");
}

TEST(OpenSettingsStore, CreatesTheDataFolderAndLoadsFromIt) {
    TempFolder dir;
    // Neither of the two levels exists yet, so opening the store has to create the parent as well.
    const fs::path data = dir.path() / "config" / "com.bramblecote.quillmere";
    const auto store = open_settings_store(data);
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(store->settings_path(), data / "settings.json");
    store->save(json(R"({"zoom": 2})"));
    // The second store is built from disk alone, which shows that the save reached the file and
    // that opening an existing folder works too.
    EXPECT_EQ(compact(open_settings_store(data)->get()), R"({"zoom":2})");
}

}  // namespace
}  // namespace qm
