/*
 * Tests how the manual's folder is found: from the executable's path to a resource folder, from
 * there to an ordered list of candidates, and on to the first candidate that is a folder. Two
 * candidates depend on the working directory, so the tests that search the disk build a temporary
 * tree and switch into it first.
 */
#include "manual_locator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using test::WorkingDirectory;

TEST(ResourceDir, IsTheSharedFolderOfAnInstalledLayoutElseTheExecutablesFolder) {
    TempFolder root;
    root.mkdir("usr/bin");
    root.mkdir("usr/share/quillmere");
    root.mkdir("opt/bin");
    root.mkdir("build/native/tools");
    // Only folders are made, never the executables, so the answer rests on the path and on whether
    // share/quillmere exists beside bin. Under opt it does not, which gives the executable's own
    // folder.
    EXPECT_EQ(resource_dir_for_executable(root.path() / "usr/bin/quillmere"),
              root.path() / "usr/share/quillmere");
    EXPECT_EQ(resource_dir_for_executable(root.path() / "usr/bin/quillmere-invoke"),
              root.path() / "usr/share/quillmere");
    EXPECT_EQ(resource_dir_for_executable(root.path() / "opt/bin/quillmere"),
              root.path() / "opt/bin");
    EXPECT_EQ(resource_dir_for_executable(root.path() / "build/native/tools/quillmere-invoke"),
              root.path() / "build/native/tools");
}

TEST(DocsDirCandidates, AreTriedInTheFixedOrder) {
    EXPECT_EQ(docs_dir_candidates("/opt/q"),
              (std::vector<fs::path>{"/opt/q/_up_/docs", "/opt/q/docs", "../docs", "docs"}));
    // With an empty resource folder both resource candidates shrink to plain "docs", so "docs" is
    // tried before "../docs".
    EXPECT_EQ(docs_dir_candidates(""), (std::vector<fs::path>{"docs", "docs", "../docs", "docs"}));
}

struct LocatorCase {
    const char* label;
    std::vector<const char*> folders;  // made under the test's root
    std::vector<const char*> files;
    std::optional<std::string> expected;  // relative to the root when it starts with "res/"
};

class FindDocsDirTest : public testing::TestWithParam<LocatorCase> {};

// The root holds "res" (the resource folder) and "work/cwd" (the working directory), so "../docs"
// is work/docs and "docs" is work/cwd/docs.
TEST_P(FindDocsDirTest, FindsTheFirstExistingFolder) {
    TempFolder root;
    root.mkdir("res");
    root.mkdir("work/cwd");
    for (const char* folder : GetParam().folders) {
        root.mkdir(folder);
    }
    // A plain file takes the name of a candidate folder here, to show that existing is not enough.
    for (const char* file : GetParam().files) {
        root.write(file, "not a folder");
    }
    // Declared after root, so it is destroyed before the temporary folder is.
    WorkingDirectory cwd(root.path() / "work/cwd");

    std::optional<fs::path> expected;
    if (GetParam().expected) {
        // Candidates under the resource folder come back with the root in front, while those from
        // the working directory stay relative, as "../docs" or "docs".
        expected = GetParam().expected->starts_with("res/") ? root.path() / *GetParam().expected
                                                            : fs::path(*GetParam().expected);
    }
    EXPECT_EQ(find_docs_dir(root.path() / "res"), expected);
}

// In file_is_passed_over the first two candidates are files and work/docs is missing, so the
// search reaches the fourth, "docs".
INSTANTIATE_TEST_SUITE_P(
    Cases, FindDocsDirTest,
    testing::Values(
        LocatorCase{
            "up_docs_first", {"res/_up_/docs", "res/docs", "work/docs"}, {}, "res/_up_/docs"},
        LocatorCase{"resource_docs", {"res/docs", "work/docs", "work/cwd/docs"}, {}, "res/docs"},
        LocatorCase{"parent_of_cwd", {"work/docs", "work/cwd/docs"}, {}, "../docs"},
        LocatorCase{
            "file_is_passed_over", {"work/cwd/docs"}, {"res/_up_/docs", "res/docs"}, "docs"},
        LocatorCase{"none", {}, {"work/docs"}, std::nullopt}),
    [](const testing::TestParamInfo<LocatorCase>& info) { return std::string(info.param.label); });

TEST(FindDocsDir, FollowsLinksAndFallsBackToDocsWithoutAResourceFolder) {
    TempFolder root;
    root.mkdir("manual");
    root.mkdir("work/cwd");
    std::error_code error;
    // The error_code form does not throw when the system refuses the link, so the test can be
    // skipped instead of failing.
    fs::create_directory_symlink(root.path() / "manual", root.path() / "work/cwd/docs", error);
    if (error) {
        GTEST_SKIP() << "this system makes no links here: " << error.message();
    }
    WorkingDirectory cwd(root.path() / "work/cwd");
    // The answer is the candidate's own name, not the target of the link.
    EXPECT_EQ(find_docs_dir(""), fs::path("docs"));
}

}  // namespace
}  // namespace qm
