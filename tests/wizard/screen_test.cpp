// The wizard in its real windows under Xvfb, with and without a window manager, against the
// simulated LAN on the real clock: what the desktop does around a running set-up.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../support/gui_environment.h"
#include "../support/scratch_folder.h"
#include "../support/window_manager.h"
#include "link/transport.h"
#include "link/wire.h"
#include "platform/ansi.h"
#include "platform/log_debug.h"
#include "platform/thread.h"
#include "sim/pc_settings.h"
#include "sim/world.h"
#include "text/language_strings.h"
#include "toolkit/driver.h"
#include "toolkit/grid.h"
#include "toolkit/page_control.h"
#include "toolkit/presenter.h"
#include "toolkit/std_controls.h"
#include "wizard/dialogs/apply_progress.h"
#include "wizard/dialogs/confirm_format.h"
#include "wizard/dialogs/login_dialog.h"
#include "wizard/forms/forms.h"
#include "wizard/main_form.h"
#include "wizard/program.h"
#include "x_probe.h"

namespace {

// Polls in real time: the program's loop runs on the test's main thread meanwhile.
bool Eventually(const std::function<bool()>& done, int timeout_ms = 10000) {
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return done();
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// What the settings page shows of the address and DNS choices: the focused control, and which of
// the radios are checked, by their pictures.
struct Choice {
  std::string focused;
  bool fixed_ip, fixed_dns;
  bool operator==(const Choice&) const = default;
};

// Parameter: whether a window manager runs.
class WizardScreenTest : public ::testing::TestWithParam<bool> {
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
    platform::SetTraceObserver([this](std::string_view text, bool) {
      std::lock_guard<std::mutex> lock(traces_mutex_);
      traces_.emplace_back(text);
    });
  }
  void TearDown() override {
    if (app_) {
      presenter_.reset();
      // Threads that hand work to the windows end first: a scan, an apply that a failed test left.
      while (form_Main && form_Main->ipConfigThreadCount > 0) app_->HandleMessage();
      while (form_ApplyProgress && form_ApplyProgress->applyRunning) app_->HandleMessage();
      StopUdpReceiver();
      app_.reset();
    }
    platform::SetTraceObserver(nullptr);
    pc_settings_.reset();
    world_.reset();
    probe_.reset();
    manager_.reset();
  }

  // The PC at 192.168.1.100 with the one box (and `others` more boxes beside it, from .30 on), and
  // the six windows on the screen as the program main makes them, the main window shown.
  void Start(sim::BoxConfig box, int others = 0) {
    world_ = std::make_unique<sim::World>();
    world_->pc().AddInterface("lan", sim::Ipv4Of("192.168.1.100"), sim::Ipv4Of("255.255.255.0"), "Ethernet");
    world_->drives().SetTempFolder(temp_folder_.path().string());
    box_ = &world_->AddBox("box", "lan", std::move(box));
    boxes_ = {box_};
    for (int i = 0; i < others; ++i) {
      sim::BoxConfig other;
      other.model_name = "NAS-" + std::to_string(300 + i);
      other.address = sim::Ipv4Of("192.168.1." + std::to_string(30 + i));
      other.mac[5] = static_cast<uint8_t>(i);
      boxes_.push_back(&world_->AddBox("other" + std::to_string(i), "lan", std::move(other)));
    }
    world_->Install();
    // A dozen of the PC's zones, so that the time-zone list scrolls.
    std::vector<platform::WindowsTimeZone> zones;
    const std::pair<const char*, int> stems[] = {{"Dateline", -720}, {"Hawaiian", -600}, {"Alaskan", -540},
                                                 {"Pacific", -480},  {"Mountain", -420}, {"Central", -360},
                                                 {"Eastern", -300},  {"Atlantic", -240}, {"W. Europe", 60},
                                                 {"E. Europe", 120}, {"Russian", 180},   {"Tokyo", 540}};
    for (const auto& [stem, bias] : stems) {
      const std::string name = std::string(stem) + " Standard Time";
      zones.push_back({name, "(UTC) " + std::string(stem), name, std::string(stem) + " Daylight Time", bias});
    }
    pc_settings_ =
        std::make_unique<sim::PcSettings>(sim::SimTimeZones(std::move(zones), "W. Europe Standard Time"), "English");
    app_ = std::make_unique<TApplication>();
    RegisterWizardForms();
    Application->SetTitle(kProductTitle);
    CreateWizardWindows();
    presenter_ = std::make_unique<TScreenPresenter>(*app_);
    probe_ = std::make_unique<XProbe>();
    form_Main->Show();
  }

  // Runs the program's loop on this thread while `user` acts on another, as a person at the
  // screen would. While the main thread may be blocked the user watches only the X server and the
  // box, never the windows' model.
  void RunWhileUserActs(const std::function<void()>& user) {
    std::atomic<bool> done{false};
    platform::Thread user_thread("user", [&] {
      user();
      done = true;
      // Ends a modal display that the user could not end (a failed test), so that the test ends.
      app_->Post([] { Application->Terminate(); });
    });
    while (!done) app_->HandleMessage();
    user_thread.Join();
  }

  // On the main thread, waiting for it (the user thread only).
  template <typename Read>
  auto OnMain(Read read) {
    decltype(read()) value{};
    app_->Synchronize([&] { value = read(); });
    return value;
  }
  // On the main thread, without waiting: what may open a modal window.
  void Later(std::function<void()> act) { app_->Post(std::move(act)); }

  bool OnPage(TTabSheet* Tform_Main::*page) {
    return OnMain([page] { return form_Main->PageControl1->ActivePage() == form_Main->*page; });
  }
  bool ToPage(TTabSheet* Tform_Main::*page, int timeout_ms = 20000) {
    return Eventually([&] { return OnPage(page); }, timeout_ms);
  }
  void ClickNextInTheModel() {
    Later([] { form_Main->btn_NextClick(form_Main->btn_Next); });
  }
  // The first round found the box: its row is chosen.
  void ChooseTheBox() {
    ASSERT_TRUE(Eventually([&] {
      return OnMain([] { return !form_Main->timer_DeviceDiscovery->Enabled() && form_Main->ListView1->Count() == 1; });
    }));
    Later([] {
      const TRect cell = form_Main->sg_NASList->CellRect(0, 0);
      const TPoint at =
          form_Main->sg_NASList->ClientToForm({(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
      TDriver(form_Main).ClickAt(at.X, at.Y);
    });
    ASSERT_TRUE(Eventually([&] { return OnMain([] { return form_Main->ListView1->Selected() != nullptr; }); }));
  }
  // Logs in to the factory-fresh box with a new password, up to the settings page.
  void ToTheSettingsPage() {
    ChooseTheBox();
    if (HasFatalFailure()) return;
    ClickNextInTheModel();
    ASSERT_TRUE(ToPage(&Tform_Main::tab_UserPassValid));
    Later([] {
      form_Main->edit_NewPassword1->SetText("secret1");
      form_Main->edit_NewPassword2->SetText("secret1");
      form_Main->btn_NextClick(form_Main->btn_Next);
    });
    ASSERT_TRUE(ToPage(&Tform_Main::tab_CurrentSettings));
  }
  // On from there, with the current settings and a new disk layout, to the drive-letter page.
  void ToTheDriveLetterPage() {
    ToTheSettingsPage();
    if (HasFatalFailure()) return;
    ClickNextInTheModel();
    ASSERT_TRUE(ToPage(&Tform_Main::tab_DiskConfiguration));
    ClickNextInTheModel();
    ASSERT_TRUE(ToPage(&Tform_Main::tab_NetworkDiskMapping));
  }
  // The box with one unformatted disk, and the user's road from the device page to the apply of a
  // standard volume, up to the format under way in the progress window.
  static sim::BoxConfig BoxToFormat() {
    sim::BoxConfig box;
    box.disks = sim::Disks::OneUnformatted();
    box.dns1 = 0;
    box.format_duration_ms = 4000;
    box.reboot_duration_ms = 1000;
    return box;
  }
  void ToTheFormat() {
    ToTheDriveLetterPage();
    if (HasFatalFailure()) return;
    ClickNextInTheModel();
    ASSERT_TRUE(Eventually([&] { return OnMain([] { return form_ConfirmFormat->Modal(); }); }));
    Later([] {
      form_ConfirmFormat->lab_checkBoxFormatDiskClick(form_ConfirmFormat);
      form_ConfirmFormat->btn_OKClick(form_ConfirmFormat);
    });
    ASSERT_TRUE(Eventually(
        [&] {
          return OnMain(
              [] { return form_ApplyProgress->Modal() && form_ApplyProgress->ProgressBar1->Position() >= 130; });
        },
        30000))
        << "the format did not start";
  }
  // The apply ends on the result page with every line done (the reboot wait alone takes 90 s).
  void ToTheResultPage() {
    ASSERT_TRUE(ToPage(&Tform_Main::tab_ClientSetupFinish, 240000)) << "the apply did not reach the result page";
    const std::vector<std::string> lines = OnMain([] {
      std::vector<std::string> shown;
      for (TLabel* line : {form_Main->lab_PasswordAppliedStatus, form_Main->lab_DeviceAppliedStatus,
                           form_Main->lab_NetworkAppliedStatus, form_Main->lab_DiskAppliedStatus,
                           form_Main->lab_NetworkDiskMappingStatus}) {
        shown.push_back(line->Visible() ? line->Caption() : "(hidden)");
      }
      return shown;
    });
    EXPECT_EQ(lines, std::vector<std::string>(5, platform::FromAnsi(strLabOK)));
    EXPECT_TRUE(OnMain([] { return !form_ApplyProgress->Visible() && !Application->Terminated(); }));
  }
  // One apply sequence ran, with the box's commands of one.
  void ExpectOneApplySequence() {
    EXPECT_EQ(TraceCount("thread_RAIDCreateApply- Step0"), 1) << "one apply sequence";
    EXPECT_EQ(TraceCount("thread_RAIDCreateApply::Execute- Finished..."), 1);
    std::vector<std::string> commands;
    for (const sim::BoxRequest& r : box_->Requests()) {
      for (const auto& [name, value] : r.fields) {
        if (name == "command" && (commands.empty() || commands.back() != value)) commands.push_back(value);
      }
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"GETRAIDSTATUS", "GETFORMATSTATUS 1", "CREATE STANDARD 1 EXT3",
                                                  "GETFORMATSTATUS 1", "CREATEDEFAULTSHAREFOLDER", "REBOOT"}));
  }
  // Whether none of the windows is on the screen at any time for `ms` (real time: what the user
  // sees).
  bool StaysOff(const std::vector<unsigned long>& windows, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      for (const unsigned long w : windows) {
        if (probe_->Viewable(w)) return false;
      }
      Pause(50);
    }
    return true;
  }
  bool Minimized() {
    return OnMain([] { return Application->Minimized(); });
  }
  // The X window of a form, and a point of it on the screen.
  unsigned long WindowOf(TForm* form) {
    return OnMain([this, form] { return presenter_->NativeWindow(form); });
  }
  void ScreenPoint(unsigned long window, TPoint at, int& x, int& y) {
    ASSERT_TRUE(probe_->Origin(window, x, y));
    x += at.X;
    y += at.Y;
  }
  void Click(int x, int y) {
    probe_->MovePointer(x, y);
    Pause(50);
    probe_->Button(1, true);
    Pause(80);
    probe_->Button(1, false);
  }
  // The middle of the row shown `line` rows below the top of a grid of the main window, on the
  // screen.
  void GridLine(TStringGrid* Tform_Main::*grid, int line, int& x, int& y) {
    const TPoint at = OnMain([grid, line] {
      const TStringGrid& g = *(form_Main->*grid);
      const TRect cell = g.CellRect(0, g.TopRow() + line);
      return g.ClientToForm({(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2});
    });
    ScreenPoint(WindowOf(form_Main), at, x, y);
  }
  // The pointer rests on a row of an open list; the wheel scrolls the list one notch beneath it and
  // a click is made without moving the mouse. Returns the row that was under the pointer
  // after the scroll (the one the user sees it click), -1 when the list did not scroll.
  int WheelThenClickAtRest(TStringGrid* Tform_Main::*grid, int line) {
    int x = 0, y = 0;
    GridLine(grid, line, x, y);
    probe_->MovePointer(x, y);
    Pause(150);
    const int top = OnMain([grid] { return (form_Main->*grid)->TopRow(); });
    // Towards the user where the list can go down, else away (X buttons 5 and 4).
    const bool can_go_down = OnMain([grid] {
      const TStringGrid& g = *(form_Main->*grid);
      return g.TopRow() + g.VisibleRowCount() < g.RowCount();
    });
    probe_->Button(can_go_down ? 5 : 4, true);
    probe_->Button(can_go_down ? 5 : 4, false);
    if (!Eventually([&] { return OnMain([grid] { return (form_Main->*grid)->TopRow(); }) != top; }, 3000)) return -1;
    const int row = OnMain([grid] { return (form_Main->*grid)->TopRow(); }) + line;
    Pause(150);
    probe_->Button(1, true);
    Pause(80);
    probe_->Button(1, false);
    return row;
  }
  int TraceCount(const std::string& text) {
    std::lock_guard<std::mutex> lock(traces_mutex_);
    int n = 0;
    for (const std::string& t : traces_) n += t == text;
    return n;
  }
  // The box's requests of one opcode so far.
  size_t Requests(int opcode) {
    size_t n = 0;
    for (const sim::BoxRequest& r : box_->Requests()) n += r.opcode == opcode;
    return n;
  }

  std::unique_ptr<WindowManager> manager_;
  ScratchFolder temp_folder_;
  std::unique_ptr<sim::World> world_;
  sim::BoxNode* box_ = nullptr;
  std::vector<sim::BoxNode*> boxes_;
  std::unique_ptr<sim::PcSettings> pc_settings_;
  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TScreenPresenter> presenter_;
  std::unique_ptr<XProbe> probe_;
  std::mutex traces_mutex_;
  std::vector<std::string> traces_;
};

// The window manager's close of the progress window and then of the main window during the
// format, and a click on the main window's close picture: both windows stay, the click only
// brings the progress window to the front, and the one apply sequence ends on the result page
// with every line done, as it does without them.
TEST_P(WizardScreenTest, ClosesAndClicksFromTheDesktopDuringTheApplyChangeNothing) {
  Start(BoxToFormat());
  RunWhileUserActs([&] {
    ToTheFormat();
    if (HasFatalFailure()) return;

    const unsigned long progress = WindowOf(form_ApplyProgress), main = WindowOf(form_Main);
    ASSERT_TRUE(progress && main);
    ASSERT_TRUE(Eventually([&] { return probe_->Viewable(progress); }));
    auto nothing_changed = [&] {
      return probe_->Viewable(progress) && probe_->Viewable(main) && OnMain([] {
               return form_ApplyProgress->Modal() && form_ApplyProgress->ModalResult() == mrNone &&
                      form_Main->Visible() && !Application->Terminated();
             });
    };
    probe_->SendDeleteWindow(progress);
    Pause(500);
    EXPECT_TRUE(nothing_changed()) << "after the progress window's close";
    probe_->SendDeleteWindow(main);
    Pause(500);
    EXPECT_TRUE(nothing_changed()) << "after the main window's close";

    // Without a window manager the main window now covers the progress window; a manager may
    // keep the progress window above its owner.
    probe_->Raise(main);
    int x = 0, y = 0;
    ScreenPoint(main, OnMain([] { return TDriver(form_Main).CenterOf("img_Close"); }), x, y);
    Click(x, y);
    EXPECT_TRUE(Eventually([&] { return probe_->StackedAbove(progress, main); }, 3000))
        << "the progress window came up";
    Pause(500);
    EXPECT_TRUE(nothing_changed()) << "after the click on the close picture";

    ToTheResultPage();
  });
  ExpectOneApplySequence();
}

// The desktop's iconify of the main window during the format, and then of the progress window,
// takes both windows off the screen and keeps them off while the apply goes on; a task bar's
// activation of the main window brings both back, the progress window above it with the
// keyboard, and a click on the main window still only raises the progress window. The apply ends
// on the result page as it does without. Without a window manager nothing on the desktop
// iconifies, and the skin's minimise picture lies under the progress window.
TEST_P(WizardScreenTest, TheDesktopsMinimiseDuringTheApplyHoldsAndTheApplyGoesOn) {
  if (!GetParam()) GTEST_SKIP() << "without a window manager nothing on the desktop minimises during the apply";
  Start(BoxToFormat());
  RunWhileUserActs([&] {
    ToTheFormat();
    if (HasFatalFailure()) return;
    const unsigned long main = WindowOf(form_Main);
    for (const bool iconify_the_progress_window : {false, true}) {
      SCOPED_TRACE(iconify_the_progress_window ? "the progress window iconified" : "the main window iconified");
      const unsigned long progress = WindowOf(form_ApplyProgress);
      ASSERT_TRUE(Eventually([&] { return probe_->Viewable(progress) && probe_->Viewable(main); }));
      probe_->Iconify(iconify_the_progress_window ? progress : main);
      ASSERT_TRUE(Eventually([&] { return !probe_->Viewable(progress) && !probe_->Viewable(main) && Minimized(); }));
      const size_t asked = box_->Requests().size();
      EXPECT_TRUE(StaysOff({main, progress}, 2000)) << "a window came back by itself";
      EXPECT_TRUE(probe_->Iconic(main)) << "the main window is not on the task bar";
      EXPECT_GT(box_->Requests().size(), asked) << "the apply stood still";
      EXPECT_TRUE(OnMain([] { return Application->Minimized() && form_ApplyProgress->Modal(); }));

      probe_->Activate(main);
      unsigned long restored = 0;
      ASSERT_TRUE(Eventually([&] {
        restored = WindowOf(form_ApplyProgress);
        return probe_->Viewable(main) && probe_->Viewable(restored) && !Minimized();
      }));
      EXPECT_TRUE(Eventually([&] { return probe_->StackedAbove(restored, main); }, 3000))
          << "the progress window is not above the main window";
      EXPECT_TRUE(Eventually([&] { return probe_->FocusedWindow() == restored; }, 3000))
          << "the keyboard is not the progress window's: " << std::hex << probe_->FocusedWindow();
      probe_->Raise(main);
      int x = 0, y = 0;
      ScreenPoint(main, OnMain([] { return TDriver(form_Main).CenterOf("img_Close"); }), x, y);
      Click(x, y);
      EXPECT_TRUE(Eventually([&] { return probe_->StackedAbove(restored, main); }, 3000))
          << "the click on the main window did not raise the progress window";
    }
    ToTheResultPage();
  });
  ExpectOneApplySequence();
}

// On the device page the desktop's iconify (with a window manager) and the skin's minimise
// picture keep the wizard off the screen until it is restored, while a discovery round started
// meanwhile runs to its end. A task bar's activation brings the window back, and so does a second
// start of the program, with the keyboard; without a window manager the minimised bar at the
// bottom left stands for the wizard, and a click on it brings it back.
TEST_P(WizardScreenTest, MinimisedOnTheDevicePageTheWizardStaysOffTheScreenUntilRestored) {
  Start(sim::BoxConfig{});
  enum class Restore { kDesktopActivates, kSecondStart, kClickOnTheBar };
  struct Case {
    const char* what;
    bool by_the_desktop;
    Restore restore;
  };
  const std::vector<Case> cases =
      GetParam()
          ? std::vector<Case>{{"the desktop's iconify, a task bar's activation", true, Restore::kDesktopActivates},
                              {"the skin's minimise picture, a second start", false, Restore::kSecondStart}}
          : std::vector<Case>{{"the skin's minimise picture, a click on the bar", false, Restore::kClickOnTheBar},
                              {"the skin's minimise picture, a second start", false, Restore::kSecondStart}};
  RunWhileUserActs([&] {
    ChooseTheBox();
    if (HasFatalFailure()) return;
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const unsigned long main = WindowOf(form_Main);
      ASSERT_TRUE(Eventually([&] { return probe_->Viewable(main); }));
      if (c.by_the_desktop) {
        probe_->Iconify(main);
      } else {
        int x = 0, y = 0;
        ScreenPoint(main, OnMain([] { return TDriver(form_Main).CenterOf("img_Minimize"); }), x, y);
        Click(x, y);
      }
      ASSERT_TRUE(Eventually([&] { return !probe_->Viewable(main) && Minimized(); }));
      const size_t asked = Requests(NAS_OPCODE_DISCOVERY);
      Later([] { form_Main->btn_DeviceDiscoveryClick(form_Main->btn_DeviceDiscovery); });
      EXPECT_TRUE(StaysOff({main}, 2000)) << "the window came back by itself";
      EXPECT_TRUE(Eventually([&] {
        return Requests(NAS_OPCODE_DISCOVERY) > asked && OnMain([] {
                 return !form_Main->timer_DeviceDiscovery->Enabled() && form_Main->ListView1->Count() == 1;
               });
      })) << "the discovery round did not end";
      EXPECT_TRUE(Minimized());
      if (GetParam()) {
        EXPECT_TRUE(probe_->Iconic(main)) << "the main window is not on the task bar";
      }

      switch (c.restore) {
        case Restore::kDesktopActivates:
          probe_->Activate(main);
          break;
        case Restore::kSecondStart:
          // The program main of a second start finds this one and hands over to it.
          EXPECT_EQ(WinMain(), 0);
          break;
        case Restore::kClickOnTheBar: {
          const unsigned long bar = probe_->FindByTitle(kProductTitle);
          int x = 0, y = 0, width = 0, height = 0;
          ASSERT_TRUE(probe_->Viewable(bar) && probe_->Origin(bar, x, y) && probe_->Size(bar, width, height))
              << "nothing on the screen stands for the wizard";
          Click(x + width / 2, y + height / 2);
          break;
        }
      }
      unsigned long restored = 0;
      ASSERT_TRUE(Eventually([&] {
        restored = WindowOf(form_Main);
        return probe_->Viewable(restored) && !Minimized();
      }));
      EXPECT_TRUE(Eventually([&] { return probe_->FocusedWindow() == restored; }, 3000))
          << "the keyboard is not the main window's: " << std::hex << probe_->FocusedWindow();
    }
  });
}

// A box that answers the login only after 14 s of silence blocks the main thread in the reply
// wait. Throughout it the main window answers the window manager's ping within a second and shows
// its picture again when exposed; a click made during the wait (on the minimise picture, which
// the login leaves usable) acts after it, once.
TEST_P(WizardScreenTest, TheWindowsStayAliveWhileABoxKeepsSilentAndAClickActsAfterTheWait) {
  Start(sim::BoxConfig{});
  RunWhileUserActs([&] {
    ChooseTheBox();
    if (HasFatalFailure()) return;
    const unsigned long main = WindowOf(form_Main);
    // A point of the picture to cover, and where the minimise picture is.
    const TPoint covered{100, 200};
    const uint32_t picture = probe_->Pixel(main, covered.X, covered.Y);
    ASSERT_NE(picture, 0xFF00FFu);
    int minimise_x = 0, minimise_y = 0;
    ScreenPoint(main, OnMain([] { return TDriver(form_Main).CenterOf("img_Minimize"); }), minimise_x, minimise_y);

    box_->WithBox([](sim::Box& b) { b.faults().reply_delay_ms = 14000; });
    ClickNextInTheModel();
    ASSERT_TRUE(Eventually([&] { return Requests(NAS_OPCODE_PROBE) > 0; }));
    box_->WithBox([](sim::Box& b) { b.faults().reply_delay_ms = 0; });
    const auto asked = std::chrono::steady_clock::now();
    auto since_asked = [&] {
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
    };
    // The settings are asked for once the probe's reply is in.
    auto waiting = [&] { return Requests(NAS_OPCODE_SETTINGS) == 0; };

    int pings = 0, unanswered = 0;
    bool exposed = false, clicked = false, minimised_in_the_wait = false;
    while (waiting()) {
      if (since_asked() > 2000 && !exposed) {
        int x = 0, y = 0;
        ScreenPoint(main, {covered.X - 50, covered.Y - 50}, x, y);
        const unsigned long cover = probe_->Cover(x, y, 100, 100, 0xFF00FF);
        Pause(200);
        probe_->Destroy(cover);
        EXPECT_TRUE(Eventually([&] { return probe_->Pixel(main, covered.X, covered.Y) == picture; }, 1000))
            << "the exposed window shows " << std::hex << probe_->Pixel(main, covered.X, covered.Y);
        exposed = true;
      }
      if (since_asked() > 4000 && !clicked) {
        Click(minimise_x, minimise_y);
        clicked = waiting();
      }
      ++pings;
      if (!probe_->AnswersPing(main, 1000) && waiting()) ++unanswered;
      if (clicked && waiting() && !probe_->Viewable(main)) minimised_in_the_wait = true;
      Pause(250);
    }
    EXPECT_GT(since_asked(), 13000) << "the box answered early";
    EXPECT_TRUE(exposed);
    EXPECT_GE(pings, 20);
    EXPECT_EQ(unanswered, 0) << "of " << pings << " pings";
    ASSERT_TRUE(clicked) << "the click did not come during the wait";
    EXPECT_FALSE(minimised_in_the_wait) << "the click acted inside the wait";
    EXPECT_TRUE(Eventually([&] { return OnMain([] { return Application->Minimized(); }); }))
        << "the click did not act after the wait";
    EXPECT_TRUE(ToPage(&Tform_Main::tab_UserPassValid)) << "the login went on";
    Later([] { Application->Restore(); });
    EXPECT_TRUE(Eventually([&] { return probe_->Viewable(WindowOf(form_Main)); }));
    Pause(1000);
    EXPECT_FALSE(OnMain([] { return Application->Minimized(); })) << "the click acted more than once";
  });
}

// On the settings page the keyboard chooses automatic or fixed address and DNS: Tab reaches the
// address mode's checked radio (past the time-zone list, which is no tab stop), the arrows check
// the other one, and Space checks the focused radio again when a click on the other's picture
// took the choice away.
TEST_P(WizardScreenTest, SpaceAndTheArrowKeysChooseAutomaticOrFixedAddressAndDns) {
  sim::BoxConfig box;
  box.dns1 = 0;
  Start(box);
  RunWhileUserActs([&] {
    ToTheSettingsPage();
    if (HasFatalFailure()) return;
    Later([] { form_Main->edit_DeviceName->SetFocus(); });
    const unsigned long main = WindowOf(form_Main);
    ASSERT_TRUE(Eventually([&] { return probe_->FocusedWindow() == main; }));

    auto choice = [&] {
      return OnMain([] {
        const Tform_Main& f = *form_Main;
        Choice c{f.ActiveControl() ? f.ActiveControl()->Name() : "", f.img_radioFixedIP_selected->Visible(),
                 f.img_radioFixedDNS_selected->Visible()};
        const bool consistent = c.fixed_ip == f.radio_FixedIP->Checked() &&
                                c.fixed_dns == f.radio_FixedDNS->Checked() &&
                                c.fixed_ip != f.img_radioAutoIP_selected->Visible() &&
                                c.fixed_dns != f.img_radioAutoDNS_selected->Visible();
        if (!consistent) c.focused += " (the pictures do not show the radios)";
        return c;
      });
    };
    struct Step {
      const char* keysym;
      Choice after;
    } const steps[] = {
        {"Tab", {"radio_AutoIP", false, false}},   {"Right", {"radio_FixedIP", true, true}},
        {"Left", {"radio_AutoIP", false, true}},   {"Tab", {"radio_FixedDNS", false, true}},
        {"Down", {"radio_AutoDNS", false, false}}, {"Up", {"radio_FixedDNS", false, true}},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string("after ") + step.keysym);
      probe_->Key(step.keysym);
      EXPECT_TRUE(Eventually([&] { return choice() == step.after; }, 3000))
          << choice().focused << " " << choice().fixed_ip << " " << choice().fixed_dns;
    }
    // A click on the automatic DNS picture checks that radio; the focus stays on the fixed one,
    // which Space checks again.
    int x = 0, y = 0;
    ScreenPoint(main, OnMain([] { return TDriver(form_Main).CenterOf("lab_radioAutoDNS"); }), x, y);
    Click(x, y);
    ASSERT_TRUE(Eventually([&] { return choice() == Choice{"radio_FixedDNS", false, false}; }, 3000));
    probe_->Key("space");
    EXPECT_TRUE(Eventually([&] { return choice() == Choice{"radio_FixedDNS", false, true}; }, 3000));
  });
}

// The settings page reached by the keyboard alone, the new password typed and Enter pressed in
// its confirm field: the focus is in the device name, and Space goes there, never to the hidden
// switch that would fill the page from the box and lock it. A click on the fixed-address picture
// fills the address from the box; then a click on its first octet and "192.168.1.50" typed with
// its dots leave that address in the fields, and the mask as it was.
TEST_P(WizardScreenTest, TheSettingsPageKeepsWhatTheKeyboardTyped) {
  Start(sim::BoxConfig{});  // from DHCP at 192.168.1.20/24: automatic address, the first server fixed
  RunWhileUserActs([&] {
    ChooseTheBox();
    if (HasFatalFailure()) return;
    ClickNextInTheModel();
    ASSERT_TRUE(ToPage(&Tform_Main::tab_UserPassValid));
    const unsigned long main = WindowOf(form_Main);
    ASSERT_TRUE(Eventually([&] { return probe_->FocusedWindow() == main; }));
    auto focused = [&] {
      return OnMain([] { return form_Main->ActiveControl() ? form_Main->ActiveControl()->Name() : std::string(); });
    };
    auto type = [&](const std::string& text) {
      for (const char c : text) probe_->Key(c == '.' ? "period" : std::string(1, c));
    };
    ASSERT_TRUE(Eventually([&] { return focused() == "edit_NewPassword1"; }, 3000)) << focused();
    type("secret1");
    probe_->Key("Tab");
    type("secret1");
    probe_->Key("Return");
    ASSERT_TRUE(ToPage(&Tform_Main::tab_CurrentSettings)) << focused();
    EXPECT_TRUE(Eventually([&] { return focused() == "edit_DeviceName"; }, 3000)) << focused();

    probe_->Key("space");
    EXPECT_TRUE(Eventually([&] { return OnMain([] { return form_Main->edit_DeviceName->Text(); }) == " "; }, 3000))
        << "Space is typed where the caret is";
    EXPECT_TRUE(OnMain([] {
      const Tform_Main& f = *form_Main;
      return !f.checkBox_UseDefaultDNTZandNetwork->Checked() && f.edit_DeviceName->Enabled() &&
             f.radio_FixedIP->Enabled() && f.lab_DeviceName->GetFont().Color() == clBtnFace;
    })) << "the page was locked";

    int x = 0, y = 0;
    ScreenPoint(main, OnMain([] { return TDriver(form_Main).CenterOf("lab_radioFixedIP"); }), x, y);
    Click(x, y);
    auto address = [&](const char* group) {
      return OnMain([group] {
        std::string text;
        for (int k = 1; k <= 4; ++k) {
          text += (k > 1 ? "." : "") +
                  TDriver(form_Main).Get<TEdit>("edit_" + std::string(group) + std::to_string(k))->Text();
        }
        return text;
      });
    };
    ASSERT_TRUE(Eventually([&] { return address("IPAddr") == "192.168.1.20"; }, 3000)) << address("IPAddr");
    ScreenPoint(main, OnMain([] { return TDriver(form_Main).CenterOf("lab_IPAddr1"); }), x, y);
    Click(x, y);
    ASSERT_TRUE(Eventually([&] { return focused() == "edit_IPAddr1"; }, 3000)) << focused();
    type("192.168.1.50");
    EXPECT_TRUE(Eventually([&] { return address("IPAddr") == "192.168.1.50"; }, 3000)) << address("IPAddr");
    EXPECT_EQ(address("IPMask"), "255.255.255.0");
    EXPECT_EQ(address("IPGateway"), "192.168.1.1");
    EXPECT_EQ(focused(), "edit_IPAddr4");
  });
}

// The Space that presses a button is that button's key only. On the device page of a box with an
// administrator password, Tab reaches Next and Space presses it: the login question opens, and
// the user name and password typed into it log in, with no blank before the name. On the password
// page Space unticks "use current password", which puts the focus into the new password's field:
// the field stays empty.
TEST_P(WizardScreenTest, ASpaceThatPressesAButtonTypesNothingWhereverItTakesTheKeyboard) {
  sim::BoxConfig box;
  box.admin_password = "orvo";
  Start(box);
  RunWhileUserActs([&] {
    ChooseTheBox();
    if (HasFatalFailure()) return;
    const unsigned long main = WindowOf(form_Main);
    ASSERT_TRUE(Eventually([&] { return probe_->FocusedWindow() == main; }));
    auto focused = [&] {
      return OnMain([] { return form_Main->ActiveControl() ? form_Main->ActiveControl()->Name() : std::string(); });
    };
    // Tab to a control of the main window, as the user watches the focus move.
    auto tab_to = [&](const std::string& name) {
      for (int tab = 0; tab < 8 && focused() != name; ++tab) {
        const std::string before = focused();
        probe_->Key("Tab");
        if (!Eventually([&] { return focused() != before; }, 3000)) break;
      }
      return focused() == name;
    };
    auto type = [&](const std::string& text) {
      for (const char c : text) probe_->Key(std::string(1, c));
    };
    ASSERT_TRUE(tab_to("btn_Next")) << focused();
    probe_->Key("space");
    ASSERT_TRUE(Eventually([&] { return OnMain([] { return form_UsernamePassValid->Modal(); }); }))
        << "Space did not press Next";
    type("admin");
    probe_->Key("Tab");
    type("orvo");
    probe_->Key("Return");
    EXPECT_TRUE(ToPage(&Tform_Main::tab_UserPassValid))
        << "user name \"" << OnMain([] { return form_UsernamePassValid->edit_Username->Text(); }) << "\"";
    EXPECT_EQ(OnMain([] { return form_UsernamePassValid->edit_Username->Text(); }), "admin");
    if (HasFailure()) return;

    ASSERT_TRUE(Eventually([&] { return probe_->FocusedWindow() == main; }));
    ASSERT_TRUE(tab_to("checkBox_UseOriginalPassword")) << focused();
    ASSERT_TRUE(OnMain([] { return form_Main->checkBox_UseOriginalPassword->Checked(); }));
    probe_->Key("space");
    ASSERT_TRUE(Eventually([&] { return focused() == "edit_NewPassword1"; }, 3000)) << focused();
    // The blank, had it been typed, would be in the field by the time a digit typed after it is.
    probe_->Key("7");
    EXPECT_TRUE(Eventually([&] { return OnMain([] { return form_Main->edit_NewPassword1->Text(); }) == "7"; }, 3000))
        << "\"" << OnMain([] { return form_Main->edit_NewPassword1->Text(); }) << "\"";
    EXPECT_FALSE(OnMain([] { return form_Main->checkBox_UseOriginalPassword->Checked(); }));
  });
}

// A click after a wheel turn chooses the row under the resting pointer, in the device grid of more
// than nine boxes and in the time-zone list, whose choice is what the box is sent.
TEST_P(WizardScreenTest, AClickAfterAWheelTurnChoosesTheRowUnderTheRestingPointer) {
  Start(sim::BoxConfig{}, 11);
  RunWhileUserActs([&] {
    ASSERT_TRUE(Eventually([&] {
      return OnMain([] { return !form_Main->timer_DeviceDiscovery->Enabled() && form_Main->ListView1->Count() == 12; });
    }));
    const int device_row = WheelThenClickAtRest(&Tform_Main::sg_NASList, 1);
    ASSERT_GE(device_row, 0) << "the wheel did not scroll the device grid";
    EXPECT_TRUE(
        Eventually([&] { return OnMain([] { return form_Main->ListView1->ItemIndex(); }) == device_row; }, 3000))
        << "chose row " << OnMain([] { return form_Main->ListView1->ItemIndex(); }) << ", not " << device_row;
    const std::string chosen = OnMain([device_row] { return form_Main->ListView1->Item(device_row)->SubItems()[0]; });

    // The box of that row, and no other, is asked for its login.
    ClickNextInTheModel();
    ASSERT_TRUE(ToPage(&Tform_Main::tab_UserPassValid));
    for (sim::BoxNode* node : boxes_) {
      size_t probes = 0;
      for (const sim::BoxRequest& r : node->Requests()) probes += r.opcode == NAS_OPCODE_PROBE;
      std::string address;
      node->WithBox([&address](sim::Box& b) { address = sim::FormatIpv4(b.config().address); });
      EXPECT_EQ(probes > 0, address == chosen) << address;
    }
    Later([] {
      form_Main->edit_NewPassword1->SetText("secret1");
      form_Main->edit_NewPassword2->SetText("secret1");
      form_Main->btn_NextClick(form_Main->btn_Next);
    });
    ASSERT_TRUE(ToPage(&Tform_Main::tab_CurrentSettings));
    Later([] { TDriver(form_Main).Click("lab_checkBoxUseDefaultDNTZandNetwork"); });
    Later([] { TDriver(form_Main).Click("lab_comboBoxTimeZone"); });
    ASSERT_TRUE(Eventually([&] { return OnMain([] { return form_Main->sg_TimeZone->Visible(); }); }));
    const int zone_row = WheelThenClickAtRest(&Tform_Main::sg_TimeZone, 0);
    ASSERT_GE(zone_row, 0) << "the wheel did not scroll the time-zone list";
    EXPECT_TRUE(Eventually([&] { return OnMain([] { return !form_Main->sg_TimeZone->Visible(); }); }, 3000));
    EXPECT_TRUE(
        Eventually([&] { return OnMain([] { return form_Main->ComboBoxTimeZone->ItemIndex(); }) == zone_row; }, 3000))
        << "chose zone " << OnMain([] { return form_Main->ComboBoxTimeZone->ItemIndex(); }) << ", not " << zone_row;
  });
}

// On the drive-letter page: a click after a wheel turn chooses the letter under the resting
// pointer; Tab never reaches the real Refresh button, which belongs to the device page; and the
// format question, opened by Next, ticks "Format disk" with Space as it opens, before any click.
TEST_P(WizardScreenTest, TheDriveLetterPageAndTheFormatQuestionByTheWheelAndTheKeyboard) {
  sim::BoxConfig box;
  box.disks = sim::Disks::OneUnformatted();
  box.dns1 = 0;
  Start(box);
  RunWhileUserActs([&] {
    ToTheDriveLetterPage();
    if (HasFatalFailure()) return;

    Later([] { TDriver(form_Main).Click("lab_CBDriveList1"); });
    ASSERT_TRUE(Eventually([&] { return OnMain([] { return form_Main->sg_CBDriveList1->Visible(); }); }));
    const int letter_row = WheelThenClickAtRest(&Tform_Main::sg_CBDriveList1, 0);
    ASSERT_GE(letter_row, 0) << "the wheel did not scroll the drive letters";
    EXPECT_TRUE(Eventually([&] { return OnMain([] { return !form_Main->sg_CBDriveList1->Visible(); }); }, 3000));
    EXPECT_TRUE(
        Eventually([&] { return OnMain([] { return form_Main->cb_DriveList1->ItemIndex(); }) == letter_row; }, 3000))
        << "chose letter " << OnMain([] { return form_Main->cb_DriveList1->ItemIndex(); }) << ", not " << letter_row;

    const unsigned long main = WindowOf(form_Main);
    ASSERT_TRUE(Eventually([&] { return probe_->FocusedWindow() == main; }));
    auto focused = [&] {
      return OnMain([] { return form_Main->ActiveControl() ? form_Main->ActiveControl()->Name() : std::string(); });
    };
    // The page's only tab stops are the three buttons of its row.
    for (int tab = 0; tab < 6; ++tab) {
      const std::string before = focused();
      probe_->Key("Tab");
      ASSERT_TRUE(Eventually([&] { return focused() != before; }, 3000)) << "Tab moved nothing from " << before;
      EXPECT_NE(focused(), "btn_DeviceDiscovery");
    }
    EXPECT_TRUE(OnPage(&Tform_Main::tab_NetworkDiskMapping));

    ClickNextInTheModel();
    ASSERT_TRUE(Eventually([&] { return OnMain([] { return form_ConfirmFormat->Modal(); }); }));
    const unsigned long question = WindowOf(form_ConfirmFormat);
    ASSERT_TRUE(Eventually([&] { return probe_->FocusedWindow() == question; }));
    probe_->Key("space");
    EXPECT_TRUE(
        Eventually([&] { return OnMain([] { return form_ConfirmFormat->checkBox_FormatDisk->Checked(); }); }, 3000))
        << "Space did not tick the box";
    // Tab to OK and on to Cancel, which leaves the question without formatting.
    probe_->Key("Tab");
    probe_->Key("Tab");
    probe_->Key("Return");
    EXPECT_TRUE(Eventually([&] { return OnMain([] { return !form_ConfirmFormat->Visible(); }); }, 3000));
    EXPECT_EQ(OnMain([] { return static_cast<int>(form_Main->formatConfirmed); }), 0);
    EXPECT_TRUE(OnPage(&Tform_Main::tab_NetworkDiskMapping));
  });
}

INSTANTIATE_TEST_SUITE_P(Desktop, WizardScreenTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithWindowManager" : "WithoutWindowManager";
                         });

}  // namespace
