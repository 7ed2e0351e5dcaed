#pragma once

// Images that documentation keeps beside its Markdown, served to the page for the folder that is
// open now. Only image files inside that folder's tree, or the tree of a folder at most two levels
// above it, are answered: documentation often keeps its pictures in a sibling folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The request paths under which the page asks for local images: "/_local/<key>/<path>", <key>
// being any segment the page chooses (it keeps images of different folders apart in the web view's
// cache) and <path> the image's path relative to the open folder, percent-encoded as one segment.
inline constexpr std::string_view LOCAL_IMAGE_PREFIX = "/_local/";

// Larger files are not answered.
inline constexpr std::uintmax_t MAX_IMAGE_BYTES = 20 * 1024 * 1024;

// How many folders above the open folder local images may come from.
inline constexpr int IMAGE_AREA_LEVELS = 2;

struct LocalImage {
    std::string body;
    std::string content_type;
};

// The relative path a request path asks for (percent-decoded once), or nullopt when the request
// path is not one for a local image.
std::optional<std::string> local_image_request(std::string_view request_path);

// The content type of an image by its first bytes: PNG, JPEG, GIF, WebP, AVIF or SVG; empty when
// the bytes are none of these (HTML renamed to ".png", for one).
std::string_view sniff_image_type(std::string_view bytes);

// Reads the image `relative` names beside `folder`: resolved with every link followed, it must lie
// in the area (see above), be a regular file of at most MAX_IMAGE_BYTES and sniff as an image.
// nullopt for everything else, and when `folder` is empty (no folder open).
std::optional<LocalImage> read_local_image(const std::filesystem::path& folder,
                                           std::string_view relative);

}  // namespace qm
