/*
 * Reads real temporary folders with read_markdown_folder and checks which files are listed, in
 * which order, with what content and warnings, and how the result is written as JSON. The reader
 * lists and sorts the Markdown files first, keeps at most 200 of them, and then reads them until
 * the next one would pass 10 MiB in total. A folder that cannot be listed fails the call, whereas
 * a problem with one file becomes that file's content and reading goes on. With a callback, the
 * files are handed over one by one while the rest are still unread.
 */
#include "folder_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::FolderAccess;
using test::TempFolder;

// Follows the content of a file that was cut, after the first 1 MiB of its bytes.
const std::string kCutNote = "\n\n> *（ファイルが大きいため先頭 1MB のみ表示）*";
constexpr std::uintmax_t kMiB = 1'048'576;

// "<prefix><number>.md"; built by appending, which also keeps GCC 12's -Wrestrict quiet.
std::string numbered(const char* prefix, std::size_t number) {
    return std::string(prefix).append(std::to_string(number)).append(".md");
}

std::vector<std::string> names_of(const FolderResult& result) {
    std::vector<std::string> names;
    for (const MarkdownFile& file : result.files) {
        names.push_back(file.name);
    }
    return names;
}

// For tests that expect success. A failed read is recorded with its error and gives an empty
// result, so the caller continues and must check sizes before it indexes.
FolderResult read_ok(const fs::path& folder) {
    Result<FolderResult> result = read_markdown_folder(folder);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
    return result.ok() ? std::move(result).value() : FolderResult{};
}

// Runs the rest of a test without root rights, so that file modes deny access as they do for a
// user. Tests run as root in CI, where a mode of 000 would not stop a read.
class WithoutRootRights {
public:
    WithoutRootRights() {
        // An ordinary user has nothing to drop: file modes already apply.
        if (geteuid() != 0) {
            m_ok = true;
            return;
        }
        // Changes only the effective user. The real user stays root, which is what lets the
        // destructor switch back.
        m_dropped = seteuid(65534) == 0;  // nobody
        m_ok = m_dropped;
    }
    ~WithoutRootRights() {
        // Restores only what the constructor changed; for an ordinary user seteuid(0) would fail.
        if (m_dropped) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    bool ok() const { return m_ok; }

private:
    // Tells whether file modes now deny access. It is also true for an ordinary user, where
    // m_dropped stays false.
    bool m_ok = false;
    bool m_dropped = false;
};

TEST(FolderReader, ReadsOnlyMarkdownFilesInNaturalOrder) {
    TempFolder dir;
    // The extension counts in any case, but it must be exactly "md" and have a name before it, so
    // "x.mdx", "md" and ".md" are left out.
    for (const char* name : {"10.md", "2.md", "1.md", "README.MD", "notes.Md", "mD.mD",
                             "notes.markdown", "x.mdx", "md", ".md", "plain.txt"}) {
        dir.write(name, std::string("# ") + name);
    }
    // A name that is not valid UTF-8 is left out without a warning, unlike a folder with such a
    // name, which is still read.
    dir.write("bad\xFF.md", "not valid Unicode in the name");
    fs::create_directory(dir.path() / "docs.md");
    dir.write("docs.md/inside.md", "never read");
    fs::create_directory(dir.path() / "sub");
    dir.write("sub/deep.md", "never read");
    // Links are skipped even when they point to a regular Markdown file; otherwise the text of
    // 1.md would appear twice.
    fs::create_symlink("1.md", dir.path() / "link.md");
    fs::create_directory_symlink("sub", dir.path() / "folder-link.md");
    ASSERT_EQ(mkfifo((dir.path() / "pipe.md").c_str(), 0644), 0);

    const FolderResult result = read_ok(dir.path());
    // Numbers compare by value, so 2 comes before 10, and letters compare without regard to case:
    // mD, notes, README. In byte order 10.md would precede 2.md and README.MD would precede mD.mD.
    EXPECT_EQ(names_of(result), (std::vector<std::string>{"1.md", "2.md", "10.md", "mD.mD",
                                                          "notes.Md", "README.MD"}));
    EXPECT_EQ(result.folder, dir.path().string());
    ASSERT_FALSE(result.files.empty());
    EXPECT_EQ(result.files[0].path, (dir.path() / "1.md").string());
    EXPECT_EQ(result.files[0].content, "# 1.md");
    EXPECT_FALSE(result.files[0].truncated);
    EXPECT_TRUE(result.warnings.empty());
}

TEST(FolderReader, FailsWhenTheFolderIsMissingOrNotAFolder) {
    TempFolder dir;
    const fs::path file = dir.write("a.md", "text");
    // The last path is the file with a separator at its end; like the empty path, it gives the
    // same error as a missing folder.
    for (const fs::path& folder : {fs::path(), dir.path() / "missing", file, file / ""}) {
        const Result<FolderResult> result = read_markdown_folder(folder);
        ASSERT_FALSE(result.ok()) << folder;
        EXPECT_EQ(result.error(), "フォルダが見つかりません") << folder;
    }
}

TEST(FolderReader, FailsWhenTheFolderCannotBeListed) {
    TempFolder dir{FolderAccess::OthersMayEnter};
    const fs::path locked = dir.path() / "locked";
    fs::create_directory(locked);
    // Execute without read: the folder can be entered but not listed. The bit for others serves
    // the user that root switches to, the owner's bit an ordinary user running the test.
    fs::permissions(locked, fs::perms::owner_exec | fs::perms::others_exec);
    // Declared after the folder, so it is destroyed first and the rights are back before the
    // folder's own destructor runs. The setup above must be finished by now.
    WithoutRootRights user;
    if (!user.ok()) {
        GTEST_SKIP() << "cannot drop root rights here";
    }
    const Result<FolderResult> result = read_markdown_folder(locked);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "フォルダを読み込めません: Permission denied");
}

TEST(FolderReader, KeepsTheCallersFolderTextAndJoinsWithOneSeparator) {
    TempFolder dir;
    fs::create_directory(dir.path() / "book\xFE");
    dir.write("book\xFE/a.md", "a");
    // The byte FE is not valid UTF-8. The folder must still be found by its real bytes, while the
    // reported text shows the replacement character (EF BF BD) in its place.
    const std::string with_slash = dir.path().string() + "/book\xFE/";
    const FolderResult result = read_ok(with_slash);
    const std::string text = dir.path().string() + "/book\xEF\xBF\xBD/";
    EXPECT_EQ(result.folder, text);
    ASSERT_EQ(result.files.size(), 1u);
    // The caller's trailing slash is kept and serves as the separator, so no second one is added.
    EXPECT_EQ(result.files[0].path, text + "a.md");
}

TEST(FolderReader, KeepsTheFirst200FilesAndWarns) {
    TempFolder dir;
    // Empty files keep the size limit out of play. In natural order f201.md is last and is the one
    // dropped.
    for (int i = 1; i <= 201; ++i) {
        dir.write(numbered("f", i), "");
    }
    const FolderResult result = read_ok(dir.path());
    ASSERT_EQ(result.files.size(), 200u);
    EXPECT_EQ(result.files.back().name, "f200.md");
    EXPECT_EQ(result.warnings,
              std::vector<std::string>{
                  "ファイル数が 200 を超えるため、先頭 200 件のみ読み込みました（全 201 件中）"});
}

struct SizeCase {
    const char* label;
    // Bytes of each file on disk, before any cut.
    std::uintmax_t size;
    std::size_t count;
    std::size_t expected_files;
    bool truncated;
};

TEST(FolderReader, StopsBeforeTheFileThatPassesTheTotal) {
    // Ten files of 1 MiB fill the total of 10,485,760 bytes exactly and still fit. Of those with
    // 1,000,000 bytes, the eleventh would make 11,000,000. A file of 2 MiB counts with the 1 MiB
    // that is kept; at its full size, reading would stop after five.
    const SizeCase cases[] = {
        {"exactly 1 MiB each", kMiB, 11, 10, false},
        {"1,000,000 bytes each", 1'000'000, 11, 10, false},
        {"2 MiB each, cut to 1 MiB", 2 * kMiB, 11, 10, true},
        {"ten cut files fit", 2 * kMiB, 10, 10, true},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder dir;
        for (std::size_t i = 1; i <= c.count; ++i) {
            // Nothing is written into these files, so they read as zero bytes, which is what the
            // expected body is made of.
            dir.sparse(numbered("part", i), c.size);
        }
        const FolderResult result = read_ok(dir.path());
        ASSERT_EQ(result.files.size(), c.expected_files);
        for (const MarkdownFile& file : result.files) {
            EXPECT_EQ(file.truncated, c.truncated);
            const std::string body(std::min(c.size, kMiB), '\0');
            EXPECT_EQ(file.content, c.truncated ? body + kCutNote : body);
        }
        // The warning gives the files kept and the files listed, "10/11" for the first three
        // cases.
        if (c.expected_files < c.count) {
            EXPECT_EQ(result.warnings, std::vector<std::string>{"合計サイズが 10MB を超えたため、" +
                                                                std::to_string(c.expected_files) +
                                                                "/" + std::to_string(c.count) +
                                                                " ファイルで打ち切りました"});
        } else {
            EXPECT_TRUE(result.warnings.empty());
        }
    }
}

TEST(FolderReader, GivesBothWarningsCountFirst) {
    TempFolder dir;
    // There are 201 files, so the count limit drops b190.md and leaves 200. The size limit then
    // stops before a11.md. Its warning therefore says 10/200, not 10/201: it counts from the list
    // that was already shortened.
    for (int i = 1; i <= 11; ++i) {
        dir.sparse(numbered("a", i), kMiB);
    }
    for (int i = 1; i <= 190; ++i) {
        dir.write(numbered("b", i), "");
    }
    const FolderResult result = read_ok(dir.path());
    EXPECT_EQ(result.files.size(), 10u);
    EXPECT_EQ(result.warnings,
              (std::vector<std::string>{
                  "ファイル数が 200 を超えるため、先頭 200 件のみ読み込みました（全 201 件中）",
                  "合計サイズが 10MB を超えたため、10/200 ファイルで打ち切りました"}));
}

TEST(FolderReader, ReplacesACharacterCutAtTheLimit) {
    TempFolder dir;
    // 1,048,577 bytes: the limit falls after the first byte of the three-byte "あ".
    dir.write("cut.md", std::string(kMiB - 1, 'a') + "あ");
    // Exactly 1 MiB with its last character whole: a file of just the limit is not cut.
    dir.write("whole.md", std::string(kMiB - 3, 'b') + "あ");
    const FolderResult result = read_ok(dir.path());
    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_TRUE(result.files[0].truncated);
    // The single byte left of the cut character becomes one replacement character. It must not
    // make the file count as invalid UTF-8, which would replace the whole content by an error
    // line.
    EXPECT_EQ(result.files[0].content, std::string(kMiB - 1, 'a') + "\xEF\xBF\xBD" + kCutNote);
    EXPECT_FALSE(result.files[1].truncated);
    EXPECT_EQ(result.files[1].content, std::string(kMiB - 3, 'b') + "あ");
}

TEST(FolderReader, ShowsFileProblemsAsContent) {
    TempFolder dir;
    dir.write("1-bom.md", "\xEF\xBB\xBF# title");
    dir.write("2-empty.md", "");
    // C3 starts a two-byte character, but 28 cannot continue it. In a file that was not cut, one
    // such place replaces all of the content with the error line.
    dir.write("3-invalid.md", std::string("abc\xC3\x28 defg", 10));
    const FolderResult result = read_ok(dir.path());
    ASSERT_EQ(result.files.size(), 3u);
    // The byte order mark is kept as part of the content.
    EXPECT_EQ(result.files[0].content, "\xEF\xBB\xBF# title");
    EXPECT_EQ(result.files[1].content, "");
    EXPECT_EQ(result.files[2].content, "> ⚠ 読み込みエラー: stream did not contain valid UTF-8");
}

TEST(FolderReader, SkipsSpecialEntriesWithoutWaitingOnThem) {
    TempFolder dir;
    dir.write("a.md", "# a");
    ASSERT_EQ(::mkfifo((dir.path() / "fifo.md").c_str(), 0600), 0);
    // A link to itself can never be resolved; it must be skipped like the other entries, not turn
    // into an error.
    fs::create_symlink("loop.md", dir.path() / "loop.md");
    fs::create_symlink("fifo.md", dir.path() / "to-fifo.md");
    fs::create_directory(dir.path() / "folder.md");
    const FolderResult result = read_ok(dir.path());  // a FIFO opened would block here
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_EQ(result.files[0].name, "a.md");
}

TEST(FolderReader, AFolderRemovedWhileReadGivesErrorLinesNotACrash) {
    TempFolder dir;
    for (int i = 1; i <= 4; ++i) {
        dir.write(numbered("f", i), "# text");
    }
    std::vector<MarkdownFile> files;
    // The callback runs during the read, so the changes made at the first file hit files that are
    // already listed but not yet read.
    const Result<FolderResult> result = read_markdown_folder(dir.path(), [&](MarkdownFile&& file) {
        files.push_back(std::move(file));
        if (files.size() == 1) {
            fs::remove(dir.path() / "f2.md");
            fs::rename(dir.path() / "f3.md", dir.path() / "f3-gone");
            // f3.md was a regular file when it was listed and is a FIFO when its turn comes. The
            // reader has to notice this at reading time, or it would wait for a writer that never
            // comes.
            ASSERT_EQ(::mkfifo((dir.path() / "f3.md").c_str(), 0600), 0);
        }
    });
    ASSERT_TRUE(result.ok());
    // The list was fixed before the first file was read, so the vanished files keep their places
    // and hold error lines.
    ASSERT_EQ(files.size(), 4u);
    EXPECT_EQ(files[0].content, "# text");
    EXPECT_TRUE(files[1].content.starts_with("> ⚠ 読み込みエラー: ")) << files[1].content;
    EXPECT_TRUE(files[2].content.starts_with("> ⚠ 読み込みエラー: ")) << files[2].content;
    EXPECT_EQ(files[3].content, "# text");
}

TEST(FolderReader, AFolderRemovedWholeWhileReadGivesErrorLines) {
    TempFolder dir;
    const fs::path folder = dir.path() / "book";
    fs::create_directory(folder);
    for (int i = 1; i <= 3; ++i) {
        std::ofstream(folder / numbered("f", i)) << "# text";
    }
    std::vector<MarkdownFile> files;
    const Result<FolderResult> result = read_markdown_folder(folder, [&](MarkdownFile&& file) {
        files.push_back(std::move(file));
        // Runs again for the later files; remove_all of a path that is already gone is no error.
        fs::remove_all(folder);
    });
    ASSERT_TRUE(result.ok());
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].content, "# text");
    EXPECT_TRUE(files[2].content.starts_with("> ⚠ 読み込みエラー: ")) << files[2].content;
}

TEST(FolderReader, CountsAFileWithInvalidTextTowardTheTotal) {
    TempFolder dir;
    // Ten bytes, none of which can stand in UTF-8. The file shows an error line but still counts:
    // 10 bytes and ten files of 1 MiB pass the total by 10 bytes, so 10.md is left out. Were it
    // not counted, all 11 would fit.
    dir.write("0.md", std::string("\xFF\xFE\xFD\xFC\xFB\xFA\xF9\xF8\xF7\xF6", 10));
    for (int i = 1; i <= 10; ++i) {
        dir.sparse(numbered("", i), kMiB);
    }
    const FolderResult result = read_ok(dir.path());
    EXPECT_EQ(result.files.size(), 10u);
    EXPECT_EQ(
        result.warnings,
        std::vector<std::string>{"合計サイズが 10MB を超えたため、10/11 ファイルで打ち切りました"});
}

TEST(FolderReader, ShowsUnreadableFilesAsContent) {
    TempFolder dir{FolderAccess::OthersMayEnter};
    // The modes are set before the rights are dropped, since afterwards the files belong to
    // another user. The folder itself lets others enter, so that only these modes deny access.
    fs::permissions(dir.write("1-small.md", "secret"), fs::perms::none);
    fs::permissions(dir.sparse("2-large.md", 2 * kMiB), fs::perms::none);
    dir.write("3-fine.md", "fine");
    WithoutRootRights user;
    if (!user.ok()) {
        GTEST_SKIP() << "cannot drop root rights here";
    }
    const FolderResult result = read_ok(dir.path());
    ASSERT_EQ(result.files.size(), 3u);
    EXPECT_EQ(result.files[0].content, "> ⚠ 読み込みエラー: Permission denied");
    EXPECT_FALSE(result.files[0].truncated);
    // The size is known without opening the file and is over the limit, so it is treated as cut:
    // nothing could be read, and the note stands alone without an error line.
    EXPECT_EQ(result.files[1].content, kCutNote);
    EXPECT_TRUE(result.files[1].truncated);
    EXPECT_EQ(result.files[2].content, "fine");
}

// A folder that may be listed but not entered: every size query fails, as it does for a file
// removed between the listing and its reading. Such files cost nothing from the budget.
TEST(FolderReader, ShowsFilesWhoseSizeIsUnknownAsContent) {
    TempFolder dir{FolderAccess::OthersMayEnter};
    const fs::path listed_only = dir.path() / "listed-only";
    fs::create_directory(listed_only);
    dir.write("listed-only/a.md", "a");
    dir.write("listed-only/b.md", "b");
    // Read without execute: the names can be listed, but nothing inside can be examined or opened.
    // Set last, because the files have to be created first.
    fs::permissions(listed_only,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    WithoutRootRights user;
    if (!user.ok()) {
        GTEST_SKIP() << "cannot drop root rights here";
    }
    const FolderResult result = read_ok(listed_only);
    // The files keep their places in the result although not even their size could be learned.
    ASSERT_EQ(names_of(result), (std::vector<std::string>{"a.md", "b.md"}));
    for (const MarkdownFile& file : result.files) {
        EXPECT_EQ(file.content, "> ⚠ 読み込みエラー: Permission denied");
        EXPECT_FALSE(file.truncated);
    }
}

TEST(FolderReader, WritesJsonMembersInTheirFixedOrder) {
    const FolderResult result{
        "C:\\book\\",
        {{"a.md", "C:\\book\\a.md", "# \"A\"\n\tx", false}, {"b.md", "C:\\book\\b.md", "", true}},
        {"w1", "w2"}};
    // The member "truncated" is written only when it is true, as for b.md, and the backslashes of
    // the paths are doubled by the escaping.
    const std::string json = folder_result_to_json(result);
    EXPECT_EQ(json, R"({"folder":"C:\\book\\","files":[)"
                    R"({"name":"a.md","path":"C:\\book\\a.md","content":"# \"A\"\n\tx"},)"
                    R"({"name":"b.md","path":"C:\\book\\b.md","content":"","truncated":true}],)"
                    R"("warnings":["w1","w2"]})");
    // Empty lists are written as empty arrays and not left out.
    EXPECT_EQ(folder_result_to_json(FolderResult{"x", {}, {}}),
              R"({"folder":"x","files":[],"warnings":[]})");
}

TEST(FolderReader, WritesTextThatIsNotUtf8WithReplacementCharacters) {
    // The two FF bytes give one replacement character each, while E2 82, the beginning of a
    // three-byte character, gives one for both bytes. The control character 03 is valid UTF-8 and
    // is escaped instead.
    const FolderResult result{"-\x03\xFF\xFF", {{"\xC3", "p", "a\xE2\x82", false}}, {"\x80"}};
    EXPECT_EQ(folder_result_to_json(result),
              "{\"folder\":\"-\\u0003\xEF\xBF\xBD\xEF\xBF\xBD\",\"files\":["
              "{\"name\":\"\xEF\xBF\xBD\",\"path\":\"p\",\"content\":\"a\xEF\xBF\xBD\"}],"
              "\"warnings\":[\"\xEF\xBF\xBD\"]}");
}

TEST(FolderReader, JsonOfARealFolderParsesBack) {
    TempFolder dir;
    dir.write("a.md", std::string("# 見出し\n\"q\" \\ \x01\x1f\n"));
    // One byte over the limit is the smallest size that is cut.
    dir.sparse("b.md", kMiB + 1);
    const std::string json = folder_result_to_json(read_ok(dir.path()));
    // A parser independent of the writer; it throws on malformed text, which fails the test.
    const nlohmann::json parsed = nlohmann::json::parse(json);
    EXPECT_EQ(parsed["files"][0]["content"], std::string("# 見出し\n\"q\" \\ \x01\x1f\n"));
    EXPECT_FALSE(parsed["files"][0].contains("truncated"));
    EXPECT_EQ(parsed["files"][1]["truncated"], true);
}

}  // namespace
}  // namespace qm
