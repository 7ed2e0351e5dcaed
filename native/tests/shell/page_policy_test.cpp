#include "page_policy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qm {
namespace {

constexpr std::string_view kOrigin = "quillmere://localhost";

TEST(OpenableUrl, FollowsTheOpenersPattern) {
    struct Case {
        std::string url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.com/page", true},
        {"http://a/b", true},
        {"HTTPS://Example.com/", true},  // schemes are case-insensitive
        {"mailto:someone@example.com", true},
        {"tel:0123456789", true},
        {"https://日本.jp/", true},
        {"http://ab", true},
        {"http://a", false},  // a word character and at least one more character
        {"https://", false},
        {"https://-example.com", false},
        {"https:/example.com", false},
        {"http://a\nb", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"chapter-1.md", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_openable_url(c.url), c.allowed) << c.url;
    }
}

TEST(UriOrigin, KeepsSchemeHostAndPortOnly) {
    EXPECT_EQ(uri_origin("quillmere://localhost/index.html"), "quillmere://localhost");
    EXPECT_EQ(uri_origin("QUILLMERE://LocalHost/a?b#c"), "quillmere://localhost");
    EXPECT_EQ(uri_origin("http://localhost:1420/?x=1"), "http://localhost:1420");
    EXPECT_EQ(uri_origin("http://localhost:1420@evil.example/"), "http://evil.example");
    EXPECT_EQ(uri_origin("about:blank"), "");
    EXPECT_EQ(uri_origin(""), "");
}

TEST(OwnOrigin, MatchesExactlyOurOrigin) {
    EXPECT_TRUE(is_own_origin("quillmere://localhost/index.html", kOrigin));
    EXPECT_TRUE(is_own_origin("quillmere://localhost", kOrigin));
    EXPECT_FALSE(is_own_origin("quillmere://localhost.evil.example/", kOrigin));
    EXPECT_FALSE(is_own_origin("quillmere://localhost:8080/", kOrigin));
    EXPECT_FALSE(is_own_origin("https://localhost/", kOrigin));
    EXPECT_FALSE(is_own_origin("", kOrigin));
    EXPECT_FALSE(is_own_origin("quillmere://localhost/", ""));
}

TEST(Navigation, StaysOnOurOriginAndSendsWebLinksToTheBrowser) {
    using enum NavigationCause;
    using enum NavigationVerdict;
    struct Case {
        std::string uri;
        NavigationCause cause;
        NavigationVerdict verdict;
    };
    const Case cases[] = {
        {"quillmere://localhost/index.html", Other, Allow},
        {"quillmere://localhost/index.html#h-1", LinkClick, Allow},
        {"about:blank", Other, Allow},
        {"https://example.com/", LinkClick, OpenInBrowser},
        {"HTTP://example.com/", LinkClick, OpenInBrowser},
        {"https://example.com/", Other, Drop},  // scripts and redirects never open the browser
        {"http://localhost:1420/", LinkClick, OpenInBrowser},
        {"mailto:someone@example.com", LinkClick, Drop},
        {"file:///etc/passwd", LinkClick, Drop},
        {"javascript:alert(1)", LinkClick, Drop},
        {"quillmere://elsewhere/index.html", Other, Drop},
        {"data:text/html,hi", Other, Drop},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decide_navigation(c.uri, c.cause, kOrigin), c.verdict) << c.uri;
    }
}

TEST(OwnPagePath, TakesThePathOfOurOwnRequestsOnly) {
    EXPECT_EQ(own_page_path("quillmere://localhost/assets-build/a.js?v=1#x", kOrigin),
              "/assets-build/a.js");
    EXPECT_EQ(own_page_path("quillmere://localhost/a%20b.png", kOrigin), "/a%20b.png");
    EXPECT_EQ(own_page_path("quillmere://localhost", kOrigin), "/");
    EXPECT_EQ(own_page_path("quillmere://localhost?x", kOrigin), "/");
    EXPECT_EQ(own_page_path("quillmere://other/index.html", kOrigin), std::nullopt);
}

TEST(EventName, AllowsLettersDigitsAndFourMarks) {
    EXPECT_TRUE(is_valid_event_name("menu:open-folder"));
    EXPECT_TRUE(is_valid_event_name("a/b_c:9"));
    EXPECT_FALSE(is_valid_event_name(""));
    EXPECT_FALSE(is_valid_event_name("menu reload"));
    EXPECT_FALSE(is_valid_event_name("x\");alert(1);(\""));
}

// The directive `name` of a policy, without its name; empty when the policy lacks it.
std::string directive(const std::string& policy, const std::string& name) {
    const auto start = policy.find(name + " ");
    if (start == std::string::npos || (start > 0 && policy[start - 2] != ';')) {
        return {};
    }
    const auto end = policy.find(';', start);
    return policy.substr(start + name.size() + 1, end - start - name.size() - 1);
}

TEST(ContentSecurityPolicy, AllowsOwnFilesRemoteImagesAndTheFeedOnly) {
    const std::string policy =
        content_security_policy(kOrigin, "https://Updates.Example:8443/setup/latest.json");
    struct Case {
        std::string name;
        std::string sources;
    };
    const Case cases[] = {
        {"default-src", "'none'"},
        {"script-src", "quillmere://localhost"},
        {"style-src", "quillmere://localhost 'unsafe-inline'"},
        {"img-src", "quillmere://localhost data: blob: http: https:"},
        {"font-src", "quillmere://localhost data:"},
        {"connect-src", "quillmere://localhost https://updates.example:8443"},
        {"worker-src", "quillmere://localhost"},
        {"frame-src", "quillmere://localhost"},
        {"object-src", "'none'"},
        {"base-uri", "'none'"},
        {"form-action", "'none'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(directive(policy, c.name), c.sources) << c.name;
    }
}

TEST(ContentSecurityPolicy, AFeedAddressCannotAddDirectives) {
    for (const char* feed : {"https://evil.example; script-src *;/latest.json", "no address",
                             "https://a.example,b.example/x"}) {
        const std::string policy = content_security_policy(kOrigin, feed);
        EXPECT_EQ(directive(policy, "connect-src"), "quillmere://localhost") << feed;
        EXPECT_EQ(directive(policy, "script-src"), "quillmere://localhost") << feed;
    }
}

}  // namespace
}  // namespace qm
