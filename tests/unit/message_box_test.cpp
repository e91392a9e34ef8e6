// MessageBoxA in the desktop's terms: the style bits become the box's icon
// and buttons, and the button that closed it becomes IDOK or IDCANCEL.
#include <gtest/gtest.h>

#include "platform/winapi/msgbox.h"
#include "tests/support/scripted_desktop.h"

namespace {

using host::MessageBoxAnswer;
using host::MessageBoxButtons;
using host::MessageBoxIcon;

// Checks both directions of MessageBoxA's translation: style bits into an icon and a set of
// buttons, and the desktop's answer into a return value. Each case sets up its own scripted
// desktop before the call, which records the box and supplies the answer.
struct StyleCase {
  UINT style;
  MessageBoxIcon icon;
  MessageBoxButtons buttons;
};

// The icon values share one field and are not separate flags: MB_ICONEXCLAMATION is 0x30, which
// contains the bits of both MB_ICONSTOP (0x10) and MB_ICONQUESTION (0x20). The field has to be
// compared as a whole.
const StyleCase kStyleCases[] = {
    {MB_OK, MessageBoxIcon::None, MessageBoxButtons::Ok},
    {MB_OK | MB_ICONSTOP, MessageBoxIcon::Error, MessageBoxButtons::Ok},
    {MB_OKCANCEL | MB_ICONQUESTION, MessageBoxIcon::Question, MessageBoxButtons::OkCancel},
    {MB_OK | MB_ICONEXCLAMATION, MessageBoxIcon::Warning, MessageBoxButtons::Ok},
    {MB_OKCANCEL | MB_ICONASTERISK, MessageBoxIcon::Information, MessageBoxButtons::OkCancel},
    {MB_OK | 0x00000050, MessageBoxIcon::None, MessageBoxButtons::Ok},  // an icon this desktop lacks
};

TEST(MessageBoxTest, StyleBitsBecomeTheBoxsIconAndButtons) {
  for (const StyleCase& c : kStyleCases) {
    // A new desktop for each row, so exactly one box is on record.
    testing_support::ScriptedDesktop desktop;
    MessageBoxA(nullptr, "Text", "Caption", c.style);
    const auto boxes = desktop.desktop.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.style;
    EXPECT_EQ(boxes[0].text, "Text");
    EXPECT_EQ(boxes[0].caption, "Caption");
    EXPECT_EQ(boxes[0].icon, c.icon) << c.style;
    EXPECT_EQ(boxes[0].buttons, c.buttons) << c.style;
  }
}

TEST(MessageBoxTest, TheButtonPressedIsTheAnswer) {
  for (const auto& [answer, expected] :
       {std::pair{MessageBoxAnswer::Ok, IDOK}, std::pair{MessageBoxAnswer::Cancel, IDCANCEL}}) {
    testing_support::ScriptedDesktop desktop;
    desktop.desktop.answerMessageBox = [answer](const auto&) { return answer; };
    EXPECT_EQ(MessageBoxA(nullptr, "Text", "Caption", MB_OKCANCEL), expected);
  }
}

TEST(MessageBoxTest, WithoutACaptionTheBoxSaysError) {
  testing_support::ScriptedDesktop desktop;
  // A null text becomes an empty one, while a null caption gets the default title.
  MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
  const auto boxes = desktop.desktop.MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "");
  EXPECT_EQ(boxes[0].caption, "Error");
}

}  // namespace
