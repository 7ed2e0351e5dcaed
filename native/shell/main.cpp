// The viewer's entry point: `quillmere [--help | --version] [PATH]`.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>
#include <system_error>
#include <vector>

#include "app_config.h"
#include "application.h"
#include "command_line.h"
#include "executable_path.h"
#include "manual_locator.h"
#include "platform.h"

namespace {

bool env_is(const char* name, std::string_view value) {
    const char* set = std::getenv(name);
    return set && value == set;
}

// Everything the platform is set up with, fixed by the build and for tests by the environment.
qm::PlatformOptions platform_options() {
    qm::PlatformOptions options;
    options.app_name = std::string(qm::PRODUCT_NAME);
    options.app_version = std::string(qm::APP_VERSION);
#ifdef QUILLMERE_DEV_SERVER
    options.developer_tools = true;
#else
    options.page_scheme = std::string(qm::PAGE_SCHEME);
#endif
    // WebDriver may drive the window only when the test environment asks for it.
    if (env_is("QUILLMERE_AUTOMATION", "1")) {
        options.automation = qm::Automation::Allowed;
        // A driven window prints without a dialog when told where to.
        if (const char* file = std::getenv("QUILLMERE_PRINT_TO"); file && *file) {
            options.print_to = file;
        }
    }
    if (const char* probe = std::getenv("QUILLMERE_STARTUP_PROBE"); probe && *probe) {
        options.startup_probe = probe;
    }
    return options;
}

std::filesystem::path resource_dir() {
    qm::Result<std::filesystem::path> executable = qm::current_executable();
    return executable.ok() ? qm::resource_dir_for_executable(executable.value())
                           : std::filesystem::path();
}

// `path` made absolute against the folder the program was started in, so that a running window
// that is handed it finds the same place.
std::filesystem::path absolute_path(const std::string& path) {
    if (path.empty()) {
        return {};
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? std::filesystem::path(path) : absolute;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + std::min(argc, 1), argv + argc);
    const qm::CommandLine line = qm::parse_command_line(args);
    const std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "";
    switch (line.action) {
        case qm::StartAction::Help:
            std::fputs(qm::usage_text(program).c_str(), stdout);
            return 0;
        case qm::StartAction::Version:
            std::fputs(qm::version_text().c_str(), stdout);
            return 0;
        case qm::StartAction::Misuse:
            std::fprintf(stderr, "%s: %s\n%s", program.c_str(), line.problem.c_str(),
                         qm::usage_text(program).c_str());
            return 2;
        case qm::StartAction::Run:
            break;
    }

    // The configuration is small, so it is built right here rather than on a thread of its own;
    // a failure while building it still ends the program the documented way.
    qm::PlatformOptions options;
    try {
        options = platform_options();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quillmere: the application context failed while being built: %s\n",
                     error.what());
        return 101;
    }
    options.app_id = std::string(qm::APP_IDENTIFIER);
    options.open_path = absolute_path(line.path);
    std::unique_ptr<qm::Platform> platform = qm::make_platform(options);
    qm::Application application(*platform, resource_dir(), options.open_path);
    return platform->run(application);
}
