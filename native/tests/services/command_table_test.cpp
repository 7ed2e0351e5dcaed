/*
 * Runs commands by name through dispatch_command, with JSON arguments and a fake host, and checks
 * the kind, value and error of the replies. A command passes three gates in turn: the name must be
 * known, the arguments must be an object with the right members, and then the body may succeed or
 * fail. The host is the state shared between commands: it holds the settings store, counts quit
 * requests and remembers the open folder, so tests can tell from it and from the files on disk
 * whether a body ran.
 */
#include "command_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "executable_path.h"
#include "folder_reader.h"
#include "json_text.h"
#include "settings_store.h"
#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempFolder;

// Stands in for the application: it records what commands ask for instead of doing it. Its
// settings file and resource folder lie inside the test's folder; "res" does not exist until a
// test creates it, which is how a test chooses whether there is a manual there.
class FakeHost : public CommandHost {
public:
    explicit FakeHost(const fs::path& folder)
        : m_store(load_settings(folder / "settings.json")), m_resource_dir(folder / "res") {}

    SettingsStore& settings_store() override { return *m_store; }
    fs::path resource_dir() const override { return m_resource_dir; }
    void quit_application() override { ++quit_requests; }
    void set_open_folder(const fs::path& folder) override { open_folder = folder; }

    int quit_requests = 0;
    fs::path open_folder;

private:
    std::unique_ptr<SettingsStore> m_store;
    fs::path m_resource_dir;
};

class CommandTableTest : public testing::Test {
protected:
    // Runs `name` with the arguments given as JSON text; text that does not parse stands for
    // arguments that are no JSON object.
    CommandReply run(std::string_view name, std::string_view args = "{}") {
        // A text that does not parse becomes a null Json, so "{" and "null" reach the command as
        // the same non-object argument.
        return dispatch_command(name, parse_json(args).value_or(Json()), m_host);
    }
    // The reply's value, parsed.
    static Json value_of(const CommandReply& reply) {
        // A value that does not parse is recorded as a failure, and the test goes on with a null
        // Json.
        std::optional<Json> value = parse_json(reply.value.text());
        EXPECT_TRUE(value.has_value()) << reply.value.text();
        return value.value_or(Json());
    }
    // Puts `extra` behind the folder as it stands, so it must bring its own leading comma:
    // ,"limit":3 gives {"folder":"...","limit":3}. The path goes through write_json because it may
    // hold characters that JSON must escape.
    std::string args_with_folder(const fs::path& folder, std::string_view extra = "") const {
        std::string args = R"({"folder":)" + write_json(Json(folder.string()), JsonLayout::Compact);
        args += extra;
        return args + "}";
    }

    // Must be declared before m_host, whose initializer already reads this folder's path.
    TempFolder m_dir;
    FakeHost m_host{m_dir.path()};
};

// Case, surrounding blanks, a trailing newline and a mere beginning of a name ("md_read") all make
// a name unknown, and the error repeats the name unchanged. Three of the names differ from
// app_quit only in such details, hence the check that nothing asked to quit.
TEST_F(CommandTableTest, NamesAreComparedExactly) {
    for (const char* name : {"Db_get_settings", "db_get_settings ", " app_quit", "APP_QUIT", "",
                             "md_read", "app_quit\n"}) {
        const CommandReply reply = run(name);
        EXPECT_EQ(reply.kind, ReplyKind::UnknownCommand) << name;
        EXPECT_EQ(reply.error, std::string("unknown command ") + name);
    }
    EXPECT_EQ(m_host.quit_requests, 0);
}

struct ArgumentErrorCase {
    const char* command;
    const char* args;
    const char* error;
};

// A member that is null counts as present with the wrong type, while one spelt "Folder" counts as
// missing. app_quit and db_get_settings need no member, yet they still refuse arguments that are
// not an object.
TEST_F(CommandTableTest, ArgumentErrorsStopTheBody) {
    const ArgumentErrorCase cases[] = {
        {"md_read_folder", "{}",
         "invalid arguments for command md_read_folder: missing argument folder"},
        {"md_read_folder", R"({"folder": 1})",
         "invalid arguments for command md_read_folder: argument folder must be a string"},
        {"md_read_folder", R"({"folder": null})",
         "invalid arguments for command md_read_folder: argument folder must be a string"},
        {"md_read_folder", R"({"Folder": "/tmp"})",
         "invalid arguments for command md_read_folder: missing argument folder"},
        {"db_save_settings", R"({"patches": {}})",
         "invalid arguments for command db_save_settings: missing argument patch"},
        {"db_save_settings", R"(["patch"])",
         "invalid arguments for command db_save_settings: the arguments are not a JSON object"},
        {"app_quit", "null",
         "invalid arguments for command app_quit: the arguments are not a JSON object"},
        {"app_quit", "{",
         "invalid arguments for command app_quit: the arguments are not a JSON object"},
        {"db_get_settings", "",
         "invalid arguments for command db_get_settings: the arguments are not a JSON object"},
    };
    for (const ArgumentErrorCase& c : cases) {
        const CommandReply reply = run(c.command, c.args);
        EXPECT_EQ(reply.kind, ReplyKind::ArgumentError) << c.command << " " << c.args;
        EXPECT_EQ(reply.error, c.error);
    }
    // The two app_quit cases would have raised this count had their body run before the check of
    // the arguments.
    EXPECT_EQ(m_host.quit_requests, 0);
    EXPECT_FALSE(fs::exists(m_dir.path() / "settings.json")) << "no save ran";
}

TEST_F(CommandTableTest, SettingsCommandsReplyTheWholeRecord) {
    // Without a settings file the record is empty, not an error.
    EXPECT_EQ(run("db_get_settings").value.text(), "{}");

    // The patch names zoom first, but the reply and the file list the members in alphabetical
    // order. The reply is compact, the file is indented by two spaces and has no newline at its
    // end.
    const CommandReply saved =
        run("db_save_settings", R"({"patch": {"zoom": 2, "darkMode": false}})");
    EXPECT_EQ(saved.kind, ReplyKind::Success);
    EXPECT_EQ(saved.value.text(), R"({"darkMode":false,"zoom":2})");
    EXPECT_EQ(read_file(m_dir.path() / "settings.json"),
              "{\n  \"darkMode\": false,\n  \"zoom\": 2\n}");

    // Removed so that its return proves a write. The old values in the next reply must then come
    // from memory.
    fs::remove(m_dir.path() / "settings.json");
    // A null patch is accepted, unlike a null folder: it changes no member but still saves the
    // record.
    const CommandReply null_patch = run("db_save_settings", R"({"patch": null, "extra": 1})");
    EXPECT_EQ(null_patch.kind, ReplyKind::Success);
    EXPECT_EQ(null_patch.value.text(), R"({"darkMode":false,"zoom":2})");
    EXPECT_TRUE(fs::exists(m_dir.path() / "settings.json")) << "the file is still written";
    EXPECT_EQ(run("db_get_settings", R"({"ignored": true})").value.text(),
              R"({"darkMode":false,"zoom":2})");
}

TEST_F(CommandTableTest, ReadFolderRepliesTheFolderResultAndIgnoresExtraArguments) {
    const fs::path book = m_dir.mkdir("book");
    m_dir.write("book/a.md", "# A");

    const CommandReply plain = run("md_read_folder", args_with_folder(book));
    ASSERT_EQ(plain.kind, ReplyKind::Success) << plain.error;
    const Json result = value_of(plain);
    EXPECT_EQ(result["folder"], Json(book.string()));
    ASSERT_EQ(result["files"].size(), 1u);
    EXPECT_EQ(result["files"][0]["content"], Json("# A"));

    // Compares the reply texts as a whole, so unknown members may not change even a byte, whatever
    // their type.
    EXPECT_EQ(run("md_read_folder", args_with_folder(book, R"(,"limit":3,"x":null)")).value.text(),
              plain.value.text());
}

// The reply is written while the folder is read; it must be the folder's result as a whole.
TEST_F(CommandTableTest, ReadFolderRepliesWhatTheReaderReads) {
    // The first two files hold what the writer must treat specially: quotes, a backslash, control
    // characters and a byte that is not UTF-8.
    const fs::path book = m_dir.mkdir("book");
    m_dir.write("book/1.md", "# \"見出し\"\n\\ \x01\t");
    m_dir.write("book/2.md", "bad \xff utf-8");
    m_dir.write("book/3.md", std::string(1024 * 1024 + 1, 'x'));  // cut
    // The first two files are 29 bytes and the cut one counts as 1 MiB. Files 4 to 11 bring the
    // sum to 9 MiB and 29 bytes, so file 12 would pass 10 MiB and reading stops before it.
    for (int i = 4; i <= 13; ++i) {  // past the total budget: a warning, the rest left out
        m_dir.write("book/" + std::to_string(i) + ".md", std::string(1024 * 1024, 'y'));
    }
    const Result<FolderResult> read = read_markdown_folder(book);
    ASSERT_TRUE(read.ok());
    // Confirms that the total was passed; 13 files are far below the limit on their number, so no
    // second warning joins it.
    ASSERT_EQ(read.value().warnings.size(), 1u);

    const CommandReply reply = run("md_read_folder", args_with_folder(book));
    ASSERT_EQ(reply.kind, ReplyKind::Success);
    EXPECT_EQ(reply.value.text(), folder_result_to_json(read.value()));
}

TEST_F(CommandTableTest, ReadFolderPassesTheReadersErrorOn) {
    // The argument is well formed, so this is a Failure from the body and not an ArgumentError.
    const CommandReply reply = run("md_read_folder", args_with_folder(m_dir.path() / "missing"));
    EXPECT_EQ(reply.kind, ReplyKind::Failure);
    EXPECT_EQ(reply.error, "フォルダが見つかりません");
}

// The images beside a book are served only for the folder whose book was read last.
TEST_F(CommandTableTest, ReadingABookMakesItsFolderTheOpenOne) {
    const fs::path book = m_dir.mkdir("book");
    // The manual's folder is made before the first read, so that the later steps differ only in
    // the command that runs.
    const fs::path docs = m_dir.mkdir("res/docs");
    ASSERT_EQ(run("md_read_folder", args_with_folder(book)).kind, ReplyKind::Success);
    EXPECT_EQ(m_host.open_folder, book);
    ASSERT_EQ(run("md_read_folder", args_with_folder(m_dir.path() / "gone")).kind,
              ReplyKind::Failure);
    EXPECT_EQ(m_host.open_folder, book) << "a failed read keeps the book that is shown";
    EXPECT_EQ(run("app_docs_dir").kind, ReplyKind::Success);
    EXPECT_EQ(m_host.open_folder, book) << "asking where the manual is opens nothing";
    // The manual's folder is empty here; a folder without Markdown is still read with success and
    // becomes the open one.
    ASSERT_EQ(run("md_read_manual").kind, ReplyKind::Success);
    EXPECT_EQ(m_host.open_folder, docs);
}

TEST_F(CommandTableTest, AnEmptyBookNamesTheSubfoldersThatHoldMarkdown) {
    const fs::path top = m_dir.mkdir("top");
    // Six folders qualify, but the reply names five. The order is natural, so s10 comes after s5
    // and is the one left out; plain text order would put it right after s1. "b.MD" shows that the
    // case of the extension does not matter.
    for (const char* name : {"s10/a.md", "s2/b.MD", "s1/c.md", "s3/d.md", "s4/e.md", "s5/f.md"}) {
        m_dir.write(fs::path("top") / name, "# x");
    }
    m_dir.write("top/notes/readme.txt", "x");   // no Markdown
    m_dir.write("top/deep/inner/g.md", "# x");  // Markdown only two levels down
    m_dir.mkdir("top/folder.md");               // a folder with a Markdown name
    // a0 holds no Markdown file, just a folder with such a name; counted by mistake, it would sort
    // first and push s5 out.
    m_dir.write("top/a0/folder.md/h.md", "# x");
    // A link to a folder is no folder of its own (where links can be made at all).
    std::error_code no_links;
    // The error_code form does not throw, so the test also runs where links are not permitted. A
    // link that was followed would sort before s1 and show up in the list.
    fs::create_directory_symlink(top / "s1", top / "a-link", no_links);
    const Json result = value_of(run("md_read_folder", args_with_folder(top)));
    EXPECT_EQ(result["files"], Json::array());
    EXPECT_EQ(result["subfolders"], Json({"s1", "s2", "s3", "s4", "s5"}));

    // One Markdown file directly in the folder makes the member disappear altogether; a folder
    // with no Markdown below it keeps the member as an empty array.
    m_dir.write("top/now.md", "# x");
    EXPECT_FALSE(value_of(run("md_read_folder", args_with_folder(top))).contains("subfolders"));
    EXPECT_EQ(value_of(run("md_read_folder", args_with_folder(top / "notes")))["subfolders"],
              Json::array());
}

TEST_F(CommandTableTest, ManualCommandsFailWithoutAManual) {
    // The working directory's parent is inside the test folder too, so "../docs" is absent.
    const test::WorkingDirectory cwd(m_dir.mkdir("work/cwd"));
    // "res" is not created either, so neither place that can hold a manual exists.
    for (const char* command : {"app_docs_dir", "md_read_manual"}) {
        const CommandReply reply = run(command);
        EXPECT_EQ(reply.kind, ReplyKind::Failure) << command;
        EXPECT_EQ(reply.error, "取扱説明書が見つかりません") << command;
    }
}

TEST_F(CommandTableTest, ManualCommandsUseTheResourceFolder) {
    const fs::path docs = m_dir.mkdir(fs::path("res") / "docs");
    m_dir.write("res/docs/01-start.md", "# はじめに");

    // The reply is the folder's path as a JSON string, so it is parsed before the comparison.
    EXPECT_EQ(value_of(run("app_docs_dir")), Json(docs.string()));
    const CommandReply manual = run("md_read_manual");
    ASSERT_EQ(manual.kind, ReplyKind::Success) << manual.error;
    const Json result = value_of(manual);
    EXPECT_EQ(result["folder"], Json(docs.string()));
    ASSERT_EQ(result["files"].size(), 1u);
    EXPECT_EQ(result["files"][0]["name"], Json("01-start.md"));
}

TEST_F(CommandTableTest, ManualFromTheWorkingDirectoryKeepsItsRelativePath) {
    // There is no "res/docs" here, so the search falls back to "../docs" seen from work/cwd, which
    // is work/docs.
    m_dir.mkdir("work/cwd");
    m_dir.mkdir("work/docs");
    const test::WorkingDirectory cwd(m_dir.path() / "work/cwd");
    // The path is not made absolute, and md_read_manual must report the same text as its folder.
    EXPECT_EQ(run("app_docs_dir").value.text(), R"("../docs")");
    EXPECT_EQ(value_of(run("md_read_manual"))["folder"], Json("../docs"));
}

TEST_F(CommandTableTest, AppExeDirRepliesTheFolderOfThisProgram) {
    const CommandReply reply = run("app_exe_dir", R"({"unused": 1})");
    ASSERT_EQ(reply.kind, ReplyKind::Success) << reply.error;
    EXPECT_EQ(value_of(reply), Json(current_executable().value().parent_path().string()));
}

TEST_F(CommandTableTest, AppQuitAsksTheHostOnceAndRepliesNull) {
    const CommandReply reply = run("app_quit");
    EXPECT_EQ(reply.kind, ReplyKind::Success);
    // A command without a result still replies valid JSON, not an empty text.
    EXPECT_EQ(reply.value.text(), "null");
    EXPECT_EQ(m_host.quit_requests, 1);
}

}  // namespace
}  // namespace qm
