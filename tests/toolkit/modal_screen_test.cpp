// Modal dialogs on a real X server, with and without a window manager: the first click on a
// freshly shown dialog acts, the keyboard comes back to the window below when it closes, and a
// minimise takes both windows away until the program is restored.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../support/gui_environment.h"
#include "../support/window_manager.h"
#include "platform/clock.h"
#include "platform/thread.h"
#include "platform/window_registry.h"
#include "toolkit/presenter.h"
#include "toolkit/std_controls.h"
#include "toolkit/timer.h"
#include "x_probe.h"

namespace {

// Polls in real time: the program's loop runs on the test's main thread meanwhile.
bool Eventually(const std::function<bool()>& done, int timeout_ms = 5000) {
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

constexpr int kMainWidth = 500, kMainHeight = 300;
constexpr int kDialogWidth = 253, kDialogHeight = 220;
// The dialog's Cancel picture, and where the dialog stands on the main window (centred on it).
constexpr int kCancelLeft = 18, kCancelTop = 178, kCancelWidth = 100, kCancelHeight = 30;
constexpr int kDialogOnMainX = (kMainWidth - kDialogWidth) / 2, kDialogOnMainY = (kMainHeight - kDialogHeight) / 2;

// A dialog as the program's are made: a background, and an image button whose hover picture
// replaces the normal one on enter and takes the click. Enter closes it too.
class TDialog : public TForm {
 public:
  explicit TDialog(TComponent* owner) : TForm(owner) {
    SetCaption("Dialog");
    SetBounds(0, 0, kDialogWidth, kDialogHeight);
    SetPosition(TPosition::poMainFormCenter);
    SetColor(clBlue);
    SetWindowRegion(TWindowRegion{0, 0, kDialogWidth, kDialogHeight, 15, 15});
    SetKeyPreview(true);
    auto* background = Add(0, 0, kDialogWidth, kDialogHeight);
    normal_ = Add(kCancelLeft, kCancelTop, kCancelWidth, kCancelHeight);
    over_ = Add(kCancelLeft, kCancelTop, kCancelWidth, kCancelHeight);
    over_->SetVisible(false);
    normal_->OnMouseEnter = [this](TObject*) {
      normal_->SetVisible(false);
      over_->SetVisible(true);
      hovered = true;
    };
    over_->OnMouseLeave = [this](TObject*) {
      over_->SetVisible(false);
      normal_->SetVisible(true);
    };
    over_->OnClick = [this](TObject*) { Close(); };
    background->OnMouseMove = [this](TObject*, TShiftState, int, int) {
      if (over_->Visible()) over_->OnMouseLeave(over_);
    };
    background->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { StartMoveByCaption(); };
    OnKeyPress = [this](TObject*, char16_t& key) {
      if (key == 13) Close();
    };
    OnShow = [this](TObject*) {
      over_->SetVisible(false);
      normal_->SetVisible(true);
      hovered = false;
    };
  }
  std::string ClassName() const override { return "TDialog"; }
  std::atomic<bool> hovered{false};

 private:
  TImage* Add(int x, int y, int w, int h) {
    auto* image = new TImage(this);
    image->SetParent(this);
    image->SetBounds(x, y, w, h);
    return image;
  }
  TImage* normal_;
  TImage* over_;
};

// The program's main window: a picture that opens the dialog modally, and an edit with the focus.
class TMainWindow : public TForm {
 public:
  explicit TMainWindow(TComponent* owner) : TForm(owner) {
    SetCaption("Main");
    SetBounds(0, 0, kMainWidth, kMainHeight);
    SetPosition(TPosition::poScreenCenter);
    SetColor(clRed);
    SetWindowRegion(TWindowRegion{0, 0, kMainWidth, kMainHeight, 15, 15});
    opener = new TImage(this);
    opener->SetParent(this);
    opener->SetBounds(20, 250, 60, 30);
    opener->OnClick = [this](TObject*) { OpenDialog(); };
    edit = new TEdit(this);
    edit->SetParent(this);
    edit->SetBounds(300, 20, 150, 22);
  }
  std::string ClassName() const override { return "TMainWindow"; }

  void OpenDialog() {
    ++dialog_shows;
    dialog->ShowModal();
    ++dialogs_closed;
  }

  TDialog* dialog = nullptr;
  TImage* opener;
  TEdit* edit;
  std::atomic<int> dialogs_closed{0};
  std::atomic<int> dialog_shows{0};
};

// Parameter: whether a window manager runs.
class ModalScreenTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    SKIP_WITHOUT_DISPLAY();
    if (GetParam()) {
      std::string error;
      // Before the presenter: SDL learns at its start whether a manager runs.
      manager_ = WindowManager::Start(error);
      if (!manager_) GTEST_SKIP() << error;
    }
    platform::MarkMainThread();
    app_ = std::make_unique<TApplication>();
    app_->CreateForm(main_);
    app_->CreateForm(main_->dialog);
    presenter_ = std::make_unique<TScreenPresenter>(*app_);
    probe_ = std::make_unique<XProbe>();
    main_->Show();
    main_->edit->SetFocus();
  }
  void TearDown() override {
    presenter_.reset();
    app_.reset();
    probe_.reset();
    manager_.reset();
  }

  // Runs the program's loop on this thread while `user` acts on another, as a person at the
  // screen would. Nothing but the user's input and the program's own work wakes the loop.
  void RunWhileUserActs(const std::function<void()>& user) {
    std::atomic<bool> done{false};
    platform::Thread user_thread("user", [&] {
      user();
      done = true;
      // A dialog the user could not close is closed here, so that the test ends.
      app_->Post([this] {
        if (main_->dialog->Modal()) main_->dialog->Close();
      });
    });
    while (!done) app_->HandleMessage();
    user_thread.Join();
  }

  // Screen position of a point of a window found by its title.
  bool ScreenPoint(const std::string& title, int x, int y, int& screen_x, int& screen_y) {
    const unsigned long window = probe_->FindByTitle(title);
    if (!window || !probe_->Viewable(window) || !probe_->Origin(window, screen_x, screen_y)) return false;
    screen_x += x;
    screen_y += y;
    return true;
  }
  bool DialogShown() {
    const unsigned long window = probe_->FindByTitle("Dialog");
    return window && probe_->Viewable(window);
  }
  void Click(int screen_x, int screen_y) {
    probe_->MovePointer(screen_x, screen_y);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    probe_->Button(1, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    probe_->Button(1, false);
  }
  std::string EditText() {
    std::string text;
    app_->Synchronize([&] { text = main_->edit->Text(); });
    return text;
  }
  static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  void Type(const std::string& keys) {
    for (char c : keys) probe_->Key(std::string(1, c));
  }

  std::unique_ptr<WindowManager> manager_;
  std::unique_ptr<TApplication> app_;
  TMainWindow* main_ = nullptr;
  std::unique_ptr<TScreenPresenter> presenter_;
  std::unique_ptr<XProbe> probe_;
};

TEST_P(ModalScreenTest, OneClickOnAFreshDialogsButtonActs) {
  enum class Approach { kOneStep, kSmallSteps, kResting };
  struct Case {
    const char* what;
    Approach approach;
  };
  const Case cases[] = {{"the pointer moved onto the button in one step", Approach::kOneStep},
                        {"the pointer moved onto the button in small steps", Approach::kSmallSteps},
                        {"the pointer resting where the button appears", Approach::kResting}};
  RunWhileUserActs([&] {
    int main_x = 0, main_y = 0;
    ASSERT_TRUE(Eventually([&] { return ScreenPoint("Main", 0, 0, main_x, main_y); }));
    const int button_x = main_x + kDialogOnMainX + kCancelLeft + kCancelWidth / 2;
    const int button_y = main_y + kDialogOnMainY + kCancelTop + kCancelHeight / 2;
    int closed = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      if (c.approach == Approach::kResting) {
        probe_->MovePointer(button_x, button_y);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        app_->Post([this] { main_->OpenDialog(); });
      } else {
        // The dialog opens from a click on the main window, as the program's do.
        Click(main_x + 50, main_y + 265);
      }
      ASSERT_TRUE(Eventually([&] { return DialogShown(); }));
      if (c.approach == Approach::kOneStep) probe_->MovePointer(button_x, button_y);
      if (c.approach == Approach::kSmallSteps) {
        const int from_x = main_x + 50, from_y = main_y + 265;
        for (int step = 1; step <= 25; ++step) {
          probe_->MovePointer(from_x + (button_x - from_x) * step / 25, from_y + (button_y - from_y) * step / 25);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      }
      ASSERT_TRUE(Eventually([&] { return main_->dialog->hovered.load(); })) << "the button shows its hover look";
      Click(button_x, button_y);
      ASSERT_TRUE(Eventually([&] { return main_->dialogs_closed == closed + 1; }, 3000))
          << "one click on the hovered button closes the dialog";
      ++closed;
      ASSERT_TRUE(Eventually([&] { return !DialogShown(); }));
      // The next click on the opener is a click of its own, not the second of a double click.
      std::this_thread::sleep_for(std::chrono::milliseconds(kDoubleClickMs + 100));
    }
  });
}

TEST_P(ModalScreenTest, KeysReachTheMainWindowAfterADialogClosesAndAfterAClick) {
  RunWhileUserActs([&] {
    int main_x = 0, main_y = 0;
    ASSERT_TRUE(Eventually([&] { return ScreenPoint("Main", 0, 0, main_x, main_y); }));
    Click(main_x + 50, main_y + 265);
    ASSERT_TRUE(Eventually([&] { return DialogShown(); }));
    // The dialog has the keyboard: Enter closes it.
    ASSERT_TRUE(Eventually([&] { return probe_->FocusedWindow() == probe_->FindByTitle("Dialog"); }));
    probe_->Key("Return");
    ASSERT_TRUE(Eventually([&] { return main_->dialogs_closed == 1; }));
    Type("123");
    EXPECT_TRUE(Eventually([&] { return EditText() == "123"; }))
        << EditText() << std::hex << " " << probe_->FocusedWindow() << " " << probe_->FindByTitle("Main");

    // Another client took the keyboard and left it nowhere; a click on the window brings it back.
    probe_->DropFocus();
    Click(main_x + 250, main_y + 150);
    ASSERT_TRUE(Eventually([&] { return probe_->FocusedWindow() == probe_->FindByTitle("Main"); }))
        << std::hex << probe_->FocusedWindow() << " " << probe_->FindByTitle("Main");
    Type("45");
    EXPECT_TRUE(Eventually([&] { return EditText() == "12345"; })) << EditText();
  });
}

// Clicks made while the main thread is busy are handled after it, in order, each judged against the
// windows as they were when it was made: the click on the dialog's Cancel closes it, and the click
// on the main window behind it, made while the dialog was up, does nothing, though the dialog has
// gone by the time it is handled. A click made once the dialog has gone acts.
TEST_P(ModalScreenTest, AClickMadeOnTheWindowBelowADialogDoesNothingWhenHandledAfterTheDialogClosed) {
  RunWhileUserActs([&] {
    int main_x = 0, main_y = 0;
    ASSERT_TRUE(Eventually([&] { return ScreenPoint("Main", 0, 0, main_x, main_y); }));
    Click(main_x + 50, main_y + 265);
    ASSERT_TRUE(Eventually([&] { return DialogShown(); }));
    std::atomic<bool> busy{true};
    app_->Post([&] {
      platform::Sleep(1000);
      busy = false;
    });
    Pause(100);
    Click(main_x + kDialogOnMainX + kCancelLeft + kCancelWidth / 2, main_y + kDialogOnMainY + kCancelTop + 5);
    Click(main_x + 50, main_y + 265);
    ASSERT_TRUE(busy) << "the clicks came after the busy time";
    EXPECT_TRUE(Eventually([&] { return main_->dialogs_closed == 1; }));
    Pause(500);
    EXPECT_EQ(main_->dialog_shows, 1) << "the click made under the dialog acted";
    // The next click on the opener is a click of its own, not the second of a double click.
    Pause(kDoubleClickMs);
    Click(main_x + 50, main_y + 265);
    EXPECT_TRUE(Eventually([&] { return main_->dialog_shows == 2; })) << "a click made afterwards acts";
  });
}

// Pressing on a dialog's background drags it by the pointer's way, from that press; a quick click
// there, handled only after its release (the main thread was busy), moves nothing, also after a
// click on the main window behind it, which only raised the dialog.
TEST_P(ModalScreenTest, ADragMovesADialogFromItsOwnPressAndAClickMovesNothing) {
  RunWhileUserActs([&] {
    int main_x = 0, main_y = 0;
    ASSERT_TRUE(Eventually([&] { return ScreenPoint("Main", 0, 0, main_x, main_y); }));
    Click(main_x + 50, main_y + 265);
    ASSERT_TRUE(Eventually([&] { return DialogShown(); }));
    const unsigned long dialog = probe_->FindByTitle("Dialog");
    int x0 = 0, y0 = 0;
    ASSERT_TRUE(probe_->Origin(dialog, x0, y0));
    // A point of the background, clear of the button.
    const int grip_x = 200, grip_y = 40;

    Click(main_x + 20, main_y + 20);
    std::atomic<bool> busy{true};
    app_->Post([&] {
      platform::Sleep(600);
      busy = false;
    });
    Pause(100);
    probe_->MovePointer(x0 + grip_x, y0 + grip_y);
    probe_->Button(1, true);
    probe_->Button(1, false);
    ASSERT_TRUE(busy) << "the click came after the busy time";
    ASSERT_TRUE(Eventually([&] { return !busy; }));
    Pause(300);
    probe_->MovePointer(x0 + grip_x + 60, y0 + grip_y + 30);
    Pause(500);
    int x = 0, y = 0;
    ASSERT_TRUE(probe_->Origin(dialog, x, y));
    EXPECT_EQ(x, x0);
    EXPECT_EQ(y, y0) << "the dialog followed the pointer after a click";

    probe_->MovePointer(x0 + grip_x, y0 + grip_y);
    Pause(100);
    probe_->Button(1, true);
    Pause(200);
    for (int step = 1; step <= 10; ++step) {
      probe_->MovePointer(x0 + grip_x + 4 * step, y0 + grip_y + 3 * step);
      Pause(20);
    }
    Pause(200);
    probe_->Button(1, false);
    EXPECT_TRUE(Eventually([&] { return probe_->Origin(dialog, x, y) && x == x0 + 40 && y == y0 + 30; }, 3000))
        << "the dialog stands at " << x << "," << y << ", not " << x0 + 40 << "," << y0 + 30;
  });
}

// Minimising the program with a dialog open over the main window. The desktop's iconify of either
// window (a task bar, the window menu) takes every window of the program away until the desktop or
// the program brings it back, as the program's own minimise does; without a window manager the
// minimised bar at the bottom left stands for the program, and a click on it brings the program
// back. The dialog's modal loop and the timers run on meanwhile. Restored, the dialog is above
// its owner with the keyboard, and a click on the owner only raises the dialog.
TEST_P(ModalScreenTest, AMinimisedProgramStaysOffTheDesktopUntilRestoredAndRunsOn) {
  enum class Minimise { kDesktopIconifiesMain, kDesktopIconifiesDialog, kProgram };
  enum class Restore { kDesktopActivatesMain, kSecondStart, kClickOnTheBar };
  struct Case {
    const char* what;
    Minimise minimise;
    Restore restore;
  };
  const std::vector<Case> cases =
      GetParam() ? std::vector<Case>{{"the desktop iconifies the main window, a task bar activates it",
                                      Minimise::kDesktopIconifiesMain, Restore::kDesktopActivatesMain},
                                     {"the desktop iconifies the dialog, a second start restores the program",
                                      Minimise::kDesktopIconifiesDialog, Restore::kSecondStart},
                                     {"the program minimises itself, a task bar activates the main window",
                                      Minimise::kProgram, Restore::kDesktopActivatesMain}}
                 : std::vector<Case>{{"the program minimises itself, a click on the minimised bar brings it back",
                                      Minimise::kProgram, Restore::kClickOnTheBar},
                                     {"the program minimises itself, a second start restores it", Minimise::kProgram,
                                      Restore::kSecondStart}};
  const std::string title = "Minimised test";
  app_->SetTitle(title);
  std::atomic<int> ticks{0};
  TTimer timer(app_.get());
  timer.SetInterval(50);
  timer.OnTimer = [&](TObject*) { ++ticks; };
  auto minimized = [&] {
    bool m = false;
    app_->Synchronize([&] { m = app_->Minimized() && main_->dialog->Modal(); });
    return m;
  };
  RunWhileUserActs([&] {
    int main_x = 0, main_y = 0;
    ASSERT_TRUE(Eventually([&] { return ScreenPoint("Main", 0, 0, main_x, main_y); }));
    Click(main_x + 50, main_y + 265);
    ASSERT_TRUE(Eventually([&] { return DialogShown(); }));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      // Without a window manager the windows come back as new X windows.
      const unsigned long main = probe_->FindByTitle("Main"), dialog = probe_->FindByTitle("Dialog");
      // The program has sent what it asks of the window manager for the dialog it showed or
      // raised (its activation, which a manager would follow after an iconify sent before it).
      app_->Synchronize([] {});
      switch (c.minimise) {
        case Minimise::kDesktopIconifiesMain:
          probe_->Iconify(main);
          break;
        case Minimise::kDesktopIconifiesDialog:
          probe_->Iconify(dialog);
          break;
        case Minimise::kProgram:
          app_->Post([this] { app_->Minimize(); });
          break;
      }
      auto gone = [&] { return !probe_->Viewable(main) && !DialogShown(); };
      ASSERT_TRUE(Eventually([&] { return gone() && minimized(); }, 10000));
      if (GetParam()) {
        EXPECT_TRUE(probe_->Iconic(main)) << "the main window is not on the task bar";
      }
      const int ticks_before = ticks;
      const auto start = std::chrono::steady_clock::now();
      bool held = true;
      while (std::chrono::steady_clock::now() - start < std::chrono::seconds(2)) {
        held = held && gone();
        Pause(50);
      }
      EXPECT_TRUE(held) << "a window came back by itself";
      EXPECT_GT(ticks - ticks_before, 10) << "the timer stood still";
      EXPECT_TRUE(minimized()) << "the dialog's modal display ended";

      unsigned long bar = probe_->FindByTitle(title);
      if (GetParam()) {
        EXPECT_EQ(bar, 0u) << "the task bar has the program: no minimised bar";
      } else {
        ASSERT_TRUE(probe_->Viewable(bar)) << "nothing on the screen stands for the program";
        int x = 0, y = 0, width = 0, height = 0;
        ASSERT_TRUE(probe_->Origin(bar, x, y) && probe_->Size(bar, width, height));
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y + height, 1024) << "the bar is at the bottom of the screen";
        if (c.restore == Restore::kClickOnTheBar) Click(x + width / 2, y + height / 2);
      }
      if (c.restore == Restore::kDesktopActivatesMain) probe_->Activate(main);
      auto back = [&] { return probe_->Viewable(probe_->FindByTitle("Main")) && DialogShown(); };
      if (c.restore == Restore::kSecondStart) {
        // What a second start asks of the running program. Its requests come one by one from
        // another process: the restore is carried out before the others arrive.
        platform::ShowWindow(platform::FindWindowA("TApplication", title.c_str()), platform::SW_RESTORE);
        ASSERT_TRUE(Eventually(back, 10000));
        platform::SetForegroundWindow(platform::FindWindowA("TApplication", title.c_str()));
        platform::ShowWindow(platform::FindWindowA("TMainWindow", "Main"), platform::SW_SHOW);
        app_->Synchronize([] {});
      }
      ASSERT_TRUE(Eventually(back, 10000));
      EXPECT_FALSE(Eventually([&] { return minimized(); }, 0));
      const unsigned long restored_main = probe_->FindByTitle("Main"), restored_dialog = probe_->FindByTitle("Dialog");
      EXPECT_TRUE(Eventually([&] { return probe_->StackedAbove(restored_dialog, restored_main); }))
          << "the dialog is not above its owner";
      EXPECT_TRUE(Eventually([&] { return probe_->FocusedWindow() == restored_dialog; }))
          << "the dialog has not the keyboard: " << std::hex << probe_->FocusedWindow();
      if (bar) {
        EXPECT_FALSE(probe_->Viewable(bar)) << "the minimised bar stayed";
      }

      // The main window still takes no input: a click on it only brings the dialog up again.
      probe_->Raise(restored_main);
      ASSERT_TRUE(probe_->Origin(restored_main, main_x, main_y));
      Click(main_x + 450, main_y + 20);
      EXPECT_TRUE(Eventually([&] { return probe_->StackedAbove(restored_dialog, restored_main); }))
          << "the click on the main window did not raise the dialog";
      EXPECT_EQ(main_->dialog_shows, 1);
    }
    // The keyboard is the dialog's: Enter closes it, and the keys typed then reach the main window.
    probe_->Key("Return");
    ASSERT_TRUE(Eventually([&] { return main_->dialogs_closed == 1; }));
    Type("12");
    EXPECT_TRUE(Eventually([&] { return EditText() == "12"; })) << EditText();
  });
}

INSTANTIATE_TEST_SUITE_P(Desktop, ModalScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithWindowManager" : "WithoutWindowManager";
                         });

}  // namespace
