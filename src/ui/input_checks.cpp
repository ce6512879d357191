/*
 * Parses and validates the text of number, size, date and mask fields; each check either stays
 * silent or shows a message after bringing the field forward. A number out of range is clamped to
 * the limit it crossed, and the user is asked to accept that value. Range bounds in the wrong
 * order are swapped only with the user's consent. Dates are read with the locale's strptime
 * patterns, then as year-month-day, and must also convert to a file time.
 */
#include "ui/input_checks.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "engine/size_units.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/file_time.h"
#include "platform/locale_info.h"
#include "platform/mask.h"
#include "platform/user_interface.h"

namespace tw {

namespace {

// The caller's show runs first so the field is visible (its page, for instance) before it takes
// the focus and its text is selected.
void ShowField(TEdit& field, const TShowField& show) {
  if (show) show(field);
  field.Focused = true;
  field.Selected = true;
}

// Asks about a number out of range; true only when the user agreed to the corrected value.
bool AskOutOfRange(TEdit& field, bool silent, int64_t typed, int64_t limit, const TShowField& show) {
  if (silent) return false;
  ShowField(field, show);
  return AskMsgFmt(msgNumberOutOfRange, {typed, limit}, idOK) == idOK;
}

bool ParseDigits(std::string_view text, int& value) {
  // At most nine digits keep v below 10^9, so it cannot overflow an int; signs and spaces are
  // refused.
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = v;
  return true;
}

std::string_view SkipSpaces(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

std::string_view Chars(std::string_view text, size_t first, size_t count) {
  if (first >= text.size()) return {};
  return text.substr(first, count);
}

bool ParseRegionalDate(std::string_view text, TDateParts& parts) {
  // strptime needs a NUL-terminated string, which a string_view does not promise.
  const std::string copy(text);
  // The program writes a moment as its short date, a space and its time (the date fields'
  // first texts among them); that form must read back as well as the locale's own.
  const std::string dateAndTime = std::string(nl_langinfo(D_FMT)) + " " + nl_langinfo(T_FMT);
  const std::string patterns[] = {dateAndTime, nl_langinfo(D_T_FMT), nl_langinfo(D_FMT)};
  for (const std::string& pattern : patterns) {
    std::tm tm{};
    const char* end = strptime(copy.c_str(), pattern.c_str(), &tm);
    if (end == nullptr) continue;
    while (*end == ' ') ++end;
    if (*end != '\0') continue;
    parts = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    return true;
  }
  return false;
}

// Example: "7-3-4 09:15" gives year 7, month 3, day 4, hour 9, minute 15, and an empty Chars(time,
// 6, 2) makes the second 0. The hour and minute come from fixed positions, so "9:15" fails.
bool ParseIsoDate(std::string_view text, TDateParts& parts) {
  text = SkipSpaces(text);
  const size_t dash1 = text.find('-');
  if (dash1 == std::string_view::npos) return false;
  const size_t dash2 = text.find('-', dash1 + 1);
  if (dash2 == std::string_view::npos) return false;
  // Without a space, everything after the second dash is the day and no time is read.
  const size_t space = text.find(' ', dash2 + 1);
  TDateParts p;
  if (!ParseDigits(text.substr(0, dash1), p.Year)) return false;
  if (!ParseDigits(text.substr(dash1 + 1, dash2 - dash1 - 1), p.Month)) return false;
  const std::string_view day =
      text.substr(dash2 + 1, space == std::string_view::npos ? std::string_view::npos : space - dash2 - 1);
  if (!ParseDigits(day, p.Day)) return false;
  const std::string_view time = space == std::string_view::npos ? std::string_view{} : SkipSpaces(text.substr(space));
  if (!time.empty()) {
    if (!ParseDigits(Chars(time, 0, 2), p.Hour)) return false;
    if (!ParseDigits(Chars(time, 3, 2), p.Minute)) return false;
    if (!ParseDigits(Chars(time, 6, 2), p.Second)) p.Second = 0;
  }
  parts = p;
  return true;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

bool PartsToFileTime(const TDateParts& p, uint64_t& fileTime) {
  // Every part is range-checked here, so a day such as February 30 is refused before the
  // conversion.
  if (p.Year < 1601 || p.Year > 30827) return false;
  if (p.Month < 1 || p.Month > 12) return false;
  if (p.Day < 1 || p.Day > DaysInMonth(p.Year, p.Month)) return false;
  if (p.Hour > 23 || p.Minute > 59 || p.Second > 59) return false;
  TSystemTime st;
  st.Year = static_cast<uint16_t>(p.Year);
  st.Month = static_cast<uint16_t>(p.Month);
  st.Day = static_cast<uint16_t>(p.Day);
  st.Hour = static_cast<uint16_t>(p.Hour);
  st.Minute = static_cast<uint16_t>(p.Minute);
  st.Second = static_cast<uint16_t>(p.Second);
  return SystemTimeToFileTime(st, fileTime);
}

// The example in the invalid-date message: a fixed moment written in the short-date and long-time
// form.
std::string SampleMoment() {
  TSystemTime st;
  st.Year = 2004;
  st.Month = 3;
  st.Day = 18;
  st.Hour = 21;
  st.Minute = 39;
  st.Second = 42;
  uint64_t ft = 0;
  // A fixed moment that is always a valid date.
  static_cast<void>(SystemTimeToFileTime(st, ft));
  return FormatShortDate(ft) + " " + FormatLongTime(ft);
}

template <typename TField>
bool AskSwap(TField& lower, const std::string& lowerText, const std::string& upperText, const TShowField& show) {
  ShowField(lower, show);
  return AskMsgFmt(askSwapRangeValues, {lowerText, upperText}, idOK) == idOK;
}

}  // namespace

int UnitIndex(const TComboBox& unit) { return IsValidSizeUnit(unit.ItemIndex) ? unit.ItemIndex : 0; }

TComboBox MakeSizeUnitBox() {
  TComboBox box;
  box.Items = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};
  box.ItemIndex = 1;
  return box;
}

bool CheckSizeField(TSizeEdit& field, const TComboBox& unit, bool silent, int64_t minimum, const TShowField& show) {
  const int u = UnitIndex(unit);
  const auto max = static_cast<int64_t>(MaxNumberForUnit(u));
  // A byte count is never negative, whatever the caller's minimum.
  minimum = std::clamp<int64_t>(minimum, 0, max);
  int64_t n = 0;
  bool overflowed = false;
  if (!ParseInt64(field.Text, n, overflowed)) {
    if (!silent) {
      ShowField(field, show);
      ShowMsg(msgInvalidNumber);
    }
    return false;
  }
  bool ok = true;
  // Bytes always takes the clamped count; the text is rewritten only when the check succeeded, so
  // a declined correction keeps what the user typed.
  if (n > max) {
    ok = AskOutOfRange(field, silent, n, max, show);
    n = max;
  } else if (n < minimum) {
    ok = AskOutOfRange(field, silent, n, minimum, show);
    n = minimum;
  }
  field.Bytes = UnitToBytes(static_cast<uint64_t>(n), u);
  if (ok) field.Text = std::to_string(n);
  return ok;
}

void StepSizeField(TSizeEdit& field, const TComboBox& unit, bool up, int64_t minimum, int64_t step) {
  const int u = UnitIndex(unit);
  // A negative step moves nothing; a step too large for the unit becomes kMaxByteCount instead of
  // overflowing.
  const uint64_t s = step < 0 ? 0 : static_cast<uint64_t>(step);
  const uint64_t stepBytes = s > MaxNumberForUnit(u) ? kMaxByteCount : UnitToBytes(s, u);
  const uint64_t floor = UnitToBytes(static_cast<uint64_t>(std::clamp<int64_t>(
                                         minimum, 0, static_cast<int64_t>(MaxNumberForUnit(u)))),
                                     u);
  uint64_t b = std::min(field.Bytes, kMaxByteCount);
  if (up) {
    b = b < kMaxByteCount - stepBytes ? b + stepBytes : kMaxByteCount;
  } else {
    // Example with KB and step 10: Bytes 4096 steps up to 14336, shown as 14. Stepping down, 10240
    // is not below 4096, so Bytes drops to floor, which is 1024 for a minimum of 1.
    b = (stepBytes < b && stepBytes > 0) ? b - stepBytes : floor;
  }
  field.Bytes = b;
  field.Text = std::to_string(BytesToUnit(b, u));
}

bool CheckIntField(TIntEdit& field, bool silent, int32_t minimum, int32_t maximum, const TShowField& show) {
  int64_t n = 0;
  bool overflowed = false;
  if (!ParseInt64(field.Text, n, overflowed)) {
    if (!silent) {
      ShowField(field, show);
      ShowMsgFmt(msgInvalidNumberEnterBetween, {minimum, maximum});
    }
    return false;
  }
  bool ok = true;
  if (n > maximum) {
    ok = AskOutOfRange(field, silent, n, maximum, show);
    n = maximum;
  } else if (n < minimum) {
    ok = AskOutOfRange(field, silent, n, minimum, show);
    n = minimum;
  }
  // The text is always rewritten to the clamped number, even when the user declined it.
  field.Value = static_cast<int32_t>(n);
  field.Text = std::to_string(field.Value);
  return ok;
}

void StepIntField(TIntEdit& field, bool up, int32_t step, int32_t maximum, int32_t minimum) {
  // The sum is taken in 64 bits so that Value plus or minus step cannot overflow int32.
  const int64_t v = static_cast<int64_t>(field.Value) + (up ? step : -static_cast<int64_t>(step));
  // std::max keeps clamp's lower bound at or below its upper bound; a maximum under the minimum
  // yields the minimum.
  field.Value = static_cast<int32_t>(std::clamp<int64_t>(v, minimum, std::max(minimum, maximum)));
  field.Text = std::to_string(field.Value);
  field.Selected = false;
}

bool CheckIntRange(TIntEdit& lower, TIntEdit& upper, const TShowField& show) {
  if (lower.Value <= upper.Value) return true;
  if (!AskSwap(lower, std::to_string(lower.Value), std::to_string(upper.Value), show)) return false;
  std::swap(lower.Value, upper.Value);
  // The texts swap along with the values, so each field still shows what it holds.
  std::swap(lower.Text, upper.Text);
  return true;
}

bool CheckSizeRange(TSizeEdit& lower, TComboBox& lowerUnit, TSizeEdit& upper, TComboBox& upperUnit,
                    const TShowField& show) {
  // The bounds are compared in bytes, not as typed: 1 MB against 900 KB is 1048576 > 921600, so
  // the user is asked to swap.
  if (lower.Bytes <= upper.Bytes) return true;
  if (!AskSwap(lower, lower.Text + " " + lowerUnit.Text(), upper.Text + " " + upperUnit.Text(), show)) return false;
  std::swap(lower.Bytes, upper.Bytes);
  std::swap(lower.Text, upper.Text);
  // The unit indices swap too, so each moved text keeps its own unit.
  std::swap(lowerUnit.ItemIndex, upperUnit.ItemIndex);
  return true;
}

bool ParseDateText(std::string_view text, TDateParts& parts) {
  return ParseRegionalDate(text, parts) || ParseIsoDate(text, parts);
}

bool CheckDateText(std::string_view text, bool silent, uint64_t& fileTime) {
  TDateParts parts;
  if (!ParseDateText(text, parts)) {
    // Unparsable text gets the sample moment as a guide; text that parses but names no valid file
    // time gets a different message.
    if (!silent) ShowMsgFmt(msgInvalidDate, {SampleMoment()});
    return false;
  }
  uint64_t ft = 0;
  if (!PartsToFileTime(parts, ft)) {
    if (!silent) ShowMsg(msgInvalidFileDate);
    return false;
  }
  fileTime = ft;
  return true;
}

bool CheckDateField(TDateEdit& field, bool silent, const TShowField& show) {
  TDateParts parts;
  const bool parsed = ParseDateText(field.Text, parts);
  uint64_t ft = 0;
  if (parsed && PartsToFileTime(parts, ft)) {
    field.Time = ft;
    return true;
  }
  if (silent) return false;
  ShowField(field, show);
  if (!parsed) {
    ShowMsgFmt(msgInvalidDate, {SampleMoment()});
  } else {
    ShowMsg(msgInvalidFileDate);
  }
  return false;
}

bool CheckMask(std::string_view text, bool silent) {
  if (text.empty()) return false;
  if (IsValidMask(text)) return true;
  if (!silent) ShowMsgFmt(msgInvalidMask, {text});
  return false;
}

bool CheckMask(TEdit& field, bool silent, const TShowField& show) {
  if (field.Text.empty()) return false;
  if (IsValidMask(field.Text)) return true;
  if (silent) return false;
  ShowField(field, show);
  ShowMsgFmt(msgInvalidMask, {field.Text});
  return false;
}

bool ParseSizeWithUnit(std::string_view text, uint64_t& bytes) {
  size_t pos = 0;
  uint64_t n = 0;
  // The count must stay below 2^63; the check before each digit guarantees that n * 10 + digit is
  // at most 2^63 - 1.
  constexpr uint64_t kLimit = uint64_t{1} << 63;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    const uint64_t digit = static_cast<uint64_t>(text[pos] - '0');
    if (n > (kLimit - 1 - digit) / 10) return false;  // not below 2^63
    n = n * 10 + digit;
    ++pos;
  }
  // At least one digit is required, so a leading space or sign fails.
  if (pos == 0) return false;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos == text.size()) {
    bytes = n;
    return true;
  }
  static constexpr std::string_view kUnits = "bkmgtpe";
  // Only the first letter after the number is read, so "3 MB" and "3 m" are the same; letters
  // after it are not examined.
  const auto letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos])));
  const size_t k = kUnits.find(letter);
  if (k == std::string_view::npos) return false;
  // The index k in kUnits is the power of 1024, and the count must be below 2^(63 - 10k) so the
  // shift stays under 2^63. Example: "3 MB" gives k = 2 and 3 << 20 = 3145728; "8e" is refused
  // because 8 is not below 2^3.
  if (n >= (uint64_t{1} << (63 - 10 * k))) return false;
  bytes = n << (10 * k);
  return true;
}

}  // namespace tw
