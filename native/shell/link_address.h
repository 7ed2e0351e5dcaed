#pragma once

// The address the context menu copies for a link or an image.

#include <string>
#include <string_view>

namespace qm {

// The web view reports addresses resolved against the page. One that points into our own page
// ("quillmere://localhost/index.html#intro", "quillmere://localhost/guide.md") is given back as
// the book wrote it ("#intro", "guide.md"), since the page's own address means nothing outside
// the program; any other address is given back unchanged.
std::string address_for_copy(std::string_view uri, std::string_view origin);

}  // namespace qm
