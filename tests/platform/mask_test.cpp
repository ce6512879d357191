#include "platform/mask.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tw {
namespace {

struct TMatchCase {
  const char* Mask;
  const char* Name;
  bool Expected;
};

void PrintTo(const TMatchCase& c, std::ostream* os) { *os << '"' << c.Mask << "\" vs \"" << c.Name << '"'; }

class MaskMatchTest : public ::testing::TestWithParam<TMatchCase> {};

TEST_P(MaskMatchTest, MatchesAsExpected) {
  const TMatchCase& c = GetParam();
  EXPECT_EQ(TMask(c.Mask).Matches(c.Name), c.Expected) << "mask \"" << c.Mask << "\" name \"" << c.Name << "\"";
}

INSTANTIATE_TEST_SUITE_P(Wildcards, MaskMatchTest,
                         ::testing::Values(TMatchCase{"*.bak", "a.bak", true}, TMatchCase{"*.bak", "a.bak.txt", false},
                                           TMatchCase{"*.bak", ".bak", true}, TMatchCase{"*", "", true},
                                           TMatchCase{"", "", true}, TMatchCase{"", "a", false},
                                           TMatchCase{"a*b*c", "aXbYbZc", true}, TMatchCase{"a*b*c", "aXbYbZ", false},
                                           TMatchCase{"**x", "abx", true}, TMatchCase{"?", "", false},
                                           TMatchCase{"??", "ab", true}, TMatchCase{"??", "abc", false},
                                           TMatchCase{"*.*", "noext", false}, TMatchCase{"a?c", "abc", true},
                                           TMatchCase{"/data/*", "/data/x/y/", true},
                                           TMatchCase{"*ab", "aab", true}, TMatchCase{"*aab", "aaab", true}));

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
                                           TMatchCase{"文件", "文档", false}));

INSTANTIATE_TEST_SUITE_P(Utf8Characters, MaskMatchTest,
                         ::testing::Values(TMatchCase{"?", "é", true},          // two bytes, one character
                                           TMatchCase{"?", "文", true},          // three bytes
                                           TMatchCase{"?", "😀", true},          // four bytes
                                           TMatchCase{"a?b", "a文b", true}, TMatchCase{"??", "文", false},
                                           TMatchCase{"?.txt", "文.txt", true},
                                           TMatchCase{"?", "\xff", true},        // a stray byte is one character
                                           TMatchCase{"?", "\xe6\x96", false},   // a cut-off sequence is not
                                           TMatchCase{"??", "\xe6\x96", true},   // ... it is two stray bytes
                                           TMatchCase{"\xff", "\xff", true}, TMatchCase{"\xff", "\xfe", false}));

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
                                           TMatchCase{"[[]x", "[x", true}, TMatchCase{"]", "]", true}));

TEST(MaskTest, MalformedMasksThrowAndAreInvalid) {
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
  const TMask mask("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b");
  EXPECT_FALSE(mask.Matches(std::string(2000, 'a')));
  EXPECT_TRUE(mask.Matches(std::string(2000, 'a') + "b"));
}

TEST(Utf8Test, FoldAndLength) {
  EXPECT_EQ(FoldCaseUtf8("ÄÖÜ ABC Ω Я"), "äöü abc ω я");
  EXPECT_EQ(FoldCaseUtf8("a\xff" "B"), "a\xff" "b");
  EXPECT_EQ(Utf8Length(""), 0u);
  EXPECT_EQ(Utf8Length("abc"), 3u);
  EXPECT_EQ(Utf8Length("文件名"), 3u);
  EXPECT_EQ(Utf8Length("\xe6\x96"), 2u);
  EXPECT_EQ(Utf8Length("\xc0\x80"), 2u);      // overlong NUL
  EXPECT_EQ(Utf8Length("\xed\xa0\x80"), 3u);  // surrogate
}

}  // namespace
}  // namespace tw
