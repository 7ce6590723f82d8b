/*
 * Turns control names and form positions into the same form entry points the presenter uses: names
 * resolve through the form's FindComponent, and centres through ClientToForm, giving form
 * coordinates.
 */
#include "toolkit/driver.h"

#include "platform/unicode.h"

TControl* TDriver::Find(const std::string& name) const {
  // The form is matched by its own name first, so a test can address the form like any control.
  if (form_->Name() == name) return form_;
  auto* c = dynamic_cast<TControl*>(form_->FindComponent(name));
  if (!c) throw std::invalid_argument(form_->Name() + " has no control " + name);
  return c;
}

TPoint TDriver::CenterOf(const std::string& name) const {
  const TControl* c = Find(name);
  // Integer halves: a control 75 wide at form x 100 gives x 137.
  return c->ClientToForm({c->Width() / 2, c->Height() / 2});
}

void TDriver::MoveTo(int x, int y) { form_->MouseMoveAt(x, y); }

void TDriver::MoveTo(const std::string& name) {
  const TPoint p = CenterOf(name);
  MoveTo(p.X, p.Y);
}

void TDriver::LeaveForm() { form_->MouseLeaveForm(); }

// The press itself tells the form where the pointer is, moved there or resting there.
void TDriver::Press(int x, int y, TMouseButton button) { form_->MouseDownAt(button, x, y); }

void TDriver::Release(int x, int y, TMouseButton button) { form_->MouseUpAt(button, x, y); }

void TDriver::ClickAt(int x, int y, TMouseButton button) {
  Press(x, y, button);
  Release(x, y, button);
}

void TDriver::Click(const std::string& name) {
  const TPoint p = CenterOf(name);
  ClickAt(p.X, p.Y);
}

void TDriver::DoubleClick(const std::string& name) {
  // The second press lands at the very point of the first, so the form takes it as a double click
  // when it comes within kDoubleClickMs.
  Click(name);
  Click(name);
}

// Only Space gets typed text here; Enter, Backspace and Escape get their characters from the form
// when no key handler took them.
void TDriver::Key(uint16_t key, TShiftState shift) { form_->PressKey(key, shift, key == VK_SPACE ? u" " : u""); }

void TDriver::Type(std::string_view text) {
  // Sent per UTF-16 unit, so a character outside the basic plane arrives as two KeyChar calls, one
  // per surrogate.
  for (char16_t unit : platform::Utf8ToUtf16(text)) {
    if (unit == u'\t') {
      Tab();
    } else {
      form_->KeyChar(unit);
    }
  }
}

// No typed text is passed, so the form derives control character 22 from Ctrl with V.
void TDriver::CtrlV() { form_->PressKey(VK_V, ssCtrl); }

void TDriver::Paste(const std::string& text) { form_->PasteText(text); }
