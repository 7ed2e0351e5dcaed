#pragma once

#include <filesystem>
#include <string>
#include <string_view>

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
    Success,         // `json` is the command's value as JSON text
    Failure,         // `json` is the command's error text as a JSON string
    ArgumentError,   // `json` is the argument-decoding error as a JSON string; the body did not run
    UnknownCommand,  // no command has that name; `json` is the error as a JSON string
};

struct CommandReply {
    ReplyKind kind;
    std::string json;
};

// Runs one page request: finds the command by its exact name, decodes the named arguments from
// `args_json` (a JSON object) and runs the body; exactly one reply.
CommandReply dispatch_command(std::string_view name, std::string_view args_json, CommandHost& host);

}  // namespace qm
