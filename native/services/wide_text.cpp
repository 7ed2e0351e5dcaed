/*
 * Converts text between UTF-8 and UTF-16 and finds unpaired surrogates. The way to UTF-16 makes
 * its input valid first and then decodes without checks. The way back and the validity test both
 * ask code_point_units what starts at a position, so they agree on which text would be changed by
 * conversion.
 */
#include "wide_text.h"

#include <cstdint>

#include "path_text.h"

namespace qm {

namespace {

// Picks one to four bytes by the size of c: the lead byte holds the highest bits and each later
// byte six more, so U+3042 becomes E3 81 82. The value is not checked; callers must pass no
// surrogate and nothing above U+10FFFF.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool is_high_surrogate(char32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The length of the code point starting at `wide[i]`: 2 for a surrogate pair, 1 for any other
// unit, 0 for an unpaired surrogate.
std::size_t code_point_units(std::wstring_view wide, std::size_t i) {
    const char32_t unit = static_cast<char16_t>(wide[i]);
    if (is_high_surrogate(unit) && i + 1 < wide.size() &&
        is_low_surrogate(static_cast<char16_t>(wide[i + 1]))) {
        return 2;
    }
    return is_high_surrogate(unit) || is_low_surrogate(unit) ? 0 : 1;
}

}  // namespace

std::wstring wide_from_utf8(std::string_view text) {
    // Decoding valid UTF-8 needs no checks, so the text is made valid first.
    const std::string valid = utf8_lossy(text);
    std::wstring wide;
    // UTF-16 never needs more units than UTF-8 needs bytes, so this one reservation is enough.
    wide.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size();) {
        const auto lead = static_cast<std::uint8_t>(valid[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1   ? lead
                     : length == 2 ? lead & 0x1F
                     : length == 3 ? lead & 0x0F
                                   : lead & 0x07;
        for (std::size_t k = 1; k < length; ++k) {
            c = (c << 6) | (static_cast<std::uint8_t>(valid[i + k]) & 0x3F);
        }
        i += length;
        if (c < 0x10000) {
            wide.push_back(static_cast<wchar_t>(c));
        } else {
            // U+1F600 leaves 0xF600 here, which splits into the pair D83D DE00.
            c -= 0x10000;
            wide.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
        }
    }
    return wide;
}

std::string utf8_from_wide(std::wstring_view wide) {
    std::string out;
    // This is only a lower bound, since one unit can take up to three bytes.
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(wide[i]);
        switch (code_point_units(wide, i)) {
            case 2: {
                const char32_t low = static_cast<char16_t>(wide[i + 1]);
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                // The loop header steps over the high surrogate; this steps over the low one
                // already used.
                ++i;
                break;
            }
            case 1:
                append_utf8(out, unit);
                break;
            default:
                append_utf8(out, 0xFFFD);
        }
    }
    return out;
}

bool is_valid_utf16(std::wstring_view wide) {
    for (std::size_t i = 0; i < wide.size();) {
        const std::size_t units = code_point_units(wide, i);
        // A length of 0 would also keep i from advancing, so the loop has to end here.
        if (units == 0) {
            return false;
        }
        i += units;
    }
    return true;
}

}  // namespace qm
