/*
 * Cuts a long reply into parts and keeps them by number while the page fetches them. The
 * constructor makes two passes: the first turns outline steps into records, folding small
 * containers into single values, and the second marks where each part ends. A later request names
 * a reply and a part, and its origin and range are checked before the caller's function sees the
 * parts.
 */
#include "reply_parts.h"

#include <utility>

#include "page_policy.h"

namespace qm {

namespace {

// Parted replies not fully taken are kept for the page's next requests, this many at most.
constexpr std::size_t kKeptReplies = 4;

}  // namespace

ReplyParts::ReplyParts(OutlinedJson value, std::size_t part_bytes)
    : m_text(std::move(value).take_text()), m_steps(std::move(value).take_steps()) {
    const std::string_view text = m_text;
    if (m_steps.empty()) {
        m_records.push_back({JsonStep::Kind::Value, {}, text});
    }
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        const JsonStep& step = m_steps[i];
        const std::string_view step_text = text.substr(step.begin, step.end - step.begin);
        const bool opens =
            step.kind == JsonStep::Kind::OpenObject || step.kind == JsonStep::Kind::OpenArray;
        if (!opens || step_text.size() > part_bytes) {
            m_records.push_back(
                {step.kind, step.key, step.kind == JsonStep::Kind::Value ? step_text : ""});
            continue;
        }
        // Small enough to go whole: one value in place of its steps.
        m_records.push_back({JsonStep::Kind::Value, step.key, step_text});
        // Skips to the folded container's matching Close: for [[1],2] the depth runs 1, 2, 1, 0.
        // The outer loop then steps past that Close, which would otherwise close the wrong
        // container on the page.
        for (int depth = 1; depth > 0;) {
            const JsonStep::Kind kind = m_steps[++i].kind;
            if (kind == JsonStep::Kind::OpenObject || kind == JsonStep::Kind::OpenArray) {
                ++depth;
            } else if (kind == JsonStep::Kind::Close) {
                --depth;
            }
        }
    }
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        const std::size_t record_bytes = m_records[i].text.size() + m_records[i].key.size();
        // Testing bytes > 0 avoids empty parts, even when one record exceeds the limit. With a
        // limit of 16, records of 0, 10, 5, 15, 16, 0 and 0 bytes give the ends 3, 4 and 7.
        if (bytes > 0 && bytes + record_bytes > part_bytes) {
            m_part_ends.push_back(i);
            bytes = 0;
        }
        bytes += record_bytes;
    }
    m_part_ends.push_back(m_records.size());
}

std::vector<ReplyRecord> ReplyParts::part(std::size_t index) const {
    const std::size_t begin = index == 0 ? 0 : m_part_ends[index - 1];
    return {m_records.begin() + static_cast<std::ptrdiff_t>(begin),
            m_records.begin() + static_cast<std::ptrdiff_t>(m_part_ends[index])};
}

unsigned PartedReplies::add(std::unique_ptr<ReplyParts> parts, std::string origin) {
    // The map is ordered by number and numbers count up, so its first entry is the oldest.
    if (m_kept.size() == kKeptReplies) {
        m_kept.erase(m_kept.begin());
    }
    m_kept.emplace(++m_last, Kept{std::move(parts), std::move(origin)});
    return m_last;
}

std::optional<std::string> PartedReplies::answer(
    std::string_view page_uri, unsigned number, std::size_t index,
    const std::function<bool(ReplyParts& parts, std::size_t index)>& give) {
    auto kept = m_kept.find(number);
    if (kept != m_kept.end() && !is_own_origin(page_uri, kept->second.origin)) {
        return "request refused: it does not come from the application's page";
    }
    if (kept == m_kept.end() || index >= kept->second.parts->count()) {
        return "reply part expired";
    }
    const bool given = give(*kept->second.parts, index);
    // The entry is read again after the call, so `give` must not add or end replies here.
    if (!given || index + 1 == kept->second.parts->count()) {
        m_kept.erase(kept);
    }
    if (!given) {
        return "reply part invalid";
    }
    return std::nullopt;
}

}  // namespace qm
