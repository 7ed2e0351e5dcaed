#pragma once

// The console of quillmere-invoke: its arguments as UTF-8 and its output byte for byte.

#include <string>
#include <vector>

namespace qm {

// The program's arguments as UTF-8 text. Windows hands `argv` over in the ANSI code page, which
// cannot hold most text, so there they are read again from the wide command line.
std::vector<std::string> utf8_arguments(int argc, char** argv);

// Makes standard output and standard error pass bytes through as written: "\n" stays "\n".
void use_binary_output();

}  // namespace qm
