#include "page_policy.h"

#include <algorithm>
#include <array>

namespace qm {

namespace {

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), ascii_lower);
    return out;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && lower(text.substr(0, prefix.size())) == prefix;
}

bool is_ascii_word(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Length of the word character at the start of `text`, or 0 when there is none. Letters beyond
// ASCII count as word characters, as they do for the opener's pattern.
std::size_t word_char_length(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80) {
        return is_ascii_word(lead) ? 1 : 0;
    }
    if (lead < 0xC0) {
        return 0;  // a stray continuation byte is no character
    }
    std::size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        ++length;
    }
    return length;
}

std::string_view scheme_of(std::string_view uri) {
    const auto colon = uri.find(':');
    return colon == std::string_view::npos ? std::string_view{} : uri.substr(0, colon);
}

}  // namespace

bool is_openable_url(std::string_view url) {
    static constexpr std::array<std::string_view, 4> prefixes = {"mailto:", "tel:", "http://",
                                                                 "https://"};
    for (std::string_view prefix : prefixes) {
        if (!starts_with_ignoring_case(url, prefix)) {
            continue;
        }
        const std::string_view rest = url.substr(prefix.size());
        const std::size_t word = word_char_length(rest);
        // One word character is enough for the pattern's word run; the character after it must
        // exist and, as "." never matches a line break, must not be one.
        return word > 0 && rest.size() > word && rest[word] != '\n';
    }
    return false;
}

std::string uri_origin(std::string_view uri) {
    const auto separator = uri.find("://");
    if (separator == std::string_view::npos || separator == 0) {
        return {};
    }
    const std::string_view scheme = uri.substr(0, separator);
    const bool scheme_ok = std::ranges::all_of(scheme, [](char c) {
        return is_ascii_word(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
    if (!scheme_ok) {
        return {};
    }
    std::string_view authority = uri.substr(separator + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // Credentials before "@" are not part of the origin: "http://localhost:1420@evil" is "evil".
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    return lower(scheme) + "://" + lower(authority);
}

bool is_own_origin(std::string_view uri, std::string_view origin) {
    return !origin.empty() && uri_origin(uri) == origin;
}

NavigationVerdict decide_navigation(std::string_view uri, NavigationCause cause,
                                    std::string_view origin) {
    if (is_own_origin(uri, origin) || uri == "about:blank" || uri == "about:srcdoc") {
        return NavigationVerdict::Allow;
    }
    const std::string scheme = lower(scheme_of(uri));
    if ((scheme == "http" || scheme == "https") && cause == NavigationCause::LinkClick &&
        is_openable_url(uri)) {
        return NavigationVerdict::OpenInBrowser;
    }
    return NavigationVerdict::Drop;
}

std::optional<std::string> own_page_path(std::string_view uri, std::string_view origin) {
    if (!is_own_origin(uri, origin)) {
        return std::nullopt;
    }
    std::string_view rest = uri.substr(uri.find("://") + 3);
    const auto path_start = rest.find_first_of("/?#");
    if (path_start == std::string_view::npos || rest[path_start] != '/') {
        return std::string("/");
    }
    rest = rest.substr(path_start);
    return std::string(rest.substr(0, rest.find_first_of("?#")));
}

std::string content_security_policy(std::string_view page_origin, std::string_view feed_url) {
    const std::string self(page_origin);
    std::string connect = self;
    if (const std::string feed = uri_origin(feed_url); !feed.empty() && feed != self) {
        // Only an origin made of plain address characters goes in: anything else could end the
        // directive and add one of its own.
        const bool plain = std::ranges::all_of(feed, [](char c) {
            return is_ascii_word(static_cast<unsigned char>(c)) || c == '.' || c == '-' ||
                   c == ':' || c == '/' || c == '[' || c == ']';
        });
        if (plain) {
            connect += " " + feed;
        }
    }
    return "default-src 'none'; script-src " + self + "; style-src " + self +
           " 'unsafe-inline'; img-src " + self + " data: blob: http: https:; font-src " + self +
           " data:; connect-src " + connect + "; worker-src " + self + "; frame-src " + self +
           "; child-src " + self + "; media-src " + self +
           "; object-src 'none'; base-uri 'none'; form-action 'none'; manifest-src 'none'";
}

bool is_valid_event_name(std::string_view name) {
    return !name.empty() && std::ranges::all_of(name, [](char c) {
        return is_ascii_word(static_cast<unsigned char>(c)) || c == '-' || c == '/' || c == ':';
    });
}

}  // namespace qm
