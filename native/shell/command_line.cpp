/*
 * Turns the program's arguments into one CommandLine and supplies the help and version texts.
 * Arguments are read from left to right and the first problem is kept. Help returns at once, a
 * problem outranks a version request, and a version request outranks a path.
 */
#include "command_line.h"

#include "app_config.h"

namespace qm {

CommandLine parse_command_line(const std::vector<std::string_view>& args) {
    CommandLine line;
    bool options_ended = false;
    for (std::string_view arg : args) {
        // A lone "-" is too short to be an option and is taken as a path.
        const bool is_option = !options_ended && arg.size() > 1 && arg.front() == '-';
        if (is_option) {
            if (arg == "--") {
                options_ended = true;
            } else if (arg == "-h" || arg == "--help") {
                // Help wins over everything else, even a misuse later on the line.
                return CommandLine{StartAction::Help, {}, {}};
            } else if (arg == "-V" || arg == "--version") {
                line.action = StartAction::Version;
            } else if (line.problem.empty()) {
                line.problem = "unknown option: " + std::string(arg);
            }
            continue;
        }
        // Given a, b and c, the message names b, as c finds a problem already recorded.
        if (!line.path.empty() && line.problem.empty()) {
            line.problem = "only one path can be opened: " + std::string(arg);
        }
        line.path = std::string(arg);
    }
    if (!line.problem.empty()) {
        // Starting from a fresh result drops a path or version request gathered on the way.
        return CommandLine{StartAction::Misuse, {}, std::move(line.problem)};
    }
    if (line.action == StartAction::Version) {
        line.path.clear();
    }
    return line;
}

std::string usage_text(std::string_view program) {
    const std::string name = program.empty() ? std::string(PACKAGE_NAME) : std::string(program);
    return "Usage: " + name +
           " [OPTION] [PATH]\n"
           "Shows the Markdown files of a folder as one book.\n"
           "\n"
           "  PATH           a folder to open, or a Markdown file to open at\n"
           "                 (a running window opens it and comes to the front)\n"
           "  -h, --help     print this help and exit\n"
           "  -V, --version  print the version and exit\n";
}

std::string version_text() {
    return std::string(PRODUCT_NAME) + " " + std::string(APP_VERSION) + "\n";
}

}  // namespace qm
