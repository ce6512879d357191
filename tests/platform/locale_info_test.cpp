/*
 * Checks the locale helpers while the process stays in the C locale. Covered are separators,
 * numbers with thousands grouping and fixed decimals, byte sizes, the language id taken from the
 * environment, date and time texts, and removing the seconds from a strftime time pattern.
 * ScopedEnv saves one environment variable and puts it back, or removes it, when it goes out of
 * scope, so the environment cases leave no trace.
 */
#include "platform/locale_info.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/file_time.h"

namespace tw {
namespace {

// The tests run in the C locale (no test calls InitLocale).
TEST(Locale, SeparatorsOfTheCLocale) {
  EXPECT_EQ(ThousandSeparator(), ",");
  EXPECT_EQ(DecimalSeparator(), ".");
}

TEST(Locale, FormatThousands) {
  // 999999.5 rounds up into a new group, and -0.001 rounds to zero and loses its sign.
  // 12345678901234567890.0 is held as the double 12345678901234567168, which prints its 17
  // significant digits followed by zeros.
  const struct {
    double Value;
    int Decimals;
    const char* Expected;
  } cases[] = {
      {0, 0, "0"},          {1234567, 0, "1,234,567"}, {123, 0, "123"},
      {1000, 0, "1,000"},   {999999.5, 0, "1,000,000"}, {-1234.5, 2, "-1,234.50"},
      {1234.5678, 2, "1,234.57"}, {-0.001, 2, "0.00"}, {12345678901234567890.0, 0, "12,345,678,901,234,567,000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatThousands(c.Value, c.Decimals), c.Expected) << c.Value;
}

TEST(Locale, FixedDecimalRoundsHalvesAwayFromZero) {
  EXPECT_EQ(FixedDecimal(2.5, 0), "3");
  EXPECT_EQ(FixedDecimal(-2.5, 0), "-3");
  EXPECT_EQ(FixedDecimal(0.125, 2), "0.13");
  EXPECT_EQ(FixedDecimal(1.005, 2), "1.00");  // 1.00499999999999989...
  // Rounding carries through every digit: 99.95 becomes 100.0, one digit longer.
  EXPECT_EQ(FixedDecimal(99.95, 1), "100.0");
  EXPECT_EQ(FixedDecimal(0.0, 3), "0.000");
  EXPECT_EQ(FixedDecimal(-0.0, 0), "0");
  EXPECT_EQ(FixedDecimal(1e-300, 18), "0.000000000000000000");
}

TEST(Locale, FormatByteSize) {
  // Below 1024 the count is exact. Above that, the number has two decimals below 10, one below 100
  // and none beyond, always cut rather than rounded. So 1000000 / 1024 = 976.56 gives 976 KB,
  // while 1023.999 KB is shown as 0.99 MB.
  const struct {
    uint64_t Bytes;
    const char* Expected;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {1024, "1.00 KB"},
      {1536, "1.50 KB"},
      {10 * 1024 + 512, "10.5 KB"},
      {1000000, "976 KB"},
      {1048575, "0.99 MB"},  // cut, never rounded up to "1024 KB"
      {1572864, "1.50 MB"},
      {1073741824ULL * 5 / 2, "2.50 GB"},
      {1ULL << 50, "1.00 PB"},
      {UINT64_MAX, "15.9 EB"},
  };
  for (const auto& c : cases) {
    const std::string text = FormatByteSize(c.Bytes);
    EXPECT_EQ(text, c.Expected) << c.Bytes;
    EXPECT_LE(text.size(), 10u);
  }
}

// The old value is copied into saved_ at once, since later setenv calls may change what getenv
// pointed to. name_ is not copied, so the name must outlive the object, as the string literals
// here do.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : name_(name) {
    if (const char* old = getenv(name)) saved_ = old;
  }
  ~ScopedEnv() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  void Set(const char* value) {
    if (value == nullptr) {
      unsetenv(name_);
    } else {
      setenv(name_, value, 1);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(Locale, UserDefaultLangIdFromTheEnvironment) {
  // Codeset and @modifier parts do not change the result. C, POSIX, an unknown language or no
  // variable at all give the same value as en_US.
  ScopedEnv all("LC_ALL");
  ScopedEnv messages("LC_MESSAGES");
  ScopedEnv lang("LANG");
  const struct {
    const char* All;
    const char* Messages;
    const char* Lang;
    unsigned Expected;
  } cases[] = {
      {nullptr, nullptr, "zh_CN.UTF-8", 2052},
      {nullptr, nullptr, "zh_TW.UTF-8", 1028},
      {nullptr, nullptr, "en_US.UTF-8", 1033},
      {nullptr, nullptr, "en_GB.UTF-8", 2057},
      {nullptr, nullptr, "de_DE.UTF-8@euro", 1031},
      {nullptr, nullptr, "de_AT", 3079},
      {nullptr, nullptr, "fr_FR.ISO-8859-1", 1036},
      {nullptr, nullptr, "de_BE.UTF-8", 1031},   // unknown country: the language's main one
      {nullptr, nullptr, "xx_YY", 1033},          // unknown language
      {nullptr, nullptr, "C", 1033},
      {nullptr, nullptr, "POSIX", 1033},
      {nullptr, nullptr, nullptr, 1033},
      {nullptr, "de_DE.UTF-8", "fr_FR.UTF-8", 1031},  // LC_MESSAGES before LANG
      {"zh_CN.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8", 2052},  // LC_ALL first
      {"", "", "fr_FR.UTF-8", 1036},              // empty ones do not count
  };
  for (const auto& c : cases) {
    all.Set(c.All);
    messages.Set(c.Messages);
    lang.Set(c.Lang);
    EXPECT_EQ(UserDefaultLangID(), c.Expected) << (c.Lang ? c.Lang : "-");
  }
}

TEST(Locale, DateAndTimeInTheCLocale) {
  // 2004-03-18 was a Thursday, hence DayOfWeek 4. The C locale writes dates as mm/dd/yy and long
  // times as 24-hour HH:MM:SS, which is eight characters.
  TSystemTime st{2004, 3, 4, 18, 21, 39, 42, 0};
  uint64_t ft = 0;
  ASSERT_TRUE(SystemTimeToFileTime(st, ft));
  EXPECT_EQ(FormatShortDate(ft), "03/18/04");
  EXPECT_EQ(FormatLongTime(ft), "21:39:42");
  EXPECT_EQ(CurrentLongTime().size(), 8u);
  EXPECT_EQ(FormatTimeWithoutSeconds(ft), "21:39");
}

// The time patterns of real locales, with and without a 12-hour clock and with the units
// some languages write after each part.
TEST(Locale, TimePatternWithoutSeconds) {
  // Each case passes a time pattern and its 12-hour pattern. %r stands for the latter, or for
  // %I:%M:%S %p when it is empty, and %T and %X stand for %H:%M:%S. The seconds field goes
  // together with the text joining it to the minutes, such as a colon before it or a unit after
  // it, while %p and %% stay.
  const struct {
    const char* Label;
    const char* Pattern;
    const char* Ampm;
    const char* Expected;
  } cases[] = {
      {"C", "%H:%M:%S", "%I:%M:%S %p", "%H:%M"},
      {"en_US %r", "%r", "%I:%M:%S %p", "%I:%M %p"},
      {"%r without its own pattern", "%r", "", "%I:%M %p"},
      {"%T", "%T", "", "%H:%M"},
      {"%X", "%X", "", "%H:%M"},
      {"zh_CN units", "%H时%M分%S秒", "%p %I时%M分%S秒", "%H时%M分"},
      {"ko_KR units with spaces", "%H시 %M분 %S초", "", "%H시 %M분"},
      {"am/pm first", "%p %I:%M:%S", "", "%p %I:%M"},
      {"dot separator", "%H.%M.%S", "", "%H.%M"},
      {"flags and modifiers", "%-H:%OM:%OS", "", "%-H:%OM"},
      {"no seconds", "%H:%M", "", "%H:%M"},
      {"literal percent kept", "%H:%M:%S %%", "", "%H:%M %%"},
      {"seconds alone", "%S", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimePatternWithoutSeconds(c.Pattern, c.Ampm), c.Expected) << c.Label;
  }
}

}  // namespace
}  // namespace tw
