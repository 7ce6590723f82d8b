/*
 * Tests how the settings page's IP octet edits answer keys, pastes and clicks: which characters
 * enter an octet, when a third digit or a separator moves the focus, how values above 255 are
 * clamped, and which control each completed row hands the focus to. Every test starts from
 * OctetEditTest::SetUp, logged in to a fresh box on the settings page. Input goes through driver_,
 * mostly by clicking an octet's label rather than the edit itself. Results are read from the
 * edits' texts and selections, the focused control, the labels' captions and fonts, and the trace
 * lines. Each parameterized suite builds its gtest case names from its `name` field.
 */
#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pages_fixture.h"

namespace {

// The settings page of a box at 192.168.1.20/24, gateway and first server 192.168.1.1, no second
// server: every octet edit is enabled (fixed IP, fixed DNS).
class OctetEditTest : public PagesTest {
 protected:
  // The order matters: the box is logged in first, so the settings page opens holding the box's
  // values described above, which every expectation below compares against.
  void SetUp() override {
    LogIn(FreshBox());
    ToSettingsPage();
  }
  // An empty edit counts as all selected, since SelStart 0 and SelLength 0 match Length 0.
  bool AllSelected(TEdit* e) const { return e->SelStart() == 0 && e->SelLength() == e->Length(); }
  // Focuses an octet through its mirror and empties it.
  void Empty(const std::string& octet) {
    // `octet` is a name without the "lab_" prefix, e.g. "IPAddr1". A label click selects the whole
    // octet, so one Backspace clears it.
    driver_.Click("lab_" + octet);
    driver_.Backspace();
  }
};

// "1" and "9" stay in the first octet. The third digit completes "192", so the focus moves to the
// second octet, whose "168" from the box is then all selected.
TEST_F(OctetEditTest, TheThirdDigitMovesOnWhileTheDigitStaysInItsOctet) {
  Tform_Main& f = *form_Main;
  driver_.Click("lab_IPAddr1");
  ASSERT_TRUE(AllSelected(f.edit_IPAddr1));
  driver_.Type("1");
  EXPECT_EQ(f.edit_IPAddr1->Text(), "1");
  driver_.Type("9");
  EXPECT_EQ(f.edit_IPAddr1->Text(), "19");
  EXPECT_EQ(Focused(), f.edit_IPAddr1);
  driver_.Type("2");
  EXPECT_EQ(f.edit_IPAddr1->Text(), "192");
  EXPECT_EQ(Focused(), f.edit_IPAddr2);
  EXPECT_TRUE(AllSelected(f.edit_IPAddr2));
  EXPECT_EQ(f.edit_IPAddr2->Text(), "168");
  EXPECT_TRUE(Traced("Tform_Main::edit_IPOnKeyPress- Key code: 32")) << "the digit 2 is 0x32";
  EXPECT_TRUE(Traced("Tform_Main::edit_IPOnKeyPress 3 - edit_IPAddr1"));
  EXPECT_EQ(f.lab_IPAddr1->Caption(), "192") << "the exit rendering of the first octet";
}

// `moves` tells whether the key takes the focus from the second mask octet to the third.
struct MoveKeyCase {
  const char* name;
  const char* before;  // the octet's text; selected as a click selects it
  const char* key;
  bool moves;
};

class OctetMoveKeyTest : public OctetEditTest, public ::testing::WithParamInterface<MoveKeyCase> {};

// The octet's text is set directly and then selected by the label click, so only the typed key can
// change it.
TEST_P(OctetMoveKeyTest, SpaceAndDotMoveOnFromAFilledOctetOnlyAndNeverEnterTheText) {
  const MoveKeyCase& c = GetParam();
  Tform_Main& f = *form_Main;
  f.edit_IPMask2->SetText(c.before);
  driver_.Click("lab_IPMask2");
  // Only the key's own traces are kept, so the check below sees which branch of the key handler
  // ran for that key alone.
  traces_.clear();
  driver_.Type(c.key);
  EXPECT_EQ(f.edit_IPMask2->Text(), c.before);
  EXPECT_EQ(Focused(), c.moves ? f.edit_IPMask3 : f.edit_IPMask2);
  EXPECT_TRUE(Traced(c.moves ? "Tform_Main::edit_IPOnKeyPress 1" : "Tform_Main::edit_IPOnKeyPress 4"));
  if (c.moves) {
    EXPECT_TRUE(AllSelected(f.edit_IPMask3));
  }
}

// An empty octet keeps the focus for both keys. One digit, or a full "255", moves on. In no case
// does the key enter the text.
INSTANTIATE_TEST_SUITE_P(Keys, OctetMoveKeyTest,
                         ::testing::Values(MoveKeyCase{"space_in_empty", "", " ", false},
                                           MoveKeyCase{"dot_in_empty", "", ".", false},
                                           MoveKeyCase{"space_after_one_digit", "7", " ", true},
                                           MoveKeyCase{"dot_after_one_digit", "7", ".", true},
                                           MoveKeyCase{"dot_in_full", "255", ".", true}),
                         [](const auto& info) { return info.param.name; });

// The gateway's fourth octet starts as "1" and is selected by the click. "-", "a" and Enter are
// all dropped and do not even replace the selection, so the "1" stays. The Backspace then deletes
// the selected "1".
TEST_F(OctetEditTest, OtherCharactersAreDroppedAndBackspaceIsKept) {
  Tform_Main& f = *form_Main;
  driver_.Click("lab_IPGateway4");
  driver_.Type("-a\r");
  EXPECT_EQ(f.edit_IPGateway4->Text(), "1");
  driver_.CtrlV();
  EXPECT_EQ(f.edit_IPGateway4->Text(), "1") << "Ctrl+V arrives as a typed character and is dropped";
  driver_.Backspace();
  EXPECT_EQ(f.edit_IPGateway4->Text(), "");
  EXPECT_EQ(Focused(), f.edit_IPGateway4);
}

// "30" fits, and the third digit makes 300, which is clamped to 255. The focus returns from the
// fourth octet with all of "255" selected, and the fourth octet's "20" is untouched.
TEST_F(OctetEditTest, AValueAbove255BecomesTheLargestAndKeepsTheFocusSelected) {
  Tform_Main& f = *form_Main;
  driver_.Click("lab_IPAddr3");
  driver_.Type("300");
  EXPECT_EQ(f.edit_IPAddr3->Text(), "255");
  EXPECT_EQ(Focused(), f.edit_IPAddr3) << "the focus comes back from the fourth octet";
  EXPECT_TRUE(AllSelected(f.edit_IPAddr3));
  EXPECT_TRUE(Traced("Tform_Main::edit_IPOnChange"));
  EXPECT_EQ(f.lab_IPAddr3->Caption(), "255");
  EXPECT_EQ(f.lab_IPAddr4->Caption(), "20") << "the fourth octet was left as it was";
  driver_.Type("0");
  EXPECT_EQ(f.edit_IPAddr3->Text(), "0") << "the selected text is replaced next";
}

// "007" counts as three digits and completes the fourth address octet, so the focus goes on to the
// mask's first octet. The text is not rewritten as "7".
TEST_F(OctetEditTest, LeadingZerosStayAsTyped) {
  driver_.Click("lab_IPAddr4");
  driver_.Type("007");
  EXPECT_EQ(form_Main->edit_IPAddr4->Text(), "007");
  EXPECT_EQ(Focused(), form_Main->edit_IPMask1);
}

// An address typed as everyone types it, with its dots or Tabs, over the box's values or over
// empty fields: the "." or Tab after an octet that its third digit completed is that octet's
// separator and moves nothing further; one in an octet reached any other way moves on.
struct TypedAddressCase {
  // Used as the case's gtest name.
  const char* name;
  bool over_empty;  // the five rows emptied first
  // Each step clicks an octet's label, then types ("\t" is the Tab key).
  std::vector<std::pair<const char*, const char*>> steps;
  // What the address, mask, gateway and the two server rows then hold.
  std::array<const char*, 5> rows;
  // gtest prints a parameter through PrintTo, so failure messages show the case name instead of
  // the struct's bytes.
  friend void PrintTo(const TypedAddressCase& c, std::ostream* out) { *out << c.name; }
};

// Adds a row reader to the octet fixture, for comparing a whole group with one dotted string.
class TypedAddressTest : public OctetEditTest, public ::testing::WithParamInterface<TypedAddressCase> {
 protected:
  // Joins a group's four octets with dots, so a row of four empty octets reads "...".
  std::string Row(const std::string& group) const {
    const std::array<std::string, 4> t = Texts(group);
    return t[0] + "." + t[1] + "." + t[2] + "." + t[3];
  }
};

// Optionally empties every octet of every group, runs each step as a label click followed by
// typing, then compares each group's row, in Groups() order, with the expected row.
TEST_P(TypedAddressTest, LeavesInTheRowsWhatWasTyped) {
  const TypedAddressCase& c = GetParam();
  if (c.over_empty) {
    for (const std::string& g : Groups()) {
      for (TEdit* e : Octets(g)) e->SetText("");
    }
  }
  for (const auto& [label, keys] : c.steps) {
    driver_.Click(label);
    driver_.Type(keys);
  }
  // The group name goes into the failure message, so a failing row can be told apart.
  for (size_t g = 0; g < Groups().size(); ++g) EXPECT_EQ(Row(Groups()[g]), c.rows[g]) << Groups()[g];
}

// The box's values: 192.168.1.20, 255.255.255.0, gateway and first server 192.168.1.1, no second
// server.
INSTANTIATE_TEST_SUITE_P(
    Addresses, TypedAddressTest,
    ::testing::Values(
        TypedAddressCase{"address_over_the_box_values",
                         false,
                         {{"lab_IPAddr1", "192.168.1.50"}},
                         {"192.168.1.50", "255.255.255.0", "192.168.1.1", "192.168.1.1", "..."}},
        TypedAddressCase{"address_over_empty_fields",
                         true,
                         {{"lab_IPAddr1", "192.168.1.50"}},
                         {"192.168.1.50", "...", "...", "...", "..."}},
        TypedAddressCase{"short_octets",
                         false,
                         {{"lab_IPAddr1", "10.0.0.5"}},
                         {"10.0.0.5", "255.255.255.0", "192.168.1.1", "192.168.1.1", "..."}},
        TypedAddressCase{"three_digit_octets",
                         false,
                         {{"lab_IPAddr1", "192.168.100.200"}},
                         {"192.168.100.200", "255.255.255.0", "192.168.1.1", "192.168.1.1", "..."}},
        TypedAddressCase{"three_digit_octets_over_empty_fields",
                         true,
                         {{"lab_IPAddr1", "192.168.100.200"}},
                         {"192.168.100.200", "...", "...", "...", "..."}},
        TypedAddressCase{"mask",
                         false,
                         {{"lab_IPMask1", "255.255.255.0"}},
                         {"192.168.1.20", "255.255.255.0", "192.168.1.1", "192.168.1.1", "..."}},
        TypedAddressCase{"mask_over_empty_fields",
                         true,
                         {{"lab_IPMask1", "255.255.255.0"}},
                         {"...", "255.255.255.0", "...", "...", "..."}},
        // The fourth octet moves on to the mask's first; the "." typed after it is dropped too.
        TypedAddressCase{"address_and_mask_in_one_go",
                         false,
                         {{"lab_IPAddr1", "10.0.0.200.255.255.0.0"}},
                         {"10.0.0.200", "255.255.0.0", "192.168.1.1", "192.168.1.1", "..."}},
        TypedAddressCase{"every_row",
                         false,
                         {{"lab_IPAddr1", "172.16.100.200"},
                          {"lab_IPMask1", "255.255.0.0"},
                          {"lab_IPGateway1", "172.16.100.254"},
                          {"lab_IPDNS1_1", "208.67.222.222"},
                          {"lab_IPDNS2_1", "208.67.220.220"}},
                         {"172.16.100.200", "255.255.0.0", "172.16.100.254", "208.67.222.222", "208.67.220.220"}},
        TypedAddressCase{"dot_in_a_clicked_octet",
                         false,
                         {{"lab_IPAddr2", ".7"}},
                         {"192.168.7.20", "255.255.255.0", "192.168.1.1", "192.168.1.1", "..."}},
        // A click on the octet that the completion reached makes the "." a move of its own.
        TypedAddressCase{"dot_after_a_click_on_the_reached_octet",
                         false,
                         {{"lab_IPAddr1", "192"}, {"lab_IPAddr2", ".7"}},
                         {"192.168.7.20", "255.255.255.0", "192.168.1.1", "192.168.1.1", "..."}},
        // The Tab at the end of a row: after "200" it is the separator, after the
        // mask's single "0" it moves on.
        TypedAddressCase{"tab_between_rows",
                         false,
                         {{"lab_IPAddr1", "192.168.1.200\t255.255.0.0\t192.168.1.254"}},
                         {"192.168.1.200", "255.255.0.0", "192.168.1.254", "192.168.1.1", "..."}},
        TypedAddressCase{"tab_between_rows_over_empty_fields",
                         true,
                         {{"lab_IPAddr1", "192.168.100.200\t255.255.255.0"}},
                         {"192.168.100.200", "255.255.255.0", "...", "...", "..."}},
        TypedAddressCase{"tab_between_the_server_rows",
                         false,
                         {{"lab_IPDNS1_1", "208.67.222.222\t208.67.220.220"}},
                         {"192.168.1.20", "255.255.255.0", "192.168.1.1", "208.67.222.222", "208.67.220.220"}},
        TypedAddressCase{"tab_between_octets",
                         false,
                         {{"lab_IPAddr1", "192\t168\t1\t50"}},
                         {"192.168.1.50", "255.255.255.0", "192.168.1.1", "192.168.1.1", "..."}},
        TypedAddressCase{"tab_in_a_clicked_octet",
                         false,
                         {{"lab_IPAddr2", "\t7"}},
                         {"192.168.7.20", "255.255.255.0", "192.168.1.1", "192.168.1.1", "..."}}),
    [](const auto& info) { return info.param.name; });

TEST_F(OctetEditTest, OnlyTheFirstKeyAfterACompletedOctetCanBeItsSeparator) {
  Tform_Main& f = *form_Main;
  driver_.Click("lab_IPAddr1");
  driver_.Type("192");
  ASSERT_EQ(Focused(), f.edit_IPAddr2);
  // "5" replaces the selected "168" without completing the octet, so the "." is a move of its own
  // and goes to the third octet.
  driver_.Type("5.");
  EXPECT_EQ(Focused(), f.edit_IPAddr3) << "a \".\" after a digit moves on";
  EXPECT_EQ(f.edit_IPAddr2->Text(), "5");

  // An arrow key takes the text as the completion left it: the "." is then a move of its own.
  driver_.Click("lab_IPMask1");
  driver_.Type("255");
  ASSERT_EQ(Focused(), f.edit_IPMask2);
  // After "255" the second mask octet is reached with its text selected. End only moves the caret,
  // yet the "." then moves on as a key of its own.
  driver_.Key(VK_END);
  driver_.Type(".");
  EXPECT_EQ(Focused(), f.edit_IPMask3);
  EXPECT_EQ(f.edit_IPMask2->Text(), "255");

  // A value clamped back into its octet keeps the focus there; the "." then moves on.
  driver_.Click("lab_IPGateway1");
  // "300" clamps to 255 and keeps the focus in the first gateway octet. The following "."
  // therefore moves to the second octet.
  driver_.Type("300.");
  EXPECT_EQ(f.edit_IPGateway1->Text(), "255");
  EXPECT_EQ(Focused(), f.edit_IPGateway2);
  EXPECT_TRUE(AllSelected(f.edit_IPGateway2));

  // Only the first Tab is the separator, and Shift+Tab is never one.
  driver_.Click("lab_IPAddr1");
  driver_.Type("192");
  // The first Tab after the completing "2" is swallowed as the separator, so the focus stays in
  // the second octet. The second Tab moves on to the third.
  driver_.Tab();
  EXPECT_EQ(Focused(), f.edit_IPAddr2);
  driver_.Tab();
  EXPECT_EQ(Focused(), f.edit_IPAddr3);
  driver_.Click("lab_IPDNS2_1");
  driver_.Type("208");
  // After "208" completes the first octet of the second server, the focus sits in its second
  // octet. Shift+Tab is not swallowed and goes back to the first octet.
  driver_.Tab(true);
  EXPECT_EQ(Focused(), f.edit_IPDNS2_1);

  // A key that changed the reached octet leaves the Tab a move of its own.
  driver_.Click("lab_IPMask1");
  driver_.Type("255");
  // Delete empties the selected "255" of the reached octet. That change ends the separator window,
  // so the Tab moves on.
  driver_.Key(VK_DELETE);
  ASSERT_EQ(f.edit_IPMask2->Text(), "");
  driver_.Tab();
  EXPECT_EQ(Focused(), f.edit_IPMask3);

  // A completion that hands the focus to the DNS choice notes nothing: Tab moves on from there.
  driver_.Click("lab_IPGateway1");
  // The fourth gateway octet's "254" completes the row and hands the focus to the DNS choice, as
  // the focus path below also expects.
  driver_.Type("192.168.1.254");
  ASSERT_EQ(Focused(), f.radio_FixedDNS);
  driver_.Tab();
  EXPECT_EQ(Focused(), f.edit_IPDNS1_1);
}

// The selection is set over "192" in the first address octet before a "5" is typed.
struct SelectionCase {
  const char* name;
  int sel_start, sel_length;
  const char* after;
  bool moves;
};

class OctetSelectionTest : public OctetEditTest, public ::testing::WithParamInterface<SelectionCase> {};

// With one character selected (start 1, length 1), "9" becomes "5", giving "152": three digits, so
// the focus moves on. Two selected gives "15" and all selected gives "5", and both stay. With the
// caret after a full "192" and nothing selected, the digit is dropped and the focus still moves
// on.
TEST_P(OctetSelectionTest, ADigitInAFullOctetReplacesTheSelectionAndMovesOnWhenOneOrNoneWasSelected) {
  const SelectionCase& c = GetParam();
  Tform_Main& f = *form_Main;
  driver_.Click("lab_IPAddr1");
  ASSERT_EQ(f.edit_IPAddr1->Text(), "192");
  f.edit_IPAddr1->SetSelStart(c.sel_start);
  f.edit_IPAddr1->SetSelLength(c.sel_length);
  driver_.Type("5");
  EXPECT_EQ(f.edit_IPAddr1->Text(), c.after);
  EXPECT_EQ(Focused(), c.moves ? f.edit_IPAddr2 : f.edit_IPAddr1);
}

INSTANTIATE_TEST_SUITE_P(Selections, OctetSelectionTest,
                         ::testing::Values(SelectionCase{"one_selected", 1, 1, "152", true},
                                           SelectionCase{"two_selected", 1, 2, "15", false},
                                           SelectionCase{"all_selected", 0, 3, "5", false},
                                           SelectionCase{"none_selected_full", 3, 0, "192", true}),
                         [](const auto& info) { return info.param.name; });

// `to` is the Name of the control expected to hold the focus after the completion.
struct PathCase {
  const char* from;  // a fourth (or first) octet, emptied and then completed with three digits
  const char* to;
};

class OctetFocusPathTest : public OctetEditTest, public ::testing::WithParamInterface<PathCase> {};

// Stripping the five-character "edit_" prefix turns "edit_IPAddr4" into "IPAddr4", so Empty clicks
// "lab_IPAddr4". The three typed digits then complete the octet.
TEST_P(OctetFocusPathTest, ACompletedOctetHandsTheFocusOn) {
  const PathCase& c = GetParam();
  Empty(std::string(c.from).substr(5));
  driver_.Type("123");
  EXPECT_EQ(Edit(c.from)->Text(), "123");
  ASSERT_NE(Focused(), nullptr);
  EXPECT_EQ(Focused()->Name(), c.to);
  // When the focus lands on a radio or button, the test waits 1500 ms and then checks that no
  // octet label in any group shows a '|' or a non-plain font.
  if (Focused()->ClassName() != "TEdit") {
    // A hidden radio or button has no mirror: no label shows a caret or an underline.
    RunFor(1500);
    for (const std::string& g : Groups()) {
      for (int k = 1; k <= 4; ++k) {
        TLabel* l = Label("lab_" + g + std::to_string(k));
        EXPECT_EQ(l->Caption().find('|'), std::string::npos) << l->Name();
        EXPECT_EQ(l->Font()->Style(), 0u) << l->Name();
      }
    }
  }
}

// Each fourth octet hands the focus to the next row's first octet, except the gateway's, which
// goes to radio_FixedDNS, and the second server's, which goes to btn_Cancel. The first address
// octet stays within its row.
INSTANTIATE_TEST_SUITE_P(
    Path, OctetFocusPathTest,
    ::testing::Values(PathCase{"edit_IPAddr1", "edit_IPAddr2"}, PathCase{"edit_IPAddr4", "edit_IPMask1"},
                      PathCase{"edit_IPMask4", "edit_IPGateway1"}, PathCase{"edit_IPGateway4", "radio_FixedDNS"},
                      PathCase{"edit_IPDNS1_4", "edit_IPDNS2_1"}, PathCase{"edit_IPDNS2_4", "btn_Cancel"}),
    [](const auto& info) { return std::string(info.param.from).substr(5); });

// `label` is an octet label. Removing its "lab_" prefix and adding "edit_" gives the edit expected
// to take the focus when `focuses` is set.
struct LabelGateCase {
  const char* name;
  std::vector<const char*> clicks;  // mode radios clicked first
  bool locked;                      // the page locked to the box's values
  const char* label;
  bool focuses;
};

class OctetLabelGateTest : public OctetEditTest, public ::testing::WithParamInterface<LabelGateCase> {};

// The time zone list is shown before the click, so every case can check that a label click hides
// it, whether or not the click moves the focus.
TEST_P(OctetLabelGateTest, LabelClicksFocusOnlyWhereTheAddressIsTypedByHandAndAlwaysCloseTheLists) {
  const LabelGateCase& c = GetParam();
  for (const char* radio : c.clicks) driver_.Click(radio);
  if (c.locked) form_Main->checkBox_UseDefaultDNTZandNetwork->SetChecked(true);
  form_Main->sg_TimeZone->Show();
  TWinControl* before = Focused();
  driver_.Click(c.label);
  EXPECT_FALSE(form_Main->sg_TimeZone->Visible());
  // substr(4) drops "lab_", e.g. "lab_IPDNS2_3" becomes "IPDNS2_3", and so the edit
  // "edit_IPDNS2_3".
  const std::string label(c.label);
  if (c.focuses) {
    EXPECT_EQ(Focused(), Edit("edit_" + label.substr(4)));
  } else {
    EXPECT_EQ(Focused(), before);
  }
}

// An automatic address keeps the gateway label from focusing, while the servers stay typed by hand
// until the DNS is made automatic too. A locked page blocks even the mask.
INSTANTIATE_TEST_SUITE_P(
    Gates, OctetLabelGateTest,
    ::testing::Values(
        LabelGateCase{"fixed_address", {}, false, "lab_IPAddr2", true},
        LabelGateCase{"fixed_server", {}, false, "lab_IPDNS2_3", true},
        LabelGateCase{"automatic_ip_gateway", {"lab_radioAutoIP"}, false, "lab_IPGateway1", false},
        LabelGateCase{"automatic_ip_fixed_server", {"lab_radioAutoIP"}, false, "lab_IPDNS1_1", true},
        LabelGateCase{"automatic_dns_server", {"lab_radioAutoIP", "lab_radioAutoDNS"}, false, "lab_IPDNS1_1", false},
        LabelGateCase{"locked_page", {}, true, "lab_IPMask1", false}),
    [](const auto& info) { return info.param.name; });

// `name` becomes the case's gtest name, and `pasted` is the text pasted into the clicked second
// address octet.
struct PasteCase {
  const char* name;
  const char* pasted;
  const char* text;  // what the octet then holds
  bool leaves;       // a click elsewhere takes the focus
};

class OctetPasteTest : public OctetEditTest, public ::testing::WithParamInterface<PasteCase> {};

// A numeric paste is clamped into 0 to 255 (999 becomes 255, -5 becomes 0), and the focus can then
// leave. Text that is not plain digits, such as "1a", " 12" or "+7", stays as pasted and holds the
// focus.
TEST_P(OctetPasteTest, APasteIsClampedWhenANumberAndOtherwiseHeldInTheOctet) {
  const PasteCase& c = GetParam();
  Tform_Main& f = *form_Main;
  driver_.Click("lab_IPAddr2");
  driver_.Paste(c.pasted);
  EXPECT_EQ(f.edit_IPAddr2->Text(), c.text);
  // Neither kind of paste may surface an exception dialog.
  EXPECT_TRUE(Application->ShownExceptions().empty());
  driver_.Click("lab_editDeviceName");
  EXPECT_EQ(Focused(), c.leaves ? static_cast<TWinControl*>(f.edit_DeviceName) : f.edit_IPAddr2);
  if (c.leaves) {
    EXPECT_EQ(f.lab_IPAddr2->Caption(), c.text);
  } else {
    EXPECT_TRUE(AllSelected(f.edit_IPAddr2));
    EXPECT_TRUE(f.timer_FakeEdit->Enabled()) << "the caret goes on blinking";
    EXPECT_EQ(f.lab_IPAddr2->Font()->Style(), fsUnderline);
  }
}

INSTANTIATE_TEST_SUITE_P(Pastes, OctetPasteTest,
                         ::testing::Values(PasteCase{"in_range", "42", "42", true},
                                           PasteCase{"above_range", "999", "255", true},
                                           PasteCase{"negative", "-5", "0", true},
                                           PasteCase{"letters", "1a", "1a", false},
                                           PasteCase{"blank_before_a_number", " 12", " 12", false},
                                           PasteCase{"signed_number_in_range", "+7", "+7", false}),
                         [](const auto& info) { return info.param.name; });

TEST_F(OctetEditTest, AnOctetHoldingANonDigitKeepsThePageAndIsNotReadByNext) {
  Tform_Main& f = *form_Main;
  // The gateway is made to answer pings, so if the page stays put below, that cannot be put down
  // to an unreachable gateway.
  world_.processes().AnswerPings(sim::Ipv4Of("192.168.1.1"));
  driver_.Click("lab_IPGateway4");
  driver_.Paste("1x");
  ASSERT_EQ(f.edit_IPGateway4->Text(), "1x");

  // Back and Next are called as their click handlers with the buttons as senders. Neither leaves
  // the page while the octet holds "1x", and both put the focus back there.
  f.btn_BackClick(f.btn_Back);
  EXPECT_EQ(Page(), f.tab_CurrentSettings);
  EXPECT_EQ(Focused(), f.edit_IPGateway4);
  f.btn_NextClick(f.btn_Next);
  EXPECT_EQ(Page(), f.tab_CurrentSettings);
  EXPECT_EQ(Focused(), f.edit_IPGateway4);
  EXPECT_TRUE(AllSelected(f.edit_IPGateway4));
  EXPECT_TRUE(messages_.empty()) << LastMessage();
  EXPECT_FALSE(Traced("Tform_Main::checkIPAddressControl")) << "the page's values are not read";
  EXPECT_TRUE(world_.processes().Pings().empty()) << "no reachability test ran";

  // The digit replaces the selected "1x", so the octet holds a number again. The focus can then
  // leave, and the label shows "7".
  driver_.Type("7");
  EXPECT_EQ(f.edit_IPGateway4->Text(), "7");
  driver_.Click("lab_editDeviceName");
  EXPECT_EQ(Focused(), f.edit_DeviceName);
  EXPECT_EQ(f.lab_IPGateway4->Caption(), "7");
}

// An octet holding pasted text keeps the focus while it can; disabled under it (the address made
// automatic), it lets the focus go as any edit does: its label loses the underline, shows its exit
// look, and the caret stops.
TEST_F(OctetEditTest, AnOctetHoldingANonDigitLetsTheFocusGoWhenItsGroupIsDisabled) {
  // After the paste, the octet holds the focus and its label is underlined, as the paste cases
  // above show for non-numeric text.
  Tform_Main& f = *form_Main;
  driver_.Click("lab_IPGateway4");
  driver_.Paste("1x");
  ASSERT_EQ(f.lab_IPGateway4->GetFont().Style(), fsUnderline);
  // Making the address automatic disables the gateway octet, so the focus has to leave it despite
  // the non-numeric text.
  driver_.Click("lab_radioAutoIP");
  ASSERT_FALSE(f.edit_IPGateway4->Enabled());
  EXPECT_NE(Focused(), f.edit_IPGateway4);
  EXPECT_EQ(f.lab_IPGateway4->GetFont().Style(), 0u);
  EXPECT_EQ(f.lab_IPGateway4->Caption().find('|'), std::string::npos);
  EXPECT_FALSE(f.timer_FakeEdit->Enabled());
  const std::string shown = f.lab_IPGateway4->Caption();
  // Two seconds of run time give the caret timer a chance to change the caption, if it were still
  // running.
  RunFor(2000);
  EXPECT_EQ(f.lab_IPGateway4->Caption(), shown) << "no caret blinks";

  // Making the address fixed again re-enables the octet but does not refocus it. The underline
  // only returns on the next label click.
  driver_.Click("lab_radioFixedIP");
  EXPECT_EQ(f.lab_IPGateway4->GetFont().Style(), 0u);
  driver_.Click("lab_IPGateway4");
  EXPECT_EQ(Focused(), f.edit_IPGateway4);
  EXPECT_EQ(f.lab_IPGateway4->GetFont().Style(), fsUnderline);
}

}  // namespace
