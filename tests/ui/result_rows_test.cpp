/*
 * Tests the rules by which result rows get their texts, shades, check states and menus, most of
 * them as functions of a value and a width. Size and path texts are measured with
 * CharacterMeasure, one unit per character, or PixelMeasure, which adds cell and root gaps, so
 * each shortened width can be counted by hand. The colour tests pass window and stored option
 * colours through DefaultDarkColour, TextColourFor and the row classes of TResultRows. A six-row
 * list in three sets then drives per-row texts, shades, checking, type-ahead and the popup menu,
 * and a window fixture checks how the options are read from the controls.
 */
#include "ui/result_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/file_times.h"
#include "messages/message_catalogue.h"
#include "messages/messages_fixture.h"
#include "platform/file_time.h"
#include "platform/mask.h"
#include "ui/form_fixture.h"

namespace tw {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
// Equals DefaultDarkColour(kWhite): each channel of 0xFF less 0x11.
constexpr uint32_t kDefaultDark = 0xEEEEEE;  // white a shade darker

// DecodeUtf8 advances pos and returns a code point, or a value at or above kInvalidByteBase for a
// byte that starts no valid character; one such value fails the whole text, and empty text passes.
bool IsWholeUtf8(std::string_view text) {
  for (size_t pos = 0; pos < text.size();) {
    if (DecodeUtf8(text, pos) >= kInvalidByteBase) return false;
  }
  return true;
}

// A window's font as far as these tests care: Latin characters narrower than Chinese ones.
TTextMeasure PixelMeasure() {
  TTextMeasure measure;
  // Each code point below 0x80 counts 7 pixels and any other 14, so "/数据/" measures 7+14+14+7 =
  // 42.
  measure.Width = [](std::string_view text) {
    int width = 0;
    for (size_t pos = 0; pos < text.size();) width += DecodeUtf8(text, pos) < 0x80 ? 7 : 14;
    return width;
  };
  return measure;  // the default gaps: 6 around a cell, 7 after the kept root
}

// ------------------------------------------------------------------ size column

TEST(ResultRowsSizeText, CutsToTheChosenUnit) {
  // Sizes are divided by 1024 per step from bytes (0) to EB (6) with the rest dropped:
  // 5,000,000,000 / 1024^3 is 4.656..., shown as 4 GB, and UINT64_MAX / 1024^6 is just under 16,
  // shown as 15 EB. Best fitting shows two decimals, also cut, so 4.656... gives 4.65, and unit
  // indexes outside 0 to 6 fall back to bytes.
  const struct {
    const char* Label;
    uint64_t Size;
    int Unit;
    const char* Expected;
  } cases[] = {
      {"5 GB file in bytes", 5'000'000'000, 0, "5000000000 B"},
      {"5 GB file in GB, cut", 5'000'000'000, 3, "4 GB"},
      {"5 GB file in TB", 5'000'000'000, 4, "0 TB"},
      {"3,000 bytes in TB", 3000, 4, "0 TB"},
      {"1,023 bytes in KB: lowercase k, never rounded up", 1023, 1, "0 kB"},
      {"just under 3 MB", 3 * 1048576 - 1, 2, "2 MB"},
      {"largest size in bytes", UINT64_MAX, 0, "18446744073709551615 B"},
      {"largest size in EB", UINT64_MAX, 6, "15 EB"},
      {"empty file in PB", 0, 5, "0 PB"},
      {"best fitting below 1 KiB stays in bytes", 1023, kBestFittingUnitIndex, "1023 B"},
      {"best fitting from 1 KiB", 1024, kBestFittingUnitIndex, "1.00 KB"},
      {"best fitting above 4 GiB", 5'000'000'000, kBestFittingUnitIndex, "4.65 GB"},
      {"damaged unit index below", 4096, -1, "4096 B"},
      {"damaged unit index above", 4096, 8, "4096 B"},
  };
  for (const auto& c : cases) EXPECT_EQ(SizeText(c.Size, c.Unit), c.Expected) << c.Label;
}

// ------------------------------------------------------------------ path column

struct TShortenCase {
  // Width is in the measure's units; Alternative picks the form that keeps the root and last
  // folder over the form cut at its end.
  const char* Label;
  const char* Path;
  bool Alternative;
  int Width;
  const char* Expected;
};

void ExpectShortened(const std::vector<TShortenCase>& cases, const TTextMeasure& measure) {
  for (const auto& c : cases) {
    EXPECT_EQ(ShortenPath(c.Path, c.Alternative, c.Width, measure), c.Expected) << c.Label;
  }
}

TEST(ResultRowsPathText, ShortensByCharacters) {
  const char* path = "/home/anna/photos/2004/march/";  // 29 characters
  // The alternative form is the root, as much of the head as fits, "..." and the last folder: at
  // 15, "/home" + "..." + "/march/" is 5+3+7. Below 11 the last folder is cut from its front, and
  // the root stays even at width 0. The plain form keeps the start plus "..." and gives an empty
  // text once the ellipsis itself no longer fits.
  ExpectShortened(
      {
          {"alt: wide enough", path, true, 40, path},
          {"alt: exactly wide enough", path, true, 29, path},
          {"alt: one short, middle folders give way", path, true, 28, "/home/anna/photos/.../march/"},
          {"alt: narrow", path, true, 15, "/home.../march/"},
          {"alt: only the root and the last folder", path, true, 11, "/.../march/"},
          {"alt: not even the last folder", path, true, 8, "/...rch/"},
          {"alt: only the ellipsis", path, true, 4, "/..."},
          {"alt: too small for anything", path, true, 3, "/"},
          {"alt: zero width", path, true, 0, "/"},
          {"alt: short paths are not touched", "/a/", true, 2, "/a/"},
          {"off: wide enough", path, false, 29, path},
          {"off: cut at the end", path, false, 10, "/home/a..."},
          {"off: only the ellipsis", path, false, 3, "..."},
          {"off: too small for anything", path, false, 2, ""},
          {"off: negative width", path, false, -5, ""},
      },
      CharacterMeasure());
}

TEST(ResultRowsPathText, NeverCutsAMultibyteCharacter) {
  const char* path = "/数据/照片/二零零四/三月/";  // 15 characters, 39 bytes
  // Cuts fall between characters, not bytes: at 12 the alternative form keeps "/数据/照" (5
  // characters), "..." and "/三月/" (4), and at 6 only "/", "..." and "月/".
  ExpectShortened(
      {
          {"alt: head cut between characters", path, true, 12, "/数据/照.../三月/"},
          {"alt: last folder cut between characters", path, true, 6, "/...月/"},
          {"off: cut between characters", path, false, 6, "/数据..."},
      },
      CharacterMeasure());
  // Every width, both modes: whole characters only, and never wider than the room.
  const TTextMeasure measure = CharacterMeasure();
  // Widths 0 to 16 cover the whole 15-character path and one past it, in both forms.
  for (int width = 0; width <= 16; ++width) {
    for (const bool alternative : {false, true}) {
      const std::string text = ShortenPath(path, alternative, width, measure);
      EXPECT_TRUE(IsWholeUtf8(text)) << width << (alternative ? " alt" : " off");
      // The root of the alternative form stays even in a column too narrow for it.
      EXPECT_LE(measure.Width(text), std::max(width, alternative ? 1 : 0)) << width;
    }
  }
}

TEST(ResultRowsPathText, LeavesRoomForTheCellAndTheRootGap) {
  // Pixels: the rest of the path gets (width - 6) - (7 + 7).
  const char* path = "/home/anna/photos/2004/march/";
  const char* chinese = "/数据/照片/二零零四/三月/";
  // At 209 pixels the rest gets 203 - 14 = 189 pixels, 27 Latin characters of 7, exactly
  // "home/anna/photos/.../march/"; at 208 only 26 fit, so the slash before the ellipsis goes. For
  // the Chinese path 118 leaves 98 = 28+7+21+7+28+7, and 117 drops that 7-pixel slash. The plain
  // form's 6 + 70 leaves 70 pixels, the ten characters of "/home/a...".
  ExpectShortened(
      {
          {"alt: room for 17 characters of the head", path, true, 209, "/home/anna/photos/.../march/"},
          {"alt: one pixel less drops one", path, true, 208, "/home/anna/photos.../march/"},
          {"alt: wide characters, head to a separator", chinese, true, 118, "/数据/.../三月/"},
          {"alt: wide characters, one pixel less", chinese, true, 117, "/数据.../三月/"},
          {"off: the cell padding counts", path, false, 6 + 7 * 10, "/home/a..."},
      },
      PixelMeasure());
}

TEST(ResultRowsPathText, MiddleEllipsisKeepsTheFileName) {
  const TTextMeasure measure = CharacterMeasure();
  // The file-name part is kept whole and the front is cut to fit: 14 holds "/d", "..." and
  // "/file.txt" as 2+3+9; a container path keeps its last "/inner/", and text without a separator
  // keeps its end.
  EXPECT_EQ(ElidePathMiddle("/data/some/file.txt", 14, measure), "/d.../file.txt");
  EXPECT_EQ(ElidePathMiddle("archive.zip>/inner/", 12, measure), "ar.../inner/") << "container path";
  EXPECT_EQ(ElidePathMiddle("no-separator-at-all", 8, measure), "...t-all");
}

// ------------------------------------------------------------------ colours

TEST(ResultRowsColours, DefaultDarkFollowsTheWindowColour) {
  // A light window is darkened by 0x11 per channel and a dark one lightened by 0x22, so black
  // gives 0x222222 and 0x800000 gives 0xA22222. 0x505050 has a channel sum of 240, above 220, so
  // it counts as light and darkens to 0x3F3F3F; a channel below 17 stays as it is, and one of
  // exactly 17 drops to 0.
  const struct {
    const char* Label;
    uint32_t Window;
    uint32_t Dark;
  } cases[] = {
      {"white window a shade darker", kWhite, kDefaultDark},
      {"a bright channel darkens, channels below 17 stay", 0x0000FF, 0x0000EE},
      {"black window a shade lighter", kBlack, 0x222222},
      {"dark navy lighter", 0x800000, 0xA22222},
      {"sum above 220 counts as light", 0x505050, 0x3F3F3F},
      {"a channel of exactly 17 darkens to 0", 0x11FFFF, 0x00EEEE},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultDarkColour(c.Window), c.Dark) << c.Label;
}

TEST(ResultRowsColours, TextColourStandsOutFromTheBackground) {
  // The window text colour is kept while it stands out from the row; otherwise black goes on a
  // light row and white on a dark one. The last three cases pin the edges the labels name: a luma
  // difference of exactly 85 is still too close, and luma 128 is light while 127 is dark.
  const struct {
    const char* Label;
    uint32_t Background;
    uint32_t WindowText;
    uint32_t Expected;
  } cases[] = {
      {"white under black text keeps the system colour", kWhite, kBlack, kBlack},
      {"black under black text turns white", kBlack, kBlack, kWhite},
      {"grey text on a white row keeps the system colour", kWhite, 0x808080, 0x808080},
      {"light grey row close to grey text turns black", 0x909090, 0x808080, kBlack},
      {"dark grey row close to grey text turns white", 0x707070, 0x808080, kWhite},
      {"navy row under black text turns white", 0x800000, kBlack, kWhite},
      {"luma exactly 85 above the text's is too close", 0x636363, kBlack, kWhite},
      {"luma 128 counts as light", 0x838383, 0x808080, kBlack},
      {"luma 127 counts as dark", 0x828282, 0x808080, kWhite},
  };
  for (const auto& c : cases) EXPECT_EQ(TextColourFor(c.Background, c.WindowText), c.Expected) << c.Label;
}

TEST(ResultRowsColours, ChosenColoursAndDefaultsByClass) {
  TResultList list;
  TRowDisplayOptions options;
  // In order: light, light checked, dark, dark checked. kDefaultListColour takes its class's
  // default, which for light checked without system colours is white with black text.
  options.Colours = {0x00FFFF, kDefaultListColour, 0x800000, 0x0000FF};
  const TResultRows rows(list, options);
  EXPECT_EQ(rows.ClassColours(ccLight), (TRowColours{0x00FFFF, kBlack})) << "yellow";
  EXPECT_EQ(rows.ClassColours(ccLightChecked), (TRowColours{kWhite, kBlack})) << "default";
  EXPECT_EQ(rows.ClassColours(ccDark), (TRowColours{0x800000, kWhite})) << "navy";
  EXPECT_EQ(rows.ClassColours(ccDarkChecked), (TRowColours{0x0000FF, kWhite})) << "red";

  // With a dark window 0x202020 the light default is the window itself and the dark default is
  // DefaultDarkColour of it, 0x20 + 0x22 = 0x42 per channel, both carrying white text.
  const TResultRows defaults(list, TRowDisplayOptions(), TSystemColours{0x202020, kWhite});
  EXPECT_EQ(defaults.ClassColours(ccLight), (TRowColours{0x202020, kWhite})) << "dark desktop";
  EXPECT_EQ(defaults.ClassColours(ccDarkChecked), (TRowColours{0x424242, kWhite})) << "dark desktop";
}

TEST(ResultRowsColours, StoredSystemColoursAndDamagedValues) {
  TResultList list;
  TRowDisplayOptions options;
  // As the labels say, the first two stored values resolve through the system colours passed
  // below, window text and window; the third names no known system colour and the fourth is no
  // colour, so both take the dark default of 0xF0 - 0x11 = 0xDF per channel.
  options.Colours = {static_cast<int32_t>(0x80000008), static_cast<int32_t>(0x80000005),
                     static_cast<int32_t>(0x80000010), 0x12345678};
  const TResultRows rows(list, options, TSystemColours{0xF0F0F0, 0x101010});
  EXPECT_EQ(rows.ClassColours(ccLight).Background, 0x101010u) << "window text colour";
  EXPECT_EQ(rows.ClassColours(ccLightChecked).Background, 0xF0F0F0u) << "window colour";
  EXPECT_EQ(rows.ClassColours(ccDark).Background, 0xDFDFDFu) << "unknown system colour: default";
  EXPECT_EQ(rows.ClassColours(ccDarkChecked).Background, 0xDFDFDFu) << "not a colour: default";
}

TEST(ResultRowsColours, CheckingRepaintsTheBackgroundOnlyWhenTheColoursDiffer) {
  TResultList list;
  TRowDisplayOptions options;
  // The argument chooses the dark class; the result compares that class's unchecked and checked
  // backgrounds.
  EXPECT_FALSE(TResultRows(list, options).CheckChangesBackground(false)) << "both default";
  EXPECT_FALSE(TResultRows(list, options).CheckChangesBackground(true)) << "both default";
  // Light and light checked are both green, so checking a light row keeps its background, while
  // the dark default against red differs.
  options.Colours = {0x00FF00, 0x00FF00, kDefaultListColour, 0x0000FF};
  EXPECT_FALSE(TResultRows(list, options).CheckChangesBackground(false)) << "light = light checked";
  EXPECT_TRUE(TResultRows(list, options).CheckChangesBackground(true));
}

// ------------------------------------------------------------------ rows of a list

class ResultRowsTest : public MessagesTest {
 protected:
  // Three sets: set 0 two files on disk (the first checked), set 1 a file and a catalogue
  // entry, set 2 a file and an archive entry.
  void SetUp() override {
    MessagesTest::SetUp();
    // Room for six entries in three sets; after the appends, RecountChecked and MarkGroups set the
    // checked count and the group marks that the shade and image tests read.
    list_.PrepareLoad(6, 3);
    Add(0, "photo.jpg", "/data/pics/", 3000, reChecked | reCrcKnown, 0xDEADBEEF);
    Add(0, "photo copy.jpg", "/data/old/", 3000, reCrcKnown, 0x1F);
    Add(1, "Report.pdf", "/home/anna/", 1023, 0, 0);
    Add(1, "report.pdf", "/media/disc.twc>/docs/", 1023, reVirtual, 0);
    Add(2, "ÄRGER.txt", "/tmp/", 5'000'000'000, 0, 0);
    Add(2, "ärger.txt", "/tmp/a.zip>/", 5'000'000'000, reVirtual | reInZip, 0);
    list_.RecountChecked();
    list_.MarkGroups();
  }

  void Add(int set, const char* name, const char* path, uint64_t size, uint8_t flags, uint32_t crc) {
    TResultEntryFields fields;
    fields.SetIndex = set;
    fields.Name = name;
    fields.Path = path;
    fields.Size = size;
    // Every entry gets the same local time, so the date texts are alike across rows.
    fields.Date = testing::FileTimeOf(2004, 3, 18, 21, 39, 42);
    fields.Flags = flags;
    fields.Crc = crc;
    // A failed append ends Add alone, not SetUp, since ASSERT in a void helper only returns from
    // the helper; the failure is still recorded.
    ASSERT_NE(list_.AppendEntry(fields), nullptr);
  }

  TResultList list_;
};

TEST_F(ResultRowsTest, ColumnTextsFollowTheOptions) {
  TRowDisplayOptions options;
  // Unit 1 cuts 3000 bytes to 2 kB, since 3000 / 1024 is 2.9.
  options.SizeUnit = 1;
  TResultRows rows(list_, options);
  EXPECT_EQ(rows.RowCount(), 6);
  EXPECT_EQ(rows.Text(0, rcName), "photo.jpg");
  EXPECT_EQ(rows.Text(0, rcPath), "/data/pics/");
  EXPECT_EQ(rows.Text(0, rcSize), "2 kB");
  EXPECT_EQ(rows.Text(0, rcDate), "03/18/04 21:39") << "C locale, no seconds";
  EXPECT_EQ(rows.Text(0, rcCrc), "DEADBEEF");
  // The CRC32 is shown as eight upper-case hex digits, zero-padded.
  EXPECT_EQ(rows.Text(1, rcCrc), "0000001F");
  EXPECT_EQ(rows.Text(2, rcCrc), "") << "CRC32 not computed";
  EXPECT_EQ(rows.Text(3, rcPath), "/media/disc.twc>/docs/");

  // Best fitting leaves 1023 bytes in bytes and shows 5,000,000,000 as 4.65 GB, as in the
  // size-column cases.
  options.SizeUnit = kBestFittingUnitIndex;
  options.ShowSeconds = true;
  options.HideExtensions = true;
  options.AltPathShortening = true;
  rows.SetOptions(options);
  EXPECT_EQ(rows.Text(0, rcName), "photo.jpg") << "the list shows extensions; only renaming hides them";
  EXPECT_EQ(rows.Text(0, rcPath), "/data/pics/") << "the full path for copying";
  EXPECT_EQ(rows.Text(2, rcSize), "1023 B");
  EXPECT_EQ(rows.Text(4, rcSize), "4.65 GB");
  EXPECT_EQ(rows.Text(0, rcDate), "03/18/04 21:39:42");

  EXPECT_EQ(rows.Text(-1, rcName), "") << "row outside the list";
  EXPECT_EQ(rows.Text(6, rcName), "");
  EXPECT_EQ(rows.Text(0, 5), "") << "column outside the list";
}

TEST_F(ResultRowsTest, DisplayTextShortensOnlyWhileDrawing) {
  TRowDisplayOptions options;
  options.SizeUnit = 0;
  options.AltPathShortening = true;
  TResultRows rows(list_, options);
  const TTextMeasure measure = CharacterMeasure();
  // Row 3's path has 22 characters; at 12 the alternative form keeps "/me", "..." and "/docs/" as
  // 3+3+6, and at 10 only the root before the ellipsis.
  EXPECT_EQ(rows.DisplayText(3, rcPath, 12, measure), "/me.../docs/");
  EXPECT_EQ(rows.DisplayText(3, rcPath, 10, measure), "/.../docs/");
  EXPECT_EQ(rows.DisplayText(3, rcPath, 40, measure), "/media/disc.twc>/docs/");
  // The 12-character size text is cut at its end to 5 characters and "...".
  EXPECT_EQ(rows.DisplayText(4, rcSize, 8, measure), "50000...") << "other columns are cut at the end";
  options.AltPathShortening = false;
  rows.SetOptions(options);
  // Without the alternative form the path is cut at its end: 9 characters and "...".
  EXPECT_EQ(rows.DisplayText(3, rcPath, 12, measure), "/media/di...");
  EXPECT_EQ(rows.DisplayText(9, rcPath, 12, measure), "");
}

TEST(ResultRowsAlignment, OnlyTheSizeIsRightAligned) {
  for (const int column : {rcName, rcPath, rcDate, rcCrc}) {
    EXPECT_EQ(TResultRows::Alignment(column), TCellAlignment::Left) << column;
  }
  EXPECT_EQ(TResultRows::Alignment(rcSize), TCellAlignment::Right);
}

TEST_F(ResultRowsTest, SetsAlternateInShadeAndCheckedRowsUseTheirColours) {
  TRowDisplayOptions options;
  // Only light checked (green) and dark checked (red) are chosen, so unchecked rows keep the class
  // defaults, white and the shade a step darker.
  options.Colours = {kDefaultListColour, 0x00FF00, kDefaultListColour, 0x0000FF};
  const TResultRows rows(list_, options);
  // Which set gets the dark shade is left to MarkGroups, so either order passes, as long as sets 0
  // and 2 match and set 1 differs.
  const uint32_t set0 = rows.Colours(1).Background;
  const uint32_t set1 = rows.Colours(2).Background;
  EXPECT_NE(set0, set1);
  EXPECT_TRUE((set0 == kWhite && set1 == kDefaultDark) || (set0 == kDefaultDark && set1 == kWhite));
  EXPECT_EQ(rows.Colours(3).Background, set1) << "one set, one shade";
  EXPECT_EQ(rows.Colours(4).Background, set0) << "the third set as the first";
  // Row 0 is checked, so it takes green when its set is light and red when dark.
  EXPECT_EQ(rows.Colours(0).Background, set0 == kWhite ? 0x00FF00u : 0x0000FFu) << "checked row";
  EXPECT_EQ(rows.Colours(-1), rows.ClassColours(ccLight)) << "row outside the list";

  // Unchecking goes through the list, and the same rows object then shows the set shade again, so
  // it reads the list on each call.
  list_.Uncheck(0);
  EXPECT_EQ(rows.Colours(0).Background, set0) << "unchecked again";
}

TEST_F(ResultRowsTest, CheckStatesAndImages) {
  const TResultRows rows(list_);
  const bool set0Dark = list_.Item(0)->Has(reDark);
  const bool set1Dark = !set0Dark;
  const struct {
    int Row;
    TRowCheck Check;
    int Image;
    bool Editable;
  } cases[] = {
      {0, TRowCheck::Checked, set0Dark ? siDarkChecked : siLightChecked, true},
      {1, TRowCheck::Unchecked, set0Dark ? siDark : siLight, true},
      {2, TRowCheck::Unchecked, set1Dark ? siDark : siLight, true},
      {3, TRowCheck::NotCheckable, set1Dark ? siBookDark : siBookLight, false},  // catalogue entry
      {4, TRowCheck::Unchecked, set0Dark ? siDark : siLight, true},
      {5, TRowCheck::NotCheckable, set0Dark ? siBookDark : siBookLight, false},  // archive entry
      {6, TRowCheck::NotCheckable, siLight, false},                              // outside the list
  };
  // Virtual entries, catalogue or archive, can be neither checked nor edited and show the book
  // image in their set's shade; row 6 lies outside the list and shows the light image.
  for (const auto& c : cases) {
    EXPECT_EQ(rows.CheckState(c.Row), c.Check) << c.Row;
    EXPECT_EQ(rows.CanCheck(c.Row), c.Check != TRowCheck::NotCheckable) << c.Row;
    EXPECT_EQ(rows.StateImage(c.Row), c.Image) << c.Row;
    EXPECT_EQ(rows.CanEdit(c.Row), c.Editable) << c.Row;
  }
  // Checking all checks row 2 but leaves catalogue row 3 unchecked.
  list_.CheckAll(TCheckMode::Check);
  EXPECT_EQ(rows.CheckState(3), TRowCheck::NotCheckable) << "checking all leaves catalogue entries";
  EXPECT_EQ(rows.CheckState(2), TRowCheck::Checked);
  EXPECT_EQ(TResultRows::CannotCheckHint(), Str(hntCannotCheckCatfiles));
}

TEST_F(ResultRowsTest, RenameEditorHidesTheExtensionWhenAsked) {
  TRowDisplayOptions options;
  options.HideExtensions = true;
  TResultRows rows(list_, options);
  // Only the last extension is dropped, and only from the edit text; row 7 lies outside the list.
  EXPECT_EQ(rows.EditText(1), "photo copy");
  EXPECT_EQ(rows.EditText(4), "ÄRGER");
  options.HideExtensions = false;
  rows.SetOptions(options);
  EXPECT_EQ(rows.EditText(1), "photo copy.jpg");
  EXPECT_EQ(rows.EditText(7), "");
}

TEST_F(ResultRowsTest, TypeAheadFindsNamesIgnoringCase) {
  const TResultRows rows(list_);
  // The search starts at Start inclusive and compares without case, Ä and ä included; with Wrap it
  // goes on once from row 0, so a start past the end still finds "photo copy.jpg" at row 1.
  const struct {
    const char* Label;
    int Start;
    const char* Prefix;
    bool Wrap;
    int Expected;
  } cases[] = {
      {"from the start row on", 2, "rep", false, 2},
      {"after the start row", 3, "REP", false, 3},
      {"non-ASCII letters fold", 0, "är", false, 4},
      {"no wrap: nothing behind", 4, "photo", false, -1},
      {"wrap: once from row 0", 4, "photo", true, 0},
      {"no match even with wrap", 0, "zebra", true, -1},
      {"start beyond the end wraps", 9, "photo c", true, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(rows.FindNamePrefix(c.Start, c.Prefix, c.Wrap), c.Expected) << c.Label;
}

TEST_F(ResultRowsTest, WhatEachRowAllows) {
  // Row 2 becomes the only selected row, as SelectedCount confirms.
  list_.NoteSelection(2, true);
  const TResultRows rows(list_);
  const struct {
    int Row;
    bool Open;
    bool OpenFolder;
    bool Drag;
    bool Selected;
  } cases[] = {
      {0, true, true, true, false},    {2, true, true, true, true},
      {3, false, false, false, false},  // catalogue entry
      {5, false, true, false, false},   // archive entry: its archive's folder opens
      {-1, false, false, false, false}, {6, false, false, false, false},
  };
  // Catalogue entries allow nothing; the archive entry only opens its archive's folder; rows
  // outside the list allow nothing either.
  for (const auto& c : cases) {
    EXPECT_EQ(rows.CanOpen(c.Row), c.Open) << c.Row;
    EXPECT_EQ(rows.CanOpenFolder(c.Row), c.OpenFolder) << c.Row;
    EXPECT_EQ(rows.CanDrag(c.Row), c.Drag) << c.Row;
    EXPECT_EQ(rows.Selected(c.Row), c.Selected) << c.Row;
  }
  EXPECT_EQ(rows.SelectedCount(), 1);
}

// The items a menu state offers, by their accelerator letters in menu order; "s" is the
// CRC item shown (while Shift is held) but disabled.
std::string OfferedItems(const TListMenuState& state) {
  // Letters follow menu order, and the CRC item's slot comes right after Rename's whether or not
  // Rename is offered, as the catalogue case "sCXAF" shows.
  std::string items;
  const std::pair<bool, char> letters[] = {
      {state.LaunchFile, 'L'},    {state.OpenDir, 'D'},      {state.OpenDirGroup, 'G'},
      {state.Rename, 'R'},        {state.CopySelected, 'C'}, {state.ExportSelected, 'X'},
      {state.ExportAll, 'A'},     {state.CreateCatfile, 'F'},
  };
  for (const auto& [on, letter] : letters) {
    if (on) items.push_back(letter);
    // 'U' is the CRC item shown and enabled, 's' shown but disabled.
    if (letter == 'R' && state.CalcCrcShown) items.push_back(state.CalcCrc ? 'U' : 's');
  }
  // An enabled but hidden CRC item is written into the result, so the comparison fails and names
  // it.
  if (!state.CalcCrcShown && state.CalcCrc) items += "!hidden CRC item enabled";
  return items;
}

TEST_F(ResultRowsTest, PopupMenuFollowsTheRowUnderTheMouse) {
  const struct {
    const char* Label;
    int Row;
    bool Shift;
    bool SelectRow2;
    const char* Offered;
  } cases[] = {
      {"file, nothing selected", 2, false, false, "LDGRAF"},
      {"file, Shift shows the CRC item", 2, true, false, "LDGRsAF"},
      {"file without CRC, a row selected", 2, true, true, "LDGRUCXAF"},
      {"file with CRC", 0, true, true, "LDGRsCXAF"},
      {"catalogue entry", 3, true, true, "sCXAF"},
      {"archive entry: its archive's folder", 5, false, false, "DAF"},
      {"not on a row", -1, false, true, "CXAF"},
  };
  for (const auto& c : cases) {
    // Each round first calls NoteSelection(-1, false) before row 2 may be selected; the copy and
    // export-selected items, C and X, appear in exactly the cases with row 2 selected.
    list_.NoteSelection(-1, false);
    if (c.SelectRow2) list_.NoteSelection(2, true);
    EXPECT_EQ(OfferedItems(TResultRows(list_).MenuState(c.Row, c.Shift)), c.Offered) << c.Label;
  }
  TResultList empty;
  // An empty list offers nothing, not even Export all or the catalogue item.
  EXPECT_EQ(OfferedItems(TResultRows(empty).MenuState(-1, false)), "") << "empty list";
  EXPECT_EQ(TResultRows::EmptyListHint(), Str(lblLVLoadResultList));
}

// ------------------------------------------------------------------ options from the window

class ResultRowsFormTest : public FormTest {};

TEST_F(ResultRowsFormTest, OptionsComeFromTheWindowsControls) {
  form().Common.SetComboIndex(TCommonCombo::CBFilesizeDisplayUnit, 2);
  form().Common.SetChecked(TCommonBox::CBDisplaySecs, true);
  form().Common.SetChecked(TCommonBox::CBAltPathShortening, true);
  form().Common.SetChecked(TCommonBox::CBHideExtensions, false);
  form().WindowSettings.ListColours = {0x111111, 0x222222, 0x333333, 0x444444};
  form().Common.SetComboIndex(TCommonCombo::CBListLight, 0);  // the default entry, whatever colour is kept
  form().Common.SetComboIndex(TCommonCombo::CBListLightChecked, 5);  // a colour entry
  form().Common.SetComboIndex(TCommonCombo::CBListDark, -1);  // a box not filled yet: the loaded colour
  form().Common.SetComboIndex(TCommonCombo::CBListDarkChecked, 1);  // the custom entry
  // Colour slots: index 0 gives kDefaultListColour though 0x111111 is stored, while a colour
  // entry, the custom entry and an unfilled box (-1) each keep their slot's stored colour.
  const TRowDisplayOptions options = RowDisplayOptionsOf(form());
  EXPECT_EQ(options.SizeUnit, 2);
  EXPECT_TRUE(options.ShowSeconds);
  EXPECT_TRUE(options.AltPathShortening);
  EXPECT_FALSE(options.HideExtensions);
  EXPECT_EQ(options.Colours, (std::array<int32_t, 4>{kDefaultListColour, 0x222222, 0x333333, 0x444444}));
}

}  // namespace
}  // namespace tw
