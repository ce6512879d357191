/*
 * Checks TMask wildcard matching in several areas. Covered are star and question mark, case
 * folding across scripts, UTF-8 characters as single units with stray bytes counted one by one,
 * bracket sets, and ASCII names. Malformed masks must throw EMaskError and fail IsValidMask, many
 * stars must stay fast, and the FoldCaseUtf8 and Utf8Length helpers are tested on their own. Each
 * TMatchCase runs through MaskMatchTest. SpelledOut turns its mask and name into a test name of
 * letters, digits and underscores, and PrintTo shows the case in failure output.
 */
#include "platform/mask.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "common/case_names.h"

namespace tw {
namespace {

struct TMatchCase {
  const char* Mask;
  const char* Name;
  bool Expected;
};

void PrintTo(const TMatchCase& c, std::ostream* os) { *os << '"' << c.Mask << "\" vs \"" << c.Name << '"'; }

// A mask or name spelled out in letters and digits for a test name: wildcards and marks by
// their names, other characters beyond ASCII by their code (a byte that starts no character
// by its value).
std::string SpelledOut(std::string_view text) {
  // Marks are looked up by single char and every key is ASCII. A byte of a multi-byte character
  // therefore never hits one and falls through to the code branch below.
  static const std::map<char, const char*> kMarks = {{'*', "star"}, {'?', "any"},  {'.', "dot"},  {'[', "set"},
                                                     {']', "end"},  {'-', "to"},   {'!', "not"},  {'/', "slash"},
                                                     {'^', "caret"}, {' ', "space"}, {'\\', "backslash"}};
  std::string out;
  const auto word = [&out](const std::string& w) { out += (out.empty() ? "" : "_") + w; };
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (std::isalnum(byte) != 0 && byte < 0x80) {
      if (!out.empty() && std::isalnum(static_cast<unsigned char>(out.back())) == 0) out += '_';
      size_t end = i;
      while (end < text.size() && static_cast<unsigned char>(text[end]) < 0x80 &&
             std::isalnum(static_cast<unsigned char>(text[end])) != 0) {
        ++end;
      }
      word(std::string(text.substr(i, end - i)));
      i = end;
      continue;
    }
    if (const auto mark = kMarks.find(text[i]); mark != kMarks.end()) {
      word(mark->second);
      ++i;
      continue;
    }
    // The lead byte gives the sequence length: 0xF0 and up means four bytes, 0xE0 three, 0xC0 two,
    // anything else one. A lone continuation byte is therefore taken alone.
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // 0x7F >> length keeps the lead byte's payload bits, 0x1F for two bytes, and each continuation
    // adds six bits. For example, é (0xC3 0xA9) gives 0x03 << 6 | 0x29 = 0xE9, written U00E9.
    uint32_t code = length == 1 ? byte : byte & (0x7F >> length);
    size_t taken = 1;
    while (taken < length && i + taken < text.size() && (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3F);
      ++taken;
    }
    // For example, "\xe6\x96" wants three bytes but has only two, so it spells as U00E6 and then
    // U0096.
    if (taken < length) {  // not a whole character: the byte alone
      code = byte;
      taken = 1;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "U%04X", static_cast<unsigned>(code));
    word(hex);
    i += taken;
  }
  return out.empty() ? "empty" : out;
}

// For example, the case {"*.bak", "a.bak", true} is named star_dot_bak_matches_a_dot_bak.
const auto MatchCaseName = testing::NamedAs<TMatchCase>([](const TMatchCase& c) {
  return SpelledOut(c.Mask) + (c.Expected ? "_matches_" : "_misses_") + SpelledOut(c.Name);
});

class MaskMatchTest : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(MaskMatchTest, MatchesAsExpected) {
  const TMatchCase& c = GetParam();
  EXPECT_EQ(TMask(c.Mask).Matches(c.Name), c.Expected) << "mask \"" << c.Mask << "\" name \"" << c.Name << "\"";
}

// A star matches any run of characters, slashes included, and the dot is literal, so "*.*" needs a
// dot. An empty mask matches only the empty name, while "?" needs exactly one character.
INSTANTIATE_TEST_SUITE_P(Wildcards, MaskMatchTest,
                         ::testing::Values(TMatchCase{"*.bak", "a.bak", true}, TMatchCase{"*.bak", "a.bak.txt", false},
                                           TMatchCase{"*.bak", ".bak", true}, TMatchCase{"*", "", true},
                                           TMatchCase{"", "", true}, TMatchCase{"", "a", false},
                                           TMatchCase{"a*b*c", "aXbYbZc", true}, TMatchCase{"a*b*c", "aXbYbZ", false},
                                           TMatchCase{"**x", "abx", true}, TMatchCase{"?", "", false},
                                           TMatchCase{"??", "ab", true}, TMatchCase{"??", "abc", false},
                                           TMatchCase{"*.*", "noext", false}, TMatchCase{"a?c", "abc", true},
                                           TMatchCase{"/data/*", "/data/x/y/", true},
                                           TMatchCase{"*ab", "aab", true}, TMatchCase{"*aab", "aaab", true}),
                         MatchCaseName);

// Case is folded beyond ASCII too, including final sigma, capital sharp s and full-width letters.
// CJK text has no case and must match exactly.
INSTANTIATE_TEST_SUITE_P(LetterCase, MaskMatchTest,
                         ::testing::Values(TMatchCase{"*.BAK", "a.bak", true}, TMatchCase{"*.bak", "A.BAK", true},
                                           TMatchCase{"ÄRGER*", "ärger.txt", true},      // Latin-1
                                           TMatchCase{"straße", "STRAẞE", true},         // capital sharp s
                                           TMatchCase{"ΣΟΦΙΑ", "σοφια", true},           // Greek
                                           TMatchCase{"σοφιας", "ΣΟΦΙΑΣ", true},         // final sigma
                                           TMatchCase{"привет", "ПРИВЕТ", true},         // Cyrillic
                                           TMatchCase{"ŁÓDŹ", "łódź", true},             // Latin Extended-A
                                           TMatchCase{"ＡＢＣ", "ａｂｃ", true},           // full width
                                           TMatchCase{"文件*", "文件名.txt", true},
                                           TMatchCase{"文件", "文档", false}),
                         MatchCaseName);

// "?" takes one whole UTF-8 character of two to four bytes. A byte that starts no complete
// character counts as one character on its own.
INSTANTIATE_TEST_SUITE_P(Utf8Characters, MaskMatchTest,
                         ::testing::Values(TMatchCase{"?", "é", true},          // two bytes, one character
                                           TMatchCase{"?", "文", true},          // three bytes
                                           TMatchCase{"?", "😀", true},          // four bytes
                                           TMatchCase{"a?b", "a文b", true}, TMatchCase{"??", "文", false},
                                           TMatchCase{"?.txt", "文.txt", true},
                                           TMatchCase{"?", "\xff", true},        // a stray byte is one character
                                           TMatchCase{"?", "\xe6\x96", false},   // a cut-off sequence is not
                                           TMatchCase{"??", "\xe6\x96", true},   // ... it is two stray bytes
                                           TMatchCase{"\xff", "\xff", true}, TMatchCase{"\xff", "\xfe", false}),
                         MatchCaseName);

// "!" right after "[" negates the set, and "-" makes a range unless it comes last. "[" inside a
// set and "]" outside one are ordinary characters, and ranges compare with case folded in both
// directions.
INSTANTIATE_TEST_SUITE_P(Sets, MaskMatchTest,
                         ::testing::Values(TMatchCase{"[a-c]*", "b.txt", true}, TMatchCase{"[a-c]*", "d.txt", false},
                                           TMatchCase{"[a-c]*", "B.txt", true},  // sets ignore case too
                                           TMatchCase{"[A-C]*", "b.txt", true},
                                           TMatchCase{"[!a-c]*", "d.txt", true}, TMatchCase{"[!a-c]*", "B.txt", false},
                                           TMatchCase{"[!x]", "", false},        // a negated set still takes a character
                                           TMatchCase{"[abx-z]", "y", true}, TMatchCase{"[abx-z]", "c", false},
                                           TMatchCase{"[a-]", "-", true},        // "-" before "]" is a member
                                           TMatchCase{"[!a]", "文", true}, TMatchCase{"[文档]", "档", true},
                                           TMatchCase{"[а-я]", "Ж", true},       // Cyrillic range, other case
                                           TMatchCase{"file[0-9].log", "file7.log", true},
                                           TMatchCase{"file[0-9].log", "file77.log", false},
                                           TMatchCase{"[[]x", "[x", true}, TMatchCase{"]", "]", true}),
                         MatchCaseName);

// Plain ASCII names take a shorter road; letters beyond ASCII that fold onto ASCII ones,
// and names whose first non-ASCII byte lies past a whole word, must still come out the same.
INSTANTIATE_TEST_SUITE_P(AsciiNames, MaskMatchTest,
                         ::testing::Values(TMatchCase{"ſ*", "S.txt", true},          // long s folds to s
                                           TMatchCase{"*İ*", "ai", true},            // dotted capital I to i
                                           TMatchCase{"[ſ]", "S", true}, TMatchCase{"[!ſ]", "s", false},
                                           TMatchCase{"É*", "e", false},
                                           TMatchCase{"*README*", "old-readme.TXT", true},
                                           TMatchCase{"?????????", "ABCDEFGHI", true},
                                           TMatchCase{"abcdefghij?", "ABCDEFGHIJ文", true},  // one character, 3 bytes
                                           TMatchCase{"abcdefghij?", "abcdefghijé", true},
                                           TMatchCase{"abcdefghijklmnop?", "abcdefghijklmnopé", true},
                                           TMatchCase{"?????????", "abcdefgh\xff", true},  // stray byte at the tail
                                           TMatchCase{"??????????", "abcdefgh\xff", false},
                                           TMatchCase{"*[a-c]x", "zzCx", true}, TMatchCase{"*[a-c]x", "zzDx", false},
                                           TMatchCase{"a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaab", true},
                                           TMatchCase{"a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaa", false}),
                         MatchCaseName);

TEST(MaskTest, MalformedMasksThrowAndAreInvalid) {
  // Unclosed sets, empty sets with or without "!", and a reversed range all throw. IsValidMask
  // must agree with the constructor in both directions.
  for (const char* mask : {"[", "[a", "a[bc", "[!", "[]", "[!]", "[z-a]", "*.[ch"}) {
    EXPECT_THROW(TMask{mask}, EMaskError) << mask;
    EXPECT_FALSE(IsValidMask(mask)) << mask;
  }
  for (const char* mask : {"", "*", "*.bak", "[a-z]", "[!x]*", "]", "文*"}) {
    EXPECT_TRUE(IsValidMask(mask)) << mask;
  }
}

TEST(MaskTest, ErrorNamesTheMask) {
  try {
    TMask mask("a[b");
    FAIL() << "no exception";
  } catch (const EMaskError& e) {
    EXPECT_NE(std::string(e.what()).find("a[b"), std::string::npos);
  }
}

// Many stars against a long name that almost matches must not take exponential time;
// a backtracking matcher would not finish this in any reasonable time.
TEST(MaskTest, ManyStarsStayLinear) {
  // With 2000 a's and no b, every placement of the a's between the stars fails. Only a matcher
  // that does not retry the placements can finish, and adding the b must still give a match.
  const TMask mask("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b");
  EXPECT_FALSE(mask.Matches(std::string(2000, 'a')));
  EXPECT_TRUE(mask.Matches(std::string(2000, 'a') + "b"));
}

TEST(Utf8Test, FoldAndLength) {
  // Folding turns capitals into small letters, whether Latin, Greek or Cyrillic, and passes a
  // stray byte such as 0xFF through unchanged.
  EXPECT_EQ(FoldCaseUtf8("ÄÖÜ ABC Ω Я"), "äöü abc ω я");
  EXPECT_EQ(FoldCaseUtf8("a\xff" "B"), "a\xff" "b");
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Length("abc"), 3u);
  EXPECT_EQ(Utf8Length("文件名"), 3u);
  // A byte that starts no valid character counts as one. A cut-off sequence, an overlong encoding
  // and an encoded surrogate are each counted byte by byte.
  EXPECT_EQ(Utf8Length("\xe6\x96"), 2u);
  EXPECT_EQ(Utf8Length("\xc0\x80"), 2u);      // overlong NUL
  EXPECT_EQ(Utf8Length("\xed\xa0\x80"), 3u);  // surrogate
}

}  // namespace
}  // namespace tw
