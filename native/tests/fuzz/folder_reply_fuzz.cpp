// Any bytes as names and contents of files: the folder reply written for them must be valid
// JSON that reads back as an object with the files in order, and its outline must match it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "folder_reader.h"
#include "json_text.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Pieces cut at NUL: the folder, then name and content of each file in turn, the last one a
    // warning when the count is even.
    std::vector<std::string> pieces;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        pieces.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    qm::FolderJsonWriter writer(pieces[0], size);
    std::size_t files = 0;
    std::size_t at = 1;
    for (; at + 1 < pieces.size(); at += 2, ++files) {
        writer.add(qm::MarkdownFile{pieces[at], pieces[at], pieces[at + 1], (files % 2) == 1});
    }
    std::vector<std::string> warnings;
    if (at < pieces.size()) {
        warnings.push_back(pieces[at]);
    }
    const qm::OutlinedJson reply = std::move(writer).finish(warnings);
    const std::string& json = reply.text();
    const std::optional<qm::Json> parsed = qm::parse_json(json);
    require(parsed.has_value() && parsed->is_object());
    require(parsed->at("files").is_array() && parsed->at("files").size() == files);
    require(parsed->at("warnings").size() == warnings.size());
    // Every container and value of the outline is where it says: the parts are cut along it.
    for (const qm::JsonStep& step : reply.steps()) {
        if (step.kind == qm::JsonStep::Kind::Close) {
            continue;
        }
        const std::optional<qm::Json> piece =
            qm::parse_json(std::string_view(json).substr(step.begin, step.end - step.begin));
        require(piece.has_value());
        require(step.kind != qm::JsonStep::Kind::OpenObject || piece->is_object());
        require(step.kind != qm::JsonStep::Kind::OpenArray || piece->is_array());
    }
    return 0;
}
