#include <cstdio>

#include "gtk_platform.h"

namespace qm::gtk {

namespace {

// The driver asks for a browsing context: it gets the window's own web view, which was created
// as controlled by automation.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<GtkPlatform*>(data)->web_view();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto& platform = *static_cast<GtkPlatform*>(data);
    const PlatformOptions& options = platform.options();
    unsigned major = 0, minor = 0, micro = 0;
    std::sscanf(options.app_version.c_str(), "%u.%u.%u", &major, &minor, &micro);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, options.app_name.c_str());
    webkit_application_info_set_version(info, major, minor, micro);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), &platform);
}

}  // namespace

void allow_automation(WebKitWebContext* context, GtkPlatform& platform) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &platform);
}

}  // namespace qm::gtk
