/*
 * Tests how the toolkit routes pointer, click and focus events, using a fixture that loads JSON
 * layouts onto a form and drives input with driver_. InputEventsTest binds handler names to
 * recorders that append "<event> <control>" to log_, and each test compares the logged sequence.
 * RestingPointerTest keeps the row from the grid's last move and records it at each click. This
 * checks that a press refreshes the hit test after the grid changed under a still pointer. Other
 * tests cover hit tests clipped by window regions, the first focus on activation, and modal forms
 * holding input.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "toolkit/grid.h"
#include "toolkit/std_controls.h"
#include "toolkit/timer.h"
#include "toolkit_fixture.h"

namespace {

// Every handler logs "<event> <control>"; each event is registered under its own name.
class InputEventsTest : public ToolkitTest {
 public:
  // Each recorder is owned through unique_ptr so its address survives growth of recorders_,
  // because handlers_ is given the raw pointer.
  struct Recorder {
    std::string event;
    std::vector<std::string>* log;
    void Call(TObject* s) { log->push_back(event + " " + dynamic_cast<TComponent*>(s)->Name()); }
  };
  void SetUp() override {
    // Move is registered apart from these because its handler also takes the shift state and
    // coordinates.
    for (const char* event : {"Enter", "Leave", "Click", "DblClick"}) {
      recorders_.push_back(std::make_unique<Recorder>(Recorder{event, &log_}));
      handlers_.Add(event, recorders_.back().get(), &Recorder::Call);
    }
    handlers_.Add("Move", this, &InputEventsTest::Move);
  }
  // Coordinates arrive relative to the control: the pointer at 20,20 over an image at 10,10 logs
  // 10,10.
  void Move(TObject* sender, TShiftState, int x, int y) {
    log_.push_back("Move " + dynamic_cast<TComponent*>(sender)->Name() + " " + std::to_string(x) + "," +
                   std::to_string(y));
  }
  // The button's Enabled is read at the moment of the enter, so entering while it is disabled
  // swaps nothing.
  void SwapIfUsable(TObject* sender) {
    if (Get<TButton>("real")->Enabled()) Swap(sender);
  }
  void Swap(TObject*) {
    Get<TImage>("normal")->Hide();
    Get<TImage>("over")->Show();
  }
  // Names the control and wires all five events to the names registered in SetUp; the caller adds
  // the rest of the object.
  static std::string Events(const std::string& name) {
    return R"("name": ")" + name +
           R"(", "OnMouseEnter": "Enter", "OnMouseLeave": "Leave", "OnClick": "Click", "OnDblClick": "DblClick",
               "OnMouseMove": "Move")";
  }
  std::vector<std::unique_ptr<Recorder>> recorders_;
};

TEST_F(InputEventsTest, PointerMovesRaiseLeaveThenEnterThenMoveOnTheTopmostControl) {
  // The label covers 60..90 by 20..40 inside the image's 10..110 by 10..60; it comes later in the
  // list and is the topmost control.
  Load(R"({"class": "TImage", )" + Events("below") + R"(, "Left": 10, "Top": 10, "Width": 100, "Height": 50},
          {"class": "TLabel", )" +
       Events("above") + R"(, "Left": 60, "Top": 20, "Width": 30, "Height": 20,
           "AutoSize": false})");
  driver_.MoveTo(20, 20);
  // Trace: 70,25 leaves the image for the label and logs Move above 10,5 (70-60, 25-20); then
  // 200,200 is outside both, so it gives only Leave above.
  driver_.MoveTo(70, 25);
  driver_.MoveTo(200, 200);
  EXPECT_EQ(log_, (std::vector<std::string>{"Enter below", "Move below 10,10", "Leave below", "Enter above",
                                            "Move above 10,5", "Leave above"}));
}

TEST_F(InputEventsTest, ClickNeedsDownAndUpOnTheSameControlAndTwoQuickClicksMakeADoubleClick) {
  Load(R"({"class": "TImage", )" + Events("a") + R"(, "Left": 0, "Top": 0, "Width": 50, "Height": 50},
          {"class": "TImage", )" +
       Events("b") + R"(, "Left": 100, "Top": 0, "Width": 50, "Height": 50})");
  // Keeps entries with a Click or DblClick prefix (rfind at 0 is a prefix test) and clears the
  // log, so each check sees only what followed the previous one.
  auto clicks = [&] {
    std::vector<std::string> out;
    for (const auto& e : log_) {
      if (e.rfind("Click", 0) == 0 || e.rfind("DblClick", 0) == 0) out.push_back(e);
    }
    log_.clear();
    return out;
  };
  driver_.Press(10, 10);
  driver_.Release(120, 10);
  EXPECT_TRUE(clicks().empty()) << "released over another control";
  // Waits past the double-click interval so the next click cannot pair with the release above.
  platform::Sleep(kDoubleClickMs + 1);

  driver_.ClickAt(10, 10);
  // One pixel away and within the interval, the second click logs DblClick alone, not a second
  // Click.
  driver_.ClickAt(11, 11);
  EXPECT_EQ(clicks(), (std::vector<std::string>{"Click a", "DblClick a"}));

  driver_.ClickAt(10, 10);
  platform::Sleep(kDoubleClickMs + 1);
  driver_.ClickAt(10, 10);
  EXPECT_EQ(clicks(), (std::vector<std::string>{"Click a", "Click a"}));

  driver_.ClickAt(10, 10, TMouseButton::mbRight);
  EXPECT_TRUE(clicks().empty()) << "the right button does not click";
}

TEST_F(InputEventsTest, DisabledAndHiddenControlsLetTheMouseThrough) {
  // The disabled and the hidden image lie above base and cover it exactly, so every event must
  // fall through to base.
  Load(R"({"class": "TImage", )" + Events("base") + R"(, "Left": 0, "Top": 0, "Width": 100, "Height": 100},
          {"class": "TImage", )" +
       Events("off") + R"(, "Left": 0, "Top": 0, "Width": 100, "Height": 100,
           "Enabled": false},
          {"class": "TImage", )" +
       Events("gone") + R"(, "Left": 0, "Top": 0, "Width": 100, "Height": 100,
           "Visible": false})");
  driver_.ClickAt(50, 50);
  // One ClickAt gives Enter and Move before Click, so it moves the pointer to the point first.
  EXPECT_EQ(log_, (std::vector<std::string>{"Enter base", "Move base 50,50", "Click base"}));
}

TEST_F(InputEventsTest, OnlyTheRoundedRegionTakesTheMouse) {
  Load(R"({"class": "TImage", )" + Events("bg") + R"(, "Left": 0, "Top": 0, "Width": 400, "Height": 300})");
  form_->SetWindowRegion(TWindowRegion{0, 0, 400, 300, 40, 40});
  // The rounded region drops the extreme corners, (1,1) and (398,298), but keeps the top edge at
  // (20,1) and the middle.
  EXPECT_EQ(form_->ControlAt(1, 1), nullptr) << "the corner lies outside the ellipse";
  EXPECT_EQ(form_->ControlAt(20, 1)->Name(), "bg");
  EXPECT_EQ(form_->ControlAt(398, 298), nullptr);
  EXPECT_EQ(form_->ControlAt(200, 150)->Name(), "bg");
  driver_.MoveTo(1, 1);
  // The pointer in an excluded corner enters nothing.
  EXPECT_TRUE(log_.empty());
}

TEST_F(InputEventsTest, AChildWindowsRegionClipsWhatTakesTheMouse) {
  Load(R"({"class": "TImage", )" + Events("page") + R"(, "Left": 0, "Top": 0, "Width": 400, "Height": 300},
          {"class": "TPanel", "name": "panel", "Left": 30, "Top": 100, "Width": 135, "Height": 44, "children": [
            {"class": "TImage", )" +
       Events("button") + R"(, "Left": 0, "Top": 0, "Width": 135, "Height": 44}]})");
  // The region keeps 34 of the panel's 44 rows: form y 140 is panel y 40, below the region, and
  // 31,101 is the panel's 1,1, outside its rounded corner.
  Get<TPanel>("panel")->SetWindowRegion(TWindowRegion{0, 0, 135, 34, 15, 15});
  EXPECT_EQ(form_->ControlAt(100, 120)->Name(), "button");
  EXPECT_EQ(form_->ControlAt(100, 140)->Name(), "page") << "below the panel's region";
  EXPECT_EQ(form_->ControlAt(31, 101)->Name(), "page") << "outside the rounded corner";
}

TEST_F(InputEventsTest, ThePictureThatAppearsUnderAStillPointerIsEnteredAtIdle) {
  handlers_.Add("Swap", this, &InputEventsTest::Swap);
  Load(R"({"class": "TImage", )" + Events("over") + R"(, "Left": 0, "Top": 0, "Width": 50, "Height": 50,
           "Visible": false},
          {"class": "TImage", "name": "normal", "OnMouseEnter": "Swap", "Left": 0, "Top": 0, "Width": 50,
           "Height": 50})");
  driver_.MoveTo(10, 10);
  ASSERT_FALSE(log_.empty());
  // normal has no logging handlers, so a first entry "Enter over" shows the image that Swap
  // revealed was entered without another move.
  EXPECT_EQ(log_.front(), "Enter over") << "the hover picture shown by the enter handler is entered at once";
}

// A grid that keeps the cell its last mouse move found, as the wizard's lists do, and clicks that
// cell: a press must tell it where the pointer is, also when the pointer has not moved since.
class RestingPointerTest : public ToolkitTest {
 public:
  void SetUp() override {
    handlers_.Add("Move", this, &RestingPointerTest::Move);
    handlers_.Add("Click", this, &RestingPointerTest::Click);
    handlers_.Add("Leave", this, &RestingPointerTest::Leave);
    Load(R"({"class": "TImage", "name": "background", "Left": 0, "Top": 0, "Width": 400, "Height": 300},
            {"class": "TStringGrid", "name": "grid", "Left": 10, "Top": 10, "Width": 120, "Height": 100,
             "ColCount": 1, "RowCount": 20, "DefaultColWidth": 100, "OnMouseMove": "Move", "OnMouseLeave": "Leave", "OnClick": "Click"})");
    grid_ = Get<TStringGrid>("grid");
  }
  void Move(TObject*, TShiftState, int x, int y) {
    int col = -1;
    grid_->MouseToCell(x, y, col, hover_row_);
  }
  void Leave(TObject*) { hover_row_ = -1; }
  void Click(TObject*) { clicked_.push_back(hover_row_); }
  // The form coordinates of the middle of a row shown at `line` (0: the top one).
  TPoint Line(int line) const { return grid_->ClientToForm({50, line * 25 + 12}); }

  TStringGrid* grid_ = nullptr;
  int hover_row_ = -1;
  std::vector<int> clicked_;
};

TEST_F(RestingPointerTest, APressActsOnTheRowUnderTheRestingPointerAfterTheListChangedBeneathIt) {
  const TPoint at = Line(1);
  struct Case {
    const char* what;
    std::function<void()> change;  // what happens beneath the resting pointer
    int row;                       // the row under it afterwards
  };
  const Case cases[] = {
      {"a wheel turn towards the user scrolls three rows", [&] { driver_.Wheel(at.X, at.Y, -1); }, 4},
      {"the scroll bar's page down", [&] { grid_->SetTopRow(grid_->TopRow() + grid_->VisibleRowCount()); }, 5},
      {"the grid enabled under the pointer",
       [&] {
         grid_->SetEnabled(false);
         // Moving away and back while disabled leaves the pointer where it was, but the grid
         // receives no move, so hover_row_ stays -1 unless the press refreshes it.
         driver_.MoveTo(at.X + 1, at.Y);
         driver_.MoveTo(at.X, at.Y);
         grid_->SetEnabled(true);
       },
       1},
      {"the grid shown under the pointer",
       [&] {
         grid_->Hide();
         driver_.MoveTo(at.X + 1, at.Y);
         driver_.MoveTo(at.X, at.Y);
         grid_->Show();
         grid_->SetTopRow(7);
       },
       8},
  };
  for (const Case& c : cases) {
    // The pause stops this case's click from pairing with the previous case's click into a double
    // click.
    platform::Sleep(kDoubleClickMs + 1);  // each click a single one
    grid_->SetTopRow(0);
    hover_row_ = -1;
    driver_.MoveTo(at.X, at.Y);
    c.change();
    // Cleared after the change, so only the click's row is compared.
    clicked_.clear();
    driver_.ClickAt(at.X, at.Y);
    EXPECT_EQ(clicked_, std::vector<int>{c.row}) << c.what;
  }
}

// The framework makes the first tab stop that can take the focus the active control of a form that
// becomes active with none; a focus that the show handler set stays. A modal form takes the focus
// as its display starts, and the form below keeps its own when the modal one closes.
TEST_F(ToolkitTest, AFormThatBecomesActiveWithoutAFocusedControlFocusesItsFirstTabStop) {
  auto* main_form = form_;
  main_form->Hide();
  // hidden, off and no_stop each fail one condition for a tab stop, which leaves first, at
  // TabOrder 3, as the first tab stop.
  Load(R"({"class": "TButton", "name": "hidden", "Left": 0, "Top": 0, "Width": 10, "Height": 10, "Visible": false,
           "TabOrder": 0},
          {"class": "TButton", "name": "off", "Left": 0, "Top": 20, "Width": 10, "Height": 10, "Enabled": false,
           "TabOrder": 1},
          {"class": "TEdit", "name": "no_stop", "Left": 0, "Top": 40, "Width": 10, "Height": 10, "TabStop": false,
           "TabOrder": 2},
          {"class": "TButton", "name": "first", "Left": 0, "Top": 60, "Width": 10, "Height": 10, "TabOrder": 3},
          {"class": "TButton", "name": "second", "Left": 0, "Top": 80, "Width": 10, "Height": 10, "TabOrder": 4})");
  ASSERT_NE(main_form->ActiveControl(), nullptr);
  EXPECT_EQ(main_form->ActiveControl()->Name(), "first");
  // second is focused now so the end of the test can check that it survives the dialog.
  Get<TButton>("second")->SetFocus();

  auto* dialog = new TestForm(&app_);
  // The layout names no picture, and the loader throws for any picture asked for.
  LoadLayout(*dialog,
             R"({"class": "TestForm", "name": "form_Dialog", "Width": 100, "Height": 100, "children": [
                   {"class": "TCheckBox", "name": "tick", "Left": 0, "Top": 0, "Width": 10, "Height": 10},
                   {"class": "TEdit", "name": "text", "Left": 0, "Top": 20, "Width": 10, "Height": 10}]})",
             "dialog.json", handlers_, [](const std::string& f) -> std::shared_ptr<const TPictureFile> {
               throw EPictureError("no picture " + f);
             });
  auto* text = dynamic_cast<TEdit*>(dialog->FindComponent("text"));
  std::vector<std::string> focused;
  // Posted, it runs inside ShowModal's loop, reads the dialog's focus and closes the dialog, which
  // ends ShowModal.
  auto record = [&] {
    focused.push_back(dialog->ActiveControl() ? dialog->ActiveControl()->Name() : "(none)");
    dialog->Close();
  };
  app_.Post(record);
  dialog->ShowModal();
  // Set between the two showings, so only the second one finds its focus already chosen.
  dialog->OnShow = [&](TObject*) { text->SetFocus(); };
  app_.Post(record);
  dialog->ShowModal();
  EXPECT_EQ(focused, (std::vector<std::string>{"tick", "text"})) << "the show handler's focus stays";
  EXPECT_EQ(main_form->ActiveControl()->Name(), "second") << "the window below keeps its focus";
}

// A skinned button: its normal picture gives way to the hover picture, which takes the click, on
// enter, but only while the real button is enabled. Enabled under a resting pointer, it takes the
// first click without a move, as the user sees a usable button there.
TEST_F(InputEventsTest, APictureUnderARestingPointerIsEnteredAnewAtAPressOnceTheWindowChanged) {
  handlers_.Add("SwapIfUsable", this, &InputEventsTest::SwapIfUsable);
  // real starts disabled, so entering normal first swaps nothing.
  Load(R"({"class": "TButton", "name": "real", "Left": 300, "Top": 0, "Width": 50, "Height": 20, "Enabled": false},
          {"class": "TImage", )" +
       Events("over") + R"(, "Left": 0, "Top": 0, "Width": 50, "Height": 50, "Visible": false},
          {"class": "TImage", "name": "normal", "OnMouseEnter": "SwapIfUsable", "Left": 0, "Top": 0, "Width": 50,
           "Height": 50})");
  driver_.MoveTo(10, 10);
  ASSERT_TRUE(Get<TImage>("normal")->Visible()) << "the button is not usable yet";
  Get<TButton>("real")->SetEnabled(true);
  log_.clear();
  // The press re-enters normal now that the button is enabled; Swap shows over, which is entered,
  // moved over and clicked.
  driver_.ClickAt(10, 10);
  EXPECT_EQ(log_, (std::vector<std::string>{"Enter over", "Move over 10,10", "Click over"}));
  log_.clear();
  platform::Sleep(kDoubleClickMs + 1);
  driver_.ClickAt(10, 10);
  // Nothing has changed since the last click, so no new Enter appears.
  EXPECT_EQ(log_, (std::vector<std::string>{"Move over 10,10", "Click over"})) << "nothing changed since";
}

TEST_F(InputEventsTest, AModalWindowTakesTheInputOfTheOthers) {
  Load(R"({"class": "TImage", )" + Events("main") + R"(, "Left": 0, "Top": 0, "Width": 100, "Height": 100})");
  auto* dialog = new TestForm(&app_);
  TTimer* probe = new TTimer(&app_);
  probe->SetInterval(10);
  probe->OnTimer = [&](TObject*) {
    // Disabled first so the timer acts only once; it fires inside the dialog's modal loop.
    probe->SetEnabled(false);
    driver_.ClickAt(50, 50);
    dialog->Close();
  };
  dialog->ShowModal();
  // The click made while the dialog was modal reached nothing on the main form.
  EXPECT_TRUE(log_.empty());
  driver_.ClickAt(50, 50);
  EXPECT_FALSE(log_.empty());
}

// A window under the innermost modal one is disabled, as the platform disables a modal window's
// owners: a close from the desktop, a click or a key aimed at it does nothing but bring the modal
// window to the front. The modal window itself closes from the desktop as by its own Close.
TEST_F(InputEventsTest, InputAimedAtAWindowUnderAModalOneOnlyBringsTheModalOneToTheFront) {
  Load(R"({"class": "TButton", )" + Events("main") + R"(, "Left": 0, "Top": 0, "Width": 100, "Height": 100})");
  Get<TButton>("main")->SetFocus();
  // Stands in for the dialog's platform window and counts BringToFront calls.
  struct CountingWindow : TFormWindow {
    int raised = 0;
    void StartMoveByCaption() override {}
    void BringToFront() override { ++raised; }
  } window;
  auto* dialog = new TestForm(&app_);
  dialog->SetWindow(&window);
  struct Case {
    const char* what;
    std::function<void()> act;
  } const cases[] = {
      {"a close from the desktop", [&] { form_->CloseFromDesktop(); }},
      {"a click", [&] { driver_.ClickAt(50, 50); }},
      {"a key", [&] { driver_.Key(VK_SPACE); }},
  };
  int raised = 0;
  app_.Post([&] {
    for (const Case& c : cases) {
      log_.clear();
      c.act();
      // Each act aimed at the main form must raise the dialog exactly once more, log nothing, and
      // leave both forms as they were.
      EXPECT_EQ(window.raised, ++raised) << c.what;
      EXPECT_TRUE(log_.empty()) << c.what << ": " << log_.front();
      EXPECT_TRUE(form_->Visible()) << c.what;
      EXPECT_TRUE(dialog->Modal() && dialog->ModalResult() == mrNone) << c.what;
    }
    // The dialog's own desktop close ends its modal loop, so ShowModal returns.
    dialog->CloseFromDesktop();
  });
  dialog->ShowModal();
  EXPECT_EQ(window.raised, raised) << "the modal window's own close brings nothing to the front";
  EXPECT_FALSE(dialog->Visible());
  form_->CloseFromDesktop();
  EXPECT_FALSE(form_->Visible()) << "without a modal window above, the close is the form's own";
  // Detaches the local window from the dialog before the window goes out of scope.
  dialog->SetWindow(nullptr);
}

}  // namespace
