/*
 * Converts text between UTF-8 and Windows ANSI code pages through ICU converters, going by way of
 * UTF-16 in both directions. Each call opens its own converter for the code page and closes it on
 * return. The converter has fallbacks off, and its callbacks write "?" for whatever cannot be
 * mapped. Each conversion runs in two passes: a sizing pass with no buffer, then a pass into a
 * buffer of exactly that size. CodePageHolds sends text there and back and compares the result
 * with the input.
 */
#include "platform/ansi.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/code_page.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// Lets unique_ptr close the ICU converter on every way out of a call, including the exceptions
// thrown by Check.
struct CloseConverter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, CloseConverter>;

// U_FAILURE is false for ICU warnings, so only real errors throw; the message names the step and
// the ICU error name.
void Check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
}

// One "?" for every UTF-16 unit that has no mapping.
void QuestionMarkPerUnit(const void*, UConverterFromUnicodeArgs* args, const UChar*, int32_t length, UChar32,
                         UConverterCallbackReason reason, UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return;  // reset, close and clone need nothing
  *status = U_ZERO_ERROR;
  const std::string marks(static_cast<size_t>(length), '?');
  ucnv_cbFromUWriteBytes(args, marks.data(), length, 0, status);
}

// Writes a single "?" for each undefined byte sequence, however many bytes it has.
void QuestionMarkPerSequence(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                             UConverterCallbackReason reason, UErrorCode* status) {
  if (reason > UCNV_IRREGULAR) return;
  *status = U_ZERO_ERROR;
  const UChar mark = u'?';
  ucnv_cbToUWriteUChars(args, &mark, 1, 0, status);
}

// Throws invalid_argument when IsAnsiCodePage refuses the number; otherwise opens the ICU name
// "windows-" plus the number, so 1252 opens "windows-1252".
Converter Open(int code_page) {
  if (!IsAnsiCodePage(code_page)) throw std::invalid_argument("not an ANSI code page: " + std::to_string(code_page));
  UErrorCode status = U_ZERO_ERROR;
  Converter c(ucnv_open(("windows-" + std::to_string(code_page)).c_str(), &status));
  Check(status, "opening a code page converter");
  // With fallbacks off, a character that has only a fallback mapping goes to the callback and
  // becomes "?" instead of a near match.
  ucnv_setFallback(c.get(), false);
  ucnv_setFromUCallBack(c.get(), QuestionMarkPerUnit, nullptr, nullptr, nullptr, &status);
  ucnv_setToUCallBack(c.get(), QuestionMarkPerSequence, nullptr, nullptr, nullptr, &status);
  // A single check covers both setters, because ICU calls do nothing when status already holds a
  // failure.
  Check(status, "setting up a code page converter");
  return c;
}

}  // namespace

AnsiString ToAnsi(std::string_view utf8) { return ToAnsi(utf8, SystemCodePage()); }

AnsiString ToAnsi(std::string_view utf8, int code_page) {
  Converter c = Open(code_page);
  // The converter is opened before the empty check, so a bad code page throws even for empty text.
  if (utf8.empty()) return AnsiString();
  // Bad UTF-8 arrives as U+FFFD, which no ANSI code page holds, so it becomes "?" as well.
  const std::u16string wide = Utf8ToUtf16(utf8);
  const auto* in = reinterpret_cast<const UChar*>(wide.data());
  const auto in_length = static_cast<int32_t>(wide.size());
  UErrorCode status = U_ZERO_ERROR;
  // The sizing pass with a null, zero-length buffer returns the needed length and reports
  // U_BUFFER_OVERFLOW_ERROR, which is expected and cleared.
  const int32_t length = ucnv_fromUChars(c.get(), nullptr, 0, in, in_length, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
  Check(status, "converting to the ANSI code page");
  // The buffer has no room for a terminator, so the second pass reports
  // U_STRING_NOT_TERMINATED_WARNING, which is cleared below.
  std::string bytes(static_cast<size_t>(length), '\0');
  ucnv_fromUChars(c.get(), bytes.data(), length, in, in_length, &status);
  if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
  Check(status, "converting to the ANSI code page");
  return AnsiString(std::move(bytes));
}

std::string FromAnsi(const AnsiString& text) { return FromAnsi(text, SystemCodePage()); }

std::string FromAnsi(const AnsiString& text, int code_page) {
  Converter c = Open(code_page);
  if (text.empty()) return {};
  const std::string& in = text.bytes();
  const auto in_length = static_cast<int32_t>(in.size());
  UErrorCode status = U_ZERO_ERROR;
  // Same two-pass sizing as in ToAnsi, here counting UTF-16 units.
  const int32_t length = ucnv_toUChars(c.get(), nullptr, 0, in.data(), in_length, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) status = U_ZERO_ERROR;
  Check(status, "converting from the ANSI code page");
  std::u16string wide(static_cast<size_t>(length), u'\0');
  ucnv_toUChars(c.get(), reinterpret_cast<UChar*>(wide.data()), length, in.data(), in_length, &status);
  if (status == U_STRING_NOT_TERMINATED_WARNING) status = U_ZERO_ERROR;
  Check(status, "converting from the ANSI code page");
  return Utf16ToUtf8(wide);
}

bool CodePageHolds(std::string_view utf8) { return CodePageHolds(utf8, SystemCodePage()); }

// For example, "漢" in code page 1252 becomes "?" and comes back as "?", which differs from the
// input, so the result is false.
bool CodePageHolds(std::string_view utf8, int code_page) {
  return FromAnsi(ToAnsi(utf8, code_page), code_page) == utf8;
}

}  // namespace platform
