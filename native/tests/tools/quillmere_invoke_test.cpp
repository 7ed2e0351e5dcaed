// Runs the quillmere-invoke program as a script would and checks its output and exit codes.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempFolder;

// What one run left behind; exit_code stays -1 if the shell did not exit normally.
struct Outcome {
    int exit_code;
    std::string out;
    std::string err;
};

// Quotes text as one shell word. Nothing is special inside single quotes except the quote itself,
// which closes the string, adds an escaped quote and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

class QuillmereInvokeTest : public testing::Test {
protected:
    // Runs the program in `cwd` with the test's own configuration folder.
    Outcome invoke(const std::vector<std::string>& args, const fs::path& cwd) const {
        // HOME is removed so that settings cannot come from the home folder of whoever runs the
        // tests. Because of &&, the program does not start if cd fails.
        std::string command = "cd " + quoted(cwd.string()) +
                              " && env -u HOME XDG_CONFIG_HOME=" + quoted(config().string()) + " " +
                              quoted(QM_INVOKE_PATH);
        for (const std::string& arg : args) {
            command += ' ';
            command += quoted(arg);
        }
        // popen captures standard output alone, so standard error goes to a file and the two can
        // be checked separately.
        command += " 2>";
        command += quoted((m_dir.path() / "stderr").string());
        Outcome run{-1, "", ""};
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[4096];
        // Reads to the end before pclose waits, since a child facing a full pipe would block.
        // Appending by count keeps any zero bytes.
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            run.out.append(buffer, n);
        }
        const int status = ::pclose(pipe);
        // pclose returns a wait status, not the exit code itself: on Linux, exit code 2 arrives as
        // 512 and WEXITSTATUS turns it back into 2.
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.err = read_file(m_dir.path() / "stderr");
        return run;
    }
    Outcome invoke(const std::vector<std::string>& args) const {
        return invoke(args, m_dir.path());
    }

    fs::path config() const { return m_dir.path() / "config"; }
    fs::path settings_file() const {
        return config() / "com.bramblecote.quillmere" / "settings.json";
    }

    // GoogleTest builds a new fixture for each test, so every test starts without saved settings,
    // while several invoke calls within one test share them.
    TempFolder m_dir;
};

TEST_F(QuillmereInvokeTest, SettingsRoundTripThroughTheUsersSettingsFile) {
    Outcome get = invoke({"db_get_settings"});
    EXPECT_EQ(get.exit_code, 0);
    EXPECT_EQ(get.out, "{}\n");
    EXPECT_EQ(get.err, "");

    // The reply is compact JSON plus a newline, whereas the file is indented by two spaces and has
    // no final newline.
    Outcome save =
        invoke({"db_save_settings", R"({"patch": {"darkMode": false, "fontName": "明朝"}})"});
    EXPECT_EQ(save.exit_code, 0);
    EXPECT_EQ(save.out, "{\"darkMode\":false,\"fontName\":\"明朝\"}\n");
    EXPECT_EQ(read_file(settings_file()), "{\n  \"darkMode\": false,\n  \"fontName\": \"明朝\"\n}");

    // This is a new process, so the values can only have come from disk.
    EXPECT_EQ(invoke({"db_get_settings"}).out, save.out);
}

TEST_F(QuillmereInvokeTest, ACommandFailurePrintsTheErrorAsJsonAndExitsOne) {
    const Outcome run = invoke({"md_read_folder", R"({"folder": "/no/such/folder"})"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "\"フォルダが見つかりません\"\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(QuillmereInvokeTest, UsageProblemsGoToStandardErrorWithExitTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // In order: a required argument left out, JSON of the wrong kind, and a name that differs from
    // a real command only in case.
    const Case cases[] = {
        {{"md_read_folder"},
         "quillmere-invoke: invalid arguments for command md_read_folder: missing argument "
         "folder\n"},
        {{"app_quit", "[]"},
         "quillmere-invoke: invalid arguments for command app_quit: the arguments are not a JSON "
         "object\n"},
        {{"App_quit"}, "quillmere-invoke: unknown command App_quit\n"},
    };
    for (const Case& c : cases) {
        const Outcome run = invoke(c.args);
        EXPECT_EQ(run.exit_code, 2) << c.args[0];
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
    // Only the first line of the usage text is pinned, so the help below it can change freely.
    const Outcome bare = invoke({});
    EXPECT_EQ(bare.exit_code, 2);
    EXPECT_TRUE(bare.err.starts_with("usage: quillmere-invoke COMMAND [ARGS_JSON]\n")) << bare.err;
}

TEST_F(QuillmereInvokeTest, AppQuitRepliesNullAndTheManualIsFoundFromTheWorkingDirectory) {
    const Outcome quit = invoke({"app_quit"});
    EXPECT_EQ(quit.exit_code, 0);
    EXPECT_EQ(quit.out, "null\n");

    // The manual folder is reported relative to the working directory, hence plain "docs" and not
    // the full temporary path.
    m_dir.mkdir("work/docs");
    EXPECT_EQ(invoke({"app_docs_dir"}, m_dir.path() / "work").out, "\"docs\"\n");
    std::string exe_dir = fs::path(QM_INVOKE_PATH).parent_path().string();
    EXPECT_EQ(invoke({"app_exe_dir"}).out, '"' + exe_dir + "\"\n");
}

}  // namespace
}  // namespace qm
