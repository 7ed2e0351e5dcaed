#include "json_string.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qm {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// For each byte: 0 when it is copied as it is, else the letter of its short escape, or 'u' for
// the \u00XX form.
constexpr std::array<char, 256> make_escape_table() {
    std::array<char, 256> table{};
    for (std::size_t c = 0; c < 0x20; ++c) {
        table[c] = 'u';
    }
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}

constexpr std::array<char, 256> kEscape = make_escape_table();

// Nonzero when one of the eight bytes of `x` may need an escape (below 0x20, '"' or '\\'). It
// never misses one; a byte after a real hit may show up too, which only costs a closer look.
std::uint64_t may_need_escape(std::uint64_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    const std::uint64_t quote = x ^ (kOnes * '"');
    const std::uint64_t backslash = x ^ (kOnes * '\\');
    return ((x - kOnes * 0x20) | (quote - kOnes) | (backslash - kOnes)) & ~x & kHigh;
}

void write_escape(char* dst, std::size_t& w, std::uint8_t c) {
    const char escape = kEscape[c];
    if (escape == 0) {
        dst[w++] = static_cast<char>(c);
    } else if (escape != 'u') {
        dst[w++] = '\\';
        dst[w++] = escape;
    } else {
        std::memcpy(dst + w, "\\u00", 4);
        dst[w + 4] = kHex[c >> 4];
        dst[w + 5] = kHex[c & 0xF];
        w += 6;
    }
}

}  // namespace

// A reply of ten megabytes has an escape every few dozen bytes, so the text is scanned eight
// bytes at a time and written through a raw pointer into room made ahead, not appended piece by
// piece.
void append_json_string(std::string& out, std::string_view text) {
    const std::size_t size = text.size();
    const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());
    std::size_t w = out.size();
    // Room for the text, both quotes and a few escapes; more is made when escapes pile up.
    out.resize(w + size + size / 16 + 16);
    out[w++] = '"';
    std::size_t i = 0;
    while (i < size) {
        if (out.size() - w < 32) {
            out.resize(out.size() + (size - i) + 32);
        }
        char* dst = out.data();
#ifdef __SSE2__
        if (size - i >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            // Bytes below 0x20, compared as signed numbers after flipping the top bit.
            const __m128i control = _mm_cmplt_epi8(_mm_xor_si128(block, _mm_set1_epi8(-0x80)),
                                                   _mm_set1_epi8(0x20 - 0x80));
            const __m128i quote = _mm_cmpeq_epi8(block, _mm_set1_epi8('"'));
            const __m128i backslash = _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'));
            const auto hits = static_cast<unsigned>(
                _mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash))));
            const std::size_t clean = hits == 0 ? 16 : std::countr_zero(hits);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + w), block);
            w += clean;
            i += clean;
            if (clean == 16) {
                continue;
            }
            write_escape(dst, w, in[i]);
            ++i;
            continue;
        }
#endif
        if (size - i >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, in + i, 8);
            const std::uint64_t hits = may_need_escape(chunk);
            // The lowest flagged byte is always a real hit: the bytes before it are copied as
            // they are.
            const std::size_t clean = hits == 0 ? 8 : std::countr_zero(hits) / 8;
            std::memcpy(dst + w, in + i, 8);
            w += clean;
            i += clean;
            if (clean == 8) {
                continue;
            }
        }
        write_escape(dst, w, in[i]);
        ++i;
    }
    if (out.size() - w < 1) {
        out.resize(w + 1);
    }
    out[w++] = '"';
    out.resize(w);
}

}  // namespace qm
