#pragma once

// Watches the Markdown files directly inside one folder and reports each settled burst of
// changes once.

#include <gio/gio.h>

#include <filesystem>
#include <functional>

#include "debounce.h"
#include "gobject_ptr.h"

namespace qm::gtk {

class FolderWatch {
public:
    // How long the folder must stay quiet before a burst counts as settled.
    static constexpr std::chrono::milliseconds kQuiet{250};

    FolderWatch(const std::filesystem::path& folder, std::function<void()> changed);
    ~FolderWatch();

    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // A change to one of the folder's Markdown files was seen.
    void note();

private:
    static gboolean on_quiet(gpointer data);
    void arm(std::chrono::milliseconds wait);

    GObjectPtr<GFileMonitor> m_monitor;
    std::function<void()> m_changed;
    Debounce m_debounce{kQuiet};
    guint m_timer = 0;
};

}  // namespace qm::gtk
