#pragma once

// Rules for what the page may reach: the addresses the URL opener accepts, which messages come
// from our own page, where the web view may navigate, and which event names exist.

#include <optional>
#include <string>
#include <string_view>

#include "platform.h"

namespace qm {

// Whether the URL opener may open `url`: "mailto:", "tel:", "http://" or "https://" (scheme in any
// case), then a word character, then at least one more character that is not a line break.
bool is_openable_url(std::string_view url);

// The origin of an absolute URI as "scheme://host[:port]", scheme and host in lower case; empty
// when the text has no scheme followed by "://".
std::string uri_origin(std::string_view uri);

// Whether `uri` belongs to `origin` (as uri_origin returns it).
bool is_own_origin(std::string_view uri, std::string_view origin);

// Where the web view may go: our own origin and blank frames stay in the view, followed http(s)
// links go to the default browser, and everything else is dropped.
NavigationVerdict decide_navigation(std::string_view uri, NavigationCause cause,
                                    std::string_view origin);

// The path (still percent-encoded, without query or fragment) of a request for a page file, or
// nullopt when the request is not for `origin`.
std::optional<std::string> own_page_path(std::string_view uri, std::string_view origin);

// The Content-Security-Policy the page's files are served with: scripts, styles, fonts, frames
// and workers only from the page's own origin, images also from the web, fetches only to the
// update feed's origin (and the page's own), and nothing else: no plugins, forms, base changes
// or remote fonts, styles or media. Inline styles stay allowed: diagrams and formulas carry them.
std::string content_security_policy(std::string_view page_origin, std::string_view feed_url);

// Whether `name` may name an event: non-empty, only ASCII letters, digits, "-", "/", ":" and "_".
bool is_valid_event_name(std::string_view name);

}  // namespace qm
