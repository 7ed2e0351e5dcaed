#pragma once

// What the viewer was asked to do on its command line: `quillmere [--help | --version] [PATH]`.

#include <string>
#include <string_view>
#include <vector>

namespace qm {

enum class StartAction {
    Run,      // open the window, showing `path` when one was given
    Help,     // print the usage on standard output, exit 0
    Version,  // print the version on standard output, exit 0
    Misuse,   // print `problem` and the usage on standard error, exit 2
};

struct CommandLine {
    StartAction action = StartAction::Run;
    std::string path;     // as given, not resolved; empty for none
    std::string problem;  // what was wrong, for Misuse
};

// Reads the arguments after the program's name. "--" ends the options, so a path that starts
// with "-" can still be given.
CommandLine parse_command_line(const std::vector<std::string_view>& args);

// The usage text, ending in a line feed.
std::string usage_text(std::string_view program);

// "<product> <version>", ending in a line feed.
std::string version_text();

}  // namespace qm
