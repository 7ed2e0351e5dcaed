/*
 * Cleans the C++ library's message into valid UTF-8; errno numbers take the same route.
 */
#include "error_text.h"

#include "path_text.h"

namespace qm {

std::string error_text(const std::error_code& error) {
    return utf8_lossy(error.message());
}

std::string errno_text(int error_number) {
    return error_text(std::error_code(error_number, std::generic_category()));
}

}  // namespace qm
