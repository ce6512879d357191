#pragma once
// The user's regional formats, taken from the process locale.
#include <cstdint>
#include <string>
#include <string_view>

namespace tw {

// setlocale(LC_ALL, ""); call once at start, before threads run.
void InitLocale();
std::string FormatShortDate(uint64_t localFileTime);
std::string FormatLongTime(uint64_t localFileTime);
// The long time without its seconds, for displays that leave them out: "21:39", "9:39 PM".
std::string FormatTimeWithoutSeconds(uint64_t localFileTime);
// A strftime time pattern without its seconds and the separator or unit that belongs to
// them: "%H:%M:%S" -> "%H:%M", "%H时%M分%S秒" -> "%H时%M分". "%r" is read as ampmPattern
// and "%T" and "%X" as "%H:%M:%S"; a pattern without seconds comes back unchanged.
std::string TimePatternWithoutSeconds(std::string_view pattern, std::string_view ampmPattern);
// The local time now in the long time format.
std::string CurrentLongTime();
// "," where the locale defines none.
std::string ThousandSeparator();
std::string DecimalSeparator();
// Digits of value with decimals places (0..18) and "." as point, no grouping; halves round
// away from zero, judged on the value's 17 significant digits: 2.5 -> "3", -0.125, 2 -> "-0.13".
std::string FixedDecimal(double value, int decimals);
// Rounded as FixedDecimal, grouped by three: 1234567.0, 0 -> "1,234,567".
std::string FormatThousands(double value, int decimals);
unsigned UserDefaultLangID();
// Three significant digits and the unit, at most 10 characters: "1.50 MB", "532 B".
std::string FormatByteSize(uint64_t bytes);

}  // namespace tw
