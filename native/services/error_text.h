#pragma once

// The system's own words for an error, made fit to show the reader.

#include <string>
#include <system_error>

namespace qm {

// The system's text for `error`, as valid UTF-8 on one line (Windows gives its messages in the
// user's language, through the wide API, and ends them with a line break).
std::string error_text(const std::error_code& error);

// The text for a C library error number (errno).
std::string errno_text(int error_number);

}  // namespace qm
