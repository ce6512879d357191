#include "platform/delphi_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "common/case_names.h"

namespace tw {
namespace {

// One template with its arguments and the exact text both entry points must produce.
struct TGoodCase {
  const char* Templ;
  std::vector<TFormatArg> Args;
  const char* Expected;
};

class FormatGood : public ::testing::TestWithParam<TGoodCase> {};

TEST_P(FormatGood, ProducesExpectedText) {
  // Rules the cases pin: a 0 flag still pads with spaces; precision on integers sets the minimum
  // digits with the sign outside, so %.3d of -5 gives -005; %u and %x of a negative value use the
  // argument's own width, 32 bits for int, 64 for int64_t, 16 for int16_t and 8 for int8_t; %f
  // defaults to two decimals and rounds halves away from zero; %n adds thousands separators and
  // drops the sign of a value that rounds to zero.
  const TGoodCase& c = GetParam();
  EXPECT_EQ(Format(c.Templ, c.Args), c.Expected) << c.Templ;
  std::string out;
  // For strings, width and precision count UTF-8 characters, not bytes: %.2s keeps two three-byte
  // characters and %4s pads a single one with three spaces. After an indexed directive a plain one
  // takes the next index, so %1:s%s reads arguments 1 and 2.
  EXPECT_TRUE(TryFormat(c.Templ, c.Args, out));
  EXPECT_EQ(out, c.Expected);
}

// The tests run in the C locale: "," groups thousands, "." separates decimals.
INSTANTIATE_TEST_SUITE_P(
    Templates, FormatGood,
    ::testing::Values(
        TGoodCase{"plain", {}, "plain"},
        TGoodCase{"100%%", {}, "100%"},
        TGoodCase{"%s", {"abc"}, "abc"},
        TGoodCase{"[%s]", {std::string()}, "[]"},
        TGoodCase{"%d", {-42}, "-42"},
        TGoodCase{"%d", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
        TGoodCase{"%d", {std::numeric_limits<uint64_t>::max()}, "18446744073709551615"},
        TGoodCase{"%u", {-1}, "4294967295"},
        TGoodCase{"%u", {int64_t{-1}}, "18446744073709551615"},
        TGoodCase{"%x", {255}, "FF"},
        TGoodCase{"%X", {0xABCDu}, "ABCD"},
        TGoodCase{"%x", {-1}, "FFFFFFFF"},
        TGoodCase{"%.8x", {0x1234u}, "00001234"},
        TGoodCase{"%.2d:%.2d", {5, 7}, "05:07"},
        TGoodCase{"%.3d", {-5}, "-005"},
        TGoodCase{"%.3d", {12345}, "12345"},
        TGoodCase{"%5d|%-5d|", {42, 42}, "   42|42   |"},
        TGoodCase{"%05d", {3}, "    3"},
        TGoodCase{"%6.3d", {7}, "   007"},
        TGoodCase{"%*d", {4, 1}, "   1"},
        TGoodCase{"%-*d|", {3, 1}, "1  |"},
        TGoodCase{"%.*d", {3, 1}, "001"},
        TGoodCase{"%n", {1234567.891}, "1,234,567.89"},
        TGoodCase{"%.0n", {1234567.5}, "1,234,568"},
        TGoodCase{"%.0n", {999.0}, "999"},
        TGoodCase{"%.0n", {-1234.0}, "-1,234"},
        TGoodCase{"%.0n", {-0.2}, "0"},
        TGoodCase{"%f", {3.14159}, "3.14"},
        TGoodCase{"%.0f", {2.5}, "3"},
        TGoodCase{"%.0f", {-2.5}, "-3"},
        TGoodCase{"%.2f", {0.005}, "0.01"},
        TGoodCase{"%.2f", {0.125}, "0.13"},
        TGoodCase{"%.1f", {9.96}, "10.0"},
        TGoodCase{"%.2f", {1e-30}, "0.00"},
        TGoodCase{"%.0n", {0.0}, "0"},
        TGoodCase{"%.0n", {999999.5}, "1,000,000"},
        TGoodCase{"%.0f", {1e20}, "100000000000000000000"},
        TGoodCase{"%.3f", {-1.0}, "-1.000"},
        TGoodCase{"%e", {1234.5}, "1.23450000000000E+003"},
        TGoodCase{"%.3e", {0.000123}, "1.23E-004"},
        TGoodCase{"%g", {1234.5}, "1234.5"},
        TGoodCase{"%g", {1e20}, "1E20"},
        TGoodCase{"%f", {std::numeric_limits<double>::infinity()}, "INF"},
        TGoodCase{"%.2s", {"abcdef"}, "ab"},
        TGoodCase{"%.2s", {"\xE9\x94\x99\xE8\xAF\xAF\x21"}, "\xE9\x94\x99\xE8\xAF\xAF"},
        TGoodCase{"%4s|", {"\xE9\x94\x99"}, "   \xE9\x94\x99|"},
        TGoodCase{"%-4s|", {"ab"}, "ab  |"},
        TGoodCase{"%s", {'c'}, "c"},
        TGoodCase{"%1:s %0:s", {"a", "b"}, "b a"},
        TGoodCase{"%0:s-%s-%0:s", {"a", "b"}, "a-b-a"},
        TGoodCase{"%1:s%s", {"a", "b", "c"}, "bc"},
        TGoodCase{"\xE6\x96\x87\xE4\xBB\xB6 \"%s\" (%d)", {"/x/y", 2}, "\xE6\x96\x87\xE4\xBB\xB6 \"/x/y\" (2)"},
        TGoodCase{"%d%d\t%s\t%s\t%d\t%s", {1, 0, "a.txt", "/d/", uint64_t{5000000000}, "t"},
                  "10\ta.txt\t/d/\t5000000000\tt"},
        TGoodCase{"thr 1, prgr %d:%d/%d, ver %x, set %s", {3, 10, 20, 0x104, "A"},
                  "thr 1, prgr 3:10/20, ver 104, set A"},
        TGoodCase{"%d", {int8_t{-1}}, "-1"},
        TGoodCase{"%u", {int8_t{-1}}, "255"},
        TGoodCase{"%x", {int16_t{-2}}, "FFFE"}),
    testing::NamedAs<TGoodCase>([](const TGoodCase& c) { return std::string(c.Templ) + " gives " + c.Expected; }));

// A template and arguments that must fail, with a label naming the case.
struct TBadCase {
  const char* Label;
  const char* Templ;
  std::vector<TFormatArg> Args;
};

class FormatBad : public ::testing::TestWithParam<TBadCase> {};

// The failing cases show that arguments are never converted between kinds (no double for %d or %x,
// no integer for %n, no number for %s), that %p is refused, that a template may not end inside a
// directive, that neither an index nor a plain directive after it may run past the arguments, and
// that absurd widths and precisions are rejected rather than padded.
TEST_P(FormatBad, ThrowsAndTryFormatFails) {
  const TBadCase& c = GetParam();
  EXPECT_THROW(Format(c.Templ, c.Args), EFormatError) << c.Templ;
  // Preset so the check below proves a failed TryFormat wrote nothing.
  std::string out = "untouched";
  EXPECT_FALSE(TryFormat(c.Templ, c.Args, out));
  EXPECT_EQ(out, "untouched");
}

INSTANTIATE_TEST_SUITE_P(
    Templates, FormatBad,
    ::testing::Values(TBadCase{"too few arguments", "%s", {}},
                      TBadCase{"one short", "%s and %s", {"one"}},
                      TBadCase{"text for a number", "%d", {"text"}},
                      TBadCase{"strict: no double for %d", "%d", {1.5}},
                      TBadCase{"strict: no integer for %n", "%n", {12}},
                      TBadCase{"text for a float", "%f", {"1.5"}},
                      TBadCase{"number for a text", "%s", {7}},
                      TBadCase{"double for hex", "%x", {2.0}},
                      TBadCase{"unknown conversion", "%q", {1}},
                      TBadCase{"pointers are not passed", "%p", {1}},
                      TBadCase{"truncated at the end", "50%", {}},
                      TBadCase{"truncated after the flag", "%-", {1}},
                      TBadCase{"truncated after the point", "%.", {1}},
                      TBadCase{"index past the arguments", "%3:s", {"a", "b"}},
                      TBadCase{"continues past the end", "%1:s%s", {"a", "b"}},
                      TBadCase{"width from a text", "%*d", {"w", 1}},
                      TBadCase{"width taken, value missing", "%*d", {4}},
                      TBadCase{"absurd width", "%99999999999d", {1}},
                      TBadCase{"absurd precision", "%.99999d", {1}},
                      TBadCase{"index after the flag", "%-:s", {"a"}}),
    testing::NamedBy(&TBadCase::Label));

// The exception's text must contain the template, so a bad catalogue entry can be found from the
// error alone.
TEST(Format, ErrorMessageNamesTheTemplate) {
  try {
    Format("count %d", {"x"});
    FAIL() << "no exception";
  } catch (const EFormatError& e) {
    EXPECT_NE(std::string(e.what()).find("count %d"), std::string::npos) << e.what();
  }
}

TEST(Format, EscapedTextSurvivesFormattingAndHasNoConversion) {
  // EscapePercent turns any text into a template with no directive, which Format gives back
  // unchanged: "50%d off.jpg" escaped and followed by " in %d s" with 30 yields "50%d off.jpg in
  // 30 s".
  for (const std::string text : {"50%d off.jpg", "100%", "%s%%%1:d", "plain", ""}) {
    const std::string escaped = EscapePercent(text);
    EXPECT_FALSE(HasConversion(escaped)) << text;
    EXPECT_EQ(Format(escaped + " in %d s", {30}), text + " in 30 s") << text;
  }
  // HasConversion is true for any directive, even one after a %%, and for a % left at the end,
  // which Format would refuse.
  EXPECT_TRUE(HasConversion("in %d seconds"));
  EXPECT_TRUE(HasConversion("100%% in %1:d"));
  EXPECT_TRUE(HasConversion("ends in %"));
}

TEST(Format, InitializerListOverloadMatchesSpan) {
  const std::vector<TFormatArg> args{"a", 3};
  // The initializer-list and vector forms produce the same text.
  EXPECT_EQ(Format("%s=%d", {"a", 3}), Format("%s=%d", args));
}

}  // namespace
}  // namespace tw

namespace tw {
namespace {

using enum TArgumentKind;

// TemplateArguments gives one kind per argument index from 0 up to the highest used: each '*'
// takes an Integer before the value, a skipped index is Unused, and a repeat of the same kind
// stays one entry. It gives nullopt for a template Format would refuse and for an index asked to
// be two kinds; a width of 5000 is already past the limit.
TEST(TemplateArguments, KindsByArgumentIndex) {
  struct TCase {
    const char* Templ;
    std::optional<std::vector<TArgumentKind>> Kinds;
  };
  const TCase cases[] = {
      {"plain 100%% sure", std::vector<TArgumentKind>{}},
      {"%s: %d of %u, %x", std::vector{Text, Integer, Integer, Integer}},
      {"%.2f %e %g %.0n", std::vector{Float, Float, Float, Float}},
      {"%*.*f", std::vector{Integer, Integer, Float}},         // width and precision from arguments
      {"%1:s before %0:d", std::vector{Integer, Text}},         // taken by index
      {"%0:s and again %0:s", std::vector{Text}},               // one argument twice
      {"%2:s", std::vector{Unused, Unused, Text}},              // arguments left out
      {"%0:s as a number %0:d", std::nullopt},                  // one argument, two kinds
      {"%q", std::nullopt},                                     // no such type
      {"cut off %", std::nullopt},
      {"%5000d", std::nullopt},                                 // past the width limit
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TemplateArguments(c.Templ), c.Kinds) << c.Templ;
  }
}

// TranslationFits accepts a translation whose directives read only arguments the built-in template
// has, each with the same kind, and allows leaving directives out or reordering them by index. An
// extra argument, a different kind (Float against Integer included), an index past the end, a '*'
// needing an argument not given or a lone % make it fail.
TEST(TemplateArguments, TranslationFitsWhatTheProgramGivesTheBuiltInText) {
  struct TCase {
    const char* Name;
    const char* BuiltIn;
    const char* Translated;
    bool Fits;
  };
  const TCase cases[] = {
      {"same directives", "正在删除 %s (%d)", "Deleting %s (%d)", true},
      {"reordered by index", "%s 在 %s 中", "in %1:s: %0:s", true},
      {"a directive left out", "已找到 %d 个文件", "Some files found", true},
      {"percent sign as a literal", "完成 %d", "%d%% done", true},
      {"no directives either side", "正在删除勾选的文件...", "Deleting the checked files...", true},
      {"an extra directive", "正在删除勾选的文件...", "Deleting %s %d files...", false},
      {"one more than given", "文件 %s", "File %s (%d)", false},
      {"text where a number comes", "%d 个文件", "%s files", false},
      {"number where a text comes", "文件 \"%s\"", "file %d", false},
      {"a float for an integer", "%d 个文件", "%.0n files", false},
      {"an index past the arguments", "%s", "%1:s", false},
      {"a lone percent sign", "完成", "100% done", false},
      {"width from an argument not given", "%s", "%*s", false},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TranslationFits(c.BuiltIn, c.Translated), c.Fits) << c.Name;
  }
}

}  // namespace
}  // namespace tw
