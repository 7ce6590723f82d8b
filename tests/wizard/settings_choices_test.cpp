#include <gtest/gtest.h>

#include "link/records.h"
#include "pages_fixture.h"
#include "platform/code_page.h"

namespace {

using Texts4 = std::array<std::string, 4>;
const Texts4 kEmpty = {"", "", "", ""};

// The address-mode choices of the settings page and the use-current-password box.
class SettingsChoicesTest : public PagesTest {
 protected:
  void ExpectGroup(const std::string& group, const Texts4& texts, bool enabled, TColor colour) {
    EXPECT_EQ(Texts(group), texts) << group;
    for (TEdit* e : Octets(group)) EXPECT_EQ(e->Enabled(), enabled) << e->Name();
    for (TLabel* l : Captions(group)) EXPECT_EQ(l->Font()->Color(), colour) << l->Name();
  }
  // Which of a radio's three pictures show: chosen, unchosen, hover.
  std::array<bool, 3> Looks(const std::string& radio) {
    return {Picture("img_radio" + radio + "_selected")->Visible(),
            Picture("img_radio" + radio + "_unselectedNormal")->Visible(),
            Picture("img_radio" + radio + "_unselectedOver")->Visible()};
  }
  static constexpr std::array<bool, 3> kChosenLook = {true, false, false};
  static constexpr std::array<bool, 3> kUnchosenLook = {false, true, false};
};

TEST_F(SettingsChoicesTest, AFixedAddressBoxFillsTheGroupsFromItsRecordAndLeavesUnsetServersEmpty) {
  sim::BoxConfig box = FreshBox();
  box.gateway = 0;
  box.dns1 = 0;
  box.dns2 = sim::Ipv4Of("8.8.4.4");
  LogIn(box);
  ToSettingsPage();
  const Tform_Main& f = *form_Main;
  EXPECT_EQ(f.edit_DeviceName->Text(), "NAS-220");
  EXPECT_TRUE(f.radio_FixedIP->Checked());
  EXPECT_TRUE(f.radio_FixedDNS->Checked());
  EXPECT_FALSE(f.radio_AutoDNS->Enabled()) << "fixed IP rules out automatic DNS";
  ExpectGroup("IPAddr", {"192", "168", "1", "20"}, true, clBtnFace);
  ExpectGroup("IPMask", {"255", "255", "255", "0"}, true, clBtnFace);
  ExpectGroup("IPGateway", kEmpty, true, clBtnFace);
  ExpectGroup("IPDNS1_", kEmpty, true, clBtnFace);
  ExpectGroup("IPDNS2_", {"8", "8", "4", "4"}, true, clBtnFace);
  EXPECT_EQ(Label("lab_IPGateway1")->Caption(), "   ") << "the mirrors follow the fills";
  EXPECT_EQ(Label("lab_IPAddr4")->Caption(), "20 ");
  EXPECT_EQ(Looks("FixedIP"), kChosenLook);
  EXPECT_EQ(Looks("AutoIP"), kUnchosenLook);
  EXPECT_EQ(Looks("FixedDNS"), kChosenLook);
  EXPECT_EQ(Looks("AutoDNS"), kUnchosenLook);
}

TEST_F(SettingsChoicesTest, AnAddressOrMaskOfZeroFillsZerosWhereAGatewayOfZeroLeavesItsGroupEmpty) {
  LogIn(FreshBox());
  ToSettingsPage();
  // A box cannot be reached at 0.0.0.0, so its record is given the zeros here and the page is
  // filled again as the login fills it.
  auto& record = form_Main->SelectedNasRecord.settings.bytes;
  WriteAddressField(record, settings_field::kIpAddress, 0);
  WriteAddressField(record, settings_field::kSubnetMask, 0);
  WriteAddressField(record, settings_field::kGateway, 0);
  form_Main->checkBox_UseDefaultDNTZandNetwork->SetChecked(true);
  form_Main->checkBox_UseDefaultDNTZandNetwork->SetChecked(false);
  ExpectGroup("IPAddr", {"0", "0", "0", "0"}, true, clBtnFace);
  ExpectGroup("IPMask", {"0", "0", "0", "0"}, true, clBtnFace);
  ExpectGroup("IPGateway", kEmpty, true, clBtnFace);
}

TEST_F(SettingsChoicesTest, BackToFixedIpRefillsFromTheRecordAndChoosesFixedDns) {
  LogIn(FreshBox());
  ToSettingsPage();
  // The user types over the address and the first server.
  driver_.Click("lab_IPAddr4");
  driver_.Type("99");
  driver_.Click("lab_IPDNS1_4");
  driver_.Type("9");

  driver_.Click("lab_radioAutoIP");
  ASSERT_TRUE(form_Main->radio_AutoIP->Checked());
  for (const char* g : {"IPAddr", "IPMask", "IPGateway"}) ExpectGroup(g, kEmpty, false, clBtnShadow);
  EXPECT_TRUE(form_Main->radio_AutoDNS->Enabled()) << "automatic DNS can be chosen again";
  EXPECT_TRUE(form_Main->radio_FixedDNS->Checked()) << "but the DNS choice stays";
  ExpectGroup("IPDNS1_", {"192", "168", "1", "9"}, true, clBtnFace);
  EXPECT_EQ(Looks("AutoIP"), kChosenLook);
  EXPECT_EQ(Looks("FixedIP"), kUnchosenLook);

  driver_.Click("lab_radioFixedIP");
  ExpectGroup("IPAddr", {"192", "168", "1", "20"}, true, clBtnFace);
  ExpectGroup("IPMask", {"255", "255", "255", "0"}, true, clBtnFace);
  ExpectGroup("IPGateway", {"192", "168", "1", "1"}, true, clBtnFace);
  EXPECT_FALSE(form_Main->radio_AutoDNS->Enabled());
  // Fixed DNS was chosen already: the servers keep what the user typed.
  ExpectGroup("IPDNS1_", {"192", "168", "1", "9"}, true, clBtnFace);

  // With automatic DNS chosen in between, fixed IP chooses fixed DNS and that refills the servers.
  driver_.Click("lab_radioAutoIP");
  driver_.Click("lab_radioAutoDNS");
  ASSERT_TRUE(form_Main->radio_AutoDNS->Checked());
  ExpectGroup("IPDNS1_", kEmpty, false, clBtnShadow);
  driver_.Click("lab_radioFixedIP");
  EXPECT_TRUE(form_Main->radio_FixedDNS->Checked());
  ExpectGroup("IPDNS1_", {"192", "168", "1", "1"}, true, clBtnFace);
  ExpectGroup("IPDNS2_", kEmpty, true, clBtnFace);
  EXPECT_EQ(Looks("FixedDNS"), kChosenLook);
  EXPECT_EQ(Looks("AutoDNS"), kUnchosenLook);
}

TEST_F(SettingsChoicesTest, ADhcpBoxWithoutServersOpensAllAutomaticEmptyDisabledAndGreyed) {
  sim::BoxConfig box = FreshBox();
  box.dhcp = true;
  box.dns1 = 0;
  LogIn(box);
  ToSettingsPage();
  EXPECT_TRUE(form_Main->radio_AutoIP->Checked());
  EXPECT_TRUE(form_Main->radio_AutoDNS->Checked());
  for (const std::string& g : Groups()) ExpectGroup(g, kEmpty, false, clBtnShadow);
  for (const char* radio : {"AutoIP", "AutoDNS"}) EXPECT_EQ(Looks(radio), kChosenLook) << radio;
  EXPECT_TRUE(form_Main->edit_DeviceName->Enabled()) << "the page is unlocked after the fill";
}

TEST_F(SettingsChoicesTest, AFixedBoxWithoutServersOpensWithFixedDnsAndEmptyServerGroups) {
  sim::BoxConfig box = FreshBox();
  box.dns1 = 0;
  LogIn(box);
  ToSettingsPage();
  EXPECT_TRUE(form_Main->radio_FixedIP->Checked());
  EXPECT_TRUE(form_Main->radio_FixedDNS->Checked()) << "the IP choice comes last and forces fixed DNS";
  ExpectGroup("IPDNS1_", kEmpty, true, clBtnFace);
  ExpectGroup("IPDNS2_", kEmpty, true, clBtnFace);
}

// What a handler or a key could change on the settings page: texts and enabled states of the
// edits (but the text of `typed_into`), the radios' choices, the time zone, caption colours, the
// pictures, and whether the page is filled from the box and locked.
std::vector<std::string> PageState(const TEdit* typed_into = nullptr) {
  std::vector<std::string> state;
  for (TControl* c : form_Main->tab_CurrentSettings->Controls()) {
    if (auto* l = dynamic_cast<TLabel*>(c)) {
      state.push_back(l->Name() + " " + std::to_string(l->Font()->Color()));
    } else if (auto* p = dynamic_cast<TImage*>(c)) {
      state.push_back(p->Name() + (p->Visible() ? " shown" : " hidden"));
    }
  }
  for (TWinControl* group :
       std::initializer_list<TWinControl*>{form_Main->group_DeviceNameTimeZone, form_Main->group_NetworkConfig,
                                           form_Main->panel_QForGetIPAuto, form_Main->panel_QForGetDNSAuto}) {
    for (TControl* c : group->Controls()) {
      const std::string off = c->Enabled() ? "" : " off";
      if (auto* e = dynamic_cast<TEdit*>(c)) {
        state.push_back(e->Name() + " " + (e == typed_into ? "(typed into)" : e->Text()) + off);
      } else if (auto* r = dynamic_cast<TRadioButton*>(c)) {
        state.push_back(r->Name() + (r->Checked() ? " chosen" : "") + off);
      } else if (auto* b = dynamic_cast<TComboBox*>(c)) {
        state.push_back(b->Name() + " " + std::to_string(b->ItemIndex()) + off);
      }
    }
  }
  state.push_back(form_Main->checkBox_UseDefaultDNTZandNetwork->Checked() ? "locked" : "unlocked");
  return state;
}

TEST_F(SettingsChoicesTest, ARadioHandlerCalledWhileItsRadioIsNotChosenChangesNothing) {
  sim::BoxConfig box = FreshBox();
  box.dns2 = sim::Ipv4Of("8.8.8.8");
  LogIn(box);
  ToSettingsPage();
  const std::vector<std::string> fixed = PageState();
  form_Main->radio_AutoIPClick(form_Main->radio_AutoIP);
  form_Main->radio_AutoDNSClick(form_Main->radio_AutoDNS);
  EXPECT_EQ(PageState(), fixed);

  driver_.Click("lab_radioAutoIP");
  driver_.Click("lab_radioAutoDNS");
  const std::vector<std::string> automatic = PageState();
  ASSERT_NE(automatic, fixed);
  form_Main->radio_FixedIPClick(form_Main->radio_FixedIP);
  form_Main->radio_FixedDNSClick(form_Main->radio_FixedDNS);
  EXPECT_EQ(PageState(), automatic);
}

// The switch that fills the page from the box and locks it is never shown, so no key may reach
// it. The page opened from the password page by the keyboard gives the focus to a field the user
// sees, no round of Tab or Shift+Tab reaches the switch, and Space changes nothing of the page but
// the text of the field that shows the caret.
enum class Road { kEnterInTheConfirmField, kTabFromNext, kShiftTabFromNext };

struct RoadCase {
  const char* name;
  Road road;
  const char* focused;  // where the focus lands on the settings page
};

class SettingsKeyboardTest : public PagesTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(SettingsKeyboardTest, NoKeyReachesTheHiddenSwitchThatFillsThePage) {
  const RoadCase& c = GetParam();
  LogIn(FreshBox());
  Tform_Main& f = *form_Main;
  for (const char* mirror : {"lab_editNewPassword1", "lab_editNewPassword2"}) {
    driver_.Click(mirror);
    driver_.Type("secret1");
  }
  if (c.road != Road::kEnterInTheConfirmField) {
    for (int tab = 0; tab < 20 && Focused() != f.btn_Next; ++tab) driver_.Tab();
    ASSERT_EQ(Focused(), f.btn_Next);
  }
  driver_.Enter();
  ASSERT_EQ(Page(), f.tab_CurrentSettings) << LastMessage();
  for (int tab = 0; tab < 20 && !f.tab_CurrentSettings->ContainsControl(Focused()); ++tab) {
    driver_.Tab(c.road == Road::kShiftTabFromNext);
  }
  ASSERT_NE(Focused(), nullptr);
  EXPECT_EQ(Focused()->Name(), c.focused);

  auto* typed_into = dynamic_cast<TEdit*>(Focused());
  const std::vector<std::string> opened = PageState(typed_into);
  ASSERT_EQ(opened.back(), "unlocked");
  driver_.Key(VK_SPACE);
  EXPECT_EQ(PageState(typed_into), opened);
  for (const bool backwards : {false, true}) {
    for (int tab = 0; tab < 60; ++tab) {
      driver_.Tab(backwards);
      EXPECT_NE(Focused(), f.checkBox_UseDefaultDNTZandNetwork) << (backwards ? "Shift+Tab " : "Tab ") << tab;
    }
  }
  EXPECT_EQ(PageState(typed_into), opened);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SettingsKeyboardTest,
    ::testing::Values(RoadCase{"enter_in_the_confirm_field", Road::kEnterInTheConfirmField, "edit_DeviceName"},
                      RoadCase{"tab_from_next", Road::kTabFromNext, "edit_DeviceName"},
                      // A box without a second server: its last octet is empty, and Space there does nothing.
                      RoadCase{"shift_tab_from_next", Road::kShiftTabFromNext, "edit_IPDNS2_4"}),
    [](const auto& info) { return info.param.name; });

TEST_F(SettingsChoicesTest, UntickingTheCurrentPasswordFocusesTheFirstNewOneAndTickingClearsBoth) {
  LogInWithPassword(FreshBox());
  Tform_Main& f = *form_Main;
  ASSERT_TRUE(f.checkBox_UseOriginalPassword->Checked()) << "the login ticks it";
  ASSERT_TRUE(f.checkBox_UseOriginalPassword->Enabled()) << "a box with a password may keep it";
  EXPECT_FALSE(f.edit_NewPassword1->Enabled());
  EXPECT_EQ(f.lab_NewPassword1->Font()->Color(), clBtnShadow);

  driver_.Click("lab_checkBoxUseOriginalPassword");
  ASSERT_FALSE(f.checkBox_UseOriginalPassword->Checked());
  EXPECT_EQ(Focused(), f.edit_NewPassword1);
  EXPECT_TRUE(f.edit_NewPassword2->Enabled());
  for (TLabel* l : {f.lab_NewPassword1, f.lab_NewPassword2}) EXPECT_EQ(l->Font()->Color(), clBtnHighlight);
  EXPECT_TRUE(f.img_checkBoxUseOriginalPassword_uncheckedNormal->Visible());
  EXPECT_FALSE(f.img_checkBoxUseOriginalPassword_checkedNormal->Visible());
  driver_.Type("new1");
  driver_.Click("lab_editNewPassword2");
  driver_.Type("new1");

  driver_.Click("lab_checkBoxUseOriginalPassword");
  ASSERT_TRUE(f.checkBox_UseOriginalPassword->Checked());
  for (TEdit* e : {f.edit_NewPassword1, f.edit_NewPassword2}) {
    EXPECT_EQ(e->Text(), "") << e->Name();
    EXPECT_FALSE(e->Enabled()) << e->Name();
  }
  EXPECT_EQ(f.lab_editNewPassword1->Caption(), "");
  for (TLabel* l : {f.lab_NewPassword1, f.lab_NewPassword2}) EXPECT_EQ(l->Font()->Color(), clBtnShadow);
  EXPECT_TRUE(f.img_checkBoxUseOriginalPassword_checkedNormal->Visible());
  int shown = 0;
  for (TImage* p :
       {f.img_checkBoxUseOriginalPassword_checkedNormal, f.img_checkBoxUseOriginalPassword_checkedOver,
        f.img_checkBoxUseOriginalPassword_uncheckedNormal, f.img_checkBoxUseOriginalPassword_uncheckedOver}) {
    shown += p->Visible() ? 1 : 0;
  }
  EXPECT_EQ(shown, 1);
}

// The name is filled from the box's 8-bit text as the code page reads it, and written back as it
// shows: a name the user leaves as it is stays the box's own bytes, unless the code page does not
// define them, when the field shows the "?" that will be sent.
struct BoxNameCase {
  const char* name;
  int code_page;
  std::string box_name;
  std::string shown;
  std::string written;
};

class BoxNameTest : public PagesTest, public ::testing::WithParamInterface<BoxNameCase> {
 protected:
  ~BoxNameTest() override { platform::SetSystemCodePage(0); }
};

TEST_P(BoxNameTest, IsShownAsTheCodePageReadsItAndWrittenBackAsShown) {
  const BoxNameCase& c = GetParam();
  platform::SetSystemCodePage(c.code_page);
  sim::BoxConfig box = FreshBox();
  box.host_name = c.box_name;
  sim::BoxNode& node = AddBox(box);
  Start();
  LogInToTheStartedWizard();
  ToSettingsPage();
  EXPECT_EQ(form_Main->edit_DeviceName->Text(), c.shown);
  EXPECT_EQ(Label("lab_editDeviceName")->Caption(), c.shown);
  ASSERT_TRUE(form_Main->sendCommand_ISP());
  node.WithBox([&](sim::Box& b) { EXPECT_EQ(b.config().host_name, c.written); });
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, BoxNameTest,
    ::testing::Values(BoxNameCase{"western", 1252, "B\xFCro-1", "Büro-1", "B\xFCro-1"},
                      BoxNameCase{"chinese", 936, "\xB0\xEC\xB9\xAB\xCA\xD2NAS", "办公室NAS",
                                  "\xB0\xEC\xB9\xAB\xCA\xD2NAS"},
                      // Named on a Chinese PC and set up again on a Western one: other letters, the same bytes.
                      BoxNameCase{"chinese_bytes_read_as_western", 1252, "\xB0\xEC\xB9\xAB\xCA\xD2NAS", "°ì¹«ÊÒNAS",
                                  "\xB0\xEC\xB9\xAB\xCA\xD2NAS"},
                      // A lead byte without its trail byte: the "?" the field shows is what is sent.
                      BoxNameCase{"bytes_the_code_page_does_not_define", 936, "NAS\xD6", "NAS?", "NAS?"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
