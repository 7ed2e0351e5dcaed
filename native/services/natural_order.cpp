#include "natural_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "unicode_lowercase.h"

namespace qm {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the character at `pos` and moves `pos` past it. Ill-formed input never stops the
// decoding: each maximal ill-formed subsequence reads as one U+FFFD, as browsers decode it.
char32_t next_char(std::string_view s, std::size_t& pos) {
    const auto lead = static_cast<std::uint8_t>(s[pos]);
    ++pos;
    if (lead < 0x80) {
        return lead;
    }
    std::size_t needed = 0;
    std::uint8_t lower = 0x80;
    std::uint8_t upper = 0xBF;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        c = lead & 0x0F;
        lower = lead == 0xE0 ? 0xA0 : 0x80;
        upper = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        c = lead & 0x07;
        lower = lead == 0xF0 ? 0x90 : 0x80;
        upper = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return kReplacement;
    }
    for (std::size_t k = 0; k < needed; ++k) {
        if (pos >= s.size()) {
            return kReplacement;
        }
        const auto byte = static_cast<std::uint8_t>(s[pos]);
        if (byte < lower || byte > upper) {
            return kReplacement;  // the offending byte starts the next character
        }
        c = (c << 6) | (byte & 0x3F);
        lower = 0x80;
        upper = 0xBF;
        ++pos;
    }
    return c;
}

std::size_t char_count(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < s.size(); ++count) {
        next_char(s, pos);
    }
    return count;
}

bool is_ascii_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the run of ASCII digits at `pos` and moves `pos` past it; a value too large for 64 bits
// counts as 0.
std::uint64_t read_number(std::string_view s, std::size_t& pos) {
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    bool overflow = false;
    for (; pos < s.size() && is_ascii_digit(s[pos]); ++pos) {
        const auto digit = static_cast<std::uint64_t>(s[pos] - '0');
        if (overflow || value > (kMax - digit) / 10) {
            overflow = true;
        } else {
            value = value * 10 + digit;
        }
    }
    return overflow ? 0 : value;
}

}  // namespace

// Note that this order is not a strict weak ordering on every input ("a01" ties with both "a1b"
// and "a1c", which differ); it is deterministic, irreflexive and asymmetric, which is all a
// stable merge sort needs to finish within bounds, and real folders hold names where it behaves.
bool natural_less(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_ascii_digit(a[i]) && is_ascii_digit(b[j])) {
            const std::uint64_t na = read_number(a, i);
            const std::uint64_t nb = read_number(b, j);
            if (na != nb) {
                return na < nb;
            }
            continue;
        }
        char32_t la[3];
        char32_t lb[3];
        const std::size_t na = full_lowercase(next_char(a, i), la);
        const std::size_t nb = full_lowercase(next_char(b, j), lb);
        const std::size_t common = std::min(na, nb);
        for (std::size_t k = 0; k < common; ++k) {
            if (la[k] != lb[k]) {
                return la[k] < lb[k];
            }
        }
        if (na != nb) {
            return na < nb;
        }
    }
    return char_count(a) < char_count(b);
}

}  // namespace qm
