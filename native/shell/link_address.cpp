#include "link_address.h"

#include <optional>

#include "local_image.h"

namespace qm {

std::string address_for_copy(std::string_view uri, std::string_view origin) {
    if (origin.empty() || !uri.starts_with(origin)) {
        return std::string(uri);
    }
    std::string_view rest = uri.substr(origin.size());
    // "quillmere://localhost.evil" is not our page.
    if (!rest.empty() && rest.front() != '/' && rest.front() != '#' && rest.front() != '?') {
        return std::string(uri);
    }
    // An image beside the book is served under a path of the page's own: it is copied as the
    // book wrote it.
    if (const std::optional<std::string> image = local_image_request(rest)) {
        return *image;
    }
    if (rest.starts_with('/')) {
        rest.remove_prefix(1);
    }
    // The host page itself: only what follows it is the book's.
    constexpr std::string_view host_page = "index.html";
    if (rest.starts_with(host_page) &&
        (rest.size() == host_page.size() || rest[host_page.size()] == '#')) {
        rest.remove_prefix(host_page.size());
    }
    return std::string(rest);
}

}  // namespace qm
