#pragma once

// The application's fixed configuration, compiled in: identity, the one window and the page's
// origin. Nothing here is read at run time.

#include <string_view>

#include "platform.h"
#include "settings_store.h"

namespace qm {

inline constexpr std::string_view PRODUCT_NAME = "Quillmere";
// The project's version, handed down by the build from its one statement in CMake.
inline constexpr std::string_view APP_VERSION = QM_APP_VERSION;
// The settings folder's name doubles as the identifier the desktop knows the program by.
inline constexpr std::string_view APP_IDENTIFIER = kAppIdentifier;

// Package data; shown by nothing in the user interface.
inline constexpr std::string_view PACKAGE_NAME = "quillmere";
inline constexpr std::string_view PACKAGE_DESCRIPTION = "Quillmere — MD ファイルビューワー";
inline constexpr std::string_view PACKAGE_AUTHOR = "bramblecote";

// The About box's one line naming the maker.
inline constexpr std::string_view LEGAL_NOTICE = "© bramblecote";

// The scheme the page files are served under, and the origin of the page. The development build
// loads the page from the front end's development server instead.
inline constexpr std::string_view PAGE_SCHEME = "quillmere";
#ifdef QUILLMERE_DEV_SERVER
inline constexpr std::string_view PAGE_ORIGIN = "http://localhost:1420";
#else
inline constexpr std::string_view PAGE_ORIGIN = "quillmere://localhost";
#endif

// The update feed the page checks (fixed at build time); the page may fetch from its origin.
std::string_view update_feed_url();

// The main window, labelled "main", loading the host page "index.html".
WindowSpec main_window_spec();

}  // namespace qm
