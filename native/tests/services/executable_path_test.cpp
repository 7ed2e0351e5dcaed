/*
 * Checks how the folder of the application is derived from the path of its executable, and that
 * the running program can find its own path. Normally it is the parent folder; for a macOS bundle
 * it is the folder that holds the bundle.
 */
#include "executable_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace qm {
namespace {

namespace fs = std::filesystem;

struct AppDirCase {
    const char* executable;
    const char* dir;
};

TEST(AppDirForExecutable, AppliesTheBundleRule) {
    // The bundle rule needs the exact tail Name.app/Contents/MacOS. Only the innermost bundle is
    // left behind: "/a/Outer.app/Inner.app/Contents/MacOS/viewer" gives "/a/Outer.app". ".APP" and
    // a bare ".app" are no bundles, so their parent folder is kept.
    const AppDirCase cases[] = {
        {"/Applications/Viewer.app/Contents/MacOS/viewer", "/Applications"},
        {"/Tools/viewer.exe", "/Tools"},
        {"/opt/Contents/MacOS/viewer", "/opt/Contents/MacOS"},
        {"/a/Outer.app/Inner.app/Contents/MacOS/viewer", "/a/Outer.app"},
        {"/a/Viewer.APP/Contents/MacOS/viewer", "/a/Viewer.APP/Contents/MacOS"},
        {"/a/.app/Contents/MacOS/viewer", "/a/.app/Contents/MacOS"},
        {"/a/Viewer.app/MacOS/viewer", "/a/Viewer.app/MacOS"},
        {"/a/Viewer.app/Contents/viewer", "/a/Viewer.app/Contents"},
        {"/viewer", "/"},
    };
    for (const AppDirCase& c : cases) {
        const Result<fs::path> dir = app_dir_for_executable(c.executable);
        ASSERT_TRUE(dir.ok()) << c.executable;
        EXPECT_EQ(dir.value(), fs::path(c.dir)) << c.executable;
    }
}

TEST(AppDirForExecutable, FailsWithoutAParentFolder) {
    // A bare file name has an empty parent path, which is reported as an error rather than
    // returned.
    const Result<fs::path> dir = app_dir_for_executable("viewer");
    ASSERT_FALSE(dir.ok());
    EXPECT_EQ(dir.error(), "実行ファイルの場所を特定できません");
}

TEST(CurrentExecutable, IsThisTestProgram) {
    const Result<fs::path> exe = current_executable();
    ASSERT_TRUE(exe.ok()) << exe.error();
    EXPECT_TRUE(exe.value().is_absolute());
    // Tied to the name of the test program; stem() drops an extension such as ".exe".
    EXPECT_EQ(exe.value().stem(), "services_tests");
}

}  // namespace
}  // namespace qm
