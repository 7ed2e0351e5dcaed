#pragma once

// Menu accelerators on Windows: the menu model's shortcut texts as Win32 accelerator keys.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace qm::win32 {

// An accelerator of the menu model ("CmdOrCtrl+O") as a Win32 accelerator key and the text the
// menu shows beside the label ("Ctrl+O"); nothing when the text is no accelerator we know.
struct Accelerator {
    BYTE flags;  // FVIRTKEY with FCONTROL, FALT, FSHIFT
    WORD key;    // virtual-key code
    std::wstring text;
};

std::optional<Accelerator> parse_accelerator(std::string_view accelerator);

}  // namespace qm::win32
