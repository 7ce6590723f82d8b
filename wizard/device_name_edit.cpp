#include <string>

#include "platform/ansi.h"
#include "platform/log_debug.h"
#include "platform/unicode.h"
#include "wizard/main_form.h"

// The device name goes to the box as 8-bit text in the system's code page, where a character the
// code page lacks would become "?". The field therefore takes no such character, typed or pasted,
// as the octets take no non-digit from the keyboard: what it shows is what the box is sent.

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

void Tform_Main::RegisterDeviceNameHandlers() {
  handlers_.Add("edit_DeviceNameKeyPress", this, &Tform_Main::edit_DeviceNameKeyPress);
  handlers_.Add("edit_DeviceNameChange", this, &Tform_Main::edit_DeviceNameChange);
}

void Tform_Main::edit_DeviceNameKeyPress(TObject*, char16_t& Key) {
  // Control characters are the edit's own keys: Backspace, Enter, the clipboard's shortcuts.
  if (Key < 32) return;
  // Dropped before the edit sees it, so a selection it would have replaced stays. A character
  // beyond the BMP arrives as two units, each a lone surrogate that no code page holds, so both
  // go; no ANSI code page holds such a character anyway.
  if (!platform::CodePageHolds(platform::Utf16ToUtf8(std::u16string_view(&Key, 1)))) Key = 0;
}

void Tform_Main::edit_DeviceNameChange(TObject* Sender) {
  auto* edit = static_cast<TEdit*>(Sender);
  const std::string text = edit->Text();
  if (platform::CodePageHolds(text)) {
    FakeEditOnChange(Sender);
    return;
  }
  // A paste bypasses the key filter: it keeps what the keys would have let through, and the
  // insertion point stays after what was pasted.
  const std::u16string wide = platform::Utf8ToUtf16(text);
  const size_t caret = static_cast<size_t>(edit->SelStart());
  std::u16string kept;
  size_t kept_caret = 0;
  for (size_t i = 0; i < wide.size();) {
    const size_t n = IsHighSurrogate(wide[i]) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1]) ? 2 : 1;
    const std::u16string_view character(wide.data() + i, n);
    if (platform::CodePageHolds(platform::Utf16ToUtf8(character))) kept += character;
    i += n;
    if (i <= caret) kept_caret = kept.size();
  }
  LogDebug("Tform_Main::edit_DeviceNameChange- characters the code page lacks are dropped");
  // The new text runs this handler again, which then mirrors it.
  edit->SetText(platform::Utf16ToUtf8(kept));
  edit->SetSelStart(static_cast<int>(kept_caret));
}
