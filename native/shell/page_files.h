#pragma once

// Serving the page's own files, compiled into the program, to the web view.

#include <optional>
#include <string>
#include <string_view>

#include "page_table.h"

namespace qm {

// A page file ready to hand to the web view.
struct PageFile {
    std::string key;                // the table key that answered, e.g. "/index.html"
    std::string body;               // the file's bytes, decompressed
    std::string_view content_type;  // e.g. "text/javascript"; static storage
};

// The page files of this build, generated from the page build folder when the program is built.
const PageTable& embedded_page_table();

// Turns a request path into the bare relative path it names: drops one trailing "/", decodes
// percent-escapes, drops the leading "/", and maps an empty path to "index.html".
std::string page_relative_path(std::string_view request_path);

// The content type for a key, chosen by its extension; "application/octet-stream" when unknown.
std::string_view page_content_type(std::string_view key);

// The decompressed bytes of one entry of `table`, or nullopt when its stream is damaged.
std::optional<std::string> decompress_page_entry(const PageTable& table, const PageEntry& entry);

// Answers a web-view request path (the URI's path, still percent-encoded) from `table`: tries
// "/p", "/p.html", "/p/index.html", then the host page "/index.html"; nullopt only when the table
// has no host page or a stream is damaged.
std::optional<PageFile> serve_page_file(const PageTable& table, std::string_view request_path);

// Answers a web-view request path from the page files compiled into the program.
inline std::optional<PageFile> serve_page_file(std::string_view request_path) {
    return serve_page_file(embedded_page_table(), request_path);
}

}  // namespace qm
