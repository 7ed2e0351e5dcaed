#pragma once

// The shell services the page may call besides the commands (listed in page_bridge.h).

#include <memory>
#include <string_view>

#include "json_text.h"
#include "platform.h"

namespace qm {

// Runs the service `name` with its arguments and answers `reply`, now or when a dialog closes;
// an unknown name or a bad argument is answered with an error.
void run_shell_service(std::string_view name, const Json& args, Platform& platform,
                       std::shared_ptr<PageReply> reply);

}  // namespace qm
