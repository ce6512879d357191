/*
 * Tests the text conversions of platform/code_page.h: IsValidUtf8, ConvertToUtf8 and
 * ConvertFromUtf8 between UTF-8 and a numbered code page, and TextFromOutside, which turns bytes
 * of unknown origin into valid UTF-8. Both conversions return whether they succeeded and leave the
 * output as it was on failure. Code page 65001 passes UTF-8 through unchanged, and 936 is the page
 * the GBK sample round-trips through.
 */
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace tw {
namespace {

// "错误" in UTF-8 and in GBK.
constexpr std::string_view kErrorUtf8 = "\xE9\x94\x99\xE8\xAF\xAF";
// Four bytes, two double-byte characters, against six bytes for the same text in UTF-8.
constexpr std::string_view kErrorGbk = "\xB4\xED\xCE\xF3";

TEST(Utf8, Validation) {
  const struct {
    std::string_view Text;
    bool Valid;
  } cases[] = {
      {"", true},
      {"plain ascii", true},
      {kErrorUtf8, true},
      {"\xF0\x9F\x98\x80", true},          // U+1F600
      {"\xF4\x8F\xBF\xBF", true},          // U+10FFFF
      {kErrorGbk, false},
      {"\xC0\xAF", false},                 // overlong "/"
      {"\xE0\x80\xAF", false},             // overlong, three bytes
      {"\xED\xA0\x80", false},             // surrogate
      {"\xF4\x90\x80\x80", false},         // above U+10FFFF
      {"\xE9\x94", false},                 // cut short at the end
      {"\xE9\x94\x41", false},             // continuation missing
      {"\x80", false},                     // lone continuation
      {"\xFF", false},
      {std::string_view("a\0b", 3), true},
  };
  // PrintToString shows the bytes escaped when a case fails; the last case shows that an embedded
  // NUL byte is valid and does not end the text.
  for (const auto& c : cases) EXPECT_EQ(IsValidUtf8(c.Text), c.Valid) << testing::PrintToString(std::string(c.Text));
}

TEST(CodePage, GbkRoundTrip) {
  std::string utf8;
  ASSERT_TRUE(ConvertToUtf8(kErrorGbk, 936, utf8));
  EXPECT_EQ(utf8, kErrorUtf8);
  std::string gbk;
  ASSERT_TRUE(ConvertFromUtf8(kErrorUtf8, 936, gbk));
  EXPECT_EQ(gbk, kErrorGbk);
}

TEST(CodePage, SingleByteCodePages) {
  const struct {
    unsigned CodePage;
    std::string_view Legacy;
    std::string_view Utf8;
  } cases[] = {
      {1252, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},  // é and the euro sign
      {437, "\x81\xE1", "\xC3\xBC\xC3\x9F"},               // ü ß
      {850, "\x81\xE1", "\xC3\xBC\xC3\x9F"},
      {28591, "\xE9", "\xC3\xA9"},
      {65001, kErrorUtf8, kErrorUtf8},
  };
  // Each case goes both ways through the same out string, so ConvertFromUtf8 must replace what the
  // first call left there, not append to it.
  for (const auto& c : cases) {
    std::string out;
    ASSERT_TRUE(ConvertToUtf8(c.Legacy, c.CodePage, out)) << c.CodePage;
    EXPECT_EQ(out, c.Utf8) << c.CodePage;
    ASSERT_TRUE(ConvertFromUtf8(c.Utf8, c.CodePage, out)) << c.CodePage;
    EXPECT_EQ(out, c.Legacy) << c.CodePage;
  }
}

TEST(CodePage, FailuresLeaveTheOutputAlone) {
  std::string out = "kept";
  // Every failing call writes into the same string, so the check after them proves none of them
  // touched it.
  EXPECT_FALSE(ConvertToUtf8("abc", 12345, out));            // unknown code page
  EXPECT_FALSE(ConvertFromUtf8("abc", 12345, out));
  EXPECT_FALSE(ConvertToUtf8(kErrorGbk, 65001, out));         // not UTF-8
  EXPECT_FALSE(ConvertToUtf8("\xB4", 936, out));              // lead byte without its trail
  EXPECT_FALSE(ConvertFromUtf8(kErrorGbk, 936, out));         // input not UTF-8
  EXPECT_FALSE(ConvertFromUtf8(kErrorUtf8, 1252, out));       // no such characters in 1252
  EXPECT_EQ(out, "kept");
  // Empty input is a success and clears the output.
  EXPECT_TRUE(ConvertToUtf8("", 936, out));
  EXPECT_EQ(out, "");
}

TEST(CodePage, LongTextCrossesConverterChunks) {
  std::string gbk;
  std::string utf8;
  // 5,000 copies make 20,000 GBK bytes and 30,000 UTF-8 bytes to convert in each direction.
  for (int i = 0; i < 5000; ++i) {
    gbk += kErrorGbk;
    utf8 += kErrorUtf8;
  }
  std::string out;
  ASSERT_TRUE(ConvertToUtf8(gbk, 936, out));
  EXPECT_EQ(out, utf8);
  ASSERT_TRUE(ConvertFromUtf8(utf8, 936, out));
  EXPECT_EQ(out, gbk);
}

TEST(CodePage, TextFromOutside) {
  // Valid UTF-8 passes unchanged; the GBK sample, alone or between ASCII letters, comes out as the
  // UTF-8 sample.
  EXPECT_EQ(TextFromOutside(kErrorUtf8), kErrorUtf8);
  EXPECT_EQ(TextFromOutside(kErrorGbk), kErrorUtf8);
  EXPECT_EQ(TextFromOutside(std::string("a") + std::string(kErrorGbk) + "b"),
            std::string("a") + std::string(kErrorUtf8) + "b");
  // Bytes no code page can read become U+FFFD, and the rest survives.
  const std::string mixed = TextFromOutside(std::string(kErrorGbk) + "\xFF" + "z\xB4");
  // The GBK part converts, the lone FF byte and the trailing B4 byte with nothing after it each
  // become one U+FFFD, and the z between them is kept.
  EXPECT_TRUE(IsValidUtf8(mixed));
  EXPECT_EQ(mixed, std::string(kErrorUtf8) + "\xEF\xBF\xBD" + "z\xEF\xBF\xBD");
}

}  // namespace
}  // namespace tw
