/*
 * Checks the block that carries folder entries, each a path with its TDirState, and the two drop
 * rules. EncodeDirListEntries writes a count and then one record per entry. DecodeDirListEntries
 * returns an empty optional for any block whose fields disagree with its length or contents.
 * DroppedEntryState and DropMovesEntry decide what state a dropped entry takes and whether a drop
 * moves or copies it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/dir_list_entries.h"

namespace tw {
namespace {

using namespace std::string_literals;

TEST(DirListEntriesTest, EncodesTheRecordsFieldByField) {
  const std::string block = EncodeDirListEntries({{"/a", dsExclude}});
  EXPECT_EQ(block, "\x01\x00\x00\x00"s   // one entry
                   "\x02\x00"s           // state
                   "\x03\x00\x00\x00"s   // path length plus one
                   "/a\x00"s);
}

// Covers an empty list, the root, a non-ASCII name and a space in a path; decoding the encoded
// block must give back equal entries.
TEST(DirListEntriesTest, RoundTripKeepsTextsAndStates) {
  const std::vector<std::vector<TFolderEntry>> lists = {
      {},
      {{"/data/photos", dsRecursive}},
      {{"/", dsSimple}, {"/home/ana/备份.twc", dsArchiveIgnore}, {"/srv/x y", dsIgnore}},
  };
  for (const auto& entries : lists) {
    const auto decoded = DecodeDirListEntries(EncodeDirListEntries(entries));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, entries);
  }
}

// Each block breaks one rule. Some leave too few bytes for the count, a record or a path. One
// counts more records than follow. Others carry a length of zero or one past the block, a path
// with no closing zero or with a zero inside it, or a state field that is no TDirState.
TEST(DirListEntriesTest, RefusesBlocksThatDoNotHoldWhatTheyClaim) {
  const std::string good = EncodeDirListEntries({{"/a", dsRecursive}});
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"count cut short", "\x01\x00"s},
      {"more entries than held", "\x02"s + good.substr(1)},
      {"record cut short", good.substr(0, 7)},
      {"path cut short", good.substr(0, good.size() - 1)},
      {"length past the end", "\x01\x00\x00\x00\x01\x00\xff\xff\xff\xff/a\x00"s},
      {"zero length", "\x01\x00\x00\x00\x01\x00\x00\x00\x00\x00"s},
      {"no closing zero", "\x01\x00\x00\x00\x01\x00\x02\x00\x00\x00/a"s},
      {"zero inside the path", "\x01\x00\x00\x00\x01\x00\x04\x00\x00\x00/\x00a\x00"s},
      {"state out of range", "\x01\x00\x00\x00\x06\x00\x03\x00\x00\x00/a\x00"s},
      {"high byte of the state set", "\x01\x00\x00\x00\x01\x01\x03\x00\x00\x00/a\x00"s},
  };
  for (const auto& [name, block] : cases) {
    EXPECT_FALSE(DecodeDirListEntries(block).has_value()) << name;
  }
}

// The right button turns dsSimple and dsRecursive into dsExclude and dsExclude into dsRecursive.
// Inactive and catalogue states stay as they are, and the left button changes no state.
TEST(DirListEntriesTest, RightButtonTurnsScansIntoExclusionsAndBack) {
  struct TCase {
    TDirState From, Left, Right;
  };
  const TCase cases[] = {
      {dsSimple, dsSimple, dsExclude},  {dsRecursive, dsRecursive, dsExclude},
      {dsExclude, dsExclude, dsRecursive}, {dsIgnore, dsIgnore, dsIgnore},
      {dsArchive, dsArchive, dsArchive}, {dsArchiveIgnore, dsArchiveIgnore, dsArchiveIgnore},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(DroppedEntryState(c.From, false), c.Left) << int(c.From);
    EXPECT_EQ(DroppedEntryState(c.From, true), c.Right) << int(c.From);
  }
}

// Ctrl always copies, even with Shift; otherwise Shift moves. Without either key, an entry moves
// only when dragged inside the window with the left button.
TEST(DirListEntriesTest, ADropMovesOurOwnEntriesUnlessCtrlOrTheRightButtonSaysCopy) {
  const struct {
    const char* Label;
    bool Ctrl, Shift, RightButton, Internal;
    bool Moves;
  } cases[] = {
      {"plain drag inside the window", false, false, false, true, true},
      {"right button inside the window", false, false, true, true, false},
      {"plain drag from another window", false, false, false, false, false},
      {"Shift from another window", false, true, false, false, true},
      {"Shift with the right button", false, true, true, true, true},
      {"Ctrl inside the window", true, false, false, true, false},
      {"Ctrl+Shift", true, true, false, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DropMovesEntry(c.Ctrl, c.Shift, c.RightButton, c.Internal), c.Moves) << c.Label;
  }
}

}  // namespace
}  // namespace tw
