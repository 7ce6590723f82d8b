// Whole set-ups on the host's own sockets, against nas-sim, under the Western code page: a new
// password the code page cannot hold is never sent, a name with such characters is sent as the
// field showed it, and the PC remembers the volume under that name; addresses typed with their
// dots and Tabs are the addresses the box is sent, and the reachability test pings with the
// system's ping the address the box is sent, also where octets were typed with leading zeros.
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "client/form_connection_test.h"
#include "host_fixture.h"
#include "platform/code_page.h"
#include "platform/state_folder.h"
#include "platform/temp_folder.h"
#include "text/language_strings.h"
#include "toolkit/driver.h"
#include "wizard/dialogs/confirm_format.h"
#include "wizard/dialogs/login_dialog.h"
#include "wizard/dialogs/message_box.h"

namespace {

class SetupHostTest : public WizardHostTest {
 protected:
  void SetUp() override {
    WizardHostTest::SetUp();
    if (IsSkipped()) return;
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
      const char* value = std::getenv(name);
      saved_environment_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    // The desktop's bookmarks of the mapped volume go to the test's own folder, and so do the
    // reachability test's ping logs, not to the shared one of /tmp that other runs write theirs
    // to; the test's folder is removed with its network.
    setenv("XDG_CONFIG_HOME", net_->TempFile("config").c_str(), 1);
    std::filesystem::create_directory(net_->TempFile("tmp"));
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", net_->TempFile("tmp").c_str(), 1);
    platform::SetSystemCodePage(1252);
  }
  void TearDown() override {
    WizardHostTest::TearDown();
    platform::SetSystemCodePage(0);
    for (const auto& [name, value] : saved_environment_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  // The dialogs answered as the user answers them: the login with the box's password, each
  // message with OK once its text is noted, the format confirmation ticked and confirmed.
  void AnswerDialogs(const std::string& box_password) {
    auto after_show = [](TForm* form, std::function<void()> respond) {
      const TNotifyEvent shown = form->OnShow;
      form->OnShow = [shown, respond](TObject* sender) {
        if (shown) shown(sender);
        Application->Post(respond);
      };
    };
    after_show(form_UsernamePassValid, [box_password] {
      form_UsernamePassValid->edit_Username->SetText("admin");
      form_UsernamePassValid->edit_Password->SetText(box_password);
      form_UsernamePassValid->btn_OKClick(form_UsernamePassValid->btn_OK);
    });
    after_show(form_MessageBox, [this] {
      messages_.push_back(form_MessageBox->lab_Message->Caption());
      form_MessageBox->lab_btnOKClick(form_MessageBox);
    });
    after_show(form_ConfirmFormat, [] {
      form_ConfirmFormat->lab_checkBoxFormatDiskClick(form_ConfirmFormat);
      form_ConfirmFormat->btn_OKClick(form_ConfirmFormat);
    });
  }
  // The wizard started against the one box at 10.77.0.2, its row chosen by the first round and
  // Next pressed: the password page.
  void StartAndLogIn(const std::string& box_password) {
    StartWizard({"10.77.0.2"});
    if (HasFatalFailure()) return;
    AnswerDialogs(box_password);
    form_Main->Show();
    WaitForRoundEnd();
    ASSERT_EQ(ListedAddresses(), std::set<std::string>{"10.77.0.2"}) << BoxErrors();
    Next();
    ASSERT_EQ(Page(), form_Main->tab_UserPassValid) << LastMessage();
  }
  // The wizard started against a factory-fresh box and led on with a new password: the settings
  // page.
  void ToSettingsPage() {
    StartAndLogIn("");
    if (HasFatalFailure()) return;
    TDriver driver(form_Main);
    for (const char* mirror : {"lab_editNewPassword1", "lab_editNewPassword2"}) {
      driver.Click(mirror);
      driver.Type("secret1");
    }
    Next();
    ASSERT_EQ(Page(), form_Main->tab_CurrentSettings) << LastMessage();
  }
  void Next() { form_Main->btn_NextClick(form_Main->btn_Next); }
  TTabSheet* Page() const { return form_Main->PageControl1->ActivePage(); }
  std::string LastMessage() const { return messages_.empty() ? "no message" : messages_.back(); }

  // The requests of box namespace 0 that wrote the settings, and every header password it got.
  std::vector<nlohmann::json> SettingsWrites(std::vector<std::string>& passwords) const {
    std::vector<nlohmann::json> writes;
    std::istringstream lines(BoxLog(0));
    for (std::string line; std::getline(lines, line);) {
      const nlohmann::json request = nlohmann::json::parse(line);
      passwords.push_back(request.value("password", ""));
      const nlohmann::json& fields = request["fields"];
      if (fields.value("action", "") == "write") writes.push_back(fields);
    }
    return writes;
  }

  std::vector<std::string> messages_;

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_environment_;
};

TEST_F(SetupHostTest, TheBoxGetsTheNameTheFieldShowedAndNoPasswordTheCodePageCannotHold) {
  StartBoxes(0, {"10.77.0.2"},
             {"--password", "orvo", "--disks", "one", "--format-seconds", "2", "--reboot-seconds", "5"});
  StartAndLogIn("orvo");
  if (HasFatalFailure()) return;
  TDriver driver(form_Main);

  // A new password of characters the Western code page lacks: refused, nothing is sent.
  driver.Click("lab_checkBoxUseOriginalPassword");
  ASSERT_FALSE(form_Main->checkBox_UseOriginalPassword->Checked());
  for (const char* mirror : {"lab_editNewPassword1", "lab_editNewPassword2"}) {
    driver.Click(mirror);
    driver.Type("密码abc");
  }
  Next();
  ASSERT_EQ(Page(), form_Main->tab_UserPassValid);
  ASSERT_EQ(messages_,
            std::vector<std::string>{"The new password can not include the following charaters: @:-/\\%\"'"});
  EXPECT_EQ(form_Main->edit_NewPassword1->Text(), "");
  driver.Click("lab_checkBoxUseOriginalPassword");
  ASSERT_TRUE(form_Main->checkBox_UseOriginalPassword->Checked());
  Next();
  ASSERT_EQ(Page(), form_Main->tab_CurrentSettings) << LastMessage();

  // The name, typed: the field keeps what the code page holds.
  driver.Click("lab_editDeviceName");
  driver.Type("办公室NAS");
  ASSERT_EQ(form_Main->lab_editDeviceName->Caption(), "NAS");
  // Automatic addresses: no reachability test, whose pings are not what is tested here.
  driver.Click("lab_radioAutoIP");
  driver.Click("lab_radioAutoDNS");
  ASSERT_TRUE(form_Main->radio_AutoIP->Checked() && form_Main->radio_AutoDNS->Checked());
  Next();
  ASSERT_EQ(Page(), form_Main->tab_DiskConfiguration) << LastMessage();
  Next();
  ASSERT_EQ(Page(), form_Main->tab_NetworkDiskMapping) << LastMessage();
  const std::string letter = form_Main->cb_DriveList1->Items()[form_Main->cb_DriveList1->ItemIndex()].substr(0, 1);
  Next();  // the format confirmation, then the whole apply with its 90 s reboot wait
  ASSERT_EQ(Page(), form_Main->tab_ClientSetupFinish) << LastMessage();
  EXPECT_EQ(messages_.size(), 1u) << LastMessage();
  EXPECT_EQ(form_Main->settingsApplied, 1);
  EXPECT_EQ(form_Main->driveMappingApplied, 1);

  std::vector<std::string> passwords;
  const std::vector<nlohmann::json> writes = SettingsWrites(passwords);
  ASSERT_EQ(writes.size(), 1u) << BoxLog(0);
  EXPECT_EQ(writes[0].value("host_name", ""), "NAS");
  EXPECT_EQ(writes[0].value("new_password", ""), "orvo");
  for (const std::string& p : passwords) EXPECT_TRUE(p.empty() || p == "orvo") << p;

  const std::string drives = ReadFile(platform::StateFolderPath() + "/drives.txt");
  EXPECT_NE(drives.find(letter + ": \\\\NAS\\Volume_1"), std::string::npos) << drives;
  const std::string bookmarks = ReadFile(net_->TempFile("config") + "/gtk-3.0/bookmarks");
  EXPECT_NE(bookmarks.find("smb://NAS/Volume_1 "), std::string::npos) << bookmarks;
  EXPECT_EQ((drives + bookmarks).find('?'), std::string::npos) << drives << bookmarks;
  EXPECT_EQ(bookmarks.find("%3F"), std::string::npos) << bookmarks;
}

// The box took its address from DHCP, on a network without a gateway. The user chooses a fixed
// address, which fills the fields from the box, and types the address and the gateway as everyone
// types them, each after a click on its first octet, and the two DNS servers one after the other
// with a Tab between them: the box is sent those, with the mask it had. The gateway does not
// answer here, so the reachability test's failure is passed over as the user may.
TEST_F(SetupHostTest, AddressesTypedWithTheirDotsAndTabsAreTheAddressesTheBoxIsSent) {
  StartBoxes(0, {"10.77.0.2"}, {"--reboot-seconds", "5"});
  ToSettingsPage();
  if (HasFatalFailure()) return;
  TDriver driver(form_Main);
  driver.Click("lab_radioFixedIP");
  ASSERT_EQ(form_Main->edit_IPAddr4->Text(), "2") << "the address is filled from the box";
  driver.Click("lab_IPAddr1");
  driver.Type("192.168.1.50");
  driver.Click("lab_IPGateway1");
  driver.Type("192.168.1.254");
  ASSERT_TRUE(form_Main->radio_FixedDNS->Checked());
  driver.Click("lab_IPDNS1_1");
  driver.Type("208.67.222.222\t208.67.220.220");
  Next();
  if (Page() == form_Main->tab_CurrentSettings_ConnectionFailed) {
    driver.Click("lab_IgnoreConnectionFailMsg");
    Next();
  }
  ASSERT_EQ(Page(), form_Main->tab_DiskConfiguration) << LastMessage();
  Next();  // no disks: the apply with its 90 s reboot wait
  ASSERT_EQ(Page(), form_Main->tab_ClientSetupFinish) << LastMessage();
  EXPECT_EQ(form_Main->settingsApplied, 1);

  std::vector<std::string> passwords;
  const std::vector<nlohmann::json> writes = SettingsWrites(passwords);
  ASSERT_EQ(writes.size(), 1u) << BoxLog(0);
  EXPECT_EQ(writes[0].value("ip_mode", ""), "fixed");
  EXPECT_EQ(writes[0].value("address", ""), "192.168.1.50");
  EXPECT_EQ(writes[0].value("mask", ""), "255.255.255.0");
  EXPECT_EQ(writes[0].value("gateway", ""), "192.168.1.254");
  EXPECT_EQ(writes[0].value("dns1", ""), "208.67.222.222");
  EXPECT_EQ(writes[0].value("dns2", ""), "208.67.220.220");
}

// The gateway is the box itself and the primary DNS the box namespace of the second subnet (its
// system answers pings; no nas-sim is needed there). Both answer only at their decimal addresses:
// as octal, "010.077.000.002" is 8.63.0.2, and "078" is no number at all. The namespaces have no
// way out, so the public DNS servers fail: result 3.
TEST_F(SetupHostTest, ZeroLedOctetsAreTriedAsTheDecimalAddress) {
  StartBoxes(0, {"10.77.0.2"});
  ToSettingsPage();
  if (HasFatalFailure()) return;
  TDriver driver(form_Main);
  driver.Click("lab_radioFixedIP");
  ASSERT_EQ(form_Main->edit_IPAddr4->Text(), "2") << "the address is filled from the box";
  driver.Click("lab_IPGateway1");
  driver.Type("010.077.000.002");
  driver.Click("lab_IPDNS1_1");
  driver.Type("010.078.000.002");
  ASSERT_EQ(form_Main->edit_IPGateway2->Text(), "077");
  ASSERT_EQ(form_Main->edit_IPDNS1_2->Text(), "078");

  Next();
  EXPECT_TRUE(messages_.empty()) << LastMessage();
  EXPECT_EQ(form_ConnectionTest->gatewayHost.bytes(), "10.77.0.2");
  EXPECT_EQ(form_ConnectionTest->primaryDnsHost.bytes(), "10.78.0.2");
  EXPECT_EQ(form_ConnectionTest->ConnectionTestResult, 3);
  ASSERT_EQ(Page(), form_Main->tab_CurrentSettings_ConnectionFailed);
  const std::string failure = form_Main->lab_ConnectionFailedErrorMsg->Caption();
  EXPECT_EQ(failure.substr(0, failure.find('\n')),
            "(1) " + platform::FromAnsi(str_LabConnectionFailedErrorMsg9) + "10.78.0.2");

  const std::string folder = platform::HostTempFolder();
  ASSERT_TRUE(folder.starts_with(net_->TempFile("tmp/"))) << folder;
  const std::string gateway_log = ReadFile(folder + "pingGateway.txt");
  EXPECT_NE(gateway_log.find("Pinging 10.77.0.2 "), std::string::npos) << gateway_log;
  EXPECT_NE(gateway_log.find("TTL="), std::string::npos) << gateway_log;
  const std::string dns_log = ReadFile(folder + "pingPrimaryDNS.txt");
  EXPECT_NE(dns_log.find("Pinging 10.78.0.2 "), std::string::npos) << dns_log;
}

}  // namespace
