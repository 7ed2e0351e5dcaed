#include "command_table.h"

#include <functional>
#include <optional>
#include <string>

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

CommandReply json_string_reply(ReplyKind kind, std::string_view text) {
    std::string json;
    append_json_string(json, text);
    return {kind, std::move(json)};
}

CommandReply success(std::string json) {
    return {ReplyKind::Success, std::move(json)};
}

CommandReply failure(std::string_view text) {
    return json_string_reply(ReplyKind::Failure, text);
}

CommandReply argument_error(std::string_view command, std::string_view problem) {
    return json_string_reply(
        ReplyKind::ArgumentError,
        "invalid arguments for command " + utf8_lossy(command) + ": " + std::string(problem));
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
    std::string json = std::move(writer).finish(result.value().warnings);
    if (files == 0) {
        // An empty book names the sub-folders that hold Markdown, for the page to offer them.
        json.pop_back();
        json += ",\"subfolders\":[";
        bool first = true;
        for (const std::string& name : markdown_subfolders(folder)) {
            json += first ? "" : ",";
            append_json_string(json, name);
            first = false;
        }
        json += "]}";
    }
    return success(std::move(json));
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
    std::string json;
    append_json_string(json, path_to_text(dir.value()));
    return success(std::move(json));
}

CommandReply app_docs_dir(const Json&, CommandHost& host) {
    std::optional<std::filesystem::path> docs = find_docs_dir(host.resource_dir());
    if (!docs) {
        return failure(kManualNotFound);
    }
    std::string json;
    append_json_string(json, path_to_text(*docs));
    return success(std::move(json));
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

CommandReply dispatch_command(std::string_view name, std::string_view args_json,
                              CommandHost& host) {
    const Command* command = nullptr;
    for (const Command& candidate : kCommands) {
        if (candidate.name == name) {
            command = &candidate;
        }
    }
    if (command == nullptr) {
        return json_string_reply(ReplyKind::UnknownCommand, "unknown command " + utf8_lossy(name));
    }

    std::optional<Json> args = parse_json(args_json);
    if (!args || !args->is_object()) {
        return argument_error(name, "the arguments are not a JSON object");
    }
    if (command->argument) {
        const Argument& argument = *command->argument;
        const auto found = args->find(argument.name);
        if (found == args->end()) {
            return argument_error(name, std::string("missing argument ") + argument.name);
        }
        if (argument.type == ArgType::String && !found->is_string()) {
            return argument_error(name,
                                  std::string("argument ") + argument.name + " must be a string");
        }
    }
    return command->body(*args, host);
}

}  // namespace qm
