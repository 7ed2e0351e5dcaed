/*
 * Feeds key texts to parse_accelerator and compares the flags, the virtual key and the label it
 * returns, or checks that it refuses the text. The label is written anew rather than copied:
 * "CmdOrCtrl+f" gives key 'F' with the label "Ctrl+F", and "CmdOrCtrl+Plus" gives VK_OEM_PLUS with
 * the label "Ctrl++".
 */
#include "accelerator.h"

#include <gtest/gtest.h>

namespace qm::win32 {
namespace {

struct AcceleratorCase {
    const char* text;
    // Empty when the text must be refused.
    std::optional<Accelerator> expected;
};

TEST(ParseAccelerator, ReadsTheMenuModelsKeys) {
    const AcceleratorCase cases[] = {
        {"CmdOrCtrl+O", Accelerator{FVIRTKEY | FCONTROL, 'O', L"Ctrl+O"}},
        {"CmdOrCtrl+f", Accelerator{FVIRTKEY | FCONTROL, 'F', L"Ctrl+F"}},
        {"Ctrl+Alt+H", Accelerator{FVIRTKEY | FCONTROL | FALT, 'H', L"Ctrl+Alt+H"}},
        {"CmdOrCtrl+Shift+1", Accelerator{FVIRTKEY | FCONTROL | FSHIFT, '1', L"Ctrl+Shift+1"}},
        {"Alt+F4", Accelerator{FVIRTKEY | FALT, VK_F4, L"Alt+F4"}},
        {"F11", Accelerator{FVIRTKEY, VK_F11, L"F11"}},
        {"CmdOrCtrl+Plus", Accelerator{FVIRTKEY | FCONTROL, VK_OEM_PLUS, L"Ctrl++"}},
        {"CmdOrCtrl+-", Accelerator{FVIRTKEY | FCONTROL, VK_OEM_MINUS, L"Ctrl+-"}},
        {"CmdOrCtrl+0", Accelerator{FVIRTKEY | FCONTROL, '0', L"Ctrl+0"}},
        // A plain letter would fire while typing; unknown names and keys are refused.
        {"O", std::nullopt},
        {"Shift+O", std::nullopt},
        {"Cmd+O", std::nullopt},
        {"CmdOrCtrl+", std::nullopt},
        {"CmdOrCtrl+Space", std::nullopt},
        {"F25", std::nullopt},
        {"", std::nullopt},
    };
    for (const AcceleratorCase& c : cases) {
        const std::optional<Accelerator> parsed = parse_accelerator(c.text);
        // Must stop the test on a mismatch: the checks below read c.expected whenever parsed holds
        // a value, which is valid only if both hold one.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed->flags, c.expected->flags) << c.text;
            EXPECT_EQ(parsed->key, c.expected->key) << c.text;
            EXPECT_EQ(parsed->text, c.expected->text) << c.text;
        }
    }
}

}  // namespace
}  // namespace qm::win32
