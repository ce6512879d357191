/*
 * Drives TSettings against .reg files in the test's folder: each SettingsTest points the
 * current-user hive, the local-machine hive and the program path there. Start mirrors a window's
 * start-up by calling Load and then RunFirstStartJobs on the same object. Tests change the form
 * and TWindowSettings and call Save, then read the hive back through TRegistry or start a fresh
 * TForm1 and compare Describe texts. The cases cover first starts, damaged, unreadable or linked
 * stores, window position and columns, deleting, the save box, the uninstall entry and the older
 * edition's key. WindowPlaceTest checks PlaceRestoredWindow on its own.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue/little_endian.h"
#include "common/case_names.h"
#include "platform/delphi_format.h"
#include "platform/registry.h"
#include "platform/win_error.h"
#include "ui/changed_settings.h"
#include "ui/form_fixture.h"
#include "ui/settings.h"

namespace tw {
namespace {

using ::testing::ElementsAre;

// Lists each folder as text=state in list order, so both order and states are compared. For
// example, /usr and /opt in state 2 give "/usr=2;/opt=2;".
std::string Describe(const TFolderList& list) {
  std::string out;
  for (const auto& e : list.Items) out += e.Text + "=" + std::to_string(int(e.State)) + ";";
  return out;
}

// Each mask is followed by + when checked and - when not, so "*.a+;*.b-;" means *.a checked and
// then *.b unchecked.
std::string Describe(const TMaskListBox& list) {
  std::string out;
  for (const auto& line : list.Items) out += line.Text + (line.Checked ? "+" : "-") + ";";
  return out;
}

// Everything the settings store keeps, as one comparable text.
std::string Describe(TForm1& f, const TWindowSettings& w) {
  std::ostringstream out;
  // A bool streams as a bare 0 or 1, so the check boxes become a run of digits in a fixed order,
  // and a changed box shows as a changed digit at its place.
  for (TCompBox box : kCompBoxes) out << f.Comp.Checked(box);
  // Walks the boxes by casting each index to its enum, which counts on TScanBox, TCommonBox and
  // TScanRadio numbering their members from 0 up to the count.
  for (size_t box = 0; box < kScanBoxCount; ++box) out << f.ScanOptions.Checked(static_cast<TScanBox>(box));
  for (size_t box = 0; box < kCommonBoxCount; ++box) out << f.Common.Checked(static_cast<TCommonBox>(box));
  for (size_t radio = 0; radio < kScanRadioCount; ++radio) out << f.ScanOptions.Checked(static_cast<TScanRadio>(radio));
  // Writes a criterion record as its serialised bytes in decimal, ended by '|'. The records are
  // therefore compared in the form they are stored in, not field by field.
  const auto record = [&](const auto& r) {
    for (uint8_t b : r.Serialise()) out << ' ' << int(b);
    out << '|';
  };
  record(f.Comp.NameCriterion());
  record(f.Comp.SizeCriterion());
  record(f.Comp.DateCriterion());
  record(f.Comp.ContentCriterion());
  const TScanOptions& page = f.ScanOptions;
  // For both size limits, records the byte count, the edit's text and the unit's index, so a limit
  // that keeps its bytes but changes its text or unit still shows.
  out << page.ELimitSize1().Bytes << ' ' << page.ELimitSize1().Text << ' ' << page.ComboBoxLimitSizeUnit1().ItemIndex
      << ' ' << page.ELimitSize2().Bytes << ' ' << page.ELimitSize2().Text << ' '
      << page.ComboBoxLimitSizeUnit2().ItemIndex << '|';
  out << Describe(f.CLBoxFo) << '|' << Describe(f.ClBoxFo2) << '|' << Describe(f.ScanOptions.CLBoxLiMa()) << '|'
      << Describe(f.ScanOptions.CLBoxExMa()) << '|' << f.Common.Combo(TCommonCombo::CBFilesizeDisplayUnit).ItemIndex
      << '|';
  // The window's state, bounds, restored mark and result font, with the style as a number.
  out << int(w.WindowState) << ' ' << w.Bounds.Left << ' ' << w.Bounds.Top << ' ' << w.Bounds.Width << ' '
      << w.Bounds.Height << ' ' << w.PositionRestored << '|' << w.ResultFont.Name << ' ' << int(w.ResultFont.Style)
      << ' ' << w.ResultFont.Size << '|';
  // Colours are separated by spaces, then the column order follows as digits with no separator,
  // then the widths each after a space.
  for (int32_t c : w.ListColours) out << c << ' ';
  for (uint8_t o : w.Columns.Order) out << int(o);
  for (uint16_t width : w.Columns.Widths) out << ' ' << width;
  out << '|';
  for (const auto& m : w.RecentFileMasks) out << m << ';';
  for (const auto& m : w.RecentPathMasks) out << m << ';';
  // RegFiletypesAtStart is not part of this text; the round-trip test checks it separately.
  out << '|' << w.RegFiletypes << ' ' << w.LanguageId;
  return out.str();
}

// Turns a record's serialised bytes into a std::string, the same form that Binary returns, so the
// two can be compared with EXPECT_EQ.
template <typename Record>
std::string RecordBytes(const Record& record) {
  const auto bytes = record.Serialise();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Each test gets its own hives and program path inside the fixture's folder through Path, so the
// tests never share a stored file.
class SettingsTest : public FormTest {
 protected:
  SettingsTest() {
    context_.Hives.CurrentUser = Path("home/.config/twinsift-pro/user.reg");
    context_.Hives.LocalMachine = Path("etc/twinsift-pro/machine.reg");
    context_.ProgramPath = Path("bin/twinsift");
    // The same 1600 by 900 area as WindowPlaceTest's. The restored bounds expected in the
    // stored-position test are worked out against it.
    context_.Desktop.WorkArea = {0, 0, 1600, 900};
  }

  // The start of a window: load, then the first-start jobs at the end of the start-up.
  TSettings Start(TForm1& form, TWindowSettings& window) {
    TSettings settings(form, window, context_);
    settings.Load();
    // Runs after Load on the same object; FirstStartFoldersAreNotAddedTwice depends on being able
    // to step in between these two calls.
    settings.RunFirstStartJobs();
    return settings;
  }

  // A missing settings key fails the test through EXPECT_TRUE, but the registry object is still
  // returned so the caller's later checks run and report as well.
  std::unique_ptr<TRegistry> UserKey() {
    auto reg = std::make_unique<TRegistry>(THive::CurrentUser, context_.Hives);
    EXPECT_TRUE(reg->OpenKeyReadOnly(kSettingsKey));
    return reg;
  }

  // Reads exactly size bytes of a binary value. On failure the test is marked failed with the
  // value's name, and the string starts empty.
  std::string Binary(const TRegistry& reg, std::string_view name, size_t size) {
    std::string bytes;
    EXPECT_TRUE(reg.ReadBinary(name, size, bytes)) << name;
    return bytes;
  }

  // Replaces the user hive with text exactly as given, after making its folders. Binary mode keeps
  // CR LF and any other bytes untouched.
  void WriteUserHive(const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(context_.Hives.CurrentUser).parent_path());
    std::ofstream(context_.Hives.CurrentUser, std::ios::binary | std::ios::trunc) << text;
  }

  TSettingsContext context_;
  TWindowSettings window_;
};

// ---------------------------------------------------------------- what a store holds

TEST_F(SettingsTest, ContinuedLinesAreReadAndWhatCannotBeReadIsReportedAndKept) {
  // Builds a size record with a tolerance and spells it out as .reg hex. After the fourth byte the
  // line is continued with a backslash, CR LF and two spaces, which the reader must join back into
  // one value.
  TSizeCriterion tolerant;
  tolerant.Tolerant = 1;
  tolerant.Tolerance = 2048;
  tolerant.Unit = 1;
  std::string hex;
  int index = 0;
  for (uint8_t b : tolerant.Serialise()) {
    char digits[8];
    // Each byte takes three characters, such as "0a,", plus the terminating NUL, which fits in the
    // eight-byte buffer.
    std::snprintf(digits, sizeof digits, "%02x,", b);
    hex += digits;
    if (++index == 4) hex += "\\\r\n  ";  // regedit breaks long byte blocks like this
  }
  // Drops the comma after the last byte.
  hex.pop_back();
  // Text that cannot be read, and values of another type or size than the program writes.
  const std::vector<std::string> kept = {"\"Comp_DateAdv\"=hex:01,0z,00,00,00,00,00", "\"Comp_Size\"=\"0\"",
                                         "\"Comp_FilenameAdv\"=hex:01,02"};
  // Comp_SizeAdv is the only value here that can be read. Of the lines in kept, one has a bad hex
  // digit, one is a string where a dword belongs, and one is two bytes where a longer record
  // belongs.
  std::string text = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Quillmoor\\Twinsift Pro]\r\n"
                     "\"Comp_SizeAdv\"=hex:" + hex + "\r\n";
  for (const std::string& line : kept) text += line + "\r\n";
  WriteUserHive(text);
  TSettings settings = Start(form(), window_);
  EXPECT_EQ(form().Comp.SizeCriterion(), tolerant);
  EXPECT_EQ(form().Comp.DateCriterion(), TDateCriterion());
  EXPECT_EQ(form().Comp.NameCriterion(), TNameCriterion());
  // Comp_Size was refused, so CBSize keeps its default; the defaults file stores Comp_Size as
  // dword 1.
  EXPECT_TRUE(form().Comp.Checked(TCompBox::CBSize));
  // A single message names the hive file and lists every refused value, quoted and in file order.
  EXPECT_THAT(BoxTexts(), ElementsAre(Fmt(msgSettingsUnreadable, {context_.Hives.CurrentUser,
                                                                  "\"Comp_DateAdv\", \"Comp_Size\", \"Comp_FilenameAdv\""})));

  // Comp_DateAdv and Comp_Size get new values before the save. The check below then shows that the
  // refused lines are kept even when the program has a value of its own for those names.
  TDateCriterion dateRecord = form().Comp.DateCriterion();
  dateRecord.ToleranceDays = 3;
  form().Comp.SetCriterion(dateRecord);
  form().Comp.SetChecked(TCompBox::CBSize, false);
  ASSERT_EQ(settings.Save(), 0u);
  // The user's text stays for him to mend; what was read is written back whole.
  const std::string saved = testing::ReadAll(context_.Hives.CurrentUser);
  // Each refused line must appear as a whole line of its own, framed by \n on both sides.
  for (const std::string& line : kept) EXPECT_NE(saved.find("\n" + line + "\n"), std::string::npos) << saved;
  // The record read from the continued lines is written back with all TSizeCriterion::kSize bytes.
  EXPECT_EQ(Binary(*UserKey(), "Comp_SizeAdv", TSizeCriterion::kSize), RecordBytes(tolerant));
}

// A store the program cannot read (a folder in its place, a link loop) is no first start:
// the user hears why his settings are missing, and the store is left as it is.
TEST_F(SettingsTest, AStoreThatCannotBeReadIsReportedAndNotWrittenOver) {
  std::filesystem::create_directories(std::filesystem::path(context_.Hives.CurrentUser).parent_path());
  // A link named user.reg that points at user.reg in its own folder, so opening it can only end in
  // ELOOP.
  std::filesystem::create_symlink("user.reg", context_.Hives.CurrentUser);
  TSettings settings = Start(form(), window_);
  // The message carries the errno value converted to a Windows error code.
  const int64_t loop = WinErrorFromErrno(ELOOP);
  EXPECT_THAT(BoxTexts(), ElementsAre(Fmt(msgSettingsNotRead, {context_.Hives.CurrentUser, loop})));
  form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  // Even with the save box checked, Save returns the same code and leaves the link in place.
  EXPECT_EQ(settings.Save(), static_cast<uint32_t>(loop));
  EXPECT_TRUE(std::filesystem::is_symlink(context_.Hives.CurrentUser));
}

// A store kept in a dotfiles repository and linked in is read, and saved into the repository.
TEST_F(SettingsTest, AStoreBehindASymbolicLinkIsReadAndSavedThroughIt) {
  const std::string stored = Path("dotfiles/user.reg");
  {
    // Scoped so that the first TSettings is gone before its saved file is moved.
    TSettings first = Start(form(), window_);
    form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
    form().Comp.SetChecked(TCompBox::CBDate, true);
    ASSERT_EQ(first.Save(), 0u);
  }
  std::filesystem::create_directories(std::filesystem::path(stored).parent_path());
  // Moves the saved file into the repository and puts a link at the hive's path; everything after
  // this reads and writes through that link.
  std::filesystem::rename(context_.Hives.CurrentUser, stored);
  std::filesystem::create_symlink(stored, context_.Hives.CurrentUser);
  TForm1 again(loop_, ui_);
  TWindowSettings loaded;
  TSettings settings = Start(again, loaded);
  EXPECT_TRUE(again.Comp.Checked(TCompBox::CBDate)) << "read through the link";
  again.Comp.SetChecked(TCompBox::CBDate, false);
  ASSERT_EQ(settings.Save(), 0u);
  // The save wrote through the link: the link is still there and its target holds the new
  // Comp_Date.
  EXPECT_TRUE(std::filesystem::is_symlink(context_.Hives.CurrentUser));
  EXPECT_NE(testing::ReadAll(stored).find("\"Comp_Date\"=dword:00000000"), std::string::npos);
}

// ---------------------------------------------------------------- first start

TEST_F(SettingsTest, AFirstStartAddsTheDefaultsAndWritesNothing) {
  TSettings settings = Start(form(), window_);
  // The default excluded masks, all checked, and the two default folders, both in state 2.
  EXPECT_EQ(Describe(form().ScanOptions.CLBoxExMa()), "*.so+;*.so.*+;*.ko+;*.o+;");
  EXPECT_EQ(Describe(form().CLBoxFo), "/usr=2;/opt=2;");
  // Nothing was stored, so no position is restored, and the save box, the delete button and the
  // window-position box are all off.
  EXPECT_FALSE(window_.PositionRestored);
  EXPECT_FALSE(form().Common.Checked(TCommonBox::CheckBoxSaveReg));
  EXPECT_FALSE(form().Common.ButtonEnabled(TCommonButton::ButtonDelReg));
  EXPECT_FALSE(form().Common.Enabled(TCommonBox::CBSaveWindowPos));
  EXPECT_EQ(form().Common.Combo(TCommonCombo::CBFilesizeDisplayUnit).ItemIndex, kBestFittingUnitIndex);
  // With the save box unchecked, Save returns 0 and creates neither hive's folder.
  EXPECT_EQ(settings.Save(), 0u);
  EXPECT_FALSE(std::filesystem::exists(Path("home")));
  EXPECT_FALSE(std::filesystem::exists(Path("etc")));
}

// /usr is already listed, in state 1, when the first-start jobs run. They add only /opt and leave
// the state of /usr alone, giving "/usr=1;/opt=2;".
TEST_F(SettingsTest, FirstStartFoldersAreNotAddedTwice) {
  TSettings settings(form(), window_, context_);
  settings.Load();
  form().CLBoxFo.Insert(-1, TFolderEntry{"/usr", dsRecursive});
  settings.RunFirstStartJobs();
  EXPECT_EQ(Describe(form().CLBoxFo), "/usr=1;/opt=2;");
}

// ---------------------------------------------------------------- save and load

TEST_F(SettingsTest, SavedSettingsLoadIntoTheSameModel) {
  Start(form(), window_);
  TForm1& f = form();
  testing::ChangeEverything(f, window_);
  // Beyond the written file's values: an inactive library folder, a system colour, and file
  // types registered at the end of the last run.
  f.ClBoxFo2.Insert(-1, TFolderEntry{"/lib", dsIgnore});
  // Stored as an int32, 0x8000000F is -2147483633; Describe compares it as that signed number, so
  // it must come back with the same bits.
  window_.ListColours[2] = static_cast<int32_t>(0x8000000F);
  window_.RegFiletypes = 0x0B;
  f.Common.SetChecked(TCommonBox::CBRegFiletypes, true);
  // A fresh TSettings does the saving, because the one that Start built was not kept.
  TSettings saver(f, window_, context_);
  ASSERT_EQ(saver.Save(), 0u);

  TForm1 again(loop_, ui_);
  TWindowSettings loaded;
  Start(again, loaded);
  // What loading adds on its own: the restored-position mark and the flags found at start.
  window_.PositionRestored = true;
  // The whole model must come back equal once the original side has been given what loading adds
  // on its own.
  EXPECT_EQ(Describe(again, loaded), Describe(f, window_));
  // The 0x0B saved as Comm_RegFiletypes is what the next start records as its flags at start.
  EXPECT_EQ(loaded.RegFiletypesAtStart, 0x0Bu);
  EXPECT_TRUE(again.Common.SettingsExist());
  EXPECT_TRUE(again.Common.ButtonEnabled(TCommonButton::ButtonDelReg));
  EXPECT_TRUE(again.Common.Enabled(TCommonBox::CBSaveWindowPos));
}

TEST_F(SettingsTest, ValuesAreStoredInTheirEncodings) {
  Start(form(), window_);
  form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  // An empty folder list, and two masks that differ only in their checked state.
  form().CLBoxFo.Clear();
  form().ScanOptions.ClearMasks(TMaskListId::CLBoxExMa);
  form().ScanOptions.AddMask(TMaskListId::CLBoxExMa, "*.a", true);
  form().ScanOptions.AddMask(TMaskListId::CLBoxExMa, "*.b", false);
  window_.ResultFont = {std::string(kPlainFontName), fsUnderline, 200};
  TSettings(form(), window_, context_).Save();

  const auto key = UserKey();
  const TRegistry& reg = *key;
  // The empty folder list is stored as empty strings for both the names and the states.
  EXPECT_EQ(reg.ReadStringOrEmpty("Scan_DirsN"), "");
  EXPECT_EQ(reg.ReadStringOrEmpty("Scan_DirsNStates"), "");
  // Every mask ends with \r\n, the last one too, and the states hold one digit per mask: "10" for
  // *.a checked and *.b not.
  EXPECT_EQ(reg.ReadStringOrEmpty("Scan_MaskEx"), "*.a\r\n*.b\r\n");
  EXPECT_EQ(reg.ReadStringOrEmpty("Scan_MaskExStates"), "10");
  // The plain font name is stored as an empty face, and the size of 200 is not kept as given: the
  // next start reads 127.
  EXPECT_EQ(reg.ReadStringOrEmpty("Comm_ResultFontFace"), "");
  EXPECT_EQ(Binary(reg, "Comm_ResultFontStyle", 2), std::string("\x04\x7F", 2));
  // Position and column saving were never turned on. The 17 position bytes are all zero, and the
  // 16 column bytes are 0xFF followed by zeros.
  EXPECT_EQ(Binary(reg, "Comm_WindowPos", 17), std::string(17, '\0'));
  EXPECT_EQ(Binary(reg, "Comm_ResListCols", 16), "\xFF" + std::string(15, '\0'));
  EXPECT_EQ(reg.ReadStringOrEmpty("ProgPath"), context_.ProgramPath);
  EXPECT_EQ(reg.ReadStringOrEmpty("Version"), kVersionText);
  // Checks that no MRU_ value is written when CheckByCriteriaDialogExists was not set.
  EXPECT_FALSE(reg.ValueExists("MRU_CbC-Files"));  // the dialog was never made

  // The next start: the lists, nothing restored, the plain face left alone.
  TForm1 again(loop_, ui_);
  TWindowSettings loaded;
  Start(again, loaded);
  // An empty stored folder list stays empty, so the first-start folders are not added to it.
  EXPECT_TRUE(again.CLBoxFo.Empty());
  EXPECT_EQ(Describe(again.ScanOptions.CLBoxExMa()), "*.a+;*.b-;");
  EXPECT_FALSE(loaded.PositionRestored);
  EXPECT_FALSE(again.Common.Checked(TCommonBox::CBSaveWindowPos));
  EXPECT_FALSE(again.Common.Checked(TCommonBox::CBSaveResultListColumns));
  EXPECT_EQ(loaded.Columns, TColumnLayout());
  EXPECT_EQ(loaded.ResultFont, (TFontSettings{"SimSun", fsUnderline, 127}));
}

TEST_F(SettingsTest, TheRecordsWrittenInOrderOfTheTable) {
  Start(form(), window_);
  form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  // Setting this makes the two MRU_ values be written, so the full table shows up in the file.
  window_.CheckByCriteriaDialogExists = true;
  TSettings(form(), window_, context_).Save();
  const std::string text = testing::ReadAll(context_.Hives.CurrentUser);
  std::vector<std::string> names;
  // Only lines below the program's key header are read, so the empty parent keys above it add no
  // names.
  std::istringstream lines(text.substr(text.find("[HKEY_CURRENT_USER\\Software\\Quillmoor\\Twinsift Pro]")));
  std::string line;
  while (std::getline(lines, line)) {
    // The name runs from after the opening quote to the next quote. For "\"Version\"=...", find
    // returns 8, so substr(1, 7) gives Version.
    if (line.starts_with("\"")) names.push_back(line.substr(1, line.find('"', 1) - 1));
  }
  EXPECT_THAT(names,
              ElementsAre("ProgPath", "Version", "Comp_Filename", "Comp_Size", "Comp_Date", "Comp_Content",
                          "Comp_FilenameAdv", "Comp_SizeAdv", "Comp_DateAdv", "Comp_ContentAdv", "Scan_AttribMode",
                          "Scan_AttribReadOnly", "Scan_AttribHidden", "Scan_AttribArchive", "Scan_AttribSystem",
                          "Scan_SizeMode", "Scan_Size1Unit", "Scan_Size1", "Scan_Size2Unit", "Scan_Size2",
                          "Scan_InsideArchives", "Scan_DirsN", "Scan_DirsNStates", "Scan_DirsS", "Scan_DirsSStates",
                          "Scan_MaskLi", "Scan_MaskLiStates", "Scan_MaskEx", "Scan_MaskExStates", "Comm_Language",
                          "Comm_NoStatusFilenames", "Comm_FindEmptyDirs", "Comm_HideExtensions",
                          "Comm_ResultFontFace", "Comm_ResultFontStyle", "Comm_ColorsResultListBg",
                          "Comm_FilesizeDisplayUnit", "Comm_DisplaySecs", "Comm_PathShortening", "MRU_CbC-Files",
                          "MRU_CbC-Paths", "Comm_WindowPos", "Comm_ResListCols", "Comm_RegFiletypes"));
}

// ---------------------------------------------------------------- window position and columns

struct TPlaceCase {
  const char* Label;
  TWindowBounds Stored;
  // Label also names each case through NamedBy.
  TWindowBounds Expected;
};

class WindowPlaceTest : public ::testing::TestWithParam<TPlaceCase> {};

TEST_P(WindowPlaceTest, KeepsTheWindowOnTheDesktop) {
  TDesktopMetrics desktop;
  desktop.WorkArea = {0, 0, 1600, 900};
  EXPECT_EQ(PlaceRestoredWindow(GetParam().Stored, desktop), GetParam().Expected);
}

// Traced results: x 3000 becomes 1536, y 2000 becomes 877, and y -300 becomes 0. An x of -2000
// becomes -604, which leaves 92 pixels of a 696-wide window in the area. A width and height of 0,
// or of 1, is replaced by 696 by 488.
INSTANTIATE_TEST_SUITE_P(
    Places, WindowPlaceTest,
    ::testing::Values(TPlaceCase{"inside", {100, 50, 700, 500}, {100, 50, 700, 500}},
                      TPlaceCase{"off to the right", {3000, 50, 700, 500}, {1600 - 4 * 16, 50, 700, 500}},
                      TPlaceCase{"above the top", {100, -300, 700, 500}, {100, 0, 700, 500}},
                      TPlaceCase{"below the bottom", {100, 2000, 700, 500}, {100, 900 - 23, 700, 500}},
                      TPlaceCase{"off to the left", {-2000, 50, 700, 500}, {4 * 23 - 696, 50, 700, 500}},
                      TPlaceCase{"no size", {100, 50, 0, 0}, {100, 50, 696, 488}},
                      TPlaceCase{"extremes", {INT32_MAX, INT32_MIN, 1, 1}, {1600 - 4 * 16, 0, 696, 488}}),
    testing::NamedBy(&TPlaceCase::Label));

TEST_F(SettingsTest, AStoredPositionIsRestoredOnTheDesktopAndBadColumnsAreRefused) {
  {
    TRegistry reg(THive::CurrentUser, context_.Hives);
    ASSERT_TRUE(reg.OpenKey(kSettingsKey, true));
    // A state of 9 and a bounds of x 5000, y -40, width 0, height 300.
    reg.WriteBinary("Comm_WindowPos", EncodeWindowPos(true, 9, {5000, -40, 0, 300}));
    // The order holds 0 twice, so it cannot be a permutation of the five columns.
    std::string cols = EncodeColumns(true, TColumnLayout{{0, 0, 1, 2, 3}, {1, 2, 3, 4, 5}});
    reg.WriteBinary("Comm_ResListCols", cols);
  }
  Start(form(), window_);
  EXPECT_TRUE(window_.PositionRestored);
  EXPECT_TRUE(form().Common.Checked(TCommonBox::CBSaveWindowPos));
  EXPECT_EQ(window_.WindowState, wsNormal);  // no such state
  // x is pulled in to 1536 and y up to 0, the zero width becomes 696, and the height of 300 is
  // kept.
  EXPECT_EQ(window_.Bounds, (TWindowBounds{1600 - 64, 0, 696, 300}));
  EXPECT_TRUE(form().Common.Checked(TCommonBox::CBSaveResultListColumns));
  EXPECT_EQ(window_.Columns.Widths, (std::array<uint16_t, 5>{1, 2, 3, 4, 5}));
  // The bad order is replaced by 0 to 4, while the widths stored with it are kept.
  EXPECT_EQ(window_.Columns.Order, (std::array<uint8_t, 5>{0, 1, 2, 3, 4}));
}

// ---------------------------------------------------------------- damaged stores

TEST_F(SettingsTest, ACutStoreKeepsTheDefaultsOfWhatIsMissingAndIsRewrittenOnlyBySaving) {
  Start(form(), window_);
  form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  form().Comp.SetChecked(TCompBox::CBDate, true);
  form().ScanOptions.ClearMasks(TMaskListId::CLBoxExMa);
  form().ScanOptions.AddMask(TMaskListId::CLBoxExMa, "*.bak", true);
  TSettings(form(), window_, context_).Save();
  std::string text = testing::ReadAll(context_.Hives.CurrentUser);
  // Keeps 10 characters from the start of the 13-character name "\"Scan_MaskEx\"", so the file
  // ends in the middle of a value name.
  text.resize(text.find("\"Scan_MaskEx\"") + 10);
  WriteUserHive(text);

  TForm1 again(loop_, ui_);
  TWindowSettings loaded;
  TSettings settings = Start(again, loaded);
  EXPECT_TRUE(again.Comp.Checked(TCompBox::CBDate));            // before the cut
  EXPECT_TRUE(again.ScanOptions.CLBoxExMa().Empty());  // cut off: an empty list, no first-start masks
  EXPECT_TRUE(again.Common.Checked(TCommonBox::CBFindEmptyDirs));  // missing: the default
  // Loading leaves the damaged file exactly as it was.
  EXPECT_EQ(testing::ReadAll(context_.Hives.CurrentUser), text);

  again.ScanOptions.AddMask(TMaskListId::CLBoxExMa, "*.tmp", true);
  ASSERT_EQ(settings.Save(), 0u);
  // The damaged text is kept beside the hive, under the hive's name with .corrupt added, and the
  // hive itself is written afresh.
  EXPECT_EQ(testing::ReadAll(context_.Hives.CurrentUser + ".corrupt"), text);
  const auto reg = UserKey();
  EXPECT_EQ(reg->ReadStringOrEmpty("Scan_MaskEx"), "*.tmp\r\n");
  // The rewritten store reads back without a single fault.
  EXPECT_EQ(reg->Faults(), 0u);
}

TEST_F(SettingsTest, AGarbageStoreIsAFirstStartAndIsLeftAlone) {
  // Bytes that are not .reg text at all and include NULs. Taking sizeof minus 1 keeps the embedded
  // NULs and drops only the literal's closing one.
  static constexpr char kGarbage[] = "\x7F" "ELF\x02\x01\x01\0\0[[[\n\"Comp_Size\"=dword:\xFF\n";
  const std::string garbage(kGarbage, sizeof kGarbage - 1);
  WriteUserHive(garbage);
  TSettings settings = Start(form(), window_);
  // Read as a first start: the save box is off and the four default masks are added.
  EXPECT_FALSE(form().Common.Checked(TCommonBox::CheckBoxSaveReg));
  EXPECT_EQ(form().ScanOptions.CLBoxExMa().Count(), 4);
  settings.Save();
  // Save with the box off leaves the garbage exactly as it was.
  EXPECT_EQ(testing::ReadAll(context_.Hives.CurrentUser), garbage);
}

// ---------------------------------------------------------------- deleting, the save box

TEST_F(SettingsTest, DeletingRemovesTheKeysAndClosingThenWritesNothing) {
  Start(form(), window_);
  form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  TSettings(form(), window_, context_).Save();
  // A save with the box checked also writes the uninstall entry into the local-machine hive.
  ASSERT_TRUE(TRegistry(THive::LocalMachine, context_.Hives).KeyExists(kUninstallKey));

  TForm1 again(loop_, ui_);
  TWindowSettings loaded;
  TSettings settings = Start(again, loaded);
  ASSERT_TRUE(again.Common.ButtonEnabled(TCommonButton::ButtonDelReg));
  settings.ButtonDelRegClick();
  EXPECT_FALSE(again.Common.ButtonEnabled(TCommonButton::ButtonDelReg));
  EXPECT_FALSE(again.Common.SettingsExist());
  EXPECT_FALSE(again.Common.Checked(TCommonBox::CheckBoxSaveReg));
  // The box is now unchecked, so this Save writes nothing back, and the checks below see the state
  // the deletion left.
  EXPECT_EQ(settings.Save(), 0u);
  TRegistry user(THive::CurrentUser, context_.Hives);
  // The settings key and the maker key go, while \Software above them stays, and the uninstall
  // entry is removed too.
  EXPECT_FALSE(user.KeyExists(kSettingsKey));
  EXPECT_FALSE(user.KeyExists(kMakerKey));
  EXPECT_TRUE(user.KeyExists("\\Software"));
  EXPECT_FALSE(TRegistry(THive::LocalMachine, context_.Hives).KeyExists(kUninstallKey));
}

// Settings that could not be deleted are still there: the person hears why, and the window
// goes on saying they exist.
TEST_F(SettingsTest, SettingsThatCannotBeDeletedAreReportedAndKept) {
  Start(form(), window_);
  form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  TSettings(form(), window_, context_).Save();

  TForm1 again(loop_, ui_);
  TWindowSettings loaded;
  TSettings settings = Start(again, loaded);
  // A folder where the store's lock file goes: no write session can begin, not even root's.
  const std::string hive = context_.Hives.CurrentUser;
  // An existing lock file is removed first so that a folder can take its name.
  std::filesystem::remove(hive + ".lock");
  ASSERT_TRUE(std::filesystem::create_directory(hive + ".lock"));
  // Clears earlier calls so BoxTexts shows only what the deletion reported.
  ui_.ClearCalls();
  settings.ButtonDelRegClick();

  // The message holds the hive's path and EISDIR converted to a Windows error code.
  EXPECT_THAT(BoxTexts(), ElementsAre(Format(MsgText(msgDeleteSettingsFailed), {hive, WinErrorFromErrno(EISDIR)})));
  EXPECT_TRUE(again.Common.ButtonEnabled(TCommonButton::ButtonDelReg));
  EXPECT_TRUE(again.Common.SettingsExist());
  EXPECT_TRUE(again.Common.Checked(TCommonBox::CheckBoxSaveReg));
  EXPECT_TRUE(TRegistry(THive::CurrentUser, context_.Hives).KeyExists(kSettingsKey));
}

TEST_F(SettingsTest, NoSaveRegKeepsEverythingAsItWas) {
  Start(form(), window_);
  form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  TSettings first(form(), window_, context_);
  first.Save();
  const std::string before = testing::ReadAll(context_.Hives.CurrentUser);
  form().Comp.SetChecked(TCompBox::CBDate, true);
  UncheckSaveReg(form());  // as the script's command does it
  EXPECT_FALSE(form().Common.Enabled(TCommonBox::CBSaveWindowPos));
  EXPECT_FALSE(form().Common.Enabled(TCommonBox::CBRegFiletypes));
  // With the box off, the file stays as the earlier save wrote it, so the CBDate change is not
  // stored.
  first.Save();
  EXPECT_EQ(testing::ReadAll(context_.Hives.CurrentUser), before);
}

TEST_F(SettingsTest, TheUninstallEntryDescribesTheProgram) {
  // The program file and the help file together are 6144 bytes, and 6144 / 1024 gives the 6
  // expected as EstimatedSize.
  MakeFile("bin/twinsift", std::string(4096, 'p'));
  MakeFile("bin/Twinsift.chm", std::string(2048, 'h'));
  Start(form(), window_);
  form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  TSettings(form(), window_, context_).Save();
  TRegistry reg(THive::LocalMachine, context_.Hives);
  ASSERT_TRUE(reg.OpenKeyReadOnly(kUninstallKey));
  int32_t size = 0;
  int32_t version = 0;
  EXPECT_TRUE(reg.ReadInteger("EstimatedSize", size));
  EXPECT_EQ(size, 6);
  EXPECT_TRUE(reg.ReadInteger("Version", version));
  EXPECT_EQ(version, (2 << 24) + (1 << 16) + 104);
  EXPECT_EQ(reg.ReadStringOrEmpty("DisplayVersion"), kVersionText);
  EXPECT_EQ(reg.ReadStringOrEmpty("DisplayName"), "Twinsift Pro");
  EXPECT_EQ(reg.ReadStringOrEmpty("Publisher"), "Quillmoor");
  EXPECT_EQ(reg.ReadStringOrEmpty("UninstallString"), context_.ProgramPath + " -uninstall");
  EXPECT_EQ(reg.ReadStringOrEmpty("InstallLocation"), Path("bin/"));
  // Only the length is checked, since the value depends on the day of the run.
  EXPECT_EQ(reg.ReadStringOrEmpty("InstallDate").size(), 8u);
}

// ---------------------------------------------------------------- the older edition

TEST_F(SettingsTest, OlderSettingsAreImportedWithTheDefaultMasksAndFolders) {
  {
    TRegistry reg(THive::CurrentUser, context_.Hives);
    ASSERT_TRUE(reg.OpenKey(kOlderSettingsKey, true));
    reg.WriteBool("NamesIdentical", true);
    reg.WriteBool("SizesIdentical", true);
    reg.WriteBool("DatesIdentical", false);
    reg.WriteBool("CRC32Identical", false);
    reg.WriteBool("LeaveOutDll", true);
    reg.WriteBool("LeaveOutSys", false);
    reg.WriteBool("LeaveOutHidden", true);
    reg.WriteBool("LeaveOutSystem", false);
    reg.WriteBool("LeaveOutSizeLimitActivated", true);
    reg.WriteInteger("LeaveOutSizeLimit", 12);
    reg.WriteInteger("LeaveOutSizeUnit", 2);
    reg.WriteInteger("LeaveOutBiggerSmaller", 1);
    // The folders are joined by \r\n with one digit per folder. "10" gives /data state 1 and /usr
    // state 0, and only /opt is then added by the first start.
    reg.WriteString("Folders", "/data\r\n/usr");
    reg.WriteString("FoldersRecursively", "10");
  }
  Start(form(), window_);
  TForm1& f = form();
  // Importing the older key turns the save box on and enables deleting.
  EXPECT_TRUE(f.Common.Checked(TCommonBox::CheckBoxSaveReg));
  EXPECT_TRUE(f.Common.ButtonEnabled(TCommonButton::ButtonDelReg));
  EXPECT_TRUE(f.Comp.Checked(TCompBox::CBFilename));
  EXPECT_FALSE(f.Comp.Checked(TCompBox::CBContent));
  EXPECT_TRUE(f.ScanOptions.Checked(TScanBox::CheckBoxHidden));
  EXPECT_FALSE(f.ScanOptions.Checked(TScanBox::CheckBoxSystem));
  EXPECT_TRUE(f.ScanOptions.Checked(TScanRadio::RBExcludeAttributes));
  // The default masks arrive with only *.so checked.
  EXPECT_EQ(Describe(f.ScanOptions.CLBoxExMa()), "*.so+;*.so.*-;*.ko-;*.o-;");
  EXPECT_EQ(Describe(f.CLBoxFo), "/data=1;/usr=0;/opt=2;");
  // Smaller than 12 MB: limited to 0 .. 12 MB.
  EXPECT_TRUE(f.ScanOptions.Checked(TScanRadio::RBLimitToFilesize));
  EXPECT_FALSE(f.ScanOptions.Checked(TScanRadio::RBExcludeFilesize));
  EXPECT_EQ(f.ScanOptions.ELimitSize1().Bytes, 0u);
  // 12 << 20 is 12582912 bytes, and the edit shows "12" with unit index 2.
  EXPECT_EQ(f.ScanOptions.ELimitSize2().Bytes, 12ull << 20);
  EXPECT_EQ(f.ScanOptions.ELimitSize2().Text, "12");
  EXPECT_EQ(f.ScanOptions.ComboBoxLimitSizeUnit2().ItemIndex, 2);
}

TEST_F(SettingsTest, DeletingAsksAboutTheOlderKeyOfAnUninstalledEdition) {
  // The older keys are written again at the start of each pass. ProgPath names a file under gone/
  // that the test never creates.
  for (const int answer : {idNo, idYes}) {
    {
      TRegistry reg(THive::CurrentUser, context_.Hives);
      ASSERT_TRUE(reg.OpenKey(kOlderSettingsKey, true));
      reg.WriteString("ProgPath", Path("gone/twinsift.exe"));
      TRegistry machine(THive::LocalMachine, context_.Hives);
      ASSERT_TRUE(machine.OpenKey(kOlderUninstallKey, true));
    }
    TForm1 f(loop_, ui_);
    TWindowSettings window;
    TSettings settings = Start(f, window);
    ui_.ClearCalls();
    ui_.SetBoxAnswer(answer);
    settings.ButtonDelRegClick();
    // The askDelReg question is the only message shown.
    EXPECT_THAT(BoxTexts(), ElementsAre(MsgText(askDelReg)));
    TRegistry user(THive::CurrentUser, context_.Hives);
    // Answering no keeps the older settings key, the maker key and the older uninstall entry;
    // answering yes removes all three.
    EXPECT_EQ(user.KeyExists(kOlderSettingsKey), answer == idNo);
    EXPECT_EQ(user.KeyExists(kMakerKey), answer == idNo);
    EXPECT_EQ(TRegistry(THive::LocalMachine, context_.Hives).KeyExists(kOlderUninstallKey), answer == idNo);
  }
}

}  // namespace
}  // namespace tw
