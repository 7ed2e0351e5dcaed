/*
 * Lists a folder's sub-folders, sorts them by name, then looks inside each in turn until enough
 * with Markdown are found. Links are skipped at both levels, and a listing error ends its loop
 * early instead of throwing.
 */
#include "markdown_subfolders.h"

#include <algorithm>
#include <system_error>

#include "file_links.h"
#include "folder_reader.h"
#include "natural_order.h"
#include "path_text.h"

namespace qm {

namespace {

namespace fs = std::filesystem;

// Whether `folder` directly holds a plain file with a Markdown name.
bool holds_markdown(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        // A separate code, so an entry whose type cannot be read is skipped without ending the
        // listing.
        std::error_code type_ec;
        if (is_link_entry(*it) || !it->is_regular_file(type_ec)) {
            continue;
        }
        if (has_markdown_extension(path_to_text(it->path().filename()))) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::string> markdown_subfolders(const fs::path& folder, std::size_t limit) {
    struct Entry {
        std::string name;
        fs::path path;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code type_ec;
        if (is_link_entry(*it) || !it->is_directory(type_ec)) {
            continue;
        }
        entries.push_back({path_to_text(it->path().filename()), it->path()});
    }
    // natural_less is not a strict weak ordering on every input, and std::sort may leave the range
    // with such a comparator.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return natural_less(a.name, b.name); });
    std::vector<std::string> found;
    // Probing follows the sort, so the limit keeps the first names in order, "ch2" before "ch10".
    for (const Entry& entry : entries) {
        if (found.size() >= limit) {
            break;
        }
        if (holds_markdown(entry.path)) {
            found.push_back(entry.name);
        }
    }
    return found;
}

}  // namespace qm
