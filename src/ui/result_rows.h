#pragma once
// What a row of the result list looks like: the text of each column, its alignment, the
// row's colours, its state image and check state. A list view (the Qt item model, or a
// console listing) asks this and draws; it keeps no rules of its own.
//
// Colours are colour values as the settings store keeps them: 0x00BBGGRR.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/result_list.h"
#include "ui/settings.h"

namespace tw {

class TForm1;

// Columns of the result list, in their design order.
enum : int {
  rcName = 0,
  rcPath = 1,
  rcSize = 2,
  rcDate = 3,
  rcCrc = 4,
};

enum class TCellAlignment { Left, Right };

enum class TRowCheck { Unchecked, Checked, NotCheckable };

// Images of the state column: 0/1 light unchecked/checked, 2/3 dark, 4/5 the disabled
// forms of 2/3 (check tab only), 6/7 the book mark of catalogue and archive entries.
enum : int {
  siLight = 0,
  siLightChecked = 1,
  siDark = 2,
  siDarkChecked = 3,
  siBookLight = 6,
  siBookDark = 7,
};

// Row colour classes: bit 0 checked, bit 1 dark.
enum : int {
  ccLight = 0,
  ccLightChecked = 1,
  ccDark = 2,
  ccDarkChecked = 3,
};

// The display options of the common options page.
struct TRowDisplayOptions {
  int SizeUnit = kBestFittingUnitIndex;  // 0 B .. 6 EB, 7 best fitting; anything else shows bytes
  bool ShowSeconds = false;
  bool AltPathShortening = false;
  bool HideExtensions = true;  // only the rename editor leaves the extension out
  // Light, light checked, dark, dark checked: a colour or kDefaultListColour.
  std::array<int32_t, 4> Colours{kDefaultListColour, kDefaultListColour, kDefaultListColour,
                                 kDefaultListColour};
};

// The options as the window's controls hold them now.
TRowDisplayOptions RowDisplayOptionsOf(const TForm1& form);

// The desktop's palette, which the default colours and the text colour follow.
struct TSystemColours {
  uint32_t Window = 0xFFFFFF;
  uint32_t WindowText = 0x000000;
};

struct TRowColours {
  uint32_t Background = 0;
  uint32_t Text = 0;
  bool operator==(const TRowColours&) const = default;
};

// How wide a text is drawn, in the unit of the column widths: the window passes its font
// metrics in pixels, the console counts characters. The two gaps are what a cell keeps free
// around its text and between the kept start of a shortened path and the rest.
struct TTextMeasure {
  std::function<int(std::string_view)> Width;
  int CellPadding = 6;
  int PrefixGap = 7;
};

// One column per character (a stray byte counts as one), no gaps.
TTextMeasure CharacterMeasure();

// ---- cell texts, usable without a list ----

// The size column: the size cut (never rounded) to the unit, or the best fitting unit.
std::string SizeText(uint64_t size, int unit);
// The short date, a space and the time, with or without seconds, as the date was stored.
std::string DateText(uint64_t localFileTime, bool showSeconds);
// Eight upper-case hex digits when the CRC32 is known, else empty.
std::string CrcText(uint32_t crc, uint8_t flags);

// The longest start of text that fits width with "..." after it; text itself when it fits;
// empty when not even "..." fits. Never cuts a UTF-8 character.
std::string ElideEnd(std::string_view text, int width, const TTextMeasure& measure);
// Middle folders give way to "...": the last part (the last folder of a folder path, or
// the file name) stays whole and as much of the start as fits is kept. When even the last
// part does not fit, its end is kept behind "...".
std::string ElidePathMiddle(std::string_view path, int width, const TTextMeasure& measure);
// The path column's text for a column of columnWidth: with alternative shortening the root
// stays and the rest is shortened in the middle; otherwise it is cut at its end.
std::string ShortenPath(std::string_view path, bool alternative, int columnWidth, const TTextMeasure& measure);

// ---- colours ----

constexpr int ColourClass(uint8_t flags) {
  return ((flags & reChecked) != 0 ? 1 : 0) + ((flags & reDark) != 0 ? 2 : 0);
}
int StateImageOf(uint8_t flags);
// The luma the text colour is judged by: ((66 R + 129 G + 25 B) / 256 + 16) mod 256.
int ColourLuma(uint32_t colour);
// The window colour a shade darker (or, for a dark window, lighter) for the dark groups.
uint32_t DefaultDarkColour(uint32_t window);
// The system text colour where it stands out from the background, else black or white.
uint32_t TextColourFor(uint32_t background, uint32_t windowText);
// Effective background of a colour class (ccLight .. ccDarkChecked).
uint32_t ClassBackground(const TRowDisplayOptions& options, const TSystemColours& system, int colourClass);

// What the list's pop-up menu offers for the row under the mouse.
struct TListMenuState {
  bool LaunchFile = false;
  bool OpenDir = false;
  bool OpenDirGroup = false;
  bool Rename = false;
  bool CalcCrcShown = false;  // only while Shift is held
  bool CalcCrc = false;
  bool CopySelected = false;
  bool ExportSelected = false;
  bool ExportAll = false;
  bool CreateCatfile = false;
  bool operator==(const TListMenuState&) const = default;
};

// More selected rows than this are dragged out only with Ctrl held: a slip of the mouse
// should not hand thousands of files to a file manager.
constexpr int kMaxDragWithoutCtrl = 1000;

// What dragging the selected rows out to the desktop takes along.
struct TDragPlan {
  std::vector<int> Rows;     // rows whose files are dragged, in display order
  std::vector<int> Refused;  // selected rows left out (catalogue and archive entries)
  bool TooMany = false;      // nothing is dragged; the status line says why
  // The status line during the drag: a string key, or -1 to leave it.
  int StatusKey = -1;
};

class TResultRows {
 public:
  explicit TResultRows(TResultList& list, TRowDisplayOptions options = {}, TSystemColours system = {});

  void SetOptions(const TRowDisplayOptions& options) { options_ = options; }
  const TRowDisplayOptions& Options() const { return options_; }
  void SetSystemColours(const TSystemColours& system) { system_ = system; }
  const TSystemColours& SystemColours() const { return system_; }

  // Every row query takes the list's lock for the moment it reads the entry, so it may run
  // while the grouping thread adds sets. A row outside the list gives an empty answer.
  int RowCount() const { return list_.Count(); }

  // The full text of a cell (the path unshortened), as copying and searching want it.
  std::string Text(int row, int column) const;
  // The text drawn in a column of columnWidth: the path column shortened, the others as Text.
  std::string DisplayText(int row, int column, int columnWidth, const TTextMeasure& measure) const;
  static TCellAlignment Alignment(int column);

  TRowColours Colours(int row) const;
  TRowColours ClassColours(int colourClass) const;
  // Whether checking or unchecking a row of this shade changes its background, or only its image.
  bool CheckChangesBackground(bool dark) const;

  int StateImage(int row) const;
  TRowCheck CheckState(int row) const;
  // Catalogue and archive entries are listed but never checked; clicking their book mark
  // shows CannotCheckHint().
  bool CanCheck(int row) const;
  static std::string CannotCheckHint();

  // In-place rename: only files on disk, and the editor starts without the extension when
  // the option says so.
  bool CanEdit(int row) const;
  std::string EditText(int row) const;

  // The view's selection lives in the entries, so that it follows them through a sort.
  bool Selected(int row) const;
  int SelectedCount() const;
  // Double-click and Enter open files on disk only; archive entries can still show their
  // archive's folder. Catalogue and archive entries are never dragged out.
  bool CanOpen(int row) const;
  bool CanOpenFolder(int row) const;
  bool CanDrag(int row) const;
  TDragPlan PlanDrag(bool ctrlHeld) const;
  // row: the row under the mouse, -1 when the mouse is not on a row.
  TListMenuState MenuState(int row, bool shiftHeld) const;
  // Painted instead of rows while the window shows its empty-list hint.
  static std::string EmptyListHint();

  // Type-ahead: the first row at or after start whose name begins with prefix, ignoring
  // letter case; with wrap the search goes on once from row 0. -1 when none matches.
  int FindNamePrefix(int start, std::string_view prefix, bool wrap) const;

 private:
  struct TRowFields {
    std::string Name;
    std::string Path;
    uint64_t Size = 0;
    uint64_t Date = 0;
    uint32_t Crc = 0;
    uint8_t Flags = 0;
  };

  std::optional<TRowFields> Fetch(int row) const;
  std::optional<uint8_t> FlagsOf(int row) const;
  std::string CellText(const TRowFields& fields, int column) const;

  TResultList& list_;
  TRowDisplayOptions options_;
  TSystemColours system_;
};

// After the rows of a drag were moved away by the drop target: the entries whose files are
// gone from their place leave the list and the groups are marked again. Entries whose files
// are still there stay, whatever the target claimed. Returns how many left.
int RemoveDraggedAway(TResultList& list, const std::vector<const TResultEntry*>& dragged);

}  // namespace tw
