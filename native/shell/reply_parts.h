#pragma once

// A long reply handed to the page in parts: a folder's reply holds megabytes of text, and the web
// view hands a value over in one go, copying all of it, which keeps the window from answering
// clicks meanwhile. The page's half of this is web/src/api/reply-parts.ts.
//
// A part is an array of records that the page puts back together in order:
//   [0, key]         opens an object,
//   [1, key]         opens an array,
//   [2, key, value]  a whole value,
//   [3]              closes the object or array opened last.
// `key` is the member's name inside an object and "" elsewhere (the first record is the reply
// itself). A container goes whole as one value when its text is at most the part size; a part
// holds at most the part size of the reply's text, or one value that is longer.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_outline.h"

namespace qm {

// A reply whose text is longer than this goes to the page in parts of about this size, when the
// page asks for it so.
inline constexpr std::size_t REPLY_PART_BYTES = 512 * 1024;

// One record of a part; `text` is the value's JSON text for JsonStep::Kind::Value.
struct ReplyRecord {
    JsonStep::Kind kind;
    std::string_view key;
    std::string_view text;
};

// A reply cut into parts along its outline.
class ReplyParts {
public:
    // Cuts `value` into parts of at most `part_bytes` of text; a value without an outline is one
    // part of one record.
    ReplyParts(OutlinedJson value, std::size_t part_bytes);
    ReplyParts(const ReplyParts&) = delete;
    ReplyParts& operator=(const ReplyParts&) = delete;

    // How many parts there are; at least one.
    std::size_t count() const { return m_part_ends.size(); }

    // The records of part `index` (below `count()`).
    std::vector<ReplyRecord> part(std::size_t index) const;

    // Calls `read` with the text of `record` (a value of this reply's parts) ended by a NUL, for
    // readers that take C strings. The NUL stands in for the byte after the text only during the
    // call: copied out, a folder's pieces would add up to another copy of its whole text.
    template <class Read>
    auto with_c_string(const ReplyRecord& record, Read&& read) {
        const std::size_t end =
            static_cast<std::size_t>(record.text.data() - m_text.data()) + record.text.size();
        const char after = m_text[end];
        m_text[end] = '\0';
        struct Restore {
            std::string& text;
            std::size_t end;
            char after;
            ~Restore() { text[end] = after; }
        } restore{m_text, end, after};
        return read(static_cast<const char*>(m_text.data() + (end - record.text.size())));
    }

private:
    std::string m_text;  // the records' texts are views into it: the parts never move
    std::vector<JsonStep> m_steps;
    std::vector<ReplyRecord> m_records;
    std::vector<std::size_t> m_part_ends;  // one past the last record of each part
};

// The parted replies that the page is still taking, by number; the oldest beyond a few are
// dropped, since a page that went away never asks for the rest.
class PartedReplies {
public:
    // Keeps `parts`, answered to the page of `origin`; gives the number the page asks for them by.
    unsigned add(std::unique_ptr<ReplyParts> parts, std::string origin);

    // Hands part `index` of reply `number`, asked for by the page at `page_uri`, to `give`, which
    // answers the page with it and returns whether it could. The last part, or one that could
    // not be given, ends the reply; only the page the reply was for gets its parts. Gives the
    // error text to answer with instead, or nothing when `give` answered.
    std::optional<std::string> answer(
        std::string_view page_uri, unsigned number, std::size_t index,
        const std::function<bool(ReplyParts& parts, std::size_t index)>& give);

private:
    struct Kept {
        std::unique_ptr<ReplyParts> parts;
        std::string origin;
    };
    std::map<unsigned, Kept> m_kept;
    unsigned m_last = 0;
};

}  // namespace qm
