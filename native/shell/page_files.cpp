#include "page_files.h"

#include <brotli/decode.h>

#include <array>
#include <cstdint>
#include <utility>

#include "percent_decode.h"

namespace qm {

namespace {

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool extension_is(std::string_view extension, std::string_view lower) {
    if (extension.size() != lower.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lower.size(); ++i) {
        if (ascii_lower(extension[i]) != lower[i]) {
            return false;
        }
    }
    return true;
}

struct ContentType {
    std::string_view extension;
    std::string_view type;
};

// Module scripts only run when served as JavaScript, so ".js" and ".mjs" must be right.
constexpr std::array kContentTypes{
    ContentType{"html", "text/html"},       ContentType{"js", "text/javascript"},
    ContentType{"mjs", "text/javascript"},  ContentType{"css", "text/css"},
    ContentType{"png", "image/png"},        ContentType{"jpg", "image/jpeg"},
    ContentType{"jpeg", "image/jpeg"},      ContentType{"svg", "image/svg+xml"},
    ContentType{"gif", "image/gif"},        ContentType{"webp", "image/webp"},
    ContentType{"ico", "image/x-icon"},     ContentType{"woff", "font/woff"},
    ContentType{"woff2", "font/woff2"},     ContentType{"ttf", "font/ttf"},
    ContentType{"otf", "font/otf"},         ContentType{"json", "application/json"},
    ContentType{"map", "application/json"}, ContentType{"wasm", "application/wasm"},
    ContentType{"txt", "text/plain"},
};

}  // namespace

std::string page_relative_path(std::string_view request_path) {
    if (!request_path.empty() && request_path.back() == '/') {
        request_path.remove_suffix(1);
    }
    std::string path = percent_decode(request_path);
    if (!path.empty() && path.front() == '/') {
        path.erase(0, 1);
    }
    if (path.empty()) {
        path = "index.html";
    }
    return path;
}

std::string_view page_content_type(std::string_view key) {
    const std::size_t slash = key.rfind('/');
    const std::size_t dot = key.rfind('.');
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash)) {
        const std::string_view extension = key.substr(dot + 1);
        for (const ContentType& entry : kContentTypes) {
            if (extension_is(extension, entry.extension)) {
                return entry.type;
            }
        }
    }
    return "application/octet-stream";
}

std::optional<std::string> decompress_page_entry(const PageTable& table, const PageEntry& entry) {
    if (std::size_t{entry.offset} + entry.stored_size > table.blob.size()) {
        return std::nullopt;
    }
    std::string out(entry.raw_size, '\0');
    std::size_t size = out.size();
    const auto* stream = reinterpret_cast<const std::uint8_t*>(table.blob.data() + entry.offset);
    // The raw size is known, so one call into an exact buffer suffices; a stream that decodes to
    // any other length is damaged.
    const BrotliDecoderResult result = BrotliDecoderDecompress(
        entry.stored_size, stream, &size, reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != out.size()) {
        return std::nullopt;
    }
    return out;
}

std::optional<PageFile> serve_page_file(const PageTable& table, std::string_view request_path) {
    std::string path = "/";
    path += page_relative_path(request_path);
    const std::array candidates{path, path + ".html", path + "/index.html",
                                std::string("/index.html")};
    for (const std::string& key : candidates) {
        const PageEntry* entry = find_page_entry(table, key);
        if (entry == nullptr) {
            continue;
        }
        std::optional<std::string> body = decompress_page_entry(table, *entry);
        if (!body) {
            return std::nullopt;
        }
        return PageFile{key, std::move(*body), page_content_type(key)};
    }
    return std::nullopt;
}

}  // namespace qm
