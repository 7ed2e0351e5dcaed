/*
 * Maps one code point to lower case: ASCII by arithmetic, U+0130 as a two-character special case,
 * and the rest by binary search in a table of runs that share one delta. The search needs the runs
 * sorted by first.
 */
#include "unicode_lowercase.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace qm {

namespace {

struct LowercaseRun {
    std::uint32_t first;
    std::uint32_t last;
    std::int32_t delta;
    std::uint32_t stride;
};

constexpr LowercaseRun kRuns[] = {
#include "unicode_lowercase_table.inc"
};

}  // namespace

std::size_t full_lowercase(char32_t c, char32_t out[3]) {
    if (c < 0x80) {
        out[0] = (c >= U'A' && c <= U'Z') ? c + 32 : c;
        return 1;
    }
    // The only character whose unconditional lower-case form is longer than one character.
    if (c == 0x130) {
        out[0] = U'i';
        out[1] = 0x307;
        return 2;
    }
    out[0] = c;
    const auto code = static_cast<std::uint32_t>(c);
    const auto run =
        std::upper_bound(std::begin(kRuns), std::end(kRuns), code,
                         [](std::uint32_t v, const LowercaseRun& r) { return v < r.first; });
    if (run == std::begin(kRuns)) {
        return 1;
    }
    const LowercaseRun& r = *std::prev(run);
    // With a stride of 2, every second code point from first is mapped; one in between or past
    // last keeps the value already in out[0].
    if (code <= r.last && (code - r.first) % r.stride == 0) {
        out[0] = static_cast<char32_t>(static_cast<std::int64_t>(code) + r.delta);
    }
    return 1;
}

}  // namespace qm
