/*
 * Passes arguments and output through unchanged, as POSIX streams translate no line ends.
 */
#include "invoke_console.h"

namespace qm {

std::vector<std::string> utf8_arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

void use_binary_output() {}

}  // namespace qm
