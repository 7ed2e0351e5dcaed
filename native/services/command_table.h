#pragma once

// The commands the page may call, by name, with their arguments decoded and their bodies run.

#include <filesystem>
#include <string>
#include <string_view>

#include "json_outline.h"
#include "json_text.h"

namespace qm {

class SettingsStore;

// What a command body may ask of the application that runs it.
class CommandHost {
public:
    virtual ~CommandHost() = default;

    // The settings store registered at start-up; always present once commands are served.
    virtual SettingsStore& settings_store() = 0;

    // The folder that holds the program's installed resources (the manual, for one); empty when
    // it cannot be determined.
    virtual std::filesystem::path resource_dir() const = 0;

    // Ends the event loop with exit code 0, or ends the process at once when the loop cannot be
    // reached.
    virtual void quit_application() = 0;

    // Told the folder whose book the page now shows (after it was read), so that the images beside
    // it can be served; nothing by default.
    virtual void set_open_folder(const std::filesystem::path& folder) { (void)folder; }
};

enum class ReplyKind {
    Success,         // `value` is the command's value
    Failure,         // `error` is the command's error text
    ArgumentError,   // `error` is the argument-decoding error; the body did not run
    UnknownCommand,  // no command has that name; `error` says so
};

struct CommandReply {
    ReplyKind kind;
    OutlinedJson value = "null";  // for Success
    std::string error;            // for every other kind
};

// Runs one page request: finds the command by its exact name, decodes the named arguments from
// `args` (which must be a JSON object) and runs the body; exactly one reply.
CommandReply dispatch_command(std::string_view name, const Json& args, CommandHost& host);

}  // namespace qm
