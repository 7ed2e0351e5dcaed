#include "command_table.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "executable_path.h"
#include "folder_reader.h"
#include "json_string.h"
#include "json_text.h"
#include "manual_locator.h"
#include "markdown_subfolders.h"
#include "path_text.h"
#include "settings_store.h"

namespace qm {

namespace {

constexpr const char* kManualNotFound = "取扱説明書が見つかりません";

CommandReply success(OutlinedJson value) {
    return {ReplyKind::Success, std::move(value), {}};
}

CommandReply failure(std::string text) {
    return {ReplyKind::Failure, "null", std::move(text)};
}

CommandReply argument_error(std::string_view command, std::string_view problem) {
    return {ReplyKind::ArgumentError, "null",
            "invalid arguments for command " + utf8_lossy(command) + ": " + std::string(problem)};
}

// A text value as JSON.
OutlinedJson text_value(std::string_view text) {
    std::string json;
    append_json_string(json, text);
    return json;
}

// Each file goes into the reply text as soon as it is read, so a folder's text is not held twice
// (on the window's thread, fresh memory for a 10 MiB folder cost more than reading it).
CommandReply folder_reply(const std::filesystem::path& folder, CommandHost& host) {
    FolderJsonWriter writer(path_to_text(folder), MAX_TOTAL_BYTES);
    std::size_t files = 0;
    Result<FolderResult> result = read_markdown_folder(folder, [&](MarkdownFile&& file) {
        writer.add(file);
        ++files;
    });
    if (!result.ok()) {
        return failure(result.error());
    }
    host.set_open_folder(folder);
    // An empty book names the sub-folders that hold Markdown, for the page to offer them.
    std::optional<std::vector<std::string>> subfolders;
    if (files == 0) {
        subfolders = markdown_subfolders(folder);
    }
    return success(std::move(writer).finish(result.value().warnings, subfolders));
}

// The settings; once, when the file could not be read at start, also the name the old file is
// kept under (`settingsKeptAs`), for the page to tell the reader.
CommandReply db_get_settings(const Json&, CommandHost& host) {
    Json record = host.settings_store().get();
    if (std::optional<std::string> kept = host.settings_store().take_kept_name()) {
        record["settingsKeptAs"] = *kept;
    }
    return success(write_json(record, JsonLayout::Compact));
}

CommandReply db_save_settings(const Json& args, CommandHost& host) {
    return success(write_json(host.settings_store().save(args.at("patch")), JsonLayout::Compact));
}

CommandReply md_read_folder(const Json& args, CommandHost& host) {
    return folder_reply(path_from_text(args.at("folder").get_ref<const std::string&>()), host);
}

CommandReply md_read_manual(const Json&, CommandHost& host) {
    std::optional<std::filesystem::path> docs = find_docs_dir(host.resource_dir());
    if (!docs) {
        return failure(kManualNotFound);
    }
    return folder_reply(*docs, host);
}

CommandReply app_exe_dir(const Json&, CommandHost&) {
    Result<std::filesystem::path> executable = current_executable();
    if (!executable.ok()) {
        return failure(executable.error());
    }
    Result<std::filesystem::path> dir = app_dir_for_executable(executable.value());
    if (!dir.ok()) {
        return failure(dir.error());
    }
    return success(text_value(path_to_text(dir.value())));
}

CommandReply app_docs_dir(const Json&, CommandHost& host) {
    std::optional<std::filesystem::path> docs = find_docs_dir(host.resource_dir());
    if (!docs) {
        return failure(kManualNotFound);
    }
    return success(text_value(path_to_text(*docs)));
}

CommandReply app_quit(const Json&, CommandHost& host) {
    host.quit_application();
    return success("null");
}

// The JSON type a named argument must have.
enum class ArgType { Any, String };

struct Argument {
    const char* name;
    ArgType type;
};

struct Command {
    std::string_view name;
    std::optional<Argument> argument;  // every command takes at most one named argument
    CommandReply (*body)(const Json& args, CommandHost& host);
};

constexpr Command kCommands[] = {
    {"db_get_settings", std::nullopt, db_get_settings},
    {"db_save_settings", Argument{"patch", ArgType::Any}, db_save_settings},
    {"md_read_folder", Argument{"folder", ArgType::String}, md_read_folder},
    {"md_read_manual", std::nullopt, md_read_manual},
    {"app_exe_dir", std::nullopt, app_exe_dir},
    {"app_docs_dir", std::nullopt, app_docs_dir},
    {"app_quit", std::nullopt, app_quit},
};

}  // namespace

CommandReply dispatch_command(std::string_view name, const Json& args, CommandHost& host) {
    const Command* command = nullptr;
    for (const Command& candidate : kCommands) {
        if (candidate.name == name) {
            command = &candidate;
        }
    }
    if (command == nullptr) {
        return {ReplyKind::UnknownCommand, "null", "unknown command " + utf8_lossy(name)};
    }
    if (!args.is_object()) {
        return argument_error(name, "the arguments are not a JSON object");
    }
    if (command->argument) {
        const Argument& argument = *command->argument;
        const auto found = args.find(argument.name);
        if (found == args.end()) {
            return argument_error(name, std::string("missing argument ") + argument.name);
        }
        if (argument.type == ArgType::String && !found->is_string()) {
            return argument_error(name,
                                  std::string("argument ") + argument.name + " must be a string");
        }
    }
    return command->body(args, host);
}

}  // namespace qm
