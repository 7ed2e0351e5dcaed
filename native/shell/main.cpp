// The viewer's entry point. The command line is not read.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string_view>

#include "app_config.h"
#include "application.h"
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

}  // namespace

int main() {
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
    std::unique_ptr<qm::Platform> platform = qm::make_platform(options);
    qm::Application application(*platform, resource_dir());
    return platform->run(application);
}
