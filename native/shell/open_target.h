#pragma once

// What the viewer shows for a path it was asked to open (on the command line, by another start
// or by a drop): a folder is the book; a file opens its folder and lands on the file.

#include <filesystem>
#include <string>

namespace qm {

struct OpenTarget {
    std::filesystem::path folder;  // handed to the folder reader, which reports what is wrong
    std::string file;              // the name of the file to land on; empty for the book's start
};

// `path` is absolute. A path that is no readable file is taken as a folder, so a missing or
// unreadable one gets the reader's own message.
OpenTarget open_target_for(const std::filesystem::path& path);

}  // namespace qm
