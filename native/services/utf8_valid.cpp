#include "utf8_valid.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qm {

std::size_t utf8_sequence_length(std::string_view s, std::size_t pos, std::size_t& bad_len) {
    const auto lead = static_cast<std::uint8_t>(s[pos]);
    std::size_t needed = 0;
    std::uint8_t lower = 0x80;
    std::uint8_t upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        if (lead == 0xE0) {
            lower = 0xA0;  // no overlong forms
        } else if (lead == 0xED) {
            upper = 0x9F;  // no surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        if (lead == 0xF0) {
            lower = 0x90;  // no overlong forms
        } else if (lead == 0xF4) {
            upper = 0x8F;  // nothing above U+10FFFF
        }
    } else {
        bad_len = 1;
        return 0;
    }
    std::size_t seen = 1;
    while (seen <= needed) {
        if (pos + seen >= s.size()) {
            bad_len = seen;
            return 0;
        }
        const auto byte = static_cast<std::uint8_t>(s[pos + seen]);
        if (byte < lower || byte > upper) {
            bad_len = seen;
            return 0;
        }
        lower = 0x80;
        upper = 0xBF;
        ++seen;
    }
    return seen;
}

bool is_valid_utf8(std::string_view bytes) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto* p = begin;
    const auto* end = p + bytes.size();
    while (p < end) {
        // Most Markdown is ASCII: skip eight bytes at a time while none has its high bit set.
        if (end - p >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p, 8);
            if ((chunk & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const std::uint8_t lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        // Japanese text is mostly three-byte characters whose lead byte needs no special range
        // for the second byte.
        if (((lead >= 0xE1 && lead <= 0xEC) || lead >= 0xEE) && lead <= 0xEF && end - p >= 3) {
            if ((p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) {
                return false;
            }
            p += 3;
            // Runs of such characters are checked without going back to the ASCII test.
            while (end - p >= 3 && ((p[0] >= 0xE1 && p[0] <= 0xEC) || p[0] >= 0xEE) &&
                   p[0] <= 0xEF) {
                if ((p[1] & 0xC0) != 0x80 || (p[2] & 0xC0) != 0x80) {
                    return false;
                }
                p += 3;
            }
            continue;
        }
        std::size_t bad_len = 0;
        const std::size_t len =
            utf8_sequence_length(bytes, static_cast<std::size_t>(p - begin), bad_len);
        if (len == 0) {
            return false;
        }
        p += len;
    }
    return true;
}

}  // namespace qm
