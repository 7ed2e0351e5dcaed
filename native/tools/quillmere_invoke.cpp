// quillmere-invoke COMMAND [ARGS_JSON]: runs one command of the viewer's command table from the
// command line, with the viewer's settings file and manual folder, for scripts, debugging and
// tests.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "command_table.h"
#include "executable_path.h"
#include "invoke_console.h"
#include "json_string.h"
#include "json_text.h"
#include "manual_locator.h"
#include "settings_store.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Serves commands the way the viewer does, except that the settings are only loaded (and their
// folder created) when a command asks for them, and quitting has nothing to end.
class InvokeHost : public qm::CommandHost {
public:
    InvokeHost(std::filesystem::path data_dir, std::filesystem::path resource_dir)
        : m_data_dir(std::move(data_dir)), m_resource_dir(std::move(resource_dir)) {}

    qm::SettingsStore& settings_store() override {
        if (!m_store) {
            m_store = qm::open_settings_store(m_data_dir);
        }
        return *m_store;
    }

    std::filesystem::path resource_dir() const override { return m_resource_dir; }

    void quit_application() override {}

private:
    std::filesystem::path m_data_dir;
    std::filesystem::path m_resource_dir;
    std::unique_ptr<qm::SettingsStore> m_store;
};

int usage_error(std::string_view message) {
    std::fprintf(stderr, "quillmere-invoke: %.*s\n", static_cast<int>(message.size()),
                 message.data());
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    qm::use_binary_output();
    const std::vector<std::string> arguments = qm::utf8_arguments(argc, argv);
    if (arguments.size() < 2 || arguments.size() > 3) {
        std::fprintf(stderr,
                     "usage: quillmere-invoke COMMAND [ARGS_JSON]\n"
                     "Runs one command of the viewer (db_get_settings, db_save_settings,\n"
                     "md_read_folder, md_read_manual, app_exe_dir, app_docs_dir, app_quit)\n"
                     "and prints its JSON reply. ARGS_JSON is a JSON object, {} by default.\n");
        return kExitUsage;
    }
    const std::string_view command = arguments[1];
    const std::string_view args = arguments.size() == 3 ? std::string_view(arguments[2]) : "{}";

    qm::Result<std::filesystem::path> data_dir = qm::user_data_dir();
    if (!data_dir.ok()) {
        return usage_error(data_dir.error());
    }
    std::filesystem::path resource_dir;
    if (qm::Result<std::filesystem::path> exe = qm::current_executable(); exe.ok()) {
        resource_dir = qm::resource_dir_for_executable(exe.value());
    }
    InvokeHost host(std::move(data_dir).value(), std::move(resource_dir));

    // Text that is not JSON is no JSON object either, which the command table tells as such.
    const qm::Json parsed_args = qm::parse_json(args).value_or(qm::Json());
    const qm::CommandReply reply = qm::dispatch_command(command, parsed_args, host);
    switch (reply.kind) {
        case qm::ReplyKind::Success:
            std::printf("%s\n", reply.value.text().c_str());
            return 0;
        case qm::ReplyKind::Failure: {
            // Standard output holds one JSON value whatever the outcome: the error as a string.
            std::string json;
            qm::append_json_string(json, reply.error);
            std::printf("%s\n", json.c_str());
            return kExitFailed;
        }
        case qm::ReplyKind::ArgumentError:
        case qm::ReplyKind::UnknownCommand:
            break;
    }
    return usage_error(reply.error);
}
