/*
 * Turns a shortcut text into a Win32 key code, modifier flags and the text to display. Modifiers
 * are peeled off from the left, one per plus sign, and what remains is matched as a sign, a letter
 * or digit, or a function key. Anything unrecognised gives nothing instead of a partial result.
 */
#include "accelerator.h"

namespace qm::win32 {

std::optional<Accelerator> parse_accelerator(std::string_view accelerator) {
    Accelerator parsed{FVIRTKEY, 0, L""};
    std::string_view rest = accelerator;
    for (;;) {
        // "CmdOrCtrl+Shift+O" passes twice and leaves "O". The plus key must be spelled "Plus": in
        // "Ctrl++" the second round finds an empty modifier and refuses the text.
        const std::size_t plus = rest.find('+');
        if (plus == std::string_view::npos) {
            break;
        }
        const std::string_view modifier = rest.substr(0, plus);
        if (modifier == "CmdOrCtrl" || modifier == "Ctrl") {
            parsed.flags |= FCONTROL;
            parsed.text += L"Ctrl+";
        } else if (modifier == "Alt") {
            parsed.flags |= FALT;
            parsed.text += L"Alt+";
        } else if (modifier == "Shift") {
            parsed.flags |= FSHIFT;
            parsed.text += L"Shift+";
        } else {
            return std::nullopt;
        }
        rest.remove_prefix(plus + 1);
    }
    if (rest == "Plus" || rest == "-") {
        // The keys beside "0" on most layouts: "+" (usually with Shift, as on "=") and "-".
        parsed.key = rest == "Plus" ? VK_OEM_PLUS : VK_OEM_MINUS;
        parsed.text += rest == "Plus" ? L"+" : L"-";
    } else if (rest.size() == 1 &&
               ((rest[0] >= 'A' && rest[0] <= 'Z') || (rest[0] >= 'a' && rest[0] <= 'z') ||
                (rest[0] >= '0' && rest[0] <= '9'))) {
        // Virtual-key codes of letters equal the capitals' ASCII codes. An unconverted "o" (0x6F)
        // would mean VK_DIVIDE.
        const char key =
            rest[0] >= 'a' && rest[0] <= 'z' ? static_cast<char>(rest[0] - 'a' + 'A') : rest[0];
        parsed.key = static_cast<WORD>(key);
        parsed.text += static_cast<wchar_t>(key);
    } else if (rest.size() >= 2 && rest.size() <= 3 && rest[0] == 'F') {
        int number = 0;
        for (const char digit : rest.substr(1)) {
            if (digit < '0' || digit > '9') {
                return std::nullopt;
            }
            number = number * 10 + (digit - '0');
        }
        if (number < 1 || number > 24) {
            return std::nullopt;
        }
        // The function keys are consecutive: "F12" gives VK_F1 + 11, which is VK_F12.
        parsed.key = static_cast<WORD>(VK_F1 + number - 1);
        parsed.text += L"F" + std::to_wstring(number);
    } else {
        return std::nullopt;
    }
    // A plain letter would fire while the reader types; a function key may stand alone.
    if ((parsed.flags & (FCONTROL | FALT)) == 0 && (parsed.key < VK_F1 || parsed.key > VK_F24)) {
        // Shift alone is not enough for other keys: "Shift+O" is refused, "Shift+F5" passes.
        return std::nullopt;
    }
    return parsed;
}

}  // namespace qm::win32
