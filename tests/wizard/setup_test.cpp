/*
 * Runs the whole wizard against a simulated LAN, from the device list through the password,
 * settings, disk and drive-letter pages to the finish, then checks what the simulated box stores
 * and which requests it received. SetupTest adds ping replies and helpers that press Next and type
 * into fields through their mirror labels. SecondRowSetupTest builds two boxes and sets up the one
 * listed second, with faults that change what happens after the reboot. CodePageSetupTest runs one
 * set-up per CodePageCase under that case's system code page, and its destructor resets the code
 * page after each case.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "link/transport.h"
#include "platform/code_page.h"
#include "text/language_strings.h"
#include "toolkit/clipboard.h"
#include "wizard/dialogs/apply_progress.h"
#include "wizard/dialogs/login_dialog.h"
#include "wizard/dialogs/message_box.h"
#include "wizard/main_form.h"
#include "wizard_fixture.h"

namespace {

// Whole set-ups of a box, from the device list to the last page, on the simulated LAN.
class SetupTest : public WizardTest {
 protected:
  // The simulated processes answer pings at these two addresses, so a reachability check aimed at
  // them gets replies.
  void SetUp() override {
    world_.processes().AnswerPings(sim::Ipv4Of("192.168.1.1"));
    world_.processes().AnswerPings(sim::Ipv4Of("8.8.8.8"));
  }
  // Calls the Next button's click handler directly, with the button as the sender, as a real click
  // would.
  void ClickNext() { form_Main->btn_NextClick(form_Main->btn_Next); }
  // The click on the named mirror selects the field, and the text typed next goes into that field.
  void TypeInto(const std::string& mirror, const std::string& text) {
    driver_.Click(mirror);
    driver_.Type(text);
  }
  // From the settings page of a box with a disk to set up, through the disk and drive-letter pages
  // and the apply, to the result page.
  void ApplyANewDiskLayout() {
    // Each step asserts the page it reaches, so a failed apply stops the helper on the page where
    // it stalled and the output shows the last message.
    ClickNext();
    ASSERT_EQ(Page(), form_Main->tab_DiskConfiguration) << LastMessage();
    ClickNext();
    ASSERT_EQ(Page(), form_Main->tab_NetworkDiskMapping);
    ClickNext();
    ASSERT_EQ(Page(), form_Main->tab_ClientSetupFinish) << LastMessage();
  }
};

TEST_F(SetupTest, AFactoryFreshBoxWithOneDiskIsSetUpFromTheListToTheLastPage) {
  sim::BoxConfig box;
  box.model_name = "NAS-120";
  box.host_name = "NAS-120";
  // An unformatted disk makes the disk page require a new layout, which is checked once that page
  // is shown.
  box.disks = sim::Disks::OneUnformatted();
  sim::BoxNode& node = AddBox(box);
  Start();
  EXPECT_EQ(Page(), form_Main->tab_NASList);
  // The discovery round must finish before the list is read; otherwise the row count could still
  // be zero.
  WaitForRoundEnd();
  ASSERT_EQ(form_Main->ListView1->Count(), 1);
  EXPECT_EQ(form_Main->ListView1->Item(0)->SubItems()[0], "192.168.1.20");
  EXPECT_EQ(form_Main->lab_DeviceDiscoveryResult->Caption(), "Device Found:  1");

  // Choosing a row is what enables Next; the assertion on the following line checks this.
  ClickDeviceRow(0);
  EXPECT_TRUE(form_Main->btn_Next->Enabled());
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_UserPassValid) << "a fresh box logs in with the empty password";
  EXPECT_FALSE(form_Main->checkBox_UseOriginalPassword->Checked());
  TypeInto("lab_editNewPassword1", "secret1");
  TypeInto("lab_editNewPassword2", "secret1");
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_CurrentSettings) << (messages_.empty() ? "" : messages_.back().text);
  EXPECT_EQ(form_Main->edit_DeviceName->Text(), "NAS-120");
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_DiskConfiguration) << (messages_.empty() ? "" : messages_.back().text);
  EXPECT_FALSE(form_Main->checkBox_UseDefaultDiskSetting->Enabled()) << "an unformatted disk needs a new layout";
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_NetworkDiskMapping);
  // Taken just before the apply, so the difference measured after it covers the whole apply,
  // including the reboot wait of at least 90'000 (90 s).
  const uint64_t applied_at = Now();
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_ClientSetupFinish) << (messages_.empty() ? "no message" : messages_.back().text);
  EXPECT_TRUE(messages_.empty()) << messages_.back().text;
  EXPECT_EQ(form_Main->settingsApplied, 1);
  EXPECT_EQ(form_Main->diskApplied, 1);
  EXPECT_EQ(form_Main->driveMappingApplied, 1);
  EXPECT_EQ(form_Main->deviceFoundAfterReboot, 1);
  EXPECT_GT(Now() - applied_at, 90'000u) << "the reboot wait alone takes 90 s";
  EXPECT_EQ(form_Main->lab_PasswordAppliedStatus->Caption(), "OK.");

  // From the result page, Next reaches the final page, and Next there opens the box's web address
  // and ends the program.
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_TotalFinish);
  ClickNext();
  ASSERT_FALSE(world_.shell().OpenedTargets().empty());
  EXPECT_EQ(world_.shell().OpenedTargets().back().target, "http://192.168.1.20");
  EXPECT_TRUE(Application->Terminated());

  // What the box now holds.
  node.WithBox([](sim::Box& b) { EXPECT_EQ(b.config().admin_password, "secret1"); });
}

// Two boxes, "NAS-120" at .22 sorting above "NAS-220" at .21, and the user sets up the second row.
class SecondRowSetupTest : public SetupTest {
 protected:
  // The list is sorted by name, so "NAS-120" at .22 is row 0 and "NAS-220" at .21 is row 1; the
  // check that row 1 shows .21 runs before that row is chosen.
  void SetUpTheSecondRow(const sim::BoxFaults& faults) {
    sim::BoxConfig first;
    first.model_name = first.host_name = "NAS-120";
    first.address = sim::Ipv4Of("192.168.1.22");
    first.mac = {0x00, 0x11, 0x32, 0x01, 0x02, 0x03};
    AddBox(first);
    sim::BoxConfig second;
    second.model_name = second.host_name = "NAS-220";
    second.address = sim::Ipv4Of("192.168.1.21");
    second.disks = sim::Disks::OneUnformatted();
    // The faults are given only to the second box, which is the one being set up.
    second.faults = faults;
    AddBox(second);
    Start();
    WaitForRoundEnd();
    ASSERT_EQ(form_Main->ListView1->Count(), 2);
    ASSERT_EQ(form_Main->ListView1->Item(1)->SubItems()[0], "192.168.1.21");
    ClickDeviceRow(1);
    ClickNext();
    ASSERT_EQ(Page(), form_Main->tab_UserPassValid) << LastMessage();
    TypeInto("lab_editNewPassword1", "secret1");
    TypeInto("lab_editNewPassword2", "secret1");
    ClickNext();
    ASSERT_EQ(Page(), form_Main->tab_CurrentSettings) << LastMessage();
    ApplyANewDiskLayout();
  }
  // The web link of the message dialog, then Finish on the last page: what each opened.
  std::vector<std::string> OpenedByTheLinkAndFinish() {
    std::vector<std::string> opened;
    // Reports the newest opened target only if the count grew past the earlier count, so a target
    // opened before this step is never reported as the result of it.
    auto last = [this](size_t before) {
      const auto targets = world_.shell().OpenedTargets();
      return targets.size() > before ? targets.back().target : std::string("nothing");
    };
    size_t before = world_.shell().OpenedTargets().size();
    // The link handler of the message dialog is called directly, whether or not the dialog is
    // showing.
    form_MessageBox->lab_GoToWebSetupClick(form_MessageBox->lab_GoToWebSetup);
    opened.push_back(last(before));
    ClickNext();
    EXPECT_EQ(Page(), form_Main->tab_TotalFinish);
    before = world_.shell().OpenedTargets().size();
    ClickNext();
    opened.push_back(last(before));
    EXPECT_TRUE(Application->Terminated());
    return opened;
  }
};

// The box comes back at a new address: the end of the wizard reaches it there, not the first row.
TEST_F(SecondRowSetupTest, FinishOpensTheNewAddressOfTheBoxThatWasSetUp) {
  sim::BoxFaults faults;
  faults.address_after_reboot = sim::Ipv4Of("192.168.1.37");
  SetUpTheSecondRow(faults);
  EXPECT_TRUE(messages_.empty()) << LastMessage();
  EXPECT_EQ(form_Main->deviceFoundAfterReboot, 1);
  ASSERT_NE(form_Main->ListView1->Selected(), nullptr);
  EXPECT_EQ(form_Main->ListView1->ItemIndex(), 1) << "NAS-220 still sorts second";
  EXPECT_EQ(form_Main->NASSelectedRow, 1) << "the grid shows the same choice";
  EXPECT_EQ(OpenedByTheLinkAndFinish(), (std::vector<std::string>{"http://192.168.1.37", "http://192.168.1.37"}));
}

// The box does not come back while the other one answers every round: no row is chosen, so neither
// the link nor Finish opens the other box's address; Finish still ends the program.
TEST_F(SecondRowSetupTest, ABoxThatDoesNotComeBackLeavesNoOtherBoxToOpen) {
  sim::BoxFaults faults;
  faults.never_return_after_reboot = true;
  SetUpTheSecondRow(faults);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, "Device is not found, please make sure the NAS is still on line.");
  // Only NAS-120 answered the last round, so the list holds one row and no row is selected.
  EXPECT_EQ(form_Main->ListView1->Count(), 1) << "the other box answered the last round";
  EXPECT_EQ(form_Main->ListView1->ItemIndex(), -1);
  EXPECT_EQ(form_Main->NASSelectedRow, -1);
  EXPECT_EQ(OpenedByTheLinkAndFinish(), (std::vector<std::string>{"nothing", "nothing"}));
}

// What the box gets is what the user typed (the password) or sees (the name), in the code page.
struct CodePageCase {
  const char* name;
  int code_page;
  std::string password;  // typed into both fields; when refused the user keeps the current one
  // When true, the wizard stays on the password page and the test falls back to the current
  // password, so box_password is then "orvo".
  bool password_refused;
  bool name_pasted;  // else typed, over the name the box had
  std::string name_input;
  std::string shown_name;     // what the field then shows
  std::string box_name;       // the bytes the box is given
  std::string box_password;   // likewise
  std::string mapped_volume;  // the share the PC connects
};

class CodePageSetupTest : public SetupTest, public ::testing::WithParamInterface<CodePageCase> {
 protected:
  // Sets the code page back to 0 once each case finishes, so the value set in the test body does
  // not carry over to later tests.
  ~CodePageSetupTest() override { platform::SetSystemCodePage(0); }
};

TEST_P(CodePageSetupTest, TheBoxGetsWhatTheUserTypedOrSeesAndThePcMapsThatName) {
  const CodePageCase& c = GetParam();
  // Set before the wizard starts, so all typing, display and sending in this case happen under
  // this code page.
  platform::SetSystemCodePage(c.code_page);
  sim::BoxConfig config;
  config.host_name = "NAS-120";
  config.admin_password = "orvo";
  config.disks = sim::Disks::OneUnformatted();
  sim::BoxNode& node = AddBox(config);
  // This box already has the password "orvo", so the login dialog is answered with the admin
  // account and that password.
  on_login_dialog_ = [] {
    form_UsernamePassValid->edit_Username->SetText("admin");
    form_UsernamePassValid->edit_Password->SetText("orvo");
    form_UsernamePassValid->btn_OKClick(form_UsernamePassValid->btn_OK);
  };
  Start();
  WaitForRoundEnd();
  ClickDeviceRow(0);
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_UserPassValid) << LastMessage();

  // The click has to leave the use-original-password box unticked, so that the new-password fields
  // are used.
  driver_.Click("lab_checkBoxUseOriginalPassword");
  ASSERT_FALSE(form_Main->checkBox_UseOriginalPassword->Checked());
  TypeInto("lab_editNewPassword1", c.password);
  TypeInto("lab_editNewPassword2", c.password);
  ClickNext();
  // On refusal both fields are cleared and focus returns to the first one. The message list is
  // then emptied, so the later emptiness check sees only messages raised during the apply.
  if (c.password_refused) {
    ASSERT_EQ(Page(), form_Main->tab_UserPassValid);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].text, "The new password can not include the following charaters: @:-/\\%\"'");
    EXPECT_EQ(form_Main->edit_NewPassword1->Text(), "");
    EXPECT_EQ(form_Main->edit_NewPassword2->Text(), "");
    EXPECT_EQ(form_Main->ActiveControl(), form_Main->edit_NewPassword1);
    messages_.clear();
    driver_.Click("lab_checkBoxUseOriginalPassword");
    ASSERT_TRUE(form_Main->checkBox_UseOriginalPassword->Checked());
    ClickNext();
  }
  ASSERT_EQ(Page(), form_Main->tab_CurrentSettings) << LastMessage();

  driver_.Click("lab_editDeviceName");
  // A paste goes through the clipboard and Ctrl+V, while typing goes through the driver. In both
  // cases the field and its mirror label must show shown_name.
  if (c.name_pasted) {
    SetClipboardText(c.name_input);
    driver_.CtrlV();
  } else {
    driver_.Type(c.name_input);
  }
  EXPECT_EQ(form_Main->edit_DeviceName->Text(), c.shown_name);
  EXPECT_EQ(form_Main->lab_editDeviceName->Caption(), c.shown_name);
  ApplyANewDiskLayout();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(messages_.empty()) << LastMessage();
  EXPECT_EQ(form_Main->driveMappingApplied, 1);

  // Reads the configuration the simulated box stores after the apply.
  node.WithBox([&](sim::Box& b) {
    EXPECT_EQ(b.config().host_name, c.box_name);
    EXPECT_EQ(b.config().admin_password, c.box_password);
  });
  // One settings write, and the reboot after it carries the new password.
  int writes = 0;
  std::optional<std::string> reboot_password;
  // Counts the write actions and records the header password of the REBOOT command; if there were
  // several reboots, the last one wins.
  for (const sim::BoxRequest& r : node.Requests()) {
    for (const auto& [field, value] : r.fields) {
      if (field == "action" && value == "write") ++writes;
      if (field == "command" && value == "REBOOT") reboot_password = r.password;
    }
  }
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(reboot_password, c.box_password);
  // The PC's session drive connections: exactly one, made under the name the box was given.
  const auto connections = world_.drives().Connections().session();
  ASSERT_EQ(connections.size(), 1u);
  EXPECT_EQ(connections[0].remote_name, c.mapped_volume);
}

// Under 1252, "办公室NAS" keeps only "NAS" and "Grüße1" is accepted. Under 936, the whole name and
// password are kept and sent as the code page's bytes. Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    CodePages, CodePageSetupTest,
    ::testing::Values(CodePageCase{"english_refuses_the_password_and_takes_the_held_part_of_the_name", 1252, "密码abc",
                                   true, false, "办公室NAS", "NAS", "NAS", "orvo", "\\\\NAS\\Volume_1"},
                      CodePageCase{"english_takes_its_own_letters_and_the_held_part_of_a_paste", 1252, "Grüße1", false,
                                   true, "办公室NAS-2", "NAS-2", "NAS-2",
                                   "Gr\xFC\xDF"
                                   "e1",
                                   "\\\\NAS-2\\Volume_1"},
                      CodePageCase{"chinese_sends_both_as_their_bytes", 936, "密码abc", false, false, "办公室NAS",
                                   "办公室NAS", "\xB0\xEC\xB9\xAB\xCA\xD2NAS",
                                   "\xC3\xDC\xC2\xEB"
                                   "abc",
                                   "\\\\办公室NAS\\Volume_1"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
