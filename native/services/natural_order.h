#pragma once

// The order in which a folder's files appear in the book.

#include <string_view>

namespace qm {

// True when the file name `a` (UTF-8) sorts before `b`: runs of ASCII digits compare by their
// value, other characters by their lower-case forms, and names equal so far by their length in
// characters. Safe for any bytes; ill-formed UTF-8 reads as U+FFFD.
bool natural_less(std::string_view a, std::string_view b);

}  // namespace qm
