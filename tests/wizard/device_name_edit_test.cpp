#include <gtest/gtest.h>

#include "pages_fixture.h"
#include "platform/code_page.h"
#include "toolkit/clipboard.h"

// The device name takes only what the code page holds, typed or pasted: what the field and its
// mirror show is what the settings write converts without a "?".

namespace {

enum class Entry { kTyped, kPasted, kCtrlV };

struct DeviceNameCase {
  const char* name;
  int code_page;
  int caret;  // the insertion point in "NAS-220"; -1: the whole text selected, as a click leaves it
  Entry entry;
  const char* input;
  const char* text;        // what the field then holds
  const char* then_typed;  // after a further "1": where the insertion point was left
};

class DeviceNameEditTest : public PagesTest, public ::testing::WithParamInterface<DeviceNameCase> {
 protected:
  ~DeviceNameEditTest() override { platform::SetSystemCodePage(0); }
};

TEST_P(DeviceNameEditTest, TakesOnlyWhatTheCodePageHolds) {
  const DeviceNameCase& c = GetParam();
  platform::SetSystemCodePage(c.code_page);
  LogIn(FreshBox());
  ToSettingsPage();
  Tform_Main& f = *form_Main;
  ASSERT_EQ(f.edit_DeviceName->Text(), "NAS-220");
  driver_.Click("lab_editDeviceName");
  ASSERT_EQ(Focused(), f.edit_DeviceName);
  if (c.caret >= 0) {
    driver_.Key(VK_HOME);
    for (int i = 0; i < c.caret; ++i) driver_.Key(VK_RIGHT);
  }
  switch (c.entry) {
    case Entry::kTyped:
      driver_.Type(c.input);
      break;
    case Entry::kPasted:
      driver_.Paste(c.input);
      break;
    case Entry::kCtrlV:
      SetClipboardText(c.input);
      driver_.CtrlV();
      break;
  }
  EXPECT_EQ(f.edit_DeviceName->Text(), c.text);
  EXPECT_EQ(f.lab_editDeviceName->Caption(), c.text) << "the mirror shows the field";
  driver_.Type("1");
  EXPECT_EQ(f.edit_DeviceName->Text(), c.then_typed);
  EXPECT_TRUE(platform::CodePageHolds(f.edit_DeviceName->Text()));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, DeviceNameEditTest,
    ::testing::Values(
        DeviceNameCase{"typed_over_the_selection", 1252, -1, Entry::kTyped, "办公室NAS", "NAS", "NAS1"},
        // A dropped character replaces nothing: the selection is still there for the next one.
        DeviceNameCase{"a_dropped_character_keeps_the_selection", 1252, -1, Entry::kTyped, "办", "NAS-220", "1"},
        DeviceNameCase{"typed_beyond_the_bmp", 1252, 7, Entry::kTyped, "😀x", "NAS-220x", "NAS-220x1"},
        DeviceNameCase{"a_question_mark_of_the_users_own", 1252, 7, Entry::kTyped, "?", "NAS-220?", "NAS-220?1"},
        DeviceNameCase{"held_letters_beyond_ascii", 1252, -1, Entry::kTyped, "Büro", "Büro", "Büro1"},
        DeviceNameCase{"pasted_over_the_selection", 1252, -1, Entry::kPasted, "办公室NAS", "NAS", "NAS1"},
        DeviceNameCase{"pasted_in_the_middle", 1252, 3, Entry::kPasted, "办X😀Y", "NASXY-220", "NASXY1-220"},
        // As an empty paste would: the selection goes and nothing comes in its place.
        DeviceNameCase{"pasted_with_nothing_held", 1252, -1, Entry::kPasted, "办公室", "", "1"},
        DeviceNameCase{"ctrl_v", 1252, -1, Entry::kCtrlV, "办公室NAS", "NAS", "NAS1"},
        DeviceNameCase{"chinese_code_page_typed", 936, -1, Entry::kTyped, "办公室NAS", "办公室NAS", "办公室NAS1"},
        DeviceNameCase{"chinese_code_page_pasted", 936, 7, Entry::kPasted, "办公室😀", "NAS-220办公室",
                       "NAS-220办公室1"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
