#include "utf8_valid.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qm {

bool is_valid_utf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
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
        std::size_t needed = 0;
        std::uint8_t lower = 0x80;
        std::uint8_t upper = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            lower = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
            upper = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            lower = lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
            upper = lead == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
        } else {
            return false;
        }
        if (static_cast<std::size_t>(end - p) <= needed) {
            return false;
        }
        for (std::size_t k = 1; k <= needed; ++k) {
            if (p[k] < lower || p[k] > upper) {
                return false;
            }
            lower = 0x80;
            upper = 0xBF;
        }
        p += needed + 1;
    }
    return true;
}

}  // namespace qm
