// Runs quillmere-invoke on Windows as a script would: arguments in any script reach it as UTF-8,
// and its output keeps "\n" line ends. It uses the real roaming data folder (in CI, that of the
// Wine prefix inside the build folder), whose settings file the tests clear before and after.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "path_text.h"
#include "settings_store.h"
#include "temp_folder.h"
#include "wide_text.h"

namespace qm {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempFolder;

struct Outcome {
    DWORD exit_code;
    std::string out;
    std::string err;
};

// One argument of a command line, quoted so that CommandLineToArgvW reads it back unchanged.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Opens a file that a child process can write to as its standard stream; the TRUE makes the handle
// inheritable. CREATE_ALWAYS empties what an earlier invoke left under the same name. The caller
// closes the handle.
HANDLE inheritable_file(const fs::path& path) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

class QuillmereInvokeWindowsTest : public testing::Test {
protected:
    void SetUp() override {
        // When the variable is set, the active code page must match it; otherwise the tests could
        // pass under a code page other than the one they were meant to exercise.
        if (const char* expected = std::getenv("QM_EXPECT_ANSI_CODE_PAGE")) {
            ASSERT_EQ(std::to_string(::GetACP()), expected) << "the locale did not take effect";
        }
        const Result<fs::path> dir = user_data_dir();
        ASSERT_TRUE(dir.ok());
        m_settings = dir.value() / "settings.json";
        // Removing a file that does not exist is no error, so this also works on a first run.
        fs::remove(m_settings);
    }
    void TearDown() override { fs::remove(m_settings); }

    // Starts the program directly, with no shell between, and waits for it to end. Its working
    // directory is the temporary folder.
    Outcome invoke(const std::vector<std::string>& args) const {
        // The path may be written with forward slashes; this turns them into backslashes. It is
        // also passed as the first word of the command line, where a program expects its own name.
        const fs::path program = fs::path(QM_INVOKE_PATH).make_preferred();
        std::wstring line = quoted(program.native());
        for (const std::string& arg : args) {
            line += L' ';
            line += quoted(wide_from_utf8(arg));
        }
        const fs::path out_file = m_dir.path() / "out";
        const fs::path err_file = m_dir.path() / "err";
        const HANDLE out = inheritable_file(out_file);
        const HANDLE err = inheritable_file(err_file);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        // With this flag all three standard handles are taken from the structure, so the input
        // handle must be filled in too.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process{};
        // The exit code starts at 4294967295, so a program that never started cannot pass for one
        // that succeeded.
        Outcome run{DWORD(-1), "", ""};
        // CreateProcessW may write into the command line, hence the mutable line.data(). The TRUE
        // after the two null pointers lets the child inherit the output handles.
        if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                             m_dir.path().c_str(), &startup, &process)) {
            ::WaitForSingleObject(process.hProcess, INFINITE);
            ::GetExitCodeProcess(process.hProcess, &run.exit_code);
            ::CloseHandle(process.hProcess);
            ::CloseHandle(process.hThread);
        } else {
            ADD_FAILURE() << "cannot start " << program << ": " << ::GetLastError();
        }
        ::CloseHandle(out);
        ::CloseHandle(err);
        // Read only after the child has ended and both handles are closed, so the contents are
        // complete.
        run.out = read_file(out_file);
        run.err = read_file(err_file);
        return run;
    }

    TempFolder m_dir;
    // Lies outside m_dir, in the user's data folder, so tests of this fixture share it and must
    // not run at the same time.
    fs::path m_settings;
};

TEST_F(QuillmereInvokeWindowsTest, SettingsRoundTripWithTextInAnyScript) {
    const Outcome empty = invoke({"db_get_settings"});
    EXPECT_EQ(empty.exit_code, 0u);
    EXPECT_EQ(empty.out, "{}\n");

    // The mark is a four-byte UTF-8 character, which takes two wchar_t units on Windows, so it
    // also tests surrogate pairs on the way in and out.
    const Outcome save =
        invoke({"db_save_settings",
                "{\"patch\": {\"fontName\": \"明朝\", \"mark\": \"\xF0\xA0\xAE\xB7\"}}"});
    EXPECT_EQ(save.exit_code, 0u) << save.err;
    EXPECT_EQ(save.out, "{\"fontName\":\"明朝\",\"mark\":\"\xF0\xA0\xAE\xB7\"}\n");
    EXPECT_EQ(read_file(m_settings),
              "{\n  \"fontName\": \"明朝\",\n  \"mark\": \"\xF0\xA0\xAE\xB7\"\n}");
    EXPECT_EQ(invoke({"db_get_settings"}).out, save.out);
}

TEST_F(QuillmereInvokeWindowsTest, ReadsAFolderNamedInJapanese) {
    m_dir.mkdir(path_from_text("明朝"));
    m_dir.write(path_from_text("明朝\\a.md"), "# a\n");
    const std::string folder = path_to_text(m_dir.path()) + "\\明朝";
    // JSON needs each backslash doubled, and the same escaped text serves both the request and the
    // expected reply.
    std::string escaped;  // the folder as a JSON string's inside
    for (const char c : folder) {
        escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    }
    const Outcome run = invoke({"md_read_folder", R"({"folder": ")" + escaped + R"("})"});
    EXPECT_EQ(run.exit_code, 0u) << run.out;
    EXPECT_EQ(run.out, R"({"folder":")" + escaped + R"(","files":[{"name":"a.md","path":")" +
                           escaped + R"(\\a.md","content":"# a\n"}],"warnings":[]})" + "\n");
}

TEST_F(QuillmereInvokeWindowsTest, ErrorsAndUsageKeepTheirStreamsAndExitCodes) {
    const Outcome missing = invoke({"md_read_folder", R"({"folder": "Z:\\no\\明朝"})"});
    EXPECT_EQ(missing.exit_code, 1u);
    EXPECT_EQ(missing.out, "\"フォルダが見つかりません\"\n");
    EXPECT_EQ(missing.err, "");

    // The unknown name is echoed, which shows that standard error carries UTF-8 as well.
    const Outcome unknown = invoke({"明朝"});
    EXPECT_EQ(unknown.exit_code, 2u);
    EXPECT_EQ(unknown.out, "");
    EXPECT_EQ(unknown.err, "quillmere-invoke: unknown command 明朝\n");

    const Outcome bare = invoke({});
    EXPECT_EQ(bare.exit_code, 2u);
    // Matching on into the second line proves that the first ends in a bare "\n", with no carriage
    // return.
    EXPECT_TRUE(bare.err.starts_with("usage: quillmere-invoke COMMAND [ARGS_JSON]\nRuns"))
        << bare.err;
}

}  // namespace
}  // namespace qm
