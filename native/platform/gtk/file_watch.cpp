#include "file_watch.h"

#include "folder_reader.h"
#include "gtk_platform.h"

namespace qm::gtk {

namespace {

bool names_markdown(GFile* file) {
    if (!file) {
        return false;
    }
    GCharPtr name(g_file_get_basename(file));
    return name && is_markdown_name(name.get());
}

void on_monitor_changed(GFileMonitor*, GFile* file, GFile* other, GFileMonitorEvent event,
                        gpointer data) {
    switch (event) {
        case G_FILE_MONITOR_EVENT_CHANGED:
        case G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT:
        case G_FILE_MONITOR_EVENT_DELETED:
        case G_FILE_MONITOR_EVENT_CREATED:
        case G_FILE_MONITOR_EVENT_RENAMED:
        case G_FILE_MONITOR_EVENT_MOVED_IN:
        case G_FILE_MONITOR_EVENT_MOVED_OUT:
            break;
        default:
            return;  // attributes, unmounts: the text did not change
    }
    // An editor that saves through "notes.md.tmp" renamed to "notes.md" shows up as a rename
    // whose other side is the Markdown name.
    if (names_markdown(file) || names_markdown(other)) {
        static_cast<FolderWatch*>(data)->note();
    }
}

}  // namespace

FolderWatch::FolderWatch(const std::filesystem::path& folder, std::function<void()> changed)
    : m_changed(std::move(changed)) {
    GObjectPtr<GFile> directory = GObjectPtr<GFile>::adopt(g_file_new_for_path(folder.c_str()));
    GError* raw_error = nullptr;
    m_monitor = GObjectPtr<GFileMonitor>::adopt(
        g_file_monitor_directory(directory.get(), G_FILE_MONITOR_WATCH_MOVES, nullptr, &raw_error));
    if (raw_error) {
        // A folder that cannot be watched is simply not followed; reloading by hand still works.
        GErrorPtr error(raw_error);
        g_warning("cannot watch %s: %s", folder.c_str(), error->message);
        return;
    }
    // The monitor's own limit would hold back a second write for most of a second.
    g_file_monitor_set_rate_limit(m_monitor.get(), 50);
    g_signal_connect(m_monitor.get(), "changed", G_CALLBACK(on_monitor_changed), this);
}

FolderWatch::~FolderWatch() {
    if (m_monitor) {
        g_signal_handlers_disconnect_by_data(m_monitor.get(), this);
        g_file_monitor_cancel(m_monitor.get());
    }
    if (m_timer) {
        g_source_remove(m_timer);
    }
}

void FolderWatch::note() {
    m_debounce.note(Debounce::Clock::now());
    if (!m_timer) {
        arm(kQuiet);
    }
}

void FolderWatch::arm(std::chrono::milliseconds wait) {
    m_timer = g_timeout_add(static_cast<guint>(wait.count()), &FolderWatch::on_quiet, this);
}

gboolean FolderWatch::on_quiet(gpointer data) {
    auto* watch = static_cast<FolderWatch*>(data);
    watch->m_timer = 0;
    const auto now = Debounce::Clock::now();
    if (watch->m_debounce.take_due(now)) {
        watch->m_changed();
    } else if (const auto wait = watch->m_debounce.wait_from(now)) {
        watch->arm(*wait);
    }
    return G_SOURCE_REMOVE;
}

}  // namespace qm::gtk
