/*
 * Produces locale-dependent text for dates, times, numbers and byte sizes, and a language number
 * chosen from the environment. Date and time functions take a FILETIME already shifted to local
 * time, turn it into a struct tm through FileTimeToSystemTime, and format it with strftime using
 * patterns from nl_langinfo. Until InitLocale runs, nl_langinfo answers for the C locale. Numbers
 * are rounded by decimal-digit arithmetic in FixedDecimal and then given the locale's separators.
 * UserDefaultLangID reads environment variables directly, not the locale set by setlocale.
 */
#include "platform/locale_info.h"

#include <langinfo.h>

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/file_time.h"

namespace tw {
namespace {

// One row of kLangIds: a locale tag and the number UserDefaultLangID returns for it.
struct TLangEntry {
  std::string_view Tag;  // "ll" or "ll_CC"
  unsigned LangId;
};

// A full tag is looked up first, then the language alone (its main country).
constexpr TLangEntry kLangIds[] = {
    {"zh_CN", 2052}, {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_SG", 4100}, {"zh_MO", 5124},
    {"zh", 2052},    {"en_US", 1033}, {"en_GB", 2057}, {"en_AU", 3081}, {"en_CA", 4105},
    {"en_NZ", 5129}, {"en_IE", 6153}, {"en_ZA", 7177}, {"en_IN", 16393}, {"en", 1033},
    {"de_DE", 1031}, {"de_CH", 2055}, {"de_AT", 3079}, {"de_LU", 4103}, {"de_LI", 5127},
    {"de", 1031},    {"fr_FR", 1036}, {"fr_BE", 2060}, {"fr_CA", 3084}, {"fr_CH", 4108},
    {"fr_LU", 5132}, {"fr", 1036},    {"es_ES", 3082}, {"es_MX", 2058}, {"es", 3082},
    {"it_IT", 1040}, {"it_CH", 2064}, {"it", 1040},    {"pt_BR", 1046}, {"pt_PT", 2070},
    {"pt", 2070},    {"nl_NL", 1043}, {"nl_BE", 2067}, {"nl", 1043},    {"sv_SE", 1053},
    {"sv_FI", 2077}, {"sv", 1053},    {"ja", 1041},    {"ko", 1042},    {"ru", 1049},
    {"pl", 1045},    {"cs", 1029},    {"da", 1030},    {"fi", 1035},    {"el", 1032},
    {"hu", 1038},    {"nb", 1044},    {"no", 1044},    {"nn", 2068},    {"tr", 1055},
    {"uk", 1058},    {"ro", 1048},    {"sk", 1051},    {"sl", 1060},    {"hr", 1050},
    {"bg", 1026},    {"et", 1061},    {"lv", 1062},    {"lt", 1063},    {"he", 1037},
    {"ar", 1025},    {"th", 1054},    {"vi", 1066},    {"id", 1057},    {"ca", 1027},
};
constexpr unsigned kEnglishUs = 1033;

// An exact, case-sensitive linear search; 0 means not found, and no entry uses 0.
unsigned LookUpLangId(std::string_view tag) {
  for (const TLangEntry& entry : kLangIds) {
    if (entry.Tag == tag) return entry.LangId;
  }
  return 0;
}

// "ll_CC.charset@modifier" -> "ll_CC".
std::string_view LocaleTag(std::string_view name) {
  // Example: "de_DE.UTF-8" gives "de_DE", and "sr@latin" gives "sr".
  const size_t end = name.find_first_of(".@");
  return end == std::string_view::npos ? name : name.substr(0, end);
}

// The first variable that is set and not empty decides, as for message catalogues.
std::string_view MessagesLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

// When the year is past the FileTimeToSystemTime range, the zeroed tm is returned unchanged.
// tm_isdst = -1 marks daylight saving time as unknown.
struct tm CalendarOf(uint64_t fileTime) {
  TSystemTime st;
  struct tm result {};
  if (!FileTimeToSystemTime(fileTime, st)) return result;
  result.tm_year = st.Year - 1900;
  result.tm_mon = st.Month - 1;
  result.tm_mday = st.Day;
  result.tm_wday = st.DayOfWeek;
  result.tm_hour = st.Hour;
  result.tm_min = st.Minute;
  result.tm_sec = st.Second;
  result.tm_isdst = -1;
  return result;
}

std::string FormatCalendarPattern(uint64_t fileTime, const std::string& pattern) {
  const struct tm calendar = CalendarOf(fileTime);
  char buffer[128];
  // strftime returns 0 when the text does not fit in 128 bytes, so an over-long result comes back
  // empty.
  const size_t length = std::strftime(buffer, sizeof buffer, pattern.c_str(), &calendar);
  return std::string(buffer, length);
}

std::string FormatCalendar(uint64_t fileTime, nl_item item) {
  return FormatCalendarPattern(fileTime, nl_langinfo(item));
}

// One conversion ("%H", "%-OM") or one run of literal text ("%%" counts as literal) of a
// strftime pattern.
struct TPatternPiece {
  std::string Text;
  char Conversion = 0;  // the conversion letter; 0 for literal text
};

// What %T and %X are spelled out to before the seconds are searched for.
constexpr std::string_view kFullTime = "%H:%M:%S";
// The flag characters that may follow '%' before an optional width.
constexpr std::string_view kFlagChars = "-_0^#";

void AppendLiteral(std::vector<TPatternPiece>& pieces, std::string_view text) {
  // Adjacent literal runs are merged into one piece, so the neighbours of the seconds are whole
  // separators.
  if (pieces.empty() || pieces.back().Conversion != 0) pieces.emplace_back();
  pieces.back().Text.append(text);
}

// Splits pattern into pieces, spelling out the conversions that stand for a whole time so
// that their seconds can be found. ampm may hold "%r" itself; it is then not expanded again.
void SplitPattern(std::string_view pattern, std::string_view ampm, std::vector<TPatternPiece>& pieces) {
  size_t i = 0;
  while (i < pattern.size()) {
    // This branch handles a plain character, a lone '%' at the very end, and "%%". The first two
    // are taken one character at a time; "%%" is taken as two.
    if (pattern[i] != '%' || i + 1 >= pattern.size() || pattern[i + 1] == '%') {
      const size_t length = pattern[i] == '%' && i + 1 < pattern.size() ? 2 : 1;
      AppendLiteral(pieces, pattern.substr(i, length));
      i += length;
      continue;
    }
    // Skips flags and width digits, then at most one E or O modifier. For "%-OM", end passes '-'
    // and 'O' and stops at 'M'.
    size_t end = i + 1;
    while (end < pattern.size() && (kFlagChars.find(pattern[end]) != std::string_view::npos ||
                                    (pattern[end] >= '0' && pattern[end] <= '9'))) {
      ++end;
    }
    if (end < pattern.size() && (pattern[end] == 'E' || pattern[end] == 'O')) ++end;
    // A pattern that ends inside a conversion keeps the rest as literal text.
    if (end >= pattern.size()) {
      AppendLiteral(pieces, pattern.substr(i));
      return;
    }
    const char letter = pattern[end];
    if (letter == 'T' || letter == 'X') {
      SplitPattern(kFullTime, {}, pieces);
    } else if (letter == 'r') {
      // When the locale has no 12-hour pattern, this common default is used.
      SplitPattern(ampm.empty() ? std::string_view("%I:%M:%S %p") : ampm, {}, pieces);
    } else {
      pieces.push_back({std::string(pattern.substr(i, end + 1 - i)), letter});
    }
    i = end + 1;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }


// Example: "1234567" with "," gives first=1 and "1,234,567". Empty digits give an empty string.
std::string GroupThousands(std::string_view digits, const std::string& separator) {
  std::string grouped;
  const size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  grouped.append(digits.substr(0, first));
  for (size_t i = first; i < digits.size(); i += 3) {
    grouped.append(separator);
    grouped.append(digits.substr(i, 3));
  }
  return grouped;
}

constexpr int kSignificantDigits = 17;

struct TDecimalDigits {
  std::string Digits;  // kSignificantDigits digits, the first one not zero unless the value is 0
  int PointPos = 1;    // how many of them stand before the decimal point
};

// Decimal digits of a finite, non-negative value; 17 digits tell any two doubles apart.
TDecimalDigits DecimalDigitsOf(double value) {
  TDecimalDigits result;
  char buffer[64];
  // Scientific format with 16 fraction digits gives 17 significant digits. For example, 123.456
  // becomes "1.2345600000000000e+02": Digits "12345600000000000", PointPos 3.
  const auto converted = std::to_chars(buffer, buffer + sizeof buffer, value,
                                       std::chars_format::scientific, kSignificantDigits - 1);
  const std::string_view text(buffer, static_cast<size_t>(converted.ptr - buffer));
  const size_t e = text.find('e');
  for (const char c : text.substr(0, e)) {
    if (c != '.') result.Digits.push_back(c);
  }
  int exponent = 0;
  std::string_view exponentText = text.substr(e + 1);
  // std::from_chars does not accept a leading '+', so it is removed first.
  if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
  result.PointPos = value == 0 ? 1 : exponent + 1;
  return result;
}

// Adds one to a decimal digit string; a carry out of the top digit adds a leading "1".
void IncrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i > 0; --i) {
    if (digits[i - 1] != '9') {
      ++digits[i - 1];
      return;
    }
    digits[i - 1] = '0';
  }
  digits.insert(0, "1");
}

}  // namespace

// The empty name takes each category from the environment variables.
void InitLocale() { std::setlocale(LC_ALL, ""); }

std::string FormatShortDate(uint64_t localFileTime) { return FormatCalendar(localFileTime, D_FMT); }

std::string FormatLongTime(uint64_t localFileTime) { return FormatCalendar(localFileTime, T_FMT); }

// Removes the seconds and one neighbour. "%H:%M:%S" loses ":%S" and gives "%H:%M". "%I:%M:%S %p"
// is followed by a blank, so it loses ":%S" and gives "%I:%M %p". "%H時%M分%S秒" loses "%S秒". A
// pattern without %S is returned as given, without expanding %T or %r.
std::string TimePatternWithoutSeconds(std::string_view pattern, std::string_view ampmPattern) {
  std::vector<TPatternPiece> pieces;
  SplitPattern(pattern, ampmPattern, pieces);
  const auto seconds = std::find_if(pieces.begin(), pieces.end(),
                                    [](const TPatternPiece& piece) { return piece.Conversion == 'S'; });
  if (seconds == pieces.end()) return std::string(pattern);
  auto first = seconds;
  auto last = seconds + 1;
  // A unit written after the seconds ("秒") goes with them; otherwise the separator before them.
  if (last != pieces.end() && last->Conversion == 0 && !IsBlank(last->Text.front())) {
    ++last;
  } else if (first != pieces.begin() && (first - 1)->Conversion == 0) {
    --first;
  }
  pieces.erase(first, last);
  std::string result;
  for (const TPatternPiece& piece : pieces) result += piece.Text;
  const size_t begin = result.find_first_not_of(" \t");
  // Leading and trailing blanks left by the removal are trimmed; a pattern that was all blanks
  // gives an empty string.
  if (begin == std::string::npos) return {};
  return result.substr(begin, result.find_last_not_of(" \t") + 1 - begin);
}

std::string FormatTimeWithoutSeconds(uint64_t localFileTime) {
  const std::string pattern = TimePatternWithoutSeconds(nl_langinfo(T_FMT), nl_langinfo(T_FMT_AMPM));
  return FormatCalendarPattern(localFileTime, pattern);
}

std::string CurrentLongTime() {
  return FormatLongTime(FileTimeToLocalFileTime(CurrentFileTime()));
}

std::string ThousandSeparator() {
  const char* separator = nl_langinfo(THOUSEP);
  // The C locale has an empty thousands separator, so "," is used instead.
  if (separator == nullptr || *separator == '\0') return ",";
  return separator;
}

std::string DecimalSeparator() {
  const char* separator = nl_langinfo(RADIXCHAR);
  if (separator == nullptr || *separator == '\0') return ".";
  return separator;
}

// Rounds half up on the 17-digit decimal form of the value, not on its binary value. Example:
// 2.675 with 2 decimals has digits "26749999999999998", keep=3 and next digit '4', so the result
// is "2.67". For 0.005 with 2 decimals, keep=0 and the digit is '5', so "" is incremented to "1"
// and the result is "0.01".
std::string FixedDecimal(double value, int decimals) {
  decimals = std::clamp(decimals, 0, 18);
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  const TDecimalDigits decimal = DecimalDigitsOf(std::fabs(value));
  const int keep = decimal.PointPos + decimals;
  std::string kept;
  if (keep > 0) {
    kept = decimal.Digits.substr(0, static_cast<size_t>(std::min(keep, kSignificantDigits)));
    // Past the 17 known digits, zeros are appended instead of binary noise.
    if (keep > kSignificantDigits) kept.append(static_cast<size_t>(keep - kSignificantDigits), '0');
  }
  if (keep >= 0 && keep < kSignificantDigits && decimal.Digits[static_cast<size_t>(keep)] >= '5') {
    IncrementDigits(kept);
  }
  const auto fractionLength = static_cast<size_t>(decimals);
  // Pads with leading zeros so at least one integer digit stands before the fraction; "1" with 2
  // decimals becomes "001".
  if (kept.size() < fractionLength + 1) kept.insert(0, fractionLength + 1 - kept.size(), '0');
  std::string integer = kept.substr(0, kept.size() - fractionLength);
  // Strips leading zeros but keeps the last digit: "007" becomes "7", and "000" becomes "0".
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size() - 1));
  std::string text;
  const bool allZero = kept.find_first_not_of('0') == std::string::npos;
  // The sign is shown only when a non-zero digit survives, so -0.004 gives "0.00", not "-0.00".
  if (std::signbit(value) && !allZero) text.push_back('-');
  text += integer;
  if (fractionLength > 0) text += "." + kept.substr(kept.size() - fractionLength);
  return text;
}

// FixedDecimal gives '.' and no grouping; this swaps in the locale's separators. In en_US,
// 1234567.891 with 2 decimals gives "1,234,567.89". "NAN" and "INF" pass through after any '-'.
std::string FormatThousands(double value, int decimals) {
  const std::string fixed = FixedDecimal(value, decimals);
  std::string_view text = fixed;
  std::string formatted;
  if (!text.empty() && text.front() == '-') {
    formatted.push_back('-');
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() < '0' || text.front() > '9') return formatted.append(text);
  const size_t point = text.find('.');
  formatted += GroupThousands(text.substr(0, point), ThousandSeparator());
  if (point != std::string_view::npos) {
    formatted += DecimalSeparator();
    formatted.append(text.substr(point + 1));
  }
  return formatted;
}

unsigned UserDefaultLangID() {
  // Example: "pt_AO.UTF-8" gives tag "pt_AO", which is not listed, so the language "pt" gives
  // 2070. An unknown language, "C" or "POSIX" falls back to kEnglishUs.
  const std::string_view tag = LocaleTag(MessagesLocaleName());
  if (tag == "C" || tag == "POSIX" || tag.empty()) return kEnglishUs;
  if (const unsigned full = LookUpLangId(tag); full != 0) return full;
  const std::string_view language = tag.substr(0, tag.find('_'));
  if (const unsigned main = LookUpLangId(language); main != 0) return main;
  return kEnglishUs;
}

std::string FormatByteSize(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  static constexpr const char* kUnits[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};
  // The value in hundredths of the unit, cut (not rounded) as the shell's formatter does,
  // so that 1023.99 KB never shows as "1024 KB".
  int unit = 0;
  long double value = static_cast<long double>(bytes);
  // Division stops at EB, the last unit. Example: 1536 bytes is 1.5 KB, which is below 10, so 2
  // decimals give scaled=150 and "1.50 KB".
  while (value >= 1000 && unit < 6) {
    value /= 1024;
    ++unit;
  }
  int decimals = value < 10 ? 2 : (value < 100 ? 1 : 0);
  long double scale = decimals == 2 ? 100 : (decimals == 1 ? 10 : 1);
  const auto scaled = static_cast<uint64_t>(std::floor(value * scale));
  std::string text = std::to_string(scaled / static_cast<uint64_t>(scale));
  if (decimals > 0) {
    std::string fraction = std::to_string(scaled % static_cast<uint64_t>(scale));
    // Restores zeros dropped by to_string: 1.05 has remainder 5, which becomes "05".
    fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
    text += DecimalSeparator() + fraction;
  }
  return text + " " + kUnits[unit];
}

}  // namespace tw
