#pragma once

// The road from the page to native code; the page's half is web/src/api/transport.ts (with
// reply-parts.ts for long replies), the web view's is native/platform/gtk/script_bridge.cpp.
//
// The page posts one message per request,
//
//     window.webkit.messageHandlers.qm.postMessage({ kind, name, args })
//
// and gets a promise: it resolves with the reply as a JSON value, or rejects with an Error whose
// message is exactly the error text.
//
//   kind "command": the seven commands of the command table (db_get_settings, db_save_settings,
//                   md_read_folder, md_read_manual, app_exe_dir, app_docs_dir, app_quit).
//   kind "service": the shell services:
//     "pick_folder"  { title }                                        -> folder path, or null
//     "show_message" { message, title, kind }                         -> null once closed
//     "ask_confirm"  { message, title, kind, okLabel, cancelLabel }   -> true for okLabel
//     "app_version"  {}                                               -> "1.0.0"
//     "open_url"     { url } (mailto:, tel:, http(s):// only)         -> null
//     and the desktop services of desktop_services.h. "pick_folder" also takes { start }, the
//     folder it opens in when that exists.
//   `kind` of a box is "none", "info", "warning" or "error"; `title` may be left out.
//
// Anything else, and every message that does not come from our own page, is answered with an
// error. Printing needs no request: window.print() opens the web view's print dialog.
//
// Native -> page: events are delivered by evaluating window.__qmDispatch(name, payloadJson), with
// the payload as JSON text ("null" for the menu events).

#include <memory>
#include <string>
#include <string_view>

#include "command_table.h"
#include "platform.h"

namespace qm {

class DesktopServices;

class PageBridge {
public:
    // `origin` is the only origin whose page may send requests.
    PageBridge(Platform& platform, CommandHost& host, std::string origin);

    // Answers one message of the page at `page_uri`; exactly one reply, never a throw.
    void handle(std::string_view page_uri, std::string_view message_json,
                std::unique_ptr<PageReply> reply);

    // Also answers the desktop services from now on.
    void set_desktop_services(DesktopServices* desktop) { m_desktop = desktop; }

private:
    Platform& m_platform;
    CommandHost& m_host;
    std::string m_origin;
    DesktopServices* m_desktop = nullptr;
};

// The script that hands the event `name` with its payload (JSON text) to the page's dispatcher;
// empty when `name` is no valid event name.
std::string page_event_script(std::string_view name, std::string_view payload_json);

}  // namespace qm
