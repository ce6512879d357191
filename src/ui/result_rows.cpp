/*
 * Turns the entries of the result list into what a list view draws and allows: cell texts fitted
 * to a column width, row colours, state images, check, edit and drag rights, and the pop-up menu's
 * state. TResultRows keeps the list by reference together with display options and system colours.
 * Its row queries take the list's lock briefly and give an empty or default answer for a row out
 * of range, so a view asking about a row that has since gone gets a blank. Elision steps through
 * UTF-8 characters with a binary search, measuring with a TTextMeasure that counts characters when
 * it has no width function.
 */
#include "ui/result_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "engine/size_units.h"
#include "messages/languages.h"
#include "messages/message_catalogue.h"
#include "platform/locale_info.h"
#include "platform/mask.h"
#include "results/file_actions.h"
#include "ui/form1.h"

namespace tw {
namespace {

constexpr std::string_view kEllipsis = "...";
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
// A stored colour may name a system colour (0x800000nn); only the two the palette gives
// us can be told apart, any other falls back to the class's default.
constexpr uint32_t kSystemColourBase = 0x80000000;
constexpr uint32_t kSysWindow = 5;
constexpr uint32_t kSysWindowText = 8;

// Colours keep red in the low byte, then green, then blue; Rgb packs them in the same order, so
// 0x0000FF is pure red.
int Red(uint32_t colour) { return static_cast<int>(colour & 0xFF); }
int Green(uint32_t colour) { return static_cast<int>((colour >> 8) & 0xFF); }
int Blue(uint32_t colour) { return static_cast<int>((colour >> 16) & 0xFF); }
uint32_t Rgb(int red, int green, int blue) {
  return static_cast<uint32_t>(red) | (static_cast<uint32_t>(green) << 8) | (static_cast<uint32_t>(blue) << 16);
}

// Byte offsets where a character starts, and the end of the text.
std::vector<size_t> CharacterStarts(std::string_view text) {
  std::vector<size_t> starts;
  size_t pos = 0;
  while (pos < text.size()) {
    starts.push_back(pos);
    DecodeUtf8(text, pos);
  }
  // The closing entry makes starts[i] the end of the first i characters: "aé" (one byte, then two)
  // gives {0, 1, 3}, and empty text gives {0}.
  starts.push_back(text.size());
  return starts;
}

int WidthOf(const TTextMeasure& measure, std::string_view text) {
  // Without a width function every character counts as one unit.
  if (!measure.Width) return static_cast<int>(Utf8Length(text));
  return measure.Width(text);
}

// The largest i in [low, high] for which fits(i) holds, given that fits(low) holds and fits
// is true up to some point and false after it.
template <typename TFits>
size_t LastFitting(size_t low, size_t high, TFits fits) {
  while (low < high) {
    // The midpoint rounds up so that low = middle always moves on; rounding down with low 2 and
    // high 3 would pick 2 again and never end.
    const size_t middle = low + (high - low + 1) / 2;
    if (fits(middle)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

// Where the last part of a path starts: the separator before the last folder of a folder
// path, or before the file name. 0 when the path has no earlier part.
size_t LastPartStart(std::string_view path) {
  size_t end = path.size();
  // A trailing separator belongs to the last folder: "/a/b/" searches from index 3, finds '/' at 2
  // and keeps "/b/" as the last part; "file" and "/x" give 0.
  if (end > 0 && path[end - 1] == '/') --end;
  if (end == 0) return 0;
  const size_t separator = path.rfind('/', end - 1);
  return separator == std::string_view::npos ? 0 : separator;
}

std::string WithEllipsis(std::string_view head, std::string_view tail) {
  std::string text;
  text.reserve(head.size() + kEllipsis.size() + tail.size());
  text.append(head).append(kEllipsis).append(tail);
  return text;
}

uint32_t ResolveColour(int32_t chosen, uint32_t fallback, const TSystemColours& system) {
  // The default marker takes the class's own colour, whatever value the box last showed.
  if (chosen == kDefaultListColour) return fallback;
  const auto value = static_cast<uint32_t>(chosen);
  // A zero top byte means a plain RGB value, used as it stands.
  if ((value & 0xFF000000u) == 0) return value;
  if ((value & 0xFFFFFF00u) == kSystemColourBase) {
    if ((value & 0xFF) == kSysWindow) return system.Window;
    if ((value & 0xFF) == kSysWindowText) return system.WindowText;
  }
  return fallback;
}

}  // namespace

TRowDisplayOptions RowDisplayOptionsOf(const TForm1& form) {
  TRowDisplayOptions options;
  options.SizeUnit = form.Common.Combo(TCommonCombo::CBFilesizeDisplayUnit).ItemIndex;
  options.ShowSeconds = form.Common.Checked(TCommonBox::CBDisplaySecs);
  options.AltPathShortening = form.Common.Checked(TCommonBox::CBAltPathShortening);
  options.HideExtensions = form.Common.Checked(TCommonBox::CBHideExtensions);
  // A box showing its first entry stands for the default colour, whatever colour it held before.
  for (size_t i = 0; i < options.Colours.size(); ++i) {
    const bool defaultEntry = form.Common.Combo(kColourCombos[i]).ItemIndex == 0;
    options.Colours[i] = defaultEntry ? kDefaultListColour : form.WindowSettings.ListColours[i];
  }
  return options;
}

TTextMeasure CharacterMeasure() {
  TTextMeasure measure;
  measure.Width = [](std::string_view text) { return static_cast<int>(Utf8Length(text)); };
  measure.CellPadding = 0;
  measure.PrefixGap = 0;
  return measure;
}

// ------------------------------------------------------------------ cell texts

std::string SizeText(uint64_t size, int unit) {
  const std::string bytes = std::to_string(size) + " B";
  // The best-fitting unit keeps small sizes in bytes: 512 shows as "512 B", 1024 and above go to
  // FormatByteSize.
  if (unit == kBestFittingUnitIndex) return size < 1024 ? bytes : FormatByteSize(size);
  // A unit the box cannot hold (a damaged store) shows bytes rather than nothing.
  if (!IsValidSizeUnit(unit) || unit == 0) return bytes;
  return std::to_string(BytesToUnit(size, unit)) + " " + ShortUnitName(unit);
}

std::string DateText(uint64_t localFileTime, bool showSeconds) {
  std::string text = FormatShortDate(localFileTime) + " ";
  text += showSeconds ? FormatLongTime(localFileTime) : FormatTimeWithoutSeconds(localFileTime);
  // When the time part comes back empty, the separating space is dropped too.
  if (text.back() == ' ') text.pop_back();
  return text;
}

std::string CrcText(uint32_t crc, uint8_t flags) {
  // A row without a known CRC shows an empty cell rather than zeros.
  if ((flags & reCrcKnown) == 0) return {};
  char buffer[9];
  // Eight upper-case hex digits and the terminator fill the buffer exactly: 0xABC shows as
  // "00000ABC".
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(crc));
  return buffer;
}

std::string ElideEnd(std::string_view text, int width, const TTextMeasure& measure) {
  if (WidthOf(measure, text) <= width) return std::string(text);
  // When not even the ellipsis fits, the cell stays empty.
  if (WidthOf(measure, kEllipsis) > width) return {};
  const std::vector<size_t> starts = CharacterStarts(text);
  if (starts.size() < 2) return std::string(kEllipsis);
  // The whole text did not fit, so the search ends one character before its end.
  const size_t kept = LastFitting(0, starts.size() - 2, [&](size_t i) {
    return WidthOf(measure, WithEllipsis(text.substr(0, starts[i]), {})) <= width;
  });
  return WithEllipsis(text.substr(0, starts[kept]), {});
}

std::string ElidePathMiddle(std::string_view path, int width, const TTextMeasure& measure) {
  if (WidthOf(measure, path) <= width) return std::string(path);
  if (WidthOf(measure, kEllipsis) > width) return {};
  const size_t tailStart = LastPartStart(path);
  const std::string_view tail = path.substr(tailStart);
  // The middle gives way only when there is an earlier part and the ellipsis plus the whole last
  // part fit, so the search below starts from a prefix that holds.
  if (tailStart > 0 && WidthOf(measure, WithEllipsis({}, tail)) <= width) {
    const std::string_view head = path.substr(0, tailStart);
    const std::vector<size_t> starts = CharacterStarts(head);
    // For "abc/defg/x.txt" at width 10 the tail is "/x.txt"; prefixes of the head fit while i + 9
    // <= 10, so the result is "a.../x.txt".
    const size_t kept = LastFitting(0, starts.size() - 1, [&](size_t i) {
      return WidthOf(measure, WithEllipsis(head.substr(0, starts[i]), tail)) <= width;
    });
    return WithEllipsis(head.substr(0, starts[kept]), tail);
  }
  // Not even the last part fits: keep as much of its end as does.
  const std::vector<size_t> starts = CharacterStarts(path);
  const size_t last = starts.size() - 1;
  // kept counts characters taken from the end; kept 0 is the bare ellipsis, which fits by the
  // check above. "abcdefgh" at width 6 keeps 3 and gives "...fgh".
  const size_t dropped = last - LastFitting(0, last, [&](size_t kept) {
                           return WidthOf(measure, WithEllipsis({}, path.substr(starts[last - kept]))) <= width;
                         });
  return WithEllipsis({}, path.substr(starts[dropped]));
}

std::string ShortenPath(std::string_view path, bool alternative, int columnWidth, const TTextMeasure& measure) {
  // The cell padding comes off the column width before any text is fitted.
  const int room = columnWidth - measure.CellPadding;
  if (!alternative) return ElideEnd(path, room, measure);
  // In the alternative mode paths under four characters are never shortened.
  if (Utf8Length(path) < 4) return std::string(path);
  // The root stays in front, as a drive would, and the rest gives way in the middle.
  size_t split = 0;
  DecodeUtf8(path, split);
  const std::string_view root = path.substr(0, split);
  // The first character stays as a root: "/abc/defg/x.txt" in a column of 11 with no padding or
  // gap leaves 10 for the rest, giving "/a.../x.txt".
  const int rest = room - (WidthOf(measure, root) + measure.PrefixGap);
  return std::string(root) + ElidePathMiddle(path.substr(split), rest, measure);
}

// ------------------------------------------------------------------ colours

int StateImageOf(uint8_t flags) {
  const bool dark = (flags & reDark) != 0;
  // Catalogue and archive entries show the book image in the row's shade; any other row shows its
  // colour class as the image.
  if ((flags & (reVirtual | reInZip)) != 0) return dark ? siBookDark : siBookLight;
  return ColourClass(flags);
}

int ColourLuma(uint32_t colour) {
  // The usual integer video luma weighting: white gives 235 and black 16.
  return ((66 * Red(colour) + 129 * Green(colour) + 25 * Blue(colour)) / 256 + 16) % 256;
}

uint32_t DefaultDarkColour(uint32_t window) {
  int channels[] = {Red(window), Green(window), Blue(window)};
  // A window counts as light when any channel or their sum passes its bound; light windows darken
  // by 17 per channel, dark ones lighten by 34, so white becomes 0xEEEEEE. Channels that would
  // leave the byte range stay as they are.
  const bool light = channels[0] + channels[1] + channels[2] > 220 || channels[0] > 100 || channels[1] > 90 ||
                     channels[2] > 155;
  for (int& channel : channels) {
    if (light && channel >= 17) channel -= 17;
    if (!light && channel <= 221) channel += 34;
  }
  return Rgb(channels[0], channels[1], channels[2]);
}

uint32_t TextColourFor(uint32_t background, uint32_t windowText) {
  const int luma = ColourLuma(background);
  // Window text is kept when its luma differs from the background's by more than 85 (black text on
  // white: 219); otherwise black goes on bright backgrounds and white on dark ones.
  if (std::abs(luma - ColourLuma(windowText)) > 85) return windowText;
  return luma >= 128 ? kBlack : kWhite;
}

uint32_t ClassBackground(const TRowDisplayOptions& options, const TSystemColours& system, int colourClass) {
  // The low two bits pick one of the colour slots; slots at or above ccDark fall back to the
  // darkened window colour.
  const int index = colourClass & 3;
  const uint32_t fallback = index >= ccDark ? DefaultDarkColour(system.Window) : system.Window;
  return ResolveColour(options.Colours[static_cast<size_t>(index)], fallback, system);
}

// ------------------------------------------------------------------ rows

TResultRows::TResultRows(TResultList& list, TRowDisplayOptions options, TSystemColours system)
    : list_(list), options_(options), system_(system) {}

std::optional<TResultRows::TRowFields> TResultRows::Fetch(int row) const {
  // The lock is held only while the entry is read; the texts are built from the returned fields
  // after it is released.
  TResultList::TLockScope lock(list_);
  if (row < 0 || row >= list_.Count()) return std::nullopt;
  const TResultEntry& entry = *list_.Item(row);
  return TRowFields{entry.Name, entry.Path.str(), entry.Size, entry.Date, entry.Crc, entry.Flags};
}

std::optional<uint8_t> TResultRows::FlagsOf(int row) const {
  TResultList::TLockScope lock(list_);
  if (row < 0 || row >= list_.Count()) return std::nullopt;
  return list_.Item(row)->Flags;
}

std::string TResultRows::CellText(const TRowFields& fields, int column) const {
  switch (column) {
    case rcName:
      return fields.Name;
    case rcPath:
      return fields.Path;
    case rcSize:
      return SizeText(fields.Size, options_.SizeUnit);
    case rcDate:
      return DateText(fields.Date, options_.ShowSeconds);
    case rcCrc:
      return CrcText(fields.Crc, fields.Flags);
    default:
      return {};
  }
}

std::string TResultRows::Text(int row, int column) const {
  const std::optional<TRowFields> fields = Fetch(row);
  return fields ? CellText(*fields, column) : std::string();
}

std::string TResultRows::DisplayText(int row, int column, int columnWidth, const TTextMeasure& measure) const {
  const std::optional<TRowFields> fields = Fetch(row);
  if (!fields) return {};
  // Only the path column gets path shortening; every other column is cut at its end.
  if (column == rcPath) return ShortenPath(fields->Path, options_.AltPathShortening, columnWidth, measure);
  return ElideEnd(CellText(*fields, column), columnWidth - measure.CellPadding, measure);
}

TCellAlignment TResultRows::Alignment(int column) {
  return column == rcSize ? TCellAlignment::Right : TCellAlignment::Left;
}

TRowColours TResultRows::ClassColours(int colourClass) const {
  const uint32_t background = ClassBackground(options_, system_, colourClass);
  return {background, TextColourFor(background, system_.WindowText)};
}

TRowColours TResultRows::Colours(int row) const {
  const std::optional<uint8_t> flags = FlagsOf(row);
  // A row that has gone takes the light class's colours.
  return ClassColours(flags ? ColourClass(*flags) : ccLight);
}

bool TResultRows::CheckChangesBackground(bool dark) const {
  const int unchecked = dark ? ccDark : ccLight;
  // The class after the unchecked one is its checked form; checking shows only if the two resolve
  // to different colours.
  return ClassBackground(options_, system_, unchecked) != ClassBackground(options_, system_, unchecked + 1);
}

int TResultRows::StateImage(int row) const {
  const std::optional<uint8_t> flags = FlagsOf(row);
  return flags ? StateImageOf(*flags) : siLight;
}

TRowCheck TResultRows::CheckState(int row) const {
  const std::optional<uint8_t> flags = FlagsOf(row);
  // Rows out of range and virtual entries can never be checked.
  if (!flags || (*flags & reVirtual) != 0) return TRowCheck::NotCheckable;
  return (*flags & reChecked) != 0 ? TRowCheck::Checked : TRowCheck::Unchecked;
}

bool TResultRows::CanCheck(int row) const { return CheckState(row) != TRowCheck::NotCheckable; }

std::string TResultRows::CannotCheckHint() { return Str(hntCannotCheckCatfiles); }

bool TResultRows::CanEdit(int row) const {
  const std::optional<uint8_t> flags = FlagsOf(row);
  return flags && (*flags & (reVirtual | reInZip)) == 0;
}

std::string TResultRows::EditText(int row) const {
  const std::optional<TRowFields> fields = Fetch(row);
  return fields ? RenameEditText(fields->Name, options_.HideExtensions) : std::string();
}

bool TResultRows::Selected(int row) const {
  const std::optional<uint8_t> flags = FlagsOf(row);
  return flags && (*flags & reSelected) != 0;
}

int TResultRows::SelectedCount() const {
  TResultList::TLockScope lock(list_);
  int count = 0;
  for (const TResultEntry* entry : list_.Items()) count += entry->Has(reSelected) ? 1 : 0;
  return count;
}

bool TResultRows::CanOpen(int row) const {
  const std::optional<uint8_t> flags = FlagsOf(row);
  return flags && (*flags & reVirtual) == 0;
}

bool TResultRows::CanOpenFolder(int row) const {
  const std::optional<uint8_t> flags = FlagsOf(row);
  // An archive entry is virtual but still has a folder on disk to open.
  return flags && ((*flags & reVirtual) == 0 || (*flags & reInZip) != 0);
}

bool TResultRows::CanDrag(int row) const { return CanEdit(row); }

TDragPlan TResultRows::PlanDrag(bool ctrlHeld) const {
  TDragPlan plan;
  std::vector<int> selected;
  {
    TResultList::TLockScope lock(list_);
    const int count = list_.Count();
    for (int row = 0; row < count; ++row) {
      if (list_.Item(row)->Has(reSelected)) selected.push_back(row);
    }
  }
  // Past kMaxDragWithoutCtrl selected rows without Ctrl the whole drag is refused, with no rows
  // planned.
  if (selected.size() > static_cast<size_t>(kMaxDragWithoutCtrl) && !ctrlHeld) {
    plan.TooMany = true;
    plan.StatusKey = strDraggingTooMany;
    return plan;
  }
  for (int row : selected) (CanDrag(row) ? plan.Rows : plan.Refused).push_back(row);
  // A lone row that cannot go is simply not dragged; among several, the person is told.
  if (selected.size() > 1 && !plan.Refused.empty()) plan.StatusKey = strSomeFilesNotDraggable;
  return plan;
}

int RemoveDraggedAway(TResultList& list, const std::vector<const TResultEntry*>& dragged) {
  // Entries are matched by address, so only the very entries dragged are candidates.
  const std::unordered_set<const TResultEntry*> candidates(dragged.begin(), dragged.end());
  const int removed = list.RemoveIf([&candidates](const TResultEntry& entry) {
    if (candidates.count(&entry) == 0) return false;
    std::error_code error;
    // symlink_status looks at a link itself rather than its target, and the error code keeps a
    // failed lookup from throwing.
    const auto status = std::filesystem::symlink_status(entry.FullName(), error);
    // Only a file known to be gone leaves; one that cannot be looked at stays listed.
    return status.type() == std::filesystem::file_type::not_found;
  });
  if (removed > 0) {
    // Removal changes the checked totals and the group boundaries, so both are rebuilt, and only
    // when something left.
    list.RecountChecked();
    list.MarkGroups();
  }
  return removed;
}

TListMenuState TResultRows::MenuState(int row, bool shiftHeld) const {
  const std::optional<uint8_t> flags = FlagsOf(row);
  const bool real = flags && (*flags & reVirtual) == 0;
  const bool anySelected = SelectedCount() > 0;
  TListMenuState state;
  state.LaunchFile = state.OpenDirGroup = state.Rename = real;
  state.OpenDir = CanOpenFolder(row);
  state.CalcCrcShown = shiftHeld;
  // *flags is read only after real has shown the row exists.
  state.CalcCrc = real && (*flags & reCrcKnown) == 0 && anySelected;
  state.CopySelected = state.ExportSelected = anySelected;
  // Exporting all and creating a catalogue depend on the list having rows, not on the row under
  // the mouse.
  state.ExportAll = state.CreateCatfile = RowCount() > 0;
  return state;
}

std::string TResultRows::EmptyListHint() { return Str(lblLVLoadResultList); }

int TResultRows::FindNamePrefix(int start, std::string_view prefix, bool wrap) const {
  // Both the prefix and each name are case-folded before they are compared.
  const std::string folded = FoldCaseUtf8(prefix);
  TResultList::TLockScope lock(list_);
  const int count = list_.Count();
  const auto matches = [&](int row) { return FoldCaseUtf8(list_.Item(row)->Name).starts_with(folded); };
  // A negative start counts as 0; with 5 rows and start 3 the search visits 3 and 4, then,
  // wrapping, 0 to 2.
  const int first = std::max(start, 0);
  for (int row = first; row < count; ++row) {
    if (matches(row)) return row;
  }
  if (!wrap) return -1;
  // The bound keeps a start beyond the end from reading past the last row.
  for (int row = 0; row < std::min(first, count); ++row) {
    if (matches(row)) return row;
  }
  return -1;
}

}  // namespace tw
