/*
 * Drives the wizard's main form through its pages the way a user would, using the FlowTest fixture
 * and its simulated world, and checks where each Next, Back, Cancel or Refresh leads. After each
 * click a test reads the active page, the messages the fixture collected in messages_ with their
 * kind, focus, captions and colours, and what the world recorded: firewall calls, pings, opened
 * shell targets and traced lines. Loops that try several inputs on one page clear messages_ before
 * each case, because the list keeps growing across clicks. Parameterised suites cover the
 * reachability test's outcomes, how typed octets become hosts, and the disk page's branch. Some
 * tests swap a dialog's OnShow to act while that modal window is up, chaining to the earlier
 * handler where they keep it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <ostream>
#include <set>

#include "client/form_connection_test.h"
#include "flow_fixture.h"
#include "platform/code_page.h"
#include "scratch_folder.h"
#include "toolkit/timer.h"
#include "wizard/dialogs/apply_progress.h"
#include "wizard/dialogs/confirm_format.h"
#include "wizard/dialogs/login_dialog.h"
#include "wizard/dialogs/message_box.h"

namespace {

// Fixture for most tests here; it adds one check that the password-page tests share.
class PageFlowTest : public FlowTest {
 protected:
  // Next on the password page with both passwords in place: refused with `message`, both fields
  // cleared and the focus on the first; or, without a message, on to the settings page and back.
  void ExpectNextOnThePasswordPage(const platform::AnsiString* message) {
    // Like the other tests, the checks below rely on ClickNext returning only after Next's
    // handling, including any message box, has run.
    ClickNext();
    if (message) {
      EXPECT_EQ(Page(), form_Main->tab_UserPassValid);
      // ASSERT rather than EXPECT, so that messages_[0] below is read only when exactly one
      // message was shown; kind 2 is the kind every refusal in this file carries.
      ASSERT_EQ(MessageTexts(), std::vector<std::string>{Text(*message)});
      EXPECT_EQ(messages_[0].kind, 2);
      EXPECT_EQ(form_Main->edit_NewPassword1->Text(), "");
      EXPECT_EQ(form_Main->edit_NewPassword2->Text(), "");
      EXPECT_EQ(form_Main->ActiveControl(), form_Main->edit_NewPassword1);
    } else {
      EXPECT_EQ(Page(), form_Main->tab_CurrentSettings);
      EXPECT_TRUE(messages_.empty()) << LastMessage();
      // Returns to the password page so the caller's next case starts there; callers assert that
      // page at the top of each case.
      ClickBack();
    }
  }
};

// Callers take this count before a click and compare it after, to show that no firewall check ran.
size_t FirewallCalls(sim::World& world) { return world.firewall().Calls().size(); }

// Starts from the current profile so its other fields stay as they are. With this state, Next on
// the settings page is refused with str_Msg22, as the test below shows.
void BlockTheFirewall(sim::World& world) {
  platform::FirewallProfileState profile = world.firewall().Profile();
  profile.firewall_enabled = true;
  profile.exceptions_not_allowed = true;
  world.firewall().SetProfile(profile);
}

// Only the exceptions flag is cleared and the firewall stays enabled, which is enough for Next to
// pass the check.
void AllowTheFirewall(sim::World& world) {
  platform::FirewallProfileState profile = world.firewall().Profile();
  profile.exceptions_not_allowed = false;
  world.firewall().SetProfile(profile);
}

// The drop-down is opened first so that, if it is still open afterwards, Next's handler has not
// even reached its closing step.
TEST_F(PageFlowTest, NextWhileDisabledDoesNothingNotEvenTheFirewallCheckOrClosingTheDropDown) {
  ToSettingsPage();
  driver_.Click("lab_comboBoxTimeZone");
  ASSERT_TRUE(form_Main->sg_TimeZone->Visible());
  // The button is disabled directly, and ClickNext still goes through it, so only the disabled
  // state stops the handler.
  form_Main->btn_Next->SetEnabled(false);
  BlockTheFirewall(world_);
  const size_t calls = FirewallCalls(world_);
  ClickNext();
  EXPECT_EQ(Page(), form_Main->tab_CurrentSettings);
  EXPECT_TRUE(form_Main->sg_TimeZone->Visible());
  EXPECT_EQ(FirewallCalls(world_), calls);
  EXPECT_TRUE(messages_.empty()) << LastMessage();
  // No pings means the reachability test never started.
  EXPECT_TRUE(world_.processes().Pings().empty());
}

// Fixes the order of Next's steps on the settings page: the firewall check comes first and, when
// it fails, neither the drop-down is closed nor any ping sent.
TEST_F(PageFlowTest, AFirewallWithoutExceptionsKeepsThePageWithItsMessageUntilItLetsTheWizardThrough) {
  ToSettingsPage();
  driver_.Click("lab_comboBoxTimeZone");
  BlockTheFirewall(world_);
  ClickNext();
  EXPECT_EQ(Page(), form_Main->tab_CurrentSettings);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, Text(str_Msg22));
  EXPECT_EQ(messages_[0].kind, 2);
  EXPECT_TRUE(form_Main->sg_TimeZone->Visible()) << "the drop-down is closed only after the firewall check";
  EXPECT_TRUE(world_.processes().Pings().empty());

  // Nothing of the failed check is remembered between clicks.
  ClickNext();
  EXPECT_EQ(messages_.size(), 2u) << "the check is made again at every Next";

  AllowTheFirewall(world_);
  world_.processes().AnswerPings(sim::Ipv4Of("192.168.1.1"));
  world_.processes().AnswerPings(sim::Ipv4Of("8.8.8.8"));
  ClickNext();
  EXPECT_FALSE(form_Main->sg_TimeZone->Visible());
  EXPECT_EQ(Page(), form_Main->tab_DiskConfiguration) << LastMessage();
  // Still two: the passing check and test add no message.
  EXPECT_EQ(messages_.size(), 2u);
}

// Two boxes: one guarded by an admin password, and one left at the simulator's defaults.
TEST_F(PageFlowTest, NextOnTheDevicePageNeedsARowAndStartsFromAZeroedRecord) {
  sim::BoxConfig guarded;
  guarded.admin_password = "orvo";
  guarded.address = sim::Ipv4Of("192.168.1.21");
  // Expected later, in colon-separated hex form, as the record's DeviceIdentifierString.
  guarded.mac = {0x00, 0x11, 0x32, 0x00, 0x00, 0x21};
  guarded.host_name = "B";
  AddBox(guarded);
  sim::BoxConfig fresh;
  fresh.host_name = "A";
  AddBox(fresh);
  Start();
  WaitForRoundEnd();
  ASSERT_EQ(form_Main->ListView1->Count(), 2);

  // No row chosen: even with Next usable nothing is tried.
  form_Main->ListView1->SetItemIndex(-1);
  // Next is still usable from the finished round, so the refusal comes from the handler's own row
  // check; the missing GetNASInfo trace shows that no login was tried.
  ASSERT_TRUE(form_Main->btn_Next->Enabled());
  ClickNext();
  EXPECT_EQ(Page(), form_Main->tab_NASList);
  EXPECT_FALSE(Traced("Tform_Main::GetNASInfo- User Name: admin"));

  // The box with a password: the empty password fails and the login dialog takes over, without a
  // message of the page flow.
  int dialogs = 0;
  // Counts the login dialogs and answers each with the box's password.
  on_login_dialog_ = [&] {
    ++dialogs;
    AnswerLoginWith("orvo")();
  };
  // Discovery does not fix the row order, so the guarded box's row is found by its first subitem,
  // the address.
  const int guarded_row = form_Main->ListView1->Item(0)->SubItems()[0] == "192.168.1.21" ? 0 : 1;
  ClickDeviceRow(guarded_row);
  ClickNext();
  EXPECT_EQ(dialogs, 1);
  ASSERT_EQ(Page(), form_Main->tab_UserPassValid) << LastMessage();
  EXPECT_TRUE(messages_.empty()) << LastMessage();
  // The record is filled from the guarded box: its MAC, the user "admin" and the password given in
  // the dialog.
  EXPECT_STREQ(form_Main->SelectedNasRecord.DeviceIdentifierString.data(), "00:11:32:00:00:21");
  EXPECT_STREQ(form_Main->SelectedNasRecord.userName.data(), "admin");
  EXPECT_STREQ(form_Main->SelectedNasRecord.adminPassword.data(), "orvo");

  // Back on the list the other box is chosen: its first login goes with the empty password again.
  ClickBack();
  ASSERT_EQ(Page(), form_Main->tab_NASList);
  WaitForRoundEnd();
  // With two rows, 1 - guarded_row picks the other one.
  ClickDeviceRow(1 - guarded_row);
  ClickNext();
  EXPECT_EQ(dialogs, 1) << "the fresh box takes the empty password";
  ASSERT_EQ(Page(), form_Main->tab_UserPassValid);
  // The fresh box sets no MAC, so this is the identifier its defaults give.
  EXPECT_STREQ(form_Main->SelectedNasRecord.DeviceIdentifierString.data(), "00:11:32:AB:CD:EF");
  // A zero first byte shows that the record was cleared before this login: the guarded box's
  // "orvo" does not carry over.
  EXPECT_EQ(form_Main->SelectedNasRecord.adminPassword[0], 0);
}

// The 300 ms reply delay keeps the first login waiting long enough for the posted callback to run
// in the middle of it.
TEST_F(PageFlowTest, ASecondNextWhileTheLoginRunsIsRefusedByTheFirstGate) {
  sim::BoxConfig slow;
  slow.faults.reply_delay_ms = 300;
  AddBox(slow);
  Start();
  WaitForRoundEnd();
  ClickDeviceRow(0);
  bool next_usable_meanwhile = true;
  // Runs while the first click is still waiting for the login reply. It records whether Next was
  // usable then, and it calls the handler directly so that a disabled button cannot block the
  // attempt.
  Application->Post([&] {
    next_usable_meanwhile = form_Main->btn_Next->Enabled();
    form_Main->btn_NextClick(form_Main->lab_btnNext);
  });
  ClickNext();
  EXPECT_FALSE(next_usable_meanwhile);
  // Exactly one login trace: the second call tried nothing.
  EXPECT_EQ(std::count(traces_.begin(), traces_.end(), "Tform_Main::GetNASInfo- User Name: admin"), 1);
  EXPECT_EQ(Page(), form_Main->tab_UserPassValid);
}

// The password page's tests in their order, each on the same page: the failing ones stay there.
TEST_F(PageFlowTest, ThePasswordPageRefusesWhatItMustWithItsMessageFocusAndClearing) {
  ToPasswordPage();
  // Both field texts, the expected message, whether both fields are then emptied, and whether the
  // focus lands on the second field instead of the first.
  struct Case {
    std::string first, second;
    const platform::AnsiString* message;
    bool cleared;
    bool focus_second;
  };
  // Each row fixes one step of the checking order. An empty first field gives Msg1 whatever the
  // second holds; an empty second gives Msg2, keeps both texts and focuses the second; a mismatch,
  // even a trailing space, gives Msg3. "a b:" gives Msg4 and not Msg24, so the space check comes
  // before the character check.
  const Case cases[] = {
      {"", "", &str_Msg1, false, false},           {"", "abc", &str_Msg1, false, false},
      {"abc", "", &str_Msg2, false, true},         {"abc", "abd", &str_Msg3, true, false},
      {"abc", "abc ", &str_Msg3, true, false},     {"   ", "   ", &str_Msg4, true, false},
      {"a b", "a b", &str_Msg4, true, false},      {"a b:", "a b:", &str_Msg4, true, false},
      {"ab:c", "ab:c", &str_Msg24, true, false},   {"@", "@", &str_Msg24, true, false},
      {"a-b", "a-b", &str_Msg24, true, false},     {"a/b", "a/b", &str_Msg24, true, false},
      {"a\\b", "a\\b", &str_Msg24, true, false},   {"100%", "100%", &str_Msg24, true, false},
      {"say\"", "say\"", &str_Msg24, true, false}, {"it's", "it's", &str_Msg24, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.first + "\" / \"" + c.second + "\"");
    messages_.clear();
    form_Main->edit_NewPassword1->SetText(c.first);
    form_Main->edit_NewPassword2->SetText(c.second);
    // With no control focused beforehand, ActiveControl afterwards is whatever the handler chose.
    form_Main->FocusControl(nullptr);
    ClickNext();
    EXPECT_EQ(Page(), form_Main->tab_UserPassValid);
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{Text(*c.message)});
    EXPECT_EQ(messages_[0].kind, 2);
    EXPECT_EQ(form_Main->edit_NewPassword1->Text(), c.cleared ? "" : c.first);
    EXPECT_EQ(form_Main->edit_NewPassword2->Text(), c.cleared ? "" : c.second);
    EXPECT_EQ(form_Main->ActiveControl(), c.focus_second ? form_Main->edit_NewPassword2 : form_Main->edit_NewPassword1);
  }
  // Letters, digits, "_" and "." pass every check.
  messages_.clear();
  form_Main->edit_NewPassword1->SetText("Secret_1.x");
  form_Main->edit_NewPassword2->SetText("Secret_1.x");
  ClickNext();
  EXPECT_EQ(Page(), form_Main->tab_CurrentSettings);
  EXPECT_TRUE(messages_.empty()) << LastMessage();
}

// The new password goes to the box in the code page, where a character it lacks becomes "?",
// unseen behind the stars: such a password is refused as a forbidden character is. A code page
// that holds the text lets it through.
TEST_F(PageFlowTest, ANewPasswordTheCodePageCannotHoldIsRefusedAsAForbiddenCharacter) {
  // The destructor resets the code page with 0 on every way out of the test, including a failed
  // ASSERT.
  struct CodePage {
    ~CodePage() { platform::SetSystemCodePage(0); }
  } restore;
  ToPasswordPage();
  const struct {
    int code_page;
    std::string password;
    bool refused;
  } cases[] = {
      {1252, "密码abc", true}, {1252, "abc😀", true},   // beyond the BMP: two "?" in any code page
      {1252, "Łódź1", true},                           // no best fit to "L" and "z"
      {1252, "Grüße1", false}, {1252, "why?", false},  // a "?" of the user's own
      {936, "密码abc", false}, {936, "Grüße1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code_page) + " " + c.password);
    // Set before typing, so that Next's conversion uses this case's code page.
    platform::SetSystemCodePage(c.code_page);
    ASSERT_EQ(Page(), form_Main->tab_UserPassValid);
    messages_.clear();
    // Typed through the driver, character by character, rather than set.
    TypeInto("lab_editNewPassword1", c.password);
    TypeInto("lab_editNewPassword2", c.password);
    // The edits keep the text unchanged, so any refusal comes from Next converting it, not from
    // the edit.
    ASSERT_EQ(form_Main->edit_NewPassword1->Text(), c.password) << "the password edits take every character";
    // A text the code page cannot hold gets the same Msg24 as a forbidden character; an accepted
    // one moves to the settings page and back.
    ExpectNextOnThePasswordPage(c.refused ? &str_Msg24 : nullptr);
  }
}

// Every request after the settings write carries the password in the header's field of 31 bytes:
// in a double-byte code page a password of few characters can need more, and is refused as not
// valid, as a forbidden character is.
TEST_F(PageFlowTest, APasswordLongerThanTheRequestHeaderCarriesIsRefused) {
  struct CodePage {
    // Code page 932 for the whole test, reset with 0 when the guard goes out of scope.
    CodePage() { platform::SetSystemCodePage(932); }
    ~CodePage() { platform::SetSystemCodePage(0); }
  } japanese;
  ToPasswordPage();
  // Builds `count` copies of one character, so the byte length is twice the count.
  auto kanji = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\xE6\x97\xA5";  // two bytes in code page 932
    return text;
  };
  // The limit falls between 31 and 32 bytes: kanji(15) + "a" is 31 bytes and passes, while
  // kanji(15) + "ab" is 32 and is refused. It therefore counts converted bytes, not characters,
  // and twenty ASCII letters are only 20 bytes.
  const struct {
    std::string password;
    bool refused;
  } cases[] = {
      {kanji(16), true},         // 32 bytes
      {kanji(15) + "ab", true},  // 32 bytes
      {kanji(20), true},         // 40 bytes, what the edit admits
      {kanji(15) + "a", false},  // 31 bytes
      {std::string(20, 'p'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    ASSERT_EQ(Page(), form_Main->tab_UserPassValid);
    messages_.clear();
    // Set directly, not typed.
    form_Main->edit_NewPassword1->SetText(c.password);
    form_Main->edit_NewPassword2->SetText(c.password);
    form_Main->FocusControl(nullptr);
    // This limit is refused with Msg17, unlike Msg24 for a text the code page cannot hold.
    ExpectNextOnThePasswordPage(c.refused ? &str_Msg17 : nullptr);
  }
}

// An empty name gives Msg5 and any space gives Msg6, even a lone one. The name stays as typed and
// the focus goes back to the name field.
TEST_F(PageFlowTest, TheDeviceNameMustBeGivenWithoutASpaceAndKeepsWhatWasTyped) {
  ToSettingsPage();
  struct Case {
    std::string name;
    const platform::AnsiString* message;
  };
  for (const Case& c : {Case{"", &str_Msg5}, Case{"my nas", &str_Msg6}, Case{" ", &str_Msg6}}) {
    SCOPED_TRACE("\"" + c.name + "\"");
    messages_.clear();
    form_Main->edit_DeviceName->SetText(c.name);
    form_Main->FocusControl(nullptr);
    ClickNext();
    EXPECT_EQ(Page(), form_Main->tab_CurrentSettings);
    ASSERT_EQ(MessageTexts(), std::vector<std::string>{Text(*c.message)});
    EXPECT_EQ(messages_[0].kind, 2);
    EXPECT_EQ(form_Main->edit_DeviceName->Text(), c.name);
    EXPECT_EQ(form_Main->ActiveControl(), form_Main->edit_DeviceName);
  }
  // Without pings, none of the refusals reached the reachability test.
  EXPECT_TRUE(world_.processes().Pings().empty());
}

TEST_F(PageFlowTest, AFixedAddressThatFailsItsCheckKeepsThePageAndTestsNothing) {
  ToSettingsPage();
  Click("lab_radioFixedIP");
  ASSERT_TRUE(form_Main->radio_FixedIP->Checked());
  form_Main->edit_IPGateway3->SetText("2");
  ClickNext();
  EXPECT_EQ(Page(), form_Main->tab_CurrentSettings);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{Text(str_Msg20)});
  EXPECT_TRUE(world_.processes().Pings().empty());
}

// A box without a first DNS server leaves both the address and the DNS automatic, and then Next
// skips the reachability test.
TEST_F(PageFlowTest, AutomaticAddressAndDnsGoToTheDiskPageWithoutATest) {
  sim::BoxConfig box;
  box.dns1 = 0;
  ToSettingsPage(box);
  ASSERT_TRUE(form_Main->radio_AutoIP->Checked());
  ASSERT_TRUE(form_Main->radio_AutoDNS->Checked());
  ClickNext();
  EXPECT_EQ(Page(), form_Main->tab_DiskConfiguration);
  EXPECT_TRUE(messages_.empty()) << LastMessage();
  EXPECT_TRUE(world_.processes().Pings().empty());
}

// The reachability test's outcome and the failure page's text, line by line.
struct FailureLine {
  // Text put in front of the slot's string, such as "(1) ", or nothing.
  const char* prefix;
  int slot;          // n of str_LabConnectionFailedErrorMsgn
  const char* host;  // "gw", "dns" or ""
};

// One reachability outcome: which hosts answer, the ConnectionTestResult expected, and the lines
// of the failure page expected for it.
struct ReachabilityCase {
  const char* name;
  bool fixed_ip;
  const char* dns1;  // "" leaves the first DNS group empty
  bool gateway_answers, dns_answers, public_answers;
  // 4 is the value after which the flow goes to the disk page; every other value leads to the
  // failure page.
  int result;
  std::vector<FailureLine> lines;
  // Lets gtest print the case by its name.
  friend void PrintTo(const ReachabilityCase& c, std::ostream* out) { *out << c.name; }
};

class ReachabilityTest : public FlowTest, public ::testing::WithParamInterface<ReachabilityCase> {};

// Maps n from 1 to 11 onto str_LabConnectionFailedErrorMsgn, converted from ANSI. Nothing checks
// the range, so callers pass only 1 to 11.
std::string Slot(int n) {
  const platform::AnsiString* slots[] = {
      &str_LabConnectionFailedErrorMsg1,  &str_LabConnectionFailedErrorMsg2, &str_LabConnectionFailedErrorMsg3,
      &str_LabConnectionFailedErrorMsg4,  &str_LabConnectionFailedErrorMsg5, &str_LabConnectionFailedErrorMsg6,
      &str_LabConnectionFailedErrorMsg7,  &str_LabConnectionFailedErrorMsg8, &str_LabConnectionFailedErrorMsg9,
      &str_LabConnectionFailedErrorMsg10, &str_LabConnectionFailedErrorMsg11};
  return platform::FromAnsi(*slots[n - 1]);
}

// The failure page's text, its lines joined; "gw" and "dns" stand for the hosts given to the test.
std::string FailureText(const std::vector<FailureLine>& lines, const std::string& gw, const std::string& dns) {
  std::string text;
  for (const FailureLine& line : lines) {
    // Lines are joined with "\n" and none precedes the first, so an empty list gives "".
    if (!text.empty()) text += "\n";
    const std::string host = std::string(line.host) == "gw" ? gw : std::string(line.host) == "dns" ? dns : "";
    text += line.prefix + Slot(line.slot) + host;
  }
  return text;
}

TEST_P(ReachabilityTest, TheResultChoosesThePageAndTheFailureText) {
  const ReachabilityCase& c = GetParam();
  // With an automatic address the four gateway edits are empty, so the host the test receives is
  // "...": four empty octets joined by dots.
  const std::string gw = c.fixed_ip ? "192.168.1.1" : "...";
  const std::string dns = *c.dns1 ? c.dns1 : "...";
  // Answers are set up before the settings page is reached, so they are in place for the first
  // ping.
  if (c.gateway_answers) world_.processes().AnswerPings(sim::Ipv4Of("192.168.1.1"));
  if (c.dns_answers) world_.processes().AnswerPings(sim::Ipv4Of(c.dns1));
  if (c.public_answers) world_.processes().AnswerPings(sim::Ipv4Of("208.67.222.222"));
  sim::BoxConfig box;
  // With a first DNS server in the box, the page opens with fixed DNS, which the ASSERT below
  // relies on.
  box.dns1 = sim::Ipv4Of("192.168.1.53");
  box.dns2 = sim::Ipv4Of("192.168.1.54");
  ToSettingsPage(box);
  if (c.fixed_ip) Click("lab_radioFixedIP");
  ASSERT_EQ(form_Main->radio_FixedIP->Checked(), c.fixed_ip);
  ASSERT_TRUE(form_Main->radio_FixedDNS->Checked());
  std::string text = c.dns1;
  for (TEdit* e :
       {form_Main->edit_IPDNS1_1, form_Main->edit_IPDNS1_2, form_Main->edit_IPDNS1_3, form_Main->edit_IPDNS1_4}) {
    const size_t dot = text.find('.');
    e->SetText(text.substr(0, dot));
    text = dot == std::string::npos ? "" : text.substr(dot + 1);
  }
  // Kept so the success case can show that the failure text was left alone.
  const std::string caption_before = form_Main->lab_ConnectionFailedErrorMsg->Caption();
  std::string status_at_show;
  // The earlier handler is chained, so the dialog still starts its test; only the status caption
  // at the moment of showing is recorded.
  const TNotifyEvent shown = form_ConnectionTest->OnShow;
  form_ConnectionTest->OnShow = [&](TObject* sender) {
    status_at_show = form_ConnectionTest->lab_TestStatus->Caption();
    if (shown) shown(sender);
  };

  ClickNext();
  EXPECT_EQ(status_at_show, Text(str_LabTestStatus4));
  EXPECT_EQ(form_ConnectionTest->gatewayHost.bytes(), gw);
  EXPECT_EQ(form_ConnectionTest->primaryDnsHost.bytes(), dns);
  EXPECT_EQ(form_ConnectionTest->ConnectionTestResult, c.result);
  // The test window is closed again by the time ClickNext returns.
  EXPECT_FALSE(form_ConnectionTest->Visible());
  EXPECT_TRUE(messages_.empty()) << LastMessage();
  if (c.result == 4) {
    EXPECT_EQ(Page(), form_Main->tab_DiskConfiguration);
    EXPECT_EQ(form_Main->lab_ConnectionFailedErrorMsg->Caption(), caption_before);
    return;
  }
  EXPECT_EQ(Page(), form_Main->tab_CurrentSettings_ConnectionFailed);
  EXPECT_EQ(form_Main->lab_ConnectionFailedErrorMsg->Caption(), FailureText(c.lines, gw, dns));
}

// Gateway silence alone gives 0, even when both DNS servers answer. r4_automatic_address reaches 4
// without a gateway answer, and an empty first DNS gives 6 although the gateway answers.
INSTANTIATE_TEST_SUITE_P(
    Results, ReachabilityTest,
    ::testing::Values(
        ReachabilityCase{"r0_gateway_silent", true, "192.168.1.53", false, true, true, 0, {{"", 1, "gw"}, {"", 2, ""}}},
        ReachabilityCase{"r1_only_gateway",
                         true,
                         "192.168.1.53",
                         true,
                         false,
                         false,
                         1,
                         {{"(1) ", 3, "gw"}, {"(2) ", 4, "dns"}, {"(3) ", 5, ""}, {"", 2, ""}}},
        ReachabilityCase{"r2_primary_dns_silent",
                         true,
                         "192.168.1.53",
                         true,
                         false,
                         true,
                         2,
                         {{"(1) ", 4, "dns"}, {"(2) ", 6, ""}, {"", 7, ""}, {"", 8, ""}}},
        ReachabilityCase{"r3_public_dns_silent",
                         true,
                         "192.168.1.53",
                         true,
                         true,
                         false,
                         3,
                         {{"(1) ", 9, "dns"}, {"(2) ", 5, ""}, {"", 10, ""}, {"", 11, ""}}},
        ReachabilityCase{"r4_everything_answers", true, "192.168.1.53", true, true, true, 4, {}},
        ReachabilityCase{"r5_automatic_address_dns_silent",
                         false,
                         "192.168.1.53",
                         false,
                         false,
                         false,
                         5,
                         {{"(1) ", 4, "dns"}, {"(2) ", 5, ""}, {"", 2, ""}}},
        ReachabilityCase{"r4_automatic_address", false, "192.168.1.53", false, true, true, 4, {}},
        ReachabilityCase{
            "r6_no_primary_dns", true, "", true, false, false, 6, {{"", 5, ""}, {"", 10, ""}, {"", 11, ""}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Octets typed with leading zeros are their decimal values, as in the settings the box is sent:
// the test pings, and its failure text names, that address. Handed over as typed, "010" would be
// read by ping as octal 8, so another host would decide the outcome.
struct TypedHostCase {
  const char* name;
  const char* gateway;  // typed into the gateway octets; nullptr keeps the automatic address
  const char* dns1;     // typed into the first DNS octets; "" leaves them empty
  // Addresses whose pings are answered; every other ping stays silent.
  std::vector<const char*> answering;
  // What the test must receive as gatewayHost: the typed octets in decimal, without leading zeros,
  // or "..." when the address stays automatic.
  const char* gw_host;
  const char* dns_host;
  // The ConnectionTestResult expected, with the same values as in the reachability cases.
  int result;
  std::vector<FailureLine> lines;
  friend void PrintTo(const TypedHostCase& c, std::ostream* out) { *out << c.name; }
};

class TypedHostTest : public FlowTest, public ::testing::WithParamInterface<TypedHostCase> {};

TEST_P(TypedHostTest, TheTestTriesAndNamesTheAddressTheBoxIsSent) {
  const TypedHostCase& c = GetParam();
  for (const char* address : c.answering) world_.processes().AnswerPings(sim::Ipv4Of(address));
  ToSettingsPage();  // the box's network is 192.168.1.0/24
  const std::array<TEdit*, 4> gateway = {form_Main->edit_IPGateway1, form_Main->edit_IPGateway2,
                                         form_Main->edit_IPGateway3, form_Main->edit_IPGateway4};
  const std::array<TEdit*, 4> dns1 = {form_Main->edit_IPDNS1_1, form_Main->edit_IPDNS1_2, form_Main->edit_IPDNS1_3,
                                      form_Main->edit_IPDNS1_4};
  // Joins the four edits' texts with dots, so four empty edits give "...".
  auto octets = [](const std::array<TEdit*, 4>& group) {
    return group[0]->Text() + "." + group[1]->Text() + "." + group[2]->Text() + "." + group[3]->Text();
  };
  if (c.gateway) {
    Click("lab_radioFixedIP");
    // The whole dotted string is typed starting at the first octet; the ASSERT checks it ended up
    // over the four edits exactly as written, leading zeros kept.
    TypeInto("lab_IPGateway1", c.gateway);
    ASSERT_EQ(octets(gateway), c.gateway);
  }
  ASSERT_TRUE(form_Main->radio_FixedDNS->Checked());
  if (*c.dns1) {
    TypeInto("lab_IPDNS1_1", c.dns1);
    ASSERT_EQ(octets(dns1), c.dns1);
  } else {
    // All four emptied, so the DNS host becomes "...".
    for (TEdit* e : dns1) e->SetText("");
  }

  ClickNext();
  EXPECT_EQ(form_ConnectionTest->gatewayHost.bytes(), c.gw_host);
  EXPECT_EQ(form_ConnectionTest->primaryDnsHost.bytes(), c.dns_host);
  const std::set<std::string> pingable = {c.gw_host, c.dns_host, "8.8.8.8", "208.67.222.222"};
  for (const auto& ping : world_.processes().Pings())
    EXPECT_TRUE(pingable.contains(ping.command.target)) << ping.command.target;
  EXPECT_EQ(form_ConnectionTest->ConnectionTestResult, c.result);
  EXPECT_TRUE(messages_.empty()) << LastMessage();
  if (c.result == 4) {
    EXPECT_EQ(Page(), form_Main->tab_DiskConfiguration);
  } else {
    EXPECT_EQ(Page(), form_Main->tab_CurrentSettings_ConnectionFailed);
    EXPECT_EQ(form_Main->lab_ConnectionFailedErrorMsg->Caption(), FailureText(c.lines, c.gw_host, c.dns_host));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Octets, TypedHostTest,
    ::testing::Values(TypedHostCase{"zero_led_gateway_answers",
                                    "192.168.001.010",
                                    "",
                                    {"192.168.1.10", "8.8.8.8"},
                                    "192.168.1.10",
                                    "...",
                                    4,
                                    {}},
                      // Read as octal, the gateway would be 192.168.1.63, which answers.
                      TypedHostCase{"zero_led_gateway_silent",
                                    "192.168.001.077",
                                    "",
                                    {"192.168.1.63", "8.8.8.8"},
                                    "192.168.1.77",
                                    "...",
                                    0,
                                    {{"", 1, "gw"}, {"", 2, ""}}},
                      TypedHostCase{"plain_octets",
                                    "192.168.1.254",
                                    "192.168.1.53",
                                    {"192.168.1.254", "192.168.1.53", "8.8.8.8"},
                                    "192.168.1.254",
                                    "192.168.1.53",
                                    4,
                                    {}},
                      TypedHostCase{"zero_led_dns_answers",
                                    nullptr,
                                    "010.000.000.053",
                                    {"10.0.0.53"},
                                    "...",
                                    "10.0.0.53",
                                    3,
                                    {{"(1) ", 9, "dns"}, {"(2) ", 5, ""}, {"", 10, ""}, {"", 11, ""}}},
                      // Read as octal, the DNS server would be 8.0.0.53, which answers.
                      TypedHostCase{"zero_led_dns_silent",
                                    nullptr,
                                    "010.000.000.053",
                                    {"8.0.0.53", "208.67.222.222"},
                                    "...",
                                    "10.0.0.53",
                                    2,
                                    {{"(1) ", 4, "dns"}, {"(2) ", 6, ""}, {"", 7, ""}, {"", 8, ""}}},
                      TypedHostCase{"empty_octets", nullptr, "", {"8.8.8.8"}, "...", "...", 4, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageFlowTest, TheFailurePageLeadsBackUnlessTheIgnoreBoxIsTickedAndStartsUntickedEveryTime) {
  ToSettingsPage();  // automatic address, DNS 192.168.1.1, which does not answer
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_CurrentSettings_ConnectionFailed);
  TImage* const unticked = form_Main->img_IgnoreConnectionFailMsg_uncheckedNormal;
  // True only when, of the four pictures of the ignore box, the unticked normal one alone is
  // visible.
  auto only_unticked_shown = [&] {
    for (TImage* p :
         {form_Main->img_IgnoreConnectionFailMsg_checkedNormal, form_Main->img_IgnoreConnectionFailMsg_checkedOver,
          unticked, form_Main->img_IgnoreConnectionFailMsg_uncheckedOver}) {
      if (p->Visible() != (p == unticked)) return false;
    }
    return true;
  };
  EXPECT_FALSE(form_Main->checkBox_IgnoreConnectionFailMsg->Checked());
  EXPECT_TRUE(only_unticked_shown());
  // Next without the tick leads back to the settings page rather than onward.
  ClickNext();
  EXPECT_EQ(Page(), form_Main->tab_CurrentSettings);

  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_CurrentSettings_ConnectionFailed);
  // Clicking the hover picture ticks the box.
  Click("img_IgnoreConnectionFailMsg_uncheckedOver");
  ASSERT_TRUE(form_Main->checkBox_IgnoreConnectionFailMsg->Checked());
  // Leaving and re-entering the page must untick it again, which the checks below show.
  ClickBack();
  ASSERT_EQ(Page(), form_Main->tab_CurrentSettings);
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_CurrentSettings_ConnectionFailed);
  EXPECT_FALSE(form_Main->checkBox_IgnoreConnectionFailMsg->Checked()) << "the page starts unticked";
  EXPECT_TRUE(only_unticked_shown());

  Click("img_IgnoreConnectionFailMsg_uncheckedOver");
  // With the box ticked, Next goes on to the disk page despite the failed test.
  ClickNext();
  EXPECT_EQ(Page(), form_Main->tab_DiskConfiguration);
  EXPECT_TRUE(messages_.empty()) << LastMessage();
}

// The connection test closes itself once it has its outcome. Every close before that is refused,
// the desktop's (the window manager's) as the window's own: before the test's timer has fired, and
// while its pings run. The page flow then reads the outcome that the test made.
TEST_F(PageFlowTest, TheConnectionTestRefusesEveryCloseUntilItHasItsOutcome) {
  world_.processes().AnswerPings(sim::Ipv4Of("192.168.1.1"));
  world_.processes().AnswerPings(sim::Ipv4Of("8.8.8.8"));
  ToSettingsPage();
  Click("lab_radioFixedIP");
  struct Case {
    const char* what;
    uint32_t after_show_ms;  // 0: at once
  } const cases[] = {{"before its timer", 0}, {"while its pings run", 1500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Page(), form_Main->tab_CurrentSettings);
    bool attempted = false, refused = false;
    size_t pings_started = 0;
    // Records how many pings had started, tries the desktop's close and then the window's own, and
    // counts as refused if the window is still modal with no modal result.
    auto try_to_close = [&] {
      pings_started = world_.processes().Pings().size();
      form_ConnectionTest->CloseFromDesktop();
      form_ConnectionTest->Close();
      refused = form_ConnectionTest->Modal() && form_ConnectionTest->ModalResult() == mrNone;
      attempted = true;
    };
    // A one-shot timer: its handler disables it before trying to close. The interval stays at 1 or
    // more, and the 0 ms case never enables it and posts the attempt instead.
    TTimer closer(&app_);
    closer.SetEnabled(false);
    closer.SetInterval(std::max<uint32_t>(c.after_show_ms, 1));
    closer.OnTimer = [&](TObject*) {
      closer.SetEnabled(false);
      try_to_close();
    };
    const size_t pings_before = world_.processes().Pings().size();
    const TNotifyEvent shown = form_ConnectionTest->OnShow;
    // After the original handler has started the test, the 0 ms case posts the attempt so it runs
    // right after the show, and the other case starts the timer.
    form_ConnectionTest->OnShow = [&](TObject* sender) {
      if (shown) shown(sender);
      if (c.after_show_ms == 0) {
        Application->Post(try_to_close);
      } else {
        closer.SetEnabled(true);
      }
    };
    ClickNext();
    // Restored at once, because the wrapper captures `closer` and `c`, which end with this
    // iteration.
    form_ConnectionTest->OnShow = shown;
    ASSERT_TRUE(attempted);
    EXPECT_TRUE(refused);
    // At 0 ms no ping has started yet; at 1500 ms some have, so each case hits the moment it
    // names.
    EXPECT_EQ(pings_started > pings_before, c.after_show_ms > 0) << "the moment of the close";
    // The refused closes leave the outcome alone: still 4, and the flow still goes to the disk
    // page.
    EXPECT_EQ(form_ConnectionTest->ConnectionTestResult, 4);
    EXPECT_EQ(Page(), form_Main->tab_DiskConfiguration);
    EXPECT_FALSE(form_ConnectionTest->Visible());
    // Back to the settings page for the next case.
    ClickBack();
  }
}

TEST_F(PageFlowTest, AResultOutsideTheKnownOnesLeavesTheFailureTextAsItWas) {
  ToSettingsPage();
  form_Main->lab_ConnectionFailedErrorMsg->SetCaption("as it was");
  // Replaces the handler without chaining, so the real test never runs: its timer is stopped, the
  // result is forced to 9, and a posted Close ends the modal window.
  form_ConnectionTest->OnShow = [](TObject*) {
    form_ConnectionTest->timer_CheckConnection->SetEnabled(false);
    form_ConnectionTest->ConnectionTestResult = 9;
    Application->Post([] { form_ConnectionTest->Close(); });
  };
  ClickNext();
  // An unknown result still leads to the failure page, but the caption is not rewritten.
  EXPECT_EQ(Page(), form_Main->tab_CurrentSettings_ConnectionFailed);
  EXPECT_EQ(form_Main->lab_ConnectionFailedErrorMsg->Caption(), "as it was");
}

// Watches how the apply sequence is reached: the format confirmations (answered as the test says)
// and whether the progress window was shown.
class ApplyFlowTest : public FlowTest {
 protected:
  // When confirming, the dialog's format check box label is clicked first and then OK; otherwise
  // Cancel. The progress window's OnShow is replaced, not chained, and only records that it was
  // shown.
  void WatchTheApply(bool confirm) {
    on_confirm_format_ = [this, confirm] {
      ++confirmations_;
      if (confirm) {
        form_ConfirmFormat->lab_checkBoxFormatDiskClick(form_ConfirmFormat);
        form_ConfirmFormat->btn_OKClick(form_ConfirmFormat);
      } else {
        form_ConfirmFormat->btn_CancelClick(form_ConfirmFormat);
      }
    };
    form_ApplyProgress->OnShow = [this](TObject*) { progress_shown_ = true; };
  }
  int confirmations_ = 0;
  bool progress_shown_ = false;
};

// The disk page: Apply at once without the format confirmation unless the box has disks and a new
// layout is chosen.
struct DiskPageCase {
  const char* name;
  sim::Disks disks;
  bool keep_layout;  // the use-current-configuration box ticked
  // Expected: Next reads "Next" and leads to the drive-letter page; otherwise it reads "Apply" and
  // the apply sequence runs at once.
  bool to_mapping_page;
  friend void PrintTo(const DiskPageCase& c, std::ostream* out) { *out << c.name; }
};

class DiskPageTest : public ApplyFlowTest, public ::testing::WithParamInterface<DiskPageCase> {};

TEST_P(DiskPageTest, NextGoesToTheDriveLettersOrAppliesAtOnce) {
  const DiskPageCase& c = GetParam();
  sim::BoxConfig box;
  // No first DNS keeps the settings automatic, so Next skips the reachability test.
  box.dns1 = 0;
  box.disks = c.disks;
  ToSettingsPage(box);
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_DiskConfiguration);
  // The tick is changed only when it differs, and the page's show handler is then run again,
  // because that handler sets the Next caption from the tick and the disks.
  if (form_Main->checkBox_UseDefaultDiskSetting->Checked() != c.keep_layout) {
    form_Main->checkBox_UseDefaultDiskSetting->SetChecked(c.keep_layout);
    form_Main->tab_DiskConfigurationShow(form_Main->tab_DiskConfiguration);
  }
  const std::string caption = Text(c.to_mapping_page ? str_BtnNext : str_BtnApply);
  EXPECT_EQ(form_Main->lab_btnNext->Caption(), caption);
  EXPECT_EQ(form_Main->btn_Next->Caption(), caption);
  // Any confirmation that did appear would be cancelled; the final check expects none at all.
  WatchTheApply(false);
  ClickNext();
  if (c.to_mapping_page) {
    EXPECT_EQ(Page(), form_Main->tab_NetworkDiskMapping);
    EXPECT_FALSE(progress_shown_);
  } else {
    EXPECT_TRUE(progress_shown_);
    EXPECT_EQ(Page(), form_Main->tab_ClientSetupFinish) << LastMessage();
    // The direct apply reaches the result page without the trace that the confirmed path in the
    // next test writes.
    EXPECT_FALSE(Traced("Tform_Main::btn_NextClick- Start to apply settings!!"));
  }
  EXPECT_EQ(confirmations_, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DiskPageTest,
    ::testing::Values(DiskPageCase{"no_disk", sim::Disks::None(), false, false},
                      DiskPageCase{"kept_layout", sim::Disks::Raid1(sim::FileSystem::kExt3), true, false},
                      DiskPageCase{"new_layout", sim::Disks::Raid1(sim::FileSystem::kExt3), false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplyFlowTest, CancellingTheFormatConfirmationKeepsTheDriveLetterPageAndStartsNothing) {
  sim::BoxConfig box;
  box.dns1 = 0;
  // A box with one unformatted disk: the disk page leads on to the drive-letter page, whose Next
  // reads "Apply".
  box.disks = sim::Disks::OneUnformatted();
  ToSettingsPage(box);
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_DiskConfiguration);
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_NetworkDiskMapping);
  EXPECT_EQ(form_Main->lab_btnNext->Caption(), Text(str_BtnApply));

  WatchTheApply(false);
  // Set beforehand, so that 0 afterwards shows that cancelling cleared it.
  form_Main->formatConfirmed = 1;
  ClickNext();
  EXPECT_EQ(confirmations_, 1);
  EXPECT_EQ(form_Main->formatConfirmed, 0);
  EXPECT_EQ(Page(), form_Main->tab_NetworkDiskMapping);
  EXPECT_FALSE(progress_shown_);
  EXPECT_FALSE(Traced("Tform_Main::btn_NextClick- Start to apply settings!!"));

  // Confirmed the next time: the apply sequence runs and the result page follows.
  WatchTheApply(true);
  ClickNext();
  EXPECT_EQ(confirmations_, 2);
  EXPECT_TRUE(progress_shown_);
  EXPECT_TRUE(Traced("Tform_Main::btn_NextClick- Start to apply settings!!"));
  EXPECT_EQ(Page(), form_Main->tab_ClientSetupFinish) << LastMessage();
}

TEST_F(PageFlowTest, AFailedApplyKeepsThePageItWasStartedFrom) {
  sim::BoxConfig box;
  box.dns1 = 0;
  // With a damaged disk the apply sequence fails.
  box.faults.damaged_disk = true;
  ToSettingsPage(box);
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_DiskConfiguration);
  bool progress_modal_during_message = false;
  const TNotifyEvent shown = form_MessageBox->OnShow;
  // Records whether the progress window was still up and modal when the error message appeared.
  form_MessageBox->OnShow = [&](TObject* sender) {
    progress_modal_during_message = form_ApplyProgress->Modal() && form_ApplyProgress->Visible();
    shown(sender);
  };
  ClickNext();
  ASSERT_EQ(messages_.size(), 1u);
  // One message, of kind 1.
  EXPECT_EQ(messages_[0].kind, 1);
  EXPECT_TRUE(progress_modal_during_message);
  EXPECT_FALSE(form_ApplyProgress->Visible());
  // After the failure the flow stays on the page the apply was started from.
  EXPECT_EQ(Page(), form_Main->tab_DiskConfiguration);
}

// The result page's lines after an apply sequence, as its flags left them.
TEST_F(PageFlowTest, TheResultLinesShowEachOutcomeAndAFormerFailureTurnsBackToTheNormalColour) {
  Start();
  Tform_Main& f = *form_Main;
  // The disk count, the keep-layout tick, and the three outcome flags the apply sequence would
  // have set.
  struct Case {
    const char* name;
    int32_t disks;
    bool keep_layout;
    uint8_t settings, disk, mapping;
  };
  const Case cases[] = {
      {"everything failed", 2, false, 0, 0, 0},
      {"everything applied", 2, false, 1, 1, 1},
      {"disk applied, mapping failed", 1, false, 1, 1, 0},
      {"kept layout", 2, true, 0, 1, 0},
      {"no disk", 0, false, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The result page is entered afresh from the device list in each case, so its show handler
    // runs with this case's flags.
    f.PageControl1->SetActivePage(f.tab_NASList);
    f.SelectedNasRecord.diskLayout.diskAmount = c.disks;
    f.checkBox_UseDefaultDiskSetting->SetChecked(c.keep_layout);
    f.settingsApplied = c.settings;
    f.diskApplied = c.disk;
    f.driveMappingApplied = c.mapping;
    // Disabled beforehand, so Next being enabled afterwards shows that the result page's show
    // handler enabled it.
    f.btn_Next->SetEnabled(false);
    f.PageControl1->SetActivePage(f.tab_ClientSetupFinish);
    // "OK." in clBtnFace, "Failed!" in clRed. The all-failed case comes first, so the later OK
    // lines show that the red colour is reset.
    auto expect_line = [](TLabel* label, bool ok) {
      SCOPED_TRACE(label->Name());
      EXPECT_EQ(label->Caption(), ok ? "OK." : "Failed!");
      EXPECT_EQ(label->Font()->Color(), ok ? clBtnFace : clRed);
    };
    // These three lines follow settingsApplied alone.
    for (TLabel* line : {f.lab_PasswordAppliedStatus, f.lab_DeviceAppliedStatus, f.lab_NetworkAppliedStatus}) {
      expect_line(line, c.settings != 0);
    }
    // The disk and mapping lines show only with disks and no kept layout, so in "kept layout" and
    // "no disk" they are hidden whatever their flags say.
    const bool disk_lines = c.disks > 0 && !c.keep_layout;
    for (TLabel* l : {f.lab_TitleDiskAppliedStatus, f.lab_DiskAppliedStatus, f.lab_separate4, f.lab_separate5,
                      f.lab_TitleNetworkDiskMappingStatus, f.lab_NetworkDiskMappingStatus}) {
      EXPECT_EQ(l->Visible(), disk_lines) << l->Name();
    }
    if (disk_lines) {
      expect_line(f.lab_DiskAppliedStatus, c.disk != 0);
      expect_line(f.lab_NetworkDiskMappingStatus, c.mapping != 0);
    }
    EXPECT_TRUE(f.btn_Next->Enabled());
    EXPECT_EQ(f.lab_btnNext->Font()->Color(), clBtnFace) << "Next has its usable look";
  }
}

TEST_F(PageFlowTest, EveryCdDriveThatHoldsTheAddInsFolderOpensItZSideFirstThenTheLastPage) {
  ScratchFolder e_disc, f_disc, z_disc, fixed;
  // F gets no folder; H has one but is a fixed drive, so it does not count.
  for (const ScratchFolder* folder : {&e_disc, &z_disc, &fixed}) {
    std::filesystem::create_directories(folder->path() / "Software Add-ins");
  }
  world_.drives().SetLocalDrive('E', platform::DRIVE_CDROM, e_disc.path().string());
  world_.drives().SetLocalDrive('F', platform::DRIVE_CDROM, f_disc.path().string());  // a disc without it
  // A CD drive with no disc path.
  world_.drives().SetLocalDrive('G', platform::DRIVE_CDROM);                          // no disc
  world_.drives().SetLocalDrive('H', platform::DRIVE_FIXED, fixed.path().string());
  world_.drives().SetLocalDrive('Z', platform::DRIVE_CDROM, z_disc.path().string());
  Start();
  form_Main->PageControl1->SetActivePage(form_Main->tab_ClientSetupFinish);
  ClickNext();
  EXPECT_EQ(Page(), form_Main->tab_TotalFinish);
  std::vector<std::string> opened;
  for (const auto& o : world_.shell().OpenedTargets()) opened.push_back(o.target);
  // Only E and Z are opened, with Z first.
  EXPECT_EQ(opened, (std::vector<std::string>{(z_disc.path() / "Software Add-ins").string(),
                                              (e_disc.path() / "Software Add-ins").string()}));
  // This Next ends on the last page, not the program.
  EXPECT_FALSE(Application->Terminated());
}

TEST_F(PageFlowTest, WithoutACdTheResultPageStillLeadsToTheLastPage) {
  Start();
  form_Main->PageControl1->SetActivePage(form_Main->tab_ClientSetupFinish);
  ClickNext();
  EXPECT_EQ(Page(), form_Main->tab_TotalFinish);
  // No CD drives are set up here, so nothing is opened, yet the flow still moves on.
  EXPECT_TRUE(world_.shell().OpenedTargets().empty());
}

TEST_F(PageFlowTest, FinishOpensTheChosenBoxsWebInterfaceAndEndsTheProgram) {
  sim::BoxConfig box;
  box.address = sim::Ipv4Of("192.168.1.37");
  // The only box, so the round's one row carries the address that is expected in the URL.
  AddBox(box);
  Start();
  WaitForRoundEnd();
  form_Main->PageControl1->SetActivePage(form_Main->tab_TotalFinish);
  EXPECT_EQ(form_Main->lab_btnNext->Caption(), Text(str_BtnFinish));
  ClickNext();
  ASSERT_EQ(world_.shell().OpenedTargets().size(), 1u);
  EXPECT_EQ(world_.shell().OpenedTargets()[0].target, "http://192.168.1.37");
  // Finish also ends the program.
  EXPECT_TRUE(Application->Terminated());
}

TEST_F(PageFlowTest, FinishWithoutAChosenRowOpensNothingAndStillEndsTheProgram) {
  Start();
  WaitForRoundEnd();
  ASSERT_EQ(form_Main->ListView1->Count(), 0);
  // No box was found, so no row can be chosen and Next is disabled.
  ASSERT_FALSE(form_Main->btn_Next->Enabled());
  // As after an apply sequence whose last round found no box: the result page makes Next usable.
  form_Main->PageControl1->SetActivePage(form_Main->tab_ClientSetupFinish);
  ClickNext();
  ASSERT_EQ(Page(), form_Main->tab_TotalFinish);
  // Finish with no row chosen.
  ClickNext();
  EXPECT_TRUE(world_.shell().OpenedTargets().empty());
  EXPECT_TRUE(Traced("Tform_Main::btn_NextClick- no device is selected, the web interface is not opened"));
  EXPECT_TRUE(Application->Terminated());
}

// Counts the device page's show-handler traces; each showing starts a discovery round, as the
// Refresh test checks.
size_t DiscoveryRounds(const std::vector<std::string>& traces) {
  return static_cast<size_t>(std::count(traces.begin(), traces.end(), "Tform_Main::tab_NASListShow(TObject *Sender)"));
}

TEST_F(PageFlowTest, BackLeadsToThePreviousPageWithoutAnyCheckAndDoesNothingWhereThereIsNone) {
  Start();
  WaitForRoundEnd();
  Tform_Main& f = *form_Main;
  // The firewall is blocked and Next disabled, so a Back that ran any of Next's checks would show
  // up in the counts below.
  BlockTheFirewall(world_);
  f.btn_Next->SetEnabled(false);
  const size_t firewall_calls = FirewallCalls(world_);
  struct Case {
    TTabSheet* from;
    TTabSheet* to;
  };
  // The failure page and the disk page both lead back to the settings page. The device list and
  // both result pages have no previous page and stay where they are.
  const Case cases[] = {
      {f.tab_UserPassValid, f.tab_NASList},
      {f.tab_CurrentSettings, f.tab_UserPassValid},
      {f.tab_CurrentSettings_ConnectionFailed, f.tab_CurrentSettings},
      {f.tab_DiskConfiguration, f.tab_CurrentSettings},
      {f.tab_NetworkDiskMapping, f.tab_DiskConfiguration},
      {f.tab_NASList, f.tab_NASList},
      {f.tab_ClientSetupFinish, f.tab_ClientSetupFinish},
      {f.tab_TotalFinish, f.tab_TotalFinish},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from->Name());
    f.PageControl1->SetActivePage(c.from);
    // Showing the device list starts a round, so it is let finish before the count is taken.
    WaitForRoundEnd();
    const size_t rounds = DiscoveryRounds(traces_);
    // Where the page shows no Back, the handler is called as a bound control would call it.
    if (f.panel_btnBack->Visible()) {
      ClickBack();
    } else {
      f.btn_BackClick(f.btn_Back);
    }
    EXPECT_EQ(Page(), c.to);
    // A round is counted only when Back lands on the device list coming from another page.
    EXPECT_EQ(DiscoveryRounds(traces_), rounds + (c.to == f.tab_NASList && c.from != c.to ? 1 : 0));
  }
  EXPECT_EQ(FirewallCalls(world_), firewall_calls);
  EXPECT_TRUE(messages_.empty()) << LastMessage();
}

TEST_F(PageFlowTest, BackAndCancelCloseAnOpenDropDown) {
  ToSettingsPage();
  for (const bool back : {true, false}) {
    form_Main->PageControl1->SetActivePage(form_Main->tab_CurrentSettings);
    Click("lab_comboBoxTimeZone");
    ASSERT_TRUE(form_Main->sg_TimeZone->Visible());
    // Cancel's question is answered with something other than OK, so Cancel leaves the page alone
    // and only the drop-down's closing is seen.
    answer_ok_ = false;
    back ? ClickBack() : ClickCancel();
    EXPECT_FALSE(form_Main->sg_TimeZone->Visible()) << (back ? "Back" : "Cancel");
  }
}

TEST_F(PageFlowTest, CancelAsksAndOnOkStartsAgainOnTheDevicePageWithoutEndingTheProgram) {
  ToPasswordPage();
  const std::string mac = form_Main->SelectedNasRecord.DeviceIdentifierString.data();

  answer_ok_ = false;
  // Set beforehand: the page staying put shows that Cancel clears the flag before asking.
  form_Main->msgBoxResultOK = 1;
  ClickCancel();
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, Text(str_Msg18));
  // The question is shown with kind 0.
  EXPECT_EQ(messages_[0].kind, 0);
  EXPECT_EQ(Page(), form_Main->tab_UserPassValid) << "the question's flag is cleared before it is asked";

  answer_ok_ = true;
  const size_t rounds = DiscoveryRounds(traces_);
  ClickCancel();
  EXPECT_EQ(messages_.size(), 2u);
  EXPECT_EQ(Page(), form_Main->tab_NASList);
  // Going back to the device list starts a new round.
  EXPECT_EQ(DiscoveryRounds(traces_), rounds + 1);
  EXPECT_TRUE(form_Main->timer_DeviceDiscovery->Enabled());
  EXPECT_FALSE(Application->Terminated());
  // Starting again keeps the chosen device's identifier in the record.
  EXPECT_EQ(form_Main->SelectedNasRecord.DeviceIdentifierString.data(), mac);
  WaitForRoundEnd();
  EXPECT_EQ(form_Main->ListView1->Count(), 1);
}

TEST_F(PageFlowTest, RefreshSearchesOnlyWhenItIsUsable) {
  // One box at the simulator's defaults.
  AddBox({});
  Start();
  ASSERT_TRUE(form_Main->timer_DeviceDiscovery->Enabled());
  EXPECT_EQ(DiscoveryRounds(traces_), 1u) << "showing the device page starts the first round";
  // The click during the first round starts none.
  Click("lab_btnDeviceDiscovery");
  EXPECT_EQ(DiscoveryRounds(traces_), 1u) << "Refresh is disabled while a round runs";
  WaitForRoundEnd();
  Click("lab_btnDeviceDiscovery");
  EXPECT_EQ(DiscoveryRounds(traces_), 2u);
  EXPECT_FALSE(form_Main->btn_Next->Enabled()) << "no row can be chosen while the round runs";
  // The row handler is called directly while the round runs, and Next stays disabled.
  form_Main->ListView1Click(form_Main->ListView1);
  EXPECT_FALSE(form_Main->btn_Next->Enabled());
  WaitForRoundEnd();
  // With no row, Next stays disabled in clBtnShadow; choosing row 0 enables it in clBtnFace.
  form_Main->ListView1->SetItemIndex(-1);
  form_Main->ListView1Click(form_Main->ListView1);
  EXPECT_FALSE(form_Main->btn_Next->Enabled());
  EXPECT_EQ(form_Main->lab_btnNext->Font()->Color(), clBtnShadow);
  form_Main->ListView1->SetItemIndex(0);
  form_Main->ListView1Click(form_Main->ListView1);
  EXPECT_TRUE(form_Main->btn_Next->Enabled());
  EXPECT_EQ(form_Main->lab_btnNext->Font()->Color(), clBtnFace);
}

// The pointer rests on Next's picture, below its caption, through the first round: Next is
// disabled then and shows no hover look. Once the round has enabled it, the first click there,
// without a move, presses it.
TEST_F(PageFlowTest, NextUnderAPointerThatRestedThroughTheRoundTakesTheFirstClick) {
  AddBox({});
  Start();
  ASSERT_FALSE(form_Main->btn_Next->Enabled());
  // The point lies in the picture's own coordinates, converted to the form's for the driver.
  const TPoint at = form_Main->img_btnNextNormal->ClientToForm({67, 30});
  driver_.MoveTo(at.X, at.Y);
  // The pointer is over the picture while Next is still disabled.
  ASSERT_EQ(form_Main->HoverControl(), form_Main->img_btnNextNormal);
  WaitForRoundEnd();
  ASSERT_TRUE(form_Main->btn_Next->Enabled());
  driver_.ClickAt(at.X, at.Y);
  // Waits up to 60 000 ms for the login after the click to reach the password page.
  RunUntil([] { return Page() == form_Main->tab_UserPassValid; }, 60'000);
}

// Refresh's real button shows with its picture on the device page only: the keyboard reaches it
// there and nowhere else (a round behind another page would take the socket the set-up needs).
TEST_F(PageFlowTest, TheKeyboardReachesRefreshOnlyOnTheDeviceList) {
  ToSettingsPage();
  const size_t rounds = DiscoveryRounds(traces_);
  // Every control a full round of Tab and one of Shift+Tab reach.
  auto reached_by_tab = [&] {
    std::set<TWinControl*> reached;
    for (const bool backwards : {false, true}) {
      for (int tab = 0; tab < 40; ++tab) {
        driver_.Tab(backwards);
        reached.insert(form_Main->ActiveControl());
      }
    }
    return reached;
  };
  EXPECT_FALSE(reached_by_tab().count(form_Main->btn_DeviceDiscovery)) << "on the settings page";
  ClickBack();
  ASSERT_EQ(Page(), form_Main->tab_UserPassValid);
  EXPECT_FALSE(reached_by_tab().count(form_Main->btn_DeviceDiscovery)) << "on the password page";
  // Reaching the password page by Back starts no round.
  EXPECT_EQ(DiscoveryRounds(traces_), rounds);
  ClickBack();
  ASSERT_EQ(Page(), form_Main->tab_NASList);
  EXPECT_EQ(DiscoveryRounds(traces_), rounds + 1) << "the device list's own round";
  WaitForRoundEnd();
  // At most forty presses, looking for the Refresh button.
  for (int tab = 0; tab < 40 && form_Main->ActiveControl() != form_Main->btn_DeviceDiscovery; ++tab) driver_.Tab();
  ASSERT_EQ(form_Main->ActiveControl(), form_Main->btn_DeviceDiscovery);
  // Enter presses the focused Refresh.
  driver_.Enter();
  EXPECT_EQ(DiscoveryRounds(traces_), rounds + 2) << "Refresh on its page";
}

// Each page's show handler sets the button row, real buttons and panels alike, and the Next caption
// from the language's texts. The pages follow each other so that every caption changes.
TEST_F(PageFlowTest, EveryPageShowsItsButtonRowAndNextCaption) {
  // A language whose captions differ from the English ones, which the ASSERT below checks.
  language_ = "German";
  Start();
  WaitForRoundEnd();
  Tform_Main& f = *form_Main;
  // Indexes into `captions` below, in the same order.
  enum Caption { kNext, kApply, kFinish };
  struct Case {
    TTabSheet* page;
    bool cancel_back;
    Caption caption;
    int32_t disks = 0;
    bool keep_layout = false;
  };
  // Three disk-page cases: no disks gives "Apply", two disks with the layout kept give "Apply",
  // and two disks with a new layout give "Next".
  const Case cases[] = {
      {f.tab_NetworkDiskMapping, true, kApply},
      {f.tab_UserPassValid, true, kNext},
      {f.tab_TotalFinish, false, kFinish},
      {f.tab_CurrentSettings, true, kNext},
      {f.tab_DiskConfiguration, true, kApply, 0, false},
      {f.tab_CurrentSettings_ConnectionFailed, true, kNext},
      {f.tab_DiskConfiguration, true, kApply, 2, true},
      {f.tab_ClientSetupFinish, false, kNext},
      {f.tab_DiskConfiguration, true, kNext, 2, false},
      {f.tab_NASList, false, kNext},
  };
  const platform::AnsiString* captions[] = {&str_BtnNext, &str_BtnApply, &str_BtnFinish};
  ASSERT_NE(Text(str_BtnNext), "Next") << "the captions are the language's";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page->Name() + " " + std::to_string(c.disks) + (c.keep_layout ? " kept" : ""));
    // Set before the page is shown, because its show handler reads them.
    f.SelectedNasRecord.diskLayout.diskAmount = c.disks;
    f.checkBox_UseDefaultDiskSetting->SetChecked(c.keep_layout);
    // The disk page is reached from the settings page and every other page from the device list;
    // WaitForRoundEnd lets any round the device list started finish before the target page is
    // shown.
    f.PageControl1->SetActivePage(c.page == f.tab_DiskConfiguration ? f.tab_CurrentSettings : f.tab_NASList);
    WaitForRoundEnd();
    f.PageControl1->SetActivePage(c.page);
    EXPECT_EQ(f.btn_Cancel->Visible(), c.cancel_back);
    EXPECT_EQ(f.panel_btnCancel->Visible(), c.cancel_back);
    EXPECT_EQ(f.btn_Back->Visible(), c.cancel_back);
    EXPECT_EQ(f.panel_btnBack->Visible(), c.cancel_back);
    EXPECT_TRUE(f.btn_Next->Visible());
    EXPECT_TRUE(f.panel_btnNext->Visible());
    // The real Refresh button is visible on the device list only.
    EXPECT_EQ(f.btn_DeviceDiscovery->Visible(), c.page == f.tab_NASList);
    EXPECT_EQ(f.btn_Next->Caption(), Text(*captions[c.caption]));
    EXPECT_EQ(f.lab_btnNext->Caption(), Text(*captions[c.caption]));
  }
}

TEST_F(PageFlowTest, TheDriveLetterPageStartsWithTwoDifferentLetters) {
  Start();
  WaitForRoundEnd();
  // Fills both drive lists, which the ASSERT needs before indexes are set.
  form_Main->RefreshDriveList();
  ASSERT_GE(form_Main->cb_DriveList2->Items().Count(), 2);
  // Both lists are set to the same letter.
  form_Main->cb_DriveList1->SetItemIndex(3);
  form_Main->cb_DriveList2->SetItemIndex(3);
  form_Main->PageControl1->SetActivePage(form_Main->tab_NetworkDiskMapping);
  EXPECT_EQ(form_Main->cb_DriveList1->ItemIndex(), 3);
  // Showing the page keeps the first list's choice and moves the second one entry on, so the two
  // differ.
  EXPECT_EQ(form_Main->cb_DriveList2->ItemIndex(), 4);
}

// The keep-password box: usable only when the login needed the dialog's password.
TEST_F(PageFlowTest, TheKeepPasswordBoxIsUsableOnlyAfterALoginWithAPasswordAndThenSkipsTheTests) {
  sim::BoxConfig guarded;
  guarded.admin_password = "orvo";
  // The login dialog is answered with the box's password, which is what makes the keep box usable.
  on_login_dialog_ = AnswerLoginWith("orvo");
  ToPasswordPage(guarded);
  Tform_Main& f = *form_Main;
  // Usable, ticked and in the normal colour, with both new-password fields empty.
  EXPECT_TRUE(f.checkBox_UseOriginalPassword->Enabled());
  EXPECT_TRUE(f.checkBox_UseOriginalPassword->Checked());
  EXPECT_EQ(f.lab_checkBoxUseOriginalPassword->Font()->Color(), clBtnFace);
  EXPECT_EQ(f.edit_NewPassword1->Text(), "");
  EXPECT_EQ(f.edit_NewPassword2->Text(), "");
  // Empty fields would get Msg1 here without the tick, as in the password table; with it, Next
  // goes on with no message.
  ClickNext();
  EXPECT_EQ(Page(), f.tab_CurrentSettings);
  EXPECT_TRUE(messages_.empty()) << LastMessage();
}

TEST_F(PageFlowTest, AfterALoginWithTheEmptyPasswordTheKeepPasswordBoxIsUntickedThroughItsHandlerAndGreyed) {
  // The default box logs in with the empty password, so no dialog is needed.
  ToPasswordPage();
  Tform_Main& f = *form_Main;
  EXPECT_FALSE(f.checkBox_UseOriginalPassword->Checked());
  EXPECT_FALSE(f.checkBox_UseOriginalPassword->Enabled());
  // Unticked, disabled and in clBtnShadow.
  EXPECT_EQ(f.lab_checkBoxUseOriginalPassword->Font()->Color(), clBtnShadow);
  // The login ticked the box; unticking it ran its handler, which opened the password fields.
  EXPECT_TRUE(f.edit_NewPassword1->Enabled());
  EXPECT_TRUE(f.edit_NewPassword2->Enabled());
  EXPECT_EQ(f.lab_NewPassword1->Font()->Color(), clBtnHighlight);
  // The unticked picture shows and the ticked one is hidden.
  EXPECT_TRUE(f.img_checkBoxUseOriginalPassword_uncheckedNormal->Visible());
  EXPECT_FALSE(f.img_checkBoxUseOriginalPassword_checkedNormal->Visible());
}

}  // namespace
