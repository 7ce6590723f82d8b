/*
 * Runs the form side of the toolkit: the screen's form list, rounded window regions, placing and
 * showing forms, modal display, focus, and routing pointer and keyboard input to controls. Pointer
 * input tracks the hovered control; a press captures its control so later moves and the release go
 * to it, and a release inside it clicks. A key goes to KeyDown (Tab navigation, then the active
 * control) and, if unhandled, its character to KeyChar. While modal forms are open, only the
 * innermost accepts input, and the others bring it to the front instead.
 */
#include "toolkit/form.h"

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"
#include "toolkit/application.h"
#include "toolkit/main_thread.h"

namespace {
TScreen g_screen;

// The child list is copied so a visit that adds or removes children does not disturb the loop.
void ForEachControl(TControl* root, const std::function<void(TControl*)>& visit) {
  visit(root);
  if (auto* w = dynamic_cast<TWinControl*>(root)) {
    const std::vector<TControl*> children = w->Controls();
    for (TControl* c : children) ForEachControl(c, visit);
  }
}
}  // namespace

TScreen* Screen = &g_screen;

void TScreen::SetCursor(TCursor cursor) {
  TK_ASSERT_MAIN_THREAD("the screen cursor");
  cursor_ = cursor;
}

void TScreen::RemoveForm(TForm* form) { forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end()); }

void TWinControl::SetWindowRegion(std::optional<TWindowRegion> region) {
  TK_ASSERT_MAIN_THREAD("a window region");
  region_ = region;
  Invalidate();
}

// A rectangle whose corners are cut by quarter ellipses, each pixel tested at its centre: with
// Left 0, Top 0, Right 100, Bottom 50 and a 20x20 ellipse, pixel (0,0) gives dx=dy=-0.95, sum
// 1.805, outside; pixel (5,5) gives -0.45, sum 0.405, inside.
bool TWindowRegion::Contains(int x, int y) const {
  if (x < Left || x >= Right || y < Top || y >= Bottom) return false;
  const double rx = EllipseWidth / 2.0, ry = EllipseHeight / 2.0;
  // A zero or negative ellipse size means a plain rectangle.
  if (rx <= 0 || ry <= 0) return true;
  // Distance into a corner square, measured from the corner ellipse's centre.
  const double px = x + 0.5, py = y + 0.5;
  double cx = 0, cy = 0;
  if (px < Left + rx) {
    cx = Left + rx;
  } else if (px > Right - rx) {
    cx = Right - rx;
  } else {
    // A point inside the straight middle band of either axis lies on an edge strip, not in a
    // corner, so it is inside.
    return true;
  }
  if (py < Top + ry) {
    cy = Top + ry;
  } else if (py > Bottom - ry) {
    cy = Bottom - ry;
  } else {
    return true;
  }
  const double dx = (px - cx) / rx, dy = (py - cy) / ry;
  return dx * dx + dy * dy <= 1.0;
}

TForm::TForm(TComponent* owner) : TWinControl(owner) {
  // Forms start hidden until Show or ShowModal.
  SetVisible(false);
  Font()->SetName("Tahoma");
  Screen->AddForm(this);
}

TForm::~TForm() { Screen->RemoveForm(this); }

void TForm::AfterConstruction() {
  if (OnCreate) OnCreate(this);
}

void TForm::ApplyPosition() {
  int cx = 0, cy = 0, cw = 0, ch = 0;
  switch (position_) {
    case TPosition::poDesigned:
      return;
    case TPosition::poScreenCenter:
      cw = Screen->Width();
      ch = Screen->Height();
      break;
    case TPosition::poMainFormCenter:
    case TPosition::poOwnerFormCenter: {
      const TForm* center = Application ? Application->MainForm() : nullptr;
      if (position_ == TPosition::poOwnerFormCenter) {
        // Owner centring uses the owner only when it is a form, else the main form.
        if (auto* owner_form = dynamic_cast<const TForm*>(Owner())) center = owner_form;
      }
      // With no main form, or when the form would centre on itself, the screen is used.
      if (!center || center == this) {
        cw = Screen->Width();
        ch = Screen->Height();
      } else {
        cx = center->Left();
        cy = center->Top();
        cw = center->Width();
        ch = center->Height();
      }
      break;
    }
  }
  // Screen 1024x768 and form 400x300 give left 312 and top 234; centring on a form adds that
  // form's own left and top.
  SetBounds(cx + (cw - Width()) / 2, cy + (ch - Height()) / 2, Width(), Height());
}

void TForm::VisibleChanged() {
  if (Visible()) {
    ApplyPosition();
    DoShow();
    // A window that shows becomes the active one, unless a modal window keeps that; a modal form
    // becomes active as its display starts.
    if (!modal_ && (!Application || Application->ModalForms().empty())) Activate();
  } else {
    if (OnHide) OnHide(this);
    // Hiding drops the hover and any capture of this form.
    MouseLeaveForm();
  }
}

void TForm::DoShow() {
  if (OnShow) OnShow(this);
}

int TForm::ShowModal() {
  TK_ASSERT_MAIN_THREAD("a modal form");
  // Both a visible form and one already modal are rejected, so a form never runs two nested modal
  // loops.
  if (Visible() || modal_) throw std::logic_error("Cannot make a visible window modal");
  modal_ = true;
  modal_result_ = mrNone;
  // Whatever the mouse hovered in the other windows is left.
  for (TForm* f : Screen->Forms()) {
    if (f != this) f->MouseLeaveForm();
  }
  Show();
  Activate();
  Application->RunModalLoop(this);
  modal_ = false;
  Hide();
  // Focus goes back to the form below: the next modal form or the main form, when visible.
  if (TForm* below = Application->ActiveForm(); below && below->Visible()) below->Activate();
  return modal_result_;
}

bool TForm::CloseQuery() {
  bool can_close = true;
  if (OnCloseQuery) OnCloseQuery(this, can_close);
  return can_close;
}

void TForm::Close() {
  TK_ASSERT_MAIN_THREAD("a form");
  if (!CloseQuery()) return;
  // A modal form is not hidden here: setting mrCancel is all, ShowModal hides it once its loop
  // ends, and OnClose is not run.
  if (modal_) {
    modal_result_ = mrCancel;
    return;
  }
  TCloseAction action = TCloseAction::caHide;
  if (OnClose) OnClose(this, action);
  if (action == TCloseAction::caNone) return;
  // Closing the main form terminates the program for any action but caNone.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
  } else if (action == TCloseAction::caMinimize) {
    Application->Minimize();
  } else {
    Hide();
  }
}

void TForm::CloseFromDesktop() {
  // The desktop's close of a window under a modal one only brings the modal window forward.
  if (RaiseModalAbove()) return;
  Close();
}

bool TForm::AcceptsInput() const {
  if (!Visible()) return false;
  if (Application && !Application->ModalForms().empty()) return Application->ModalForms().back() == this;
  return true;
}

bool TForm::RaiseModalAbove() {
  if (!Visible() || !Application || Application->ModalForms().empty()) return false;
  TForm* modal = Application->ModalForms().back();
  if (modal == this) return false;
  if (TFormWindow* window = modal->Window()) window->BringToFront();
  return true;
}

bool TForm::FocusControl(TWinControl* control) {
  TK_ASSERT_MAIN_THREAD("the focus");
  // Focusing the form itself means clearing the focus; a control that cannot focus leaves the
  // focus as it is, and the result says whether it already had it.
  if (control && (control == this || !control->CanFocus())) {
    if (control != this) return active_ == control;
    control = nullptr;
  }
  // Every call counts, even a no-op, so an exit handler that calls FocusControl at all is seen
  // below.
  const uint64_t generation = ++focus_generation_;
  if (control == active_) return true;
  if (TWinControl* leaving = active_) {
    leaving->DoExit();
    // The exit handler moved the focus itself (kept it, or sent it elsewhere): that wins.
    if (generation != focus_generation_) return active_ == control;
  }
  active_ = control;
  if (active_) active_->DoEnter();
  return active_ == control;
}

void TForm::Activate() {
  if (!active_ && Visible()) SelectFirst();
}

void TForm::SelectNext(TWinControl* current, bool forward) {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return;
  const auto it = std::find(list.begin(), list.end(), current);
  const int n = static_cast<int>(list.size());
  // A current control not in the list starts just outside it: forward from -1 reaches index 0,
  // backward from n reaches n-1.
  int start = it == list.end() ? (forward ? -1 : n) : static_cast<int>(it - list.begin());
  for (int step = 1; step <= n; ++step) {
    // Wraps in both directions: with n=4, forward from index 3 gives 0, backward from 0 gives 3.
    // Reaching the current control again ends the search.
    const int i = ((start + (forward ? step : -step)) % n + n) % n;
    TWinControl* candidate = list[i];
    if (candidate == current) return;
    if (candidate->TabStop() && candidate->CanFocus()) {
      FocusControl(candidate);
      return;
    }
  }
}

TControl* TForm::HitTest(const TWinControl* container, int x, int y) const {
  const auto& children = container->Controls();
  // Children are walked from last to first, so the topmost wins; hidden, disabled or
  // region-excluded children are passed over, letting the point fall to a sibling behind or to the
  // container.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || !c->Enabled() || !c->BoundsRect().Contains(x, y)) continue;
    if (auto* w = dynamic_cast<TWinControl*>(c)) {
      if (!w->InRegion(x - c->Left(), y - c->Top())) continue;
      TControl* inner = HitTest(w, x - c->Left(), y - c->Top());
      return inner ? inner : c;
    }
    return c;
  }
  return nullptr;
}

TControl* TForm::ControlAt(int x, int y) const {
  // A point inside the form but on no child hits the form itself.
  if (!InRegion(x, y)) return nullptr;
  if (x < 0 || y < 0 || x >= Width() || y >= Height()) return nullptr;
  TControl* hit = HitTest(this, x, y);
  return hit ? hit : const_cast<TForm*>(this);
}

namespace {
TPoint ToLocal(const TControl* c, int x, int y) {
  const TPoint origin = c->ClientToForm({0, 0});
  return {x - origin.X, y - origin.Y};
}
}  // namespace

void TForm::UpdateHover() {
  // While a control holds the capture, the hover stays put, so a drag keeps its control hovered.
  if (captured_) return;
  TControl* now = mouse_inside_ && AcceptsInput() ? ControlAt(mouse_x_, mouse_y_) : nullptr;
  if (now == hovered_) return;
  TControl* old = hovered_;
  hovered_ = now;
  if (old) old->MouseLeave();
  // A leave handler may itself change the hover; then the stale enter is not sent.
  if (hovered_ == now && now) now->MouseEnter();
  // Records the state count at enter, for MouseDownAt to see whether controls changed since.
  if (hovered_ == now) state_at_enter_ = state_changes_;
}

void TForm::MouseMoveAt(int x, int y, TShiftState shift) {
  mouse_inside_ = true;
  mouse_x_ = x;
  mouse_y_ = y;
  if (!AcceptsInput()) {
    UpdateHover();
    return;
  }
  // Before the move so its target is what lies under the pointer now, and again after because the
  // handler may have moved, shown or hidden controls.
  UpdateHover();
  TControl* target = captured_ ? captured_ : hovered_;
  if (target) {
    const TPoint p = ToLocal(target, x, y);
    target->MouseMove(shift, p.X, p.Y);
  }
  UpdateHover();
}

void TForm::MouseDownAt(TMouseButton button, int x, int y, TShiftState shift) {
  // The press acts on what is under the pointer as the user sees it, also when the pointer has not
  // moved while the window changed beneath it. The control under a resting pointer is entered anew
  // when controls of the window were shown, hidden, enabled or disabled since it was entered: its
  // enter handler may decide otherwise now (the picture of a button enabled meanwhile gives way to
  // its hover picture, which takes the click). Then the control under the pointer learns where the
  // pointer is before it takes the press (a grid's click acts on the cell its last move found, and
  // the wheel, the scroll bar or a list that opened may have moved the cells).
  const TShiftState pressed = button == TMouseButton::mbRight    ? ssRight
                              : button == TMouseButton::mbMiddle ? ssMiddle
                                                                 : ssLeft;
  const bool resting = mouse_inside_ && x == mouse_x_ && y == mouse_y_;
  if (resting && hovered_ && hovered_ != this && state_at_enter_ != state_changes_ && AcceptsInput()) {
    state_at_enter_ = state_changes_;
    hovered_->MouseEnter();
    UpdateHover();
  }
  // The pressed button is not yet down during this move, so its bit is taken off.
  MouseMoveAt(x, y, shift & ~pressed);
  if (!AcceptsInput()) {
    RaiseModalAbove();
    return;
  }
  TControl* hit = ControlAt(x, y);
  if (!hit) return;
  captured_ = hit;
  const uint64_t now = platform::CurrentClock().NowMs();
  // Left presses on one control within kDoubleClickMs and 4 pixels per axis: (50,20) then (52,23)
  // pass. A double click clears last_down_control_, so a third press starts a new pair.
  const bool double_click = button == TMouseButton::mbLeft && hit == last_down_control_ &&
                            now - last_down_ms_ <= kDoubleClickMs && std::abs(x - last_down_x_) <= 4 &&
                            std::abs(y - last_down_y_) <= 4;
  if (button == TMouseButton::mbLeft) {
    last_down_control_ = double_click ? nullptr : hit;
    last_down_ms_ = now;
    last_down_x_ = x;
    last_down_y_ = y;
  }
  // MouseUp gives no Click after a double-click press or a non-left press.
  suppress_click_ = double_click || button != TMouseButton::mbLeft;
  if (hit->TakesFocusOnClick()) {
    if (auto* w = dynamic_cast<TWinControl*>(hit)) FocusControl(w);
  }
  if (captured_ != hit) return;  // a handler took the mouse away
  const TPoint p = ToLocal(hit, x, y);
  hit->MouseDown(button, shift | (double_click ? ssDouble : 0u), p.X, p.Y);
  if (double_click && captured_ == hit) hit->DblClick();
}

void TForm::MouseUpAt(TMouseButton button, int x, int y, TShiftState shift) {
  TControl* target = captured_;
  captured_ = nullptr;
  mouse_x_ = x;
  mouse_y_ = y;
  if (target && AcceptsInput()) {
    const TPoint p = ToLocal(target, x, y);
    target->MouseUp(button, shift, p.X, p.Y);
    // Releasing outside the captured control cancels the click.
    if (!suppress_click_ && button == TMouseButton::mbLeft && p.X >= 0 && p.Y >= 0 && p.X < target->Width() &&
        p.Y < target->Height()) {
      target->Click();
    }
  }
  UpdateHover();
}

void TForm::MouseWheelAt(int x, int y, int delta) {
  if (!AcceptsInput()) return;
  // The wheel goes from the control under the pointer up through its parents until an enabled one
  // handles it.
  for (TControl* c = ControlAt(x, y); c; c = c->Parent()) {
    if (c->Enabled() && c->MouseWheel(delta)) return;
  }
}

void TForm::MouseLeaveForm() {
  mouse_inside_ = false;
  captured_ = nullptr;
  UpdateHover();
}

namespace {
// The character that the platform types for a key whose keyboard text is empty, 0 for none.
char16_t ControlCharacterOf(uint16_t key, TShiftState shift) {
  switch (key) {
    case VK_RETURN:
    case VK_BACK:
    case VK_ESCAPE:
      return static_cast<char16_t>(key);
    default:
      break;
  }
  // Ctrl with a letter types its control character (Ctrl+V is 22).
  if ((shift & ssCtrl) && !(shift & ssAlt) && key >= 'A' && key <= 'Z') return static_cast<char16_t>(key - 'A' + 1);
  return 0;
}
}  // namespace

void TForm::PressKey(uint16_t key, TShiftState shift, std::u16string_view typed) {
  // Key 0 skips KeyDown, so only the typed text is delivered.
  if (key != 0 && KeyDown(key, shift)) return;
  if (typed.empty()) {
    if (const char16_t c = ControlCharacterOf(key, shift)) KeyChar(c);
    return;
  }
  for (const char16_t c : typed) KeyChar(c);
}

bool TForm::KeyDown(uint16_t key, TShiftState shift) {
  // Keys meant for a window under a modal one count as handled, so no character is typed, and the
  // modal window comes forward.
  if (!AcceptsInput()) {
    RaiseModalAbove();
    return true;
  }
  if (DialogKey(key, shift)) return true;
  TWinControl* target = active_ && active_->CanFocus() ? active_ : nullptr;
  return target && target->HandleKeyDown(key, shift);
}

bool TForm::DialogKey(uint16_t key, TShiftState shift) {
  if (key != VK_TAB || (shift & (ssCtrl | ssAlt))) return false;
  SelectNext(active_, !(shift & ssShift));
  return true;
}

void TForm::KeyChar(char16_t key) {
  if (!AcceptsInput()) return;
  TWinControl* target = active_ && active_->CanFocus() ? active_ : nullptr;
  // With key preview, or with no focusable target, the form's own OnKeyPress sees the key first
  // and can swallow it by setting it to 0.
  if (key_preview_ || !target) {
    TWinControl::KeyPress(key);
    if (key == 0 || !target) return;
  }
  target->KeyPress(key);
  // HandleChar runs only if no handler cleared the key.
  if (key != 0) target->HandleChar(key);
}

void TForm::PasteText(const std::string& text) {
  if (!AcceptsInput()) return;
  if (active_ && active_->CanFocus()) active_->PasteText(text);
}

void TForm::StartMoveByCaption() {
  // The capture is dropped so the release that ends the move clicks nothing.
  captured_ = nullptr;
  ++move_requests_;
  if (window_) window_->StartMoveByCaption();
}

void TForm::ShowingChanged(TControl* control) {
  ControlStateChanged();
  // The changed control and all of its descendants update their showing state.
  ForEachControl(control, [](TControl* c) { c->UpdateShowing(); });
}

void TForm::ControlDestroyed(TControl* control) {
  if (hovered_ == control) hovered_ = nullptr;
  if (captured_ == control) captured_ = nullptr;
  if (last_down_control_ == control) last_down_control_ = nullptr;
  if (active_ == control) active_ = nullptr;
}

void TForm::ControlDisabled(TControl* control) {
  // Disabling a control that holds the focus, or contains it, clears the focus.
  if (auto* w = dynamic_cast<TWinControl*>(control); w && active_ && w->ContainsControl(active_)) {
    FocusControl(nullptr);
  }
  if (hovered_ && (hovered_ == control)) UpdateHover();
}
