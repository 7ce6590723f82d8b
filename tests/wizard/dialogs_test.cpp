/*
 * Drives the wizard's message box, format confirmation and progress dialogs through modal showings
 * that the tests answer themselves. It checks their layout, hover looks, keyboard handling and web
 * link, and the flags they leave in the main form. WhileShown posts a check to the application
 * before the modal show starts, so the check runs inside the modal loop and must end by closing
 * the dialog, or the helper closes it and fails the test. The main form's msgBoxResultOK and
 * formatConfirmed are preset before a showing and read after it to tell which answer wrote a flag.
 * Geometry tests cover the shared window region, caption copying, centring over the main window
 * and background dragging.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "flow_fixture.h"
#include "toolkit/application.h"
#include "toolkit/painter.h"
#include "wizard/dialogs/apply_progress.h"
#include "wizard/dialogs/confirm_format.h"
#include "wizard/dialogs/login_dialog.h"
#include "wizard/dialogs/message_box.h"

namespace {

// The message, format-confirmation and progress dialogs, shown and answered by the test itself:
// the fixture's automatic answers are taken off again.
class DialogTest : public FlowTest {
 protected:
  // Must follow Start; it sets each dialog's OnShow back to the form's own FormShow, so a showing
  // waits for the test's input.
  void StartWithoutAutomaticAnswers() {
    Start();
    form_MessageBox->OnShow = [](TObject* sender) { form_MessageBox->FormShow(sender); };
    form_ConfirmFormat->OnShow = [](TObject* sender) { form_ConfirmFormat->FormShow(sender); };
  }

  // Runs `show` (a modal display of `dialog`) and `inside` once the dialog is up. A dialog that
  // `inside` leaves open fails the test and is closed.
  static void WhileShown(TForm* dialog, const std::function<void()>& show, const std::function<void()>& inside) {
    // Posted before show() because show() blocks in the modal loop; the queued closure runs from
    // within that loop while the dialog is up.
    Application->Post([dialog, inside] {
      ASSERT_TRUE(dialog->Modal());
      inside();
      // An answered dialog ends the loop by itself; otherwise the failure is recorded and Close
      // ends the loop, so show() returns and the test goes on.
      if (Closing(dialog)) return;
      ADD_FAILURE() << dialog->Name() << " was left open";
      dialog->Close();
    });
    show();
  }
  // A dialog counts as closing once it is hidden or has a modal result, since the result may be
  // set while it is still on screen.
  static bool Closing(const TForm* dialog) { return !dialog->Visible() || dialog->ModalResult() != mrNone; }

  // The text is captured by reference, which holds because show() returns before ShowMessage does.
  static void ShowMessage(const platform::AnsiString& text, int kind, const std::function<void()>& inside) {
    WhileShown(
        form_MessageBox, [&] { form_Main->ShowWizardMessage(text, kind); }, inside);
  }
  static void ShowConfirmation(const std::function<void()>& inside) {
    WhileShown(
        form_ConfirmFormat, [] { form_ConfirmFormat->ShowModal(); }, inside);
  }

  // The look of an image button: which picture shows and the label's colour.
  struct ButtonLook {
    // True when the Over picture shows rather than the Normal one.
    bool over;
    TColor label;
    friend bool operator==(const ButtonLook&, const ButtonLook&) = default;
  };
  // Looks the controls up by the names img_<button>_Normal, img_<button>_Over and lab_<button>, so
  // the same helper serves every dialog; exactly one of the two pictures is expected to show.
  static ButtonLook Look(TForm* dialog, const std::string& button) {
    TDriver d(dialog);
    const bool normal = d.Find("img_" + button + "_Normal")->Visible();
    const bool over = d.Find("img_" + button + "_Over")->Visible();
    EXPECT_NE(normal, over) << button << ": one of the two pictures shows";
    return {over, d.Get<TLabel>("lab_" + button)->Font()->Color()};
  }
};

// A point of the dialogs' background picture, clear of every other control.
constexpr int kBackgroundX = 126, kBackgroundY = 15;

TEST_F(DialogTest, EachKindShowsItsIconAndButtonsAndAnUnknownKindKeepsTheLastLayout) {
  StartWithoutAutomaticAnswers();
  struct Case {
    int kind;
    int icon;  // 0 information, 1 warning, 2 error
    bool cancel;
  };
  // Order matters. Kind 7 follows kind 1 and must keep its warning icon and lone OK; -1 follows
  // kind 0 and keeps the information icon with Cancel. So an unknown kind leaves the previous
  // layout as it was.
  const Case cases[] = {{0, 0, true}, {1, 1, false}, {7, 1, false}, {2, 2, false}, {0, 0, true}, {-1, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    ShowMessage(str_Msg18, c.kind, [&] {
      Tform_MessageBox& m = *form_MessageBox;
      EXPECT_EQ(m.msgType, c.kind);
      EXPECT_EQ(m.lab_Message->Caption(), Text(str_Msg18));
      EXPECT_EQ(m.img_ICONINFORMATION->Visible(), c.icon == 0);
      EXPECT_EQ(m.img_ICONWARNING->Visible(), c.icon == 1);
      EXPECT_EQ(m.img_ICONERROR->Visible(), c.icon == 2);
      EXPECT_EQ(m.img_btnCancel_Normal->Visible(), c.cancel);
      EXPECT_EQ(m.lab_btnCancel->Visible(), c.cancel);
      EXPECT_FALSE(m.img_btnCancel_Over->Visible());
      EXPECT_TRUE(m.img_btnOK_Normal->Visible());
      EXPECT_TRUE(m.lab_btnOK->Visible());
      // OK's handler closes the dialog, so WhileShown finds it closing.
      m.lab_btnOKClick(&m);
    });
  }
}

TEST_F(DialogTest, OnlyOkOfAQuestionSetsTheFlagAndEveryButtonCloses) {
  StartWithoutAutomaticAnswers();
  struct Case {
    int kind;
    int preset;
    const char* button;
    bool on_picture;  // clicked on the Over picture rather than on the label
    int expected;
  };
  // Only OK on a question (kind 0) writes 1. Cancel keeps the preset, so 3 stays 3, and OK on a
  // warning or error leaves 0 as 0 and 3 as 3. Answers are given both by a label click and by a
  // picture click.
  const Case cases[] = {
      {0, 0, "OK", false, 1}, {0, 0, "OK", true, 1}, {0, 0, "Cancel", false, 0}, {0, 3, "Cancel", true, 3},
      {1, 0, "OK", false, 0}, {2, 0, "OK", true, 0}, {1, 3, "OK", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " " + c.button + (c.on_picture ? " picture" : " label"));
    RunFor(kDoubleClickMs + 1);  // each answer a click of its own, not the second of a double click
    // The preset is written before each showing, so an unchanged value proves the answer did not
    // touch the flag.
    form_Main->msgBoxResultOK = c.preset;
    ShowMessage(str_Msg18, c.kind, [&] {
      TDriver d(form_MessageBox);
      const std::string button = std::string("btn") + c.button;
      if (c.on_picture) {
        // The top of the picture, above its label: the Over picture, shown by the hover, takes it.
        const TPoint at = d.Find("img_" + button + "_Normal")->ClientToForm({50, 3});
        d.ClickAt(at.X, at.Y);
      } else {
        d.Click("lab_" + button);
      }
      EXPECT_TRUE(Closing(form_MessageBox));
    });
    // The modal show has returned by now, so the dialog must be hidden.
    EXPECT_FALSE(form_MessageBox->Visible());
    EXPECT_EQ(form_Main->msgBoxResultOK, c.expected);
  }
}

// A close from the desktop (the window manager's, Alt+F4) acts as the dialog's Cancel: a question
// and a ticked format confirmation close without setting their flag.
TEST_F(DialogTest, ACloseFromTheDesktopActsAsCancel) {
  StartWithoutAutomaticAnswers();
  // A preset of 3 shows that the desktop close left the flag alone rather than writing 0.
  form_Main->msgBoxResultOK = 3;
  ShowMessage(str_Msg18, 0, [] {
    form_MessageBox->CloseFromDesktop();
    EXPECT_TRUE(Closing(form_MessageBox));
  });
  EXPECT_EQ(form_Main->msgBoxResultOK, 3);
  form_Main->formatConfirmed = 0;
  ShowConfirmation([] {
    // Ticks the box so OK is enabled; the desktop close must still not confirm.
    TDriver(form_ConfirmFormat).Click("lab_checkBoxFormatDisk");
    ASSERT_TRUE(form_ConfirmFormat->btn_OK->Enabled());
    form_ConfirmFormat->CloseFromDesktop();
    EXPECT_TRUE(Closing(form_ConfirmFormat));
  });
  EXPECT_EQ(form_Main->formatConfirmed, 0);
}

TEST_F(DialogTest, EnterClosesAWarningOrAnErrorButNotAQuestion) {
  StartWithoutAutomaticAnswers();
  for (const int kind : {0, 1, 2}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    form_Main->msgBoxResultOK = 0;
    ShowMessage(str_Msg15, kind, [&] {
      TDriver d(form_MessageBox);
      // Escape, a letter and a space come first, to show that no key but Enter closes the dialog.
      d.Key(VK_ESCAPE);
      d.Type("x ");
      EXPECT_FALSE(Closing(form_MessageBox)) << "no other key is handled";
      d.Enter();
      // Enter closes warnings (1) and errors (2) but not a question (0). The question is then
      // closed with Cancel, so the flag stays 0 for every kind.
      EXPECT_EQ(Closing(form_MessageBox), kind != 0);
      if (kind == 0) form_MessageBox->lab_btnCancelClick(form_MessageBox);
    });
    EXPECT_EQ(form_Main->msgBoxResultOK, 0);
  }
}

struct LinkCase {
  const char* name;
  const char* language;
  bool firewall_text;   // the language's firewall message, else another one
  std::string literal;  // a text given as it stands instead of a slot
  bool link;
  friend void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }
};

class MessageLinkTest : public DialogTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(MessageLinkTest, TheWebLinkComesOnlyWithTheFirewallMessageOfTheCurrentLanguage) {
  const LinkCase& c = GetParam();
  language_ = c.language;
  StartWithoutAutomaticAnswers();
  // A literal text wins; otherwise the case chooses the firewall message slot or another message
  // slot.
  const platform::AnsiString text = !c.literal.empty() ? platform::AnsiString(c.literal)
                                    : c.firewall_text  ? str_Msg22
                                                       : str_Msg15;
  // Both an error and a question are shown, so the link is seen to depend on the text and not on
  // the kind.
  for (const int kind : {2, 0}) {
    ShowMessage(text, kind, [&] {
      EXPECT_EQ(form_MessageBox->lab_GoToWebSetup->Visible(), c.link) << "kind " << kind;
      EXPECT_EQ(form_MessageBox->lab_GoToWebSetup->Caption(), Text(str_Msg23));
      form_MessageBox->lab_btnOKClick(form_MessageBox);
    });
  }
}

const char* const kEnglishFirewallText =
    "For ensure the program can function normally, please disable the firewall first. Or set up by Web interface:";

// The link follows the text, not the slot. The English firewall text given literally shows the
// link in English but not under German, where only the German firewall message matches.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageLinkTest,
    ::testing::Values(LinkCase{"english_firewall", "English", true, "", true},
                      LinkCase{"english_other", "English", false, "", false},
                      LinkCase{"english_firewall_text_as_such", "English", false, kEnglishFirewallText, true},
                      LinkCase{"german_firewall", "German", true, "", true},
                      LinkCase{"german_other", "German", false, "", false},
                      LinkCase{"german_with_the_english_text", "German", false, kEnglishFirewallText, false},
                      LinkCase{"french_firewall", "French", true, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, TheLinkOpensTheChosenBoxsWebPageAndLeavesTheMessageOpen) {
  sim::BoxConfig box;
  box.address = sim::Ipv4Of("192.168.1.44");
  // One box at a known address, which the round selects.
  AddBox(box);
  StartWithoutAutomaticAnswers();
  WaitForRoundEnd();
  ASSERT_NE(form_Main->ListView1->Selected(), nullptr);
  ShowMessage(str_Msg22, 2, [&] {
    TDriver d(form_MessageBox);
    // The hand shows over the link and the default cursor over the background; the click opens a
    // page but keeps the message open.
    d.MoveTo("lab_GoToWebSetup");
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    d.Click("lab_GoToWebSetup");
    EXPECT_FALSE(Closing(form_MessageBox));
    d.MoveTo(kBackgroundX, kBackgroundY);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    form_MessageBox->lab_btnOKClick(form_MessageBox);
  });
  ASSERT_EQ(world_.shell().OpenedTargets().size(), 1u);
  EXPECT_EQ(world_.shell().OpenedTargets()[0].target, "http://192.168.1.44");
  EXPECT_TRUE(Traced("Tform_MessageBox::lab_GoToWebSetupClick- http://192.168.1.44"));
}

TEST_F(DialogTest, WithoutAChosenBoxTheLinkOpensNothingAndSaysWhy) {
  StartWithoutAutomaticAnswers();
  WaitForRoundEnd();
  // The round finds no box, so nothing is selected.
  ASSERT_EQ(form_Main->ListView1->Selected(), nullptr);
  ShowMessage(str_Msg22, 2, [&] {
    TDriver(form_MessageBox).Click("lab_GoToWebSetup");
    EXPECT_FALSE(Closing(form_MessageBox));
    form_MessageBox->lab_btnOKClick(form_MessageBox);
  });
  // The click opens nothing, and the trace gives the reason instead.
  EXPECT_TRUE(world_.shell().OpenedTargets().empty());
  EXPECT_TRUE(Traced("Tform_MessageBox::lab_GoToWebSetupClick- no device is selected, nothing to open"));
}

TEST_F(DialogTest, AMessageLongerThanItsLabelIsCutOffAtTheLabelsEdge) {
  StartWithoutAutomaticAnswers();
  // Collects the pixels between the label's bottom and the OK picture's top, across the label's
  // width; text spilling past the label would make them differ between a short and a long message.
  auto below_the_label = [] {
    const std::shared_ptr<TBitmapData> picture = RenderForm(*form_MessageBox);
    const TLabel& label = *form_MessageBox->lab_Message;
    std::vector<uint32_t> pixels;
    for (int y = label.Top() + label.Height(); y < form_MessageBox->img_btnOK_Normal->Top(); ++y) {
      for (int x = label.Left(); x < label.Left() + label.Width(); ++x) pixels.push_back(picture->At(x, y));
    }
    return pixels;
  };
  std::vector<uint32_t> with_short_text, with_long_text;
  ShowMessage(platform::AnsiString("Short."), 2, [&] {
    with_short_text = below_the_label();
    form_MessageBox->lab_btnOKClick(form_MessageBox);
  });
  std::string long_text;
  // Forty repetitions make a text far longer than the label can hold.
  for (int i = 0; i < 40; ++i) long_text += "A rather long message line that wraps. ";
  ShowMessage(platform::AnsiString(long_text), 2, [&] {
    EXPECT_EQ(form_MessageBox->lab_Message->Caption(), long_text) << "the text is shown unchanged";
    // The label keeps its 171 by 118 size instead of growing to fit the text.
    EXPECT_EQ(form_MessageBox->lab_Message->Width(), 171);
    EXPECT_EQ(form_MessageBox->lab_Message->Height(), 118);
    with_long_text = below_the_label();
    form_MessageBox->lab_btnOKClick(form_MessageBox);
  });
  ASSERT_FALSE(with_short_text.empty());
  // Equal pixels below the label show that the long text is cut at the label's edge.
  EXPECT_TRUE(with_short_text == with_long_text) << "nothing of the text is drawn below the label";
}

// Every image button of the dialogs hovers alike; moving over the background (or the message
// text) gives the normal look back.
TEST_F(DialogTest, TheImageButtonsHoverAndTheBackgroundTakesTheHoverAway) {
  StartWithoutAutomaticAnswers();
  struct Case {
    TForm* dialog;
    std::string button;
    // Empty means the background point is used instead.
    std::string away;  // a control whose mouse move runs the leave rule
  };
  auto check = [&](const Case& c) {
    SCOPED_TRACE(c.dialog->Name() + " " + c.button + " then " + c.away);
    TDriver d(c.dialog);
    // Starts on the background, so each check begins from the normal look.
    d.MoveTo(kBackgroundX, kBackgroundY);
    EXPECT_EQ(Look(c.dialog, c.button), (ButtonLook{false, clBtnFace}));
    d.MoveTo("img_" + c.button + "_Normal");
    EXPECT_EQ(Look(c.dialog, c.button), (ButtonLook{true, clBtnHighlight}));
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    d.MoveTo("lab_" + c.button);
    EXPECT_EQ(Look(c.dialog, c.button), (ButtonLook{true, clBtnHighlight})) << "the label keeps the hover";
    if (c.away.empty()) {
      d.MoveTo(kBackgroundX, kBackgroundY);
    } else {
      d.MoveTo(c.away);
    }
    EXPECT_EQ(Look(c.dialog, c.button), (ButtonLook{false, clBtnFace}));
    EXPECT_EQ(Screen->Cursor(), crDefault);
  };
  ShowMessage(str_Msg18, 0, [&] {
    for (const Case& c : {Case{form_MessageBox, "btnOK", ""}, Case{form_MessageBox, "btnCancel", ""},
                          Case{form_MessageBox, "btnOK", "lab_Message"}}) {
      check(c);
    }
    form_MessageBox->lab_btnCancelClick(form_MessageBox);
  });
  ShowConfirmation([&] {
    check({form_ConfirmFormat, "btnCancel", ""});
    // The box is ticked before OK is checked, because a disabled OK keeps its greyed look and
    // ignores hover.
    form_ConfirmFormat->lab_checkBoxFormatDiskClick(form_ConfirmFormat);
    check({form_ConfirmFormat, "btnOK", ""});
    // Cancel closes the confirmation so the showing ends.
    form_ConfirmFormat->btn_CancelClick(form_ConfirmFormat);
  });
}

TEST_F(DialogTest, TheDialogsShareOutlineCaptionCentringAndDragging) {
  StartWithoutAutomaticAnswers();
  // The main window is moved and renamed after the dialogs were made, so the checks below can tell
  // a caption copied at creation from a live one.
  form_Main->SetBounds(100, 50, form_Main->Width(), form_Main->Height());
  form_Main->SetCaption("Changed after the dialogs were made");
  struct Case {
    TForm* dialog;
    int width, height, ellipse;
    std::string text;  // a text of the dialog, which does not drag it
  };
  // Each dialog's size and the ellipse of its rounded window region, plus a text control that must
  // not start a drag.
  const Case cases[] = {{form_ApplyProgress, 253, 135, 15, "lab_ApplyStatus"},
                        {form_MessageBox, 253, 220, 20, "lab_Message"},
                        {form_ConfirmFormat, 253, 220, 15, "lab_WARNING"},
                        {form_UsernamePassValid, 253, 220, 15, "lab_UserPassDesc"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog->Name());
    EXPECT_EQ(c.dialog->Width(), c.width);
    EXPECT_EQ(c.dialog->Height(), c.height);
    ASSERT_TRUE(c.dialog->WindowRegion());
    const TWindowRegion region = *c.dialog->WindowRegion();
    // The region covers the whole window from 0,0, with equal ellipse width and height.
    EXPECT_EQ((std::vector<int>{region.Left, region.Top, region.Right, region.Bottom, region.EllipseWidth,
                                region.EllipseHeight}),
              (std::vector<int>{0, 0, c.width, c.height, c.ellipse, c.ellipse}));
    EXPECT_EQ(c.dialog->Caption(), "Orvo NAS Setup Wizard") << "copied from the main window when it was made";
    WhileShown(
        c.dialog, [&] { c.dialog->ShowModal(); },
        [&] {
          // Centred on the main window. For the message box: left 100 + (683 - 253) / 2 = 315, top
          // 50 + (440 - 220) / 2 = 160.
          EXPECT_EQ(c.dialog->Left(), 100 + (683 - c.width) / 2);
          EXPECT_EQ(c.dialog->Top(), 50 + (440 - c.height) / 2);
          TDriver d(c.dialog);
          const int moves = c.dialog->MoveRequests();
          // A press and release on the background asks the window to move once; a press on the
          // text asks nothing.
          d.Press(kBackgroundX, kBackgroundY);
          d.Release(kBackgroundX, kBackgroundY);
          EXPECT_EQ(c.dialog->MoveRequests(), moves + 1) << "the background drags the window";
          d.Press(d.CenterOf(c.text).X, d.CenterOf(c.text).Y);
          EXPECT_EQ(c.dialog->MoveRequests(), moves + 1);
          // Close ends the modal loop, so WhileShown finds the dialog closing.
          c.dialog->Close();
        });
  }
}

TEST_F(DialogTest, ADialogTakesTheMainWindowsCaptionAsItStandsWhenTheDialogIsShaped) {
  StartWithoutAutomaticAnswers();
  form_Main->SetCaption("Orvo NAS Setup Wizard - a caption of its own");
  // A bare form shaped directly shows that ShapeDialog copies the caption as it stands at that
  // moment, along with the size.
  TForm dialog(nullptr);
  ShapeDialog(dialog, 253, 135, 15);
  EXPECT_EQ(dialog.Caption(), "Orvo NAS Setup Wizard - a caption of its own");
  EXPECT_EQ(dialog.Width(), 253);
  EXPECT_EQ(dialog.Height(), 135);
}

TEST_F(DialogTest, TheConfirmationOpensUntickedWithOkDisabledEvenWhenLeftTicked) {
  StartWithoutAutomaticAnswers();
  Tform_ConfirmFormat& c = *form_ConfirmFormat;
  auto only_box_picture = [&](TImage* shown) {
    // True when exactly the given picture, of the four box pictures, is visible.
    for (TImage* p : {c.img_checkBoxFormatDisk_checkedNormal, c.img_checkBoxFormatDisk_checkedOver,
                      c.img_checkBoxFormatDisk_uncheckedNormal, c.img_checkBoxFormatDisk_uncheckedOver}) {
      if (p->Visible() != (p == shown)) return false;
    }
    return true;
  };
  auto expect_unticked = [&] {
    EXPECT_FALSE(c.checkBox_FormatDisk->Checked());
    EXPECT_FALSE(c.btn_OK->Enabled());
    EXPECT_EQ(Look(&c, "btnOK"), (ButtonLook{false, clBtnShadow}));
    EXPECT_TRUE(only_box_picture(c.img_checkBoxFormatDisk_uncheckedNormal));
  };
  // Left at 0, so any write by the confirmation would show.
  form_Main->formatConfirmed = 0;
  ShowConfirmation([&] {
    expect_unticked();
    // The box is ticked and then Cancel is clicked, so the next showing opens after a close that
    // left the box ticked.
    TDriver(&c).Click("lab_checkBoxFormatDisk");
    EXPECT_TRUE(c.checkBox_FormatDisk->Checked());
    EXPECT_TRUE(c.btn_OK->Enabled());
    TDriver(&c).Click("lab_btnCancel");
    EXPECT_TRUE(Closing(&c));
  });
  EXPECT_EQ(form_Main->formatConfirmed, 0) << "Cancel confirms nothing";
  ShowConfirmation([&] {
    expect_unticked();
    // Even a hover look left from the last showing is gone.
    TDriver(&c).MoveTo("img_checkBoxFormatDisk_uncheckedNormal");
    EXPECT_TRUE(only_box_picture(c.img_checkBoxFormatDisk_uncheckedOver));
    c.btn_CancelClick(&c);
  });
  ShowConfirmation([&] {
    expect_unticked();
    c.btn_CancelClick(&c);
  });
}

// The confirmation opens with the keyboard on its first tab stop, the format box: Space ticks it
// at once, and Tab and Enter reach OK, with no click needed.
TEST_F(DialogTest, TheConfirmationTakesTheKeyboardAsItOpens) {
  StartWithoutAutomaticAnswers();
  Tform_ConfirmFormat& c = *form_ConfirmFormat;
  form_Main->formatConfirmed = 0;
  ShowConfirmation([&] {
    TDriver d(&c);
    // The box has the focus as soon as the dialog opens.
    ASSERT_EQ(c.ActiveControl(), c.checkBox_FormatDisk);
    d.Key(VK_SPACE);
    EXPECT_TRUE(c.checkBox_FormatDisk->Checked());
    EXPECT_TRUE(c.img_checkBoxFormatDisk_checkedNormal->Visible());
    // Enter while the box has the focus does not act as OK.
    d.Enter();
    EXPECT_FALSE(Closing(&c)) << "Enter on the box is not OK";
    d.Tab();
    EXPECT_EQ(c.ActiveControl(), c.btn_OK);
    d.Enter();
    EXPECT_TRUE(Closing(&c));
  });
  // OK reached from the keyboard sets the flag.
  EXPECT_EQ(form_Main->formatConfirmed, 1);
}

TEST_F(DialogTest, TheDisabledOkIgnoresHoverAndClicksUntilTheBoxIsTicked) {
  StartWithoutAutomaticAnswers();
  Tform_ConfirmFormat& c = *form_ConfirmFormat;
  form_Main->formatConfirmed = 0;
  ShowConfirmation([&] {
    TDriver d(&c);
    d.MoveTo("img_btnOK_Normal");
    EXPECT_EQ(Look(&c, "btnOK"), (ButtonLook{false, clBtnShadow}));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    // While OK is disabled, neither a click on its label nor a direct handler call closes the
    // dialog, and the handler leaves no trace line.
    d.Click("lab_btnOK");
    c.btn_OKClick(&c);
    EXPECT_FALSE(Closing(&c));
    EXPECT_FALSE(Traced("Tform_ConfirmFormat::btn_OKClick"));

    // Ticking the box enables OK with its normal look, and hover works from then on.
    d.Click("lab_checkBoxFormatDisk");
    EXPECT_EQ(Look(&c, "btnOK"), (ButtonLook{false, clBtnFace}));
    d.MoveTo("img_btnOK_Normal");
    EXPECT_EQ(Look(&c, "btnOK"), (ButtonLook{true, clBtnHighlight}));
    d.Click("lab_btnOK");
    EXPECT_TRUE(Closing(&c));
  });
  EXPECT_EQ(form_Main->formatConfirmed, 1);
  EXPECT_TRUE(Traced("Tform_ConfirmFormat::btn_OKClick"));
}

TEST_F(DialogTest, TheFormatBoxTogglesFromItsLabelOrOverPictureWithItsOwnHover) {
  StartWithoutAutomaticAnswers();
  Tform_ConfirmFormat& c = *form_ConfirmFormat;
  auto shown = [&] {
    std::vector<std::string> names;
    for (TImage* p : {c.img_checkBoxFormatDisk_checkedNormal, c.img_checkBoxFormatDisk_checkedOver,
                      c.img_checkBoxFormatDisk_uncheckedNormal, c.img_checkBoxFormatDisk_uncheckedOver}) {
      if (p->Visible()) names.push_back(p->Name());
    }
    return names;
  };
  using Names = std::vector<std::string>;
  ShowConfirmation([&] {
    TDriver d(&c);
    d.MoveTo("img_checkBoxFormatDisk_uncheckedNormal");
    EXPECT_EQ(shown(), Names{"img_checkBoxFormatDisk_uncheckedOver"});
    EXPECT_EQ(c.lab_checkBoxFormatDisk->Font()->Color(), clBtnHighlight);
    EXPECT_EQ(Screen->Cursor(), crHandPoint);
    d.MoveTo(kBackgroundX, kBackgroundY);
    EXPECT_EQ(shown(), Names{"img_checkBoxFormatDisk_uncheckedNormal"});
    EXPECT_EQ(c.lab_checkBoxFormatDisk->Font()->Color(), clBtnFace);
    EXPECT_EQ(Screen->Cursor(), crDefault);

    // A click on the Over picture ticks the box; the ticked Over picture then shows because the
    // pointer is still there.
    d.Click("img_checkBoxFormatDisk_uncheckedOver");
    EXPECT_TRUE(c.checkBox_FormatDisk->Checked());
    EXPECT_TRUE(c.btn_OK->Enabled());
    EXPECT_EQ(shown(), Names{"img_checkBoxFormatDisk_checkedOver"}) << "the pointer still hovers the ticked box";
    d.MoveTo(kBackgroundX, kBackgroundY);
    EXPECT_EQ(shown(), Names{"img_checkBoxFormatDisk_checkedNormal"});
    // Hovering the label also shows the box's Over picture.
    d.MoveTo("lab_checkBoxFormatDisk");
    EXPECT_EQ(shown(), Names{"img_checkBoxFormatDisk_checkedOver"});
    d.MoveTo(kBackgroundX, kBackgroundY);
    EXPECT_EQ(shown(), Names{"img_checkBoxFormatDisk_checkedNormal"});

    // Clicking the label again unticks the box and disables OK, and the unticked Normal picture
    // shows even though the pointer is on the label.
    d.Click("lab_checkBoxFormatDisk");
    EXPECT_FALSE(c.checkBox_FormatDisk->Checked());
    EXPECT_FALSE(c.btn_OK->Enabled());
    EXPECT_EQ(shown(), Names{"img_checkBoxFormatDisk_uncheckedNormal"});
    c.btn_CancelClick(&c);
  });
}

TEST_F(DialogTest, AMessageShownOverTheModalProgressDialogReturnsToIt) {
  StartWithoutAutomaticAnswers();
  Tform_ApplyProgress& p = *form_ApplyProgress;
  // The progress bar runs from 0 to 320.
  EXPECT_EQ(p.ProgressBar1->Min(), 0);
  EXPECT_EQ(p.ProgressBar1->Max(), 320);
  WhileShown(
      &p, [&] { p.ShowModal(); },
      [&] {
        ShowMessage(str_Msg15, 1, [&] {
          // The message is stacked over the progress dialog, which stays visible but takes no
          // input.
          EXPECT_EQ(Application->ModalForms(), (std::vector<TForm*>{&p, form_MessageBox}));
          EXPECT_TRUE(p.Visible());
          EXPECT_FALSE(p.AcceptsInput());
          TDriver(form_MessageBox).Click("lab_btnOK");
        });
        // After OK, only the progress dialog is modal again and takes input, while the main window
        // still does not.
        EXPECT_EQ(Application->ModalForms(), std::vector<TForm*>{&p});
        EXPECT_TRUE(p.Visible());
        EXPECT_TRUE(p.AcceptsInput());
        EXPECT_FALSE(form_Main->AcceptsInput());
        p.Close();
      });
  // Closing the progress dialog empties the modal stack and gives the main window its input back.
  EXPECT_TRUE(Application->ModalForms().empty());
  EXPECT_TRUE(form_Main->AcceptsInput());
}

}  // namespace
