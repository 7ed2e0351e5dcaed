/*
 * Turns a page request for a local image into the file's bytes and content type. A request path
 * first yields a relative path, which is then resolved against the open folder, checked against
 * the area around it, read and sniffed. The type comes from the bytes alone, so a file's extension
 * has no say in what is answered. Every refusal is an empty result with no reason attached, and no
 * state is kept between calls.
 */
#include "local_image.h"

#include <fstream>
#include <system_error>

#include "percent_decode.h"

namespace qm {

namespace {

bool starts_with(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

// Whether `path` is `area` or lies below it; both are canonical.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& area) {
    // Compares whole path elements, not characters: with the area /a/b, /a/b/c.png is inside but
    // /a/bc is not, although its text starts the same.
    auto inner = path.begin();
    for (auto outer = area.begin(); outer != area.end(); ++outer, ++inner) {
        if (outer->empty()) {
            continue;  // the empty last element of a path that ends with a separator
        }
        if (inner == path.end() || *inner != *outer) {
            return false;
        }
    }
    return true;
}

// Whether an SVG document starts here: optional byte-order mark, white space, an XML
// declaration, comments and a doctype, then the svg element.
bool looks_like_svg(std::string_view bytes) {
    // The svg element must show up within the first 4096 bytes, which bounds the scan on a large
    // text file.
    std::string_view head = bytes.substr(0, 4096);
    if (starts_with(head, "\xEF\xBB\xBF")) {
        head.remove_prefix(3);
    }
    while (true) {
        while (!head.empty() &&
               (head[0] == ' ' || head[0] == '\t' || head[0] == '\r' || head[0] == '\n')) {
            head.remove_prefix(1);
        }
        // The byte after the name must end it, so "<svgx" does not pass; the size test comes
        // before head[4] is read.
        if (starts_with(head, "<svg") && head.size() > 4 &&
            (head[4] == ' ' || head[4] == '>' || head[4] == '\n' || head[4] == '\t' ||
             head[4] == '\r')) {
            return true;
        }
        std::string_view close;
        if (starts_with(head, "<?xml")) {
            close = "?>";
        } else if (starts_with(head, "<!--")) {
            close = "-->";
        } else if (starts_with(head, "<!DOCTYPE svg") || starts_with(head, "<!doctype svg")) {
            close = ">";
        } else {
            return false;
        }
        const std::size_t end = head.find(close);
        if (end == std::string_view::npos) {
            return false;
        }
        head.remove_prefix(end + close.size());
    }
}

}  // namespace

std::optional<std::string> local_image_request(std::string_view request_path) {
    if (!starts_with(request_path, LOCAL_IMAGE_PREFIX)) {
        return std::nullopt;
    }
    std::string_view rest = request_path.substr(LOCAL_IMAGE_PREFIX.size());
    const std::size_t key_end = rest.find('/');
    if (key_end == std::string_view::npos || key_end == 0) {
        return std::nullopt;
    }
    rest.remove_prefix(key_end + 1);
    // Tested on the encoded text: "/_local/k/img%2Fa.png" leaves "img%2Fa.png", which passes and
    // decodes to "img/a.png", while a plain slash is refused.
    if (rest.empty() || rest.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    return percent_decode(rest);
}

std::string_view sniff_image_type(std::string_view bytes) {
    if (starts_with(bytes, "\x89PNG\r\n\x1A\n")) {
        return "image/png";
    }
    if (starts_with(bytes, "\xFF\xD8\xFF")) {
        return "image/jpeg";
    }
    if (starts_with(bytes, "GIF87a") || starts_with(bytes, "GIF89a")) {
        return "image/gif";
    }
    // The size test keeps substr(8, 4) from throwing on short input; bytes 4 to 7 hold a length
    // and are not compared.
    if (bytes.size() >= 12 && starts_with(bytes, "RIFF") && bytes.substr(8, 4) == "WEBP") {
        return "image/webp";
    }
    if (bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp" &&
        (bytes.substr(8, 4) == "avif" || bytes.substr(8, 4) == "avis")) {
        return "image/avif";
    }
    if (looks_like_svg(bytes)) {
        return "image/svg+xml";
    }
    return {};
}

std::optional<LocalImage> read_local_image(const std::filesystem::path& folder,
                                           std::string_view relative) {
    namespace fs = std::filesystem;
    if (folder.empty() || relative.empty() || relative.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const fs::path wanted = fs::path(std::u8string(relative.begin(), relative.end()));
    // Appending a rooted path with / could discard `folder` altogether.
    if (wanted.has_root_name() || wanted.has_root_directory()) {
        return std::nullopt;
    }
    std::error_code error;
    fs::path area = fs::canonical(folder, error);
    if (error) {
        return std::nullopt;
    }
    // For /home/u/docs/guide the area becomes /home/u; a folder close to the root stops at the
    // root.
    for (int level = 0; level < IMAGE_AREA_LEVELS && area.has_relative_path(); ++level) {
        area = area.parent_path();
    }
    // Every link on the way is followed, so a link that leads out of the area is caught here.
    const fs::path target = fs::canonical(folder / wanted, error);
    if (error || !is_within(target, area)) {
        return std::nullopt;
    }
    const fs::file_status status = fs::status(target, error);
    // Tested before opening, since opening a FIFO could wait forever.
    if (error || !fs::is_regular_file(status)) {
        return std::nullopt;
    }
    const std::uintmax_t size = fs::file_size(target, error);
    if (error || size > MAX_IMAGE_BYTES) {
        return std::nullopt;
    }
    std::ifstream in(target, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // One byte more than the size tells a file that grew since its size was asked.
    std::string body(static_cast<std::size_t>(size) + 1, '\0');
    in.read(body.data(), static_cast<std::streamsize>(body.size()));
    // Hitting the end of the file is the normal case here, so gcount(), not the stream's state,
    // tells how much was read.
    body.resize(static_cast<std::size_t>(in.gcount()));
    if (body.size() > size) {
        return std::nullopt;
    }
    // The view points at a string literal, not into `body`, so it stays valid after the move
    // below.
    const std::string_view type = sniff_image_type(body);
    if (type.empty()) {
        return std::nullopt;
    }
    return LocalImage{std::move(body), std::string(type)};
}

}  // namespace qm
