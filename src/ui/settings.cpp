/*
 * Loads, saves and deletes the program's settings in a registry store and keeps the settings
 * controls in step with them. Load resets defaults and then reads the current key section by
 * section into the form and window state. When that key is absent it imports an older edition's
 * key instead, and it reports values it could not use. Save walks the option table, writing check
 * boxes directly and other values through a table of encoders, writes back the mistyped values,
 * and then updates an uninstall entry in the machine hive. The list encodings pair CR LF joined
 * texts with a string of state digits or check marks, and window position, columns and size bounds
 * are fixed-size binary records.
 */
#include "ui/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <ctime>
#include <utility>

#include "catalogue/little_endian.h"
#include "engine/criteria.h"
#include "engine/size_units.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/locale_info.h"
#include "platform/user_interface.h"
#include "ui/folder_list.h"
#include "ui/form1.h"
#include "ui/input_checks.h"
#include "ui/mask_list_box.h"
#include "ui/option_table.h"

namespace tw {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
// One state byte followed by four 32-bit integers, as EncodeWindowPos writes them.
constexpr size_t kWindowPosSize = 17;
// A count byte, one order byte per column and one 16-bit width per column; ReadWindow reads order
// at offset 1 and widths from offset 6.
constexpr size_t kColumnsSize = 16;
// One 64-bit byte count per size bound.
constexpr size_t kSizeBoundSize = 8;
// One style byte followed by one signed size byte.
constexpr size_t kFontStyleSize = 2;
constexpr size_t kColoursSize = 16;
constexpr size_t kRecentMasks = 10;
// Unit indices run from 0 to 6, and each step multiplies by 1024, as BytesOfNumber shifts by 10
// bits per unit.
constexpr int kLargestUnit = 6;
constexpr size_t kProblemShown = 60;  // characters of a damaged line in the message
constexpr std::string_view kContact = "support@quillmoor.example";
constexpr std::string_view kWebPage = "https://www.quillmoor.example/twinsift/";

std::string RunningProgram() {
  std::string path(PATH_MAX, '\0');
  // readlink does not add a terminator, so the result is cut to the n bytes it reported; a failure
  // gives an empty path.
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return {};
  path.resize(static_cast<size_t>(n));
  return path;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // An empty path, a missing file or anything other than a regular file all count as absent.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

uint64_t FileSizeOrZero(const std::string& path) {
  struct stat st {};
  // A missing file or a directory adds nothing to a sum of sizes.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
}

std::string FolderOf(const std::string& path) {
  // The folder keeps its trailing slash, so "/opt/a/prog" gives "/opt/a/"; a path without a slash
  // gives an empty folder.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Pieces of text between CR LF pairs; a final piece is kept only when it is not empty.
std::vector<std::string_view> SplitAtLineBreaks(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t pos = 0;
  // For example, "a\r\n\r\nb" gives "a", "" and "b", while "a\r\n" gives only "a", because the
  // loop ends once pos reaches the end.
  while (pos < text.size()) {
    const size_t end = text.find(kLineBreak, pos);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(pos));
      break;
    }
    parts.push_back(text.substr(pos, end - pos));
    pos = end + kLineBreak.size();
  }
  return parts;
}

template <typename Record>
void ReadRecord(const TRegistry& reg, std::string_view name, Record& target) {
  std::string bytes;
  // When the read fails, target keeps the value the caller put in it.
  if (!reg.ReadBinary(name, Record::kSize, bytes)) return;
  // A record whose fields are out of range leaves the default, as a missing one does.
  static_cast<void>(Record::TryParse(std::span<const uint8_t>(BytesOf(bytes), bytes.size()), target));
}

// A criterion's record as stored; the one in use when the store has none or a bad one.
template <typename Record>
void ReadCriterion(const TRegistry& reg, std::string_view name, TCompOptions& comp, const Record& inUse) {
  // Starting from a copy of the criterion in use means a missing or rejected record sets the same
  // criterion again.
  Record record = inUse;
  ReadRecord(reg, name, record);
  comp.SetCriterion(record);
}

template <typename Record>
std::string RecordBytes(const Record& record) {
  const auto bytes = record.Serialise();
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}


void ReadBox(const TRegistry& reg, std::string_view name, TScanOptions& page, TScanBox box) {
  // The box's current state is the default, so a failed read leaves it unchanged.
  bool checked = page.Checked(box);
  if (reg.ReadBool(name, checked)) page.SetChecked(box, checked);
}

// 0, 1 and 2 check the matching button of the group of first; anything else changes nothing.
void ReadMode(const TRegistry& reg, std::string_view name, TScanOptions& page, TScanRadio first) {
  // Starting at -1 keeps the mode out of 0 to 2 when nothing is read.
  int32_t mode = -1;
  if (reg.ReadInteger(name, mode)) page.SelectMode(first, mode);
}

// number × 1024^unit, held at the largest count a bound can hold.
uint64_t BytesOfNumber(uint64_t number, int unit) {
  const int shift = 10 * unit;
  // UINT64_MAX >> shift is the largest number that survives the shift; for unit 6 that is 15, so
  // 16 in that unit gives UINT64_MAX. For example, 5 in unit 2 gives 5 << 20 = 5242880.
  if (shift > 0 && number > (UINT64_MAX >> shift)) return UINT64_MAX;
  return number << shift;
}


// The digit is the stored form written by FolderStateDigits, '0' plus the state's value.
TDirState StateOfDigit(char digit) {
  if (digit < '0' || digit > '5') return dsIgnore;  // never scans what the user did not ask for
  return static_cast<TDirState>(digit - '0');
}

std::string TodayText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  // This is the local date as eight digits, year, month and day.
  std::strftime(text, sizeof text, "%Y%m%d", &local);
  return text;
}

}  // namespace

// ---------------------------------------------------------------- encodings

std::string JoinFolderTexts(const TFolderList& list) {
  // Separators go only between entries, so there is no trailing CR LF; SplitAtLineBreaks reads
  // both this form and the trailing form back the same way.
  std::string out;
  for (size_t i = 0; i < list.Items.size(); ++i) {
    if (i > 0) out += kLineBreak;
    out += list.Items[i].Text;
  }
  return out;
}

std::string FolderStateDigits(const TFolderList& list) {
  std::string out;
  // There is one digit per folder, in list order; FillFolderList pairs them back by position.
  for (const TFolderEntry& entry : list.Items) out.push_back(static_cast<char>('0' + static_cast<int>(entry.State)));
  return out;
}

void FillFolderList(TFolderList& list, std::string_view texts, std::string_view digits) {
  // The list is cleared first, so an empty store leaves an empty list rather than the previous
  // folders.
  list.Clear();
  size_t index = 0;
  for (const std::string_view text : SplitAtLineBreaks(texts)) {
    // The index also advances for empty pieces, so digits stay aligned with stored positions. With
    // texts "A\r\n\r\nB" and digits "120", A gets '1', the empty piece uses '2' and B gets '0'.
    // Missing digits become '\0', which StateOfDigit turns into dsIgnore.
    const char digit = index < digits.size() ? digits[index] : '\0';
    ++index;
    if (text.empty()) continue;
    list.Insert(-1, TFolderEntry{std::string(text), StateOfDigit(digit)});
  }
  // The first folder is selected only when one was added.
  if (!list.Empty()) list.Select(0);
}

std::string JoinMasks(const TMaskListBox& list) {
  std::string out;
  // Each mask is followed by CR LF, the trailing one included.
  for (const TCheckListLine& line : list.Items) out.append(line.Text).append(kLineBreak);
  return out;
}

std::string MaskCheckMarks(const TMaskListBox& list) {
  std::string out;
  for (const TCheckListLine& line : list.Items) out.push_back(line.Checked ? '1' : '0');
  return out;
}

void FillMaskList(TScanOptions& page, TMaskListId list, std::string_view masks, std::string_view marks) {
  page.ClearMasks(list);
  size_t index = 0;
  for (const std::string_view mask : SplitAtLineBreaks(masks)) {
    // A mark other than '1', or no mark at all, leaves the mask unchecked; marks are paired by
    // position, empty pieces included.
    const bool checked = index < marks.size() && marks[index] == '1';
    ++index;
    if (!mask.empty()) page.AddMask(list, mask, checked);
  }
  // An empty list selects -1, meaning no line.
  page.SelectMask(list, page.MaskList(list).Empty() ? -1 : 0);
}

std::string JoinLines(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out.append(item).append(kLineBreak);
  return out;
}

std::vector<std::string> SplitLines(std::string_view text, size_t maxItems) {
  std::vector<std::string> items;
  for (const std::string_view part : SplitAtLineBreaks(text)) {
    // At most maxItems pieces are kept. Unlike the folder and mask lists, empty pieces are kept as
    // items.
    if (items.size() >= maxItems) break;
    items.emplace_back(part);
  }
  return items;
}

std::string EncodeWindowPos(bool store, uint8_t state, const TWindowBounds& bounds) {
  // Seventeen zero bytes leave bit 0 of the first byte clear, which ReadWindow takes as no stored
  // position.
  if (!store) return std::string(kWindowPosSize, '\0');
  std::string out;
  // Bit 0 marks a stored position and the state sits above it, so state 2 is written as 5.
  PutU8(out, static_cast<uint8_t>(state * 2 + 1));
  PutI32(out, bounds.Width);
  PutI32(out, bounds.Height);
  PutI32(out, bounds.Top);
  PutI32(out, bounds.Left);
  return out;
}

std::string EncodeColumns(bool store, const TColumnLayout& columns) {
  // A first byte of 0xFF tells ReadWindow that no columns were stored.
  if (!store) return std::string(1, '\xFF') + std::string(kColumnsSize - 1, '\0');
  std::string out;
  PutU8(out, kResultColumnCount);
  // The order bytes come before all the widths, which is the layout ReadWindow reads back.
  for (uint8_t index : columns.Order) PutU8(out, index);
  for (uint16_t width : columns.Widths) PutU16(out, width);
  return out;
}

TWindowBounds PlaceRestoredWindow(TWindowBounds bounds, const TDesktopMetrics& desktop) {
  // A stored size below the desktop's minimum falls back to the design size.
  if (bounds.Width < desktop.MinWidth) bounds.Width = desktop.DesignWidth;
  if (bounds.Height < desktop.MinHeight) bounds.Height = desktop.DesignHeight;
  const TWindowBounds& area = desktop.WorkArea;
  // The edges are summed in 64 bits so that a stored Top or Left near the int32 limits cannot
  // overflow.
  const int64_t bottom = static_cast<int64_t>(area.Top) + area.Height;
  const int64_t right = static_cast<int64_t>(area.Left) + area.Width;
  if (bounds.Top < area.Top) {
    bounds.Top = area.Top;
  } else if (bounds.Top > bottom - desktop.CaptionHeight) {
    bounds.Top = static_cast<int32_t>(bottom - desktop.CaptionHeight);
  }
  // At least four caption-button widths of the window stay inside the left edge. With Left 0 in
  // the work area, a caption button of 20 and a design width of 600, leftmost is 80, so a stored
  // Left of -700 becomes -520.
  const int64_t leftmost = static_cast<int64_t>(area.Left) + 4 * desktop.CaptionButtonWidth;
  if (static_cast<int64_t>(bounds.Left) + desktop.DesignWidth < leftmost) {
    bounds.Left = static_cast<int32_t>(leftmost - desktop.DesignWidth);
  } else if (bounds.Left > right - 4 * desktop.SmallIconWidth) {
    bounds.Left = static_cast<int32_t>(right - 4 * desktop.SmallIconWidth);
  }
  return bounds;
}

// ---------------------------------------------------------------- TSettings

TSettings::TSettings(TForm1& form, TWindowSettings& window, TSettingsContext context)
    : form_(form), window_(window), context_(std::move(context)) {
  // A path given by the context wins; otherwise the running executable's path is used, and it is
  // written as ProgPath and into the uninstall entry.
  programPath_ = context_.ProgramPath.empty() ? RunningProgram() : context_.ProgramPath;
}

void TSettings::SetStartDefaults() {
  // Load calls this before reading, so values that are not in the store keep these defaults and a
  // second Load starts from the same state.
  form_.Comp.ResetCriteria();
  window_.ListColours.fill(kDefaultListColour);
  window_.RegFiletypesAtStart = 0;
  window_.RegFiletypes = kDefaultRegFiletypes;
  if (form_.Common.Combo(TCommonCombo::CBFilesizeDisplayUnit).ItemIndex < 0) {
    form_.Common.SetComboIndex(TCommonCombo::CBFilesizeDisplayUnit, kBestFittingUnitIndex);
  }
  // A store without a value keeps the box's default.
  form_.Common.SetDefaults(context_.MayRegisterFiletypes);
  // First-start jobs stay at their defaults unless ReadSettings or ImportOlderSettings change
  // them.
  jobs_ = TFirstStartJobs();
  languageFound_ = false;
  // Clearing here stops mistyped values from an earlier Load from being written back by the next
  // Save.
  mistyped_.clear();
}

void TSettings::Load() {
  // Any control may be read from the store.
  TFormChangeBatch batch(form_.Notifier(), fcAllAreas);
  SetStartDefaults();
  TRegistry reg(THive::CurrentUser, context_.Hives);
  // Both parent keys must open. The current key is preferred, and the older edition is imported
  // only when the current key cannot be opened.
  if (reg.OpenKeyReadOnly("\\Software") && reg.OpenKeyReadOnly("Quillmoor")) {
    if (reg.OpenKeyReadOnly("Twinsift Pro")) {
      ReadSettings(reg);
    } else {
      ImportOlderSettings(reg);
    }
  }
  // The report comes before the read-error message and before the key is closed.
  ReportUnreadable(reg);
  // Left as it is: a save would refuse to write over what it could not read.
  if (reg.ReadError() != 0) ShowMsgFmt(msgSettingsNotRead, {reg.FileName(), static_cast<int64_t>(reg.ReadError())});
  static_cast<void>(reg.CloseKey());  // a read session: nothing to write
  // The user's default language is used only when neither the store nor the command line chose
  // one.
  if (!languageFound_ && !context_.LanguageOnCommandLine) {
    window_.LanguageId = static_cast<int32_t>(UserDefaultLangID());
  }
  // The controls that depend on the save box are refreshed after everything is read, while the
  // change batch is still open.
  CheckBoxSaveRegClick();
  form_.CheckBoxStatusClick();
  form_.FormStateChange(TFormState::Idle);
}

// The user learns what of his store was not used; what could not be read is left in the file
// (the registry never writes over it), so nothing he wrote is lost by the next save.
void TSettings::ReportUnreadable(const TRegistry& reg) const {
  // The registry's own problems come first, then the values FindMistypedValues set aside.
  std::vector<std::string> problems = reg.Problems();
  for (const TRegValue& value : mistyped_) problems.push_back(value.Name);
  if (problems.empty()) return;
  std::string items;
  for (const std::string& problem : problems) {
    if (!items.empty()) items += ", ";
    // Each item is quoted and cut to 60 characters; a 70-character line shows its first 60
    // followed by "...".
    items += "\"" + problem.substr(0, kProblemShown) + (problem.size() > kProblemShown ? "..." : "") + "\"";
  }
  ShowMsgFmt(msgSettingsUnreadable, {reg.FileName(), items});
}

void TSettings::MarkSettingsExist() {
  // The save box is checked, so the next Save writes again, and the delete button becomes usable.
  form_.Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  form_.Common.SetSettingsExist(true);
  form_.Common.SetButtonEnabled(TCommonButton::ButtonDelReg, true);
}

void TSettings::FindMistypedValues(const TRegistry& reg) {
  for (const TOptionRow& stored : OptionRows()) {
    // Only rows that are stored are checked.
    if (!stored.Stored()) continue;
    TRegValue value;
    // Values whose text could not be read at all are kept by the registry itself.
    if (!reg.ReadValue(stored.ValueName, value) || value.Type == TRegDataType::rdUnreadable) continue;
    // A value passes when its type matches and, for rows with a nonzero Size, its length matches;
    // otherwise a copy is kept, and Save writes it back with WriteValue after WriteSettings.
    if (value.Type == stored.Type && (stored.Size == 0 || value.Data.size() == stored.Size)) continue;
    mistyped_.push_back(std::move(value));
  }
}

void TSettings::ReadSettings(TRegistry& reg) {
  // A store that exists needs none of the first-start jobs.
  jobs_ = TFirstStartJobs{false, false, false, false};
  MarkSettingsExist();
  // Mistyped values are found before any section is read from the store.
  FindMistypedValues(reg);
  ReadBoxes(reg);
  ReadCriteria(reg);
  ReadFilters(reg);
  ReadSizes(reg);
  ReadLists(reg);
  ReadCommon(reg);
  ReadWindow(reg);
}

void TSettings::ReadBoxes(const TRegistry& reg) {
  for (const TOptionRow& row : OptionRows()) {
    bool checked = false;
    // Only check-box rows are read here; a missing value leaves the box as it was.
    if (row.Kind == TOptionKind::Box && reg.ReadBool(row.ValueName, checked)) form_.SetOptionChecked(row, checked);
  }
}

void TSettings::ReadCriteria(const TRegistry& reg) {
  TCompOptions& comp = form_.Comp;
  // Each criterion falls back to the one in use when its record is missing or rejected.
  ReadCriterion(reg, "Comp_FilenameAdv", comp, comp.NameCriterion());
  ReadCriterion(reg, "Comp_SizeAdv", comp, comp.SizeCriterion());
  ReadCriterion(reg, "Comp_DateAdv", comp, comp.DateCriterion());
  ReadCriterion(reg, "Comp_ContentAdv", comp, comp.ContentCriterion());
}

void TSettings::ReadFilters(const TRegistry& reg) {
  ReadMode(reg, "Scan_AttribMode", form_.ScanOptions, TScanRadio::RBIgnoreAttributes);
  ReadMode(reg, "Scan_SizeMode", form_.ScanOptions, TScanRadio::RBIgnoreFilesize);
}

void TSettings::ReadSizes(const TRegistry& reg) {
  struct TStoredBound {
    TSizeBound Bound;
    std::string_view Bytes;
    std::string_view Unit;
  };
  const TStoredBound bounds[] = {{TSizeBound::Lower, "Scan_Size1", "Scan_Size1Unit"},
                                 {TSizeBound::Upper, "Scan_Size2", "Scan_Size2Unit"}};
  TScanOptions& page = form_.ScanOptions;
  for (const TStoredBound& b : bounds) {
    // The stored 8-byte count replaces the current one, and a unit is used only when it is in 0 to
    // 6.
    uint64_t bytes = page.ELimitSize(b.Bound).Bytes;
    std::string stored;
    if (reg.ReadBinary(b.Bytes, kSizeBoundSize, stored)) bytes = GetU64(BytesOf(stored));
    int32_t unit = page.ComboBoxLimitSizeUnit(b.Bound).ItemIndex;
    int32_t storedUnit = -1;
    if (reg.ReadInteger(b.Unit, storedUnit) && storedUnit >= 0 && storedUnit <= kLargestUnit) unit = storedUnit;
    // The text shows the count in the chosen unit: 3145728 bytes in unit 2 give "3", and an
    // invalid unit shows plain bytes.
    const int shift = 10 * (IsValidSizeUnit(unit) ? unit : 0);
    page.SetSizeBound(b.Bound, bytes, std::to_string(bytes >> shift), unit);
  }
}

void TSettings::ReadLists(const TRegistry& reg) {
  // A missing value reads as empty, which leaves the list empty.
  FillFolderList(form_.CLBoxFo, reg.ReadStringOrEmpty("Scan_DirsN"), reg.ReadStringOrEmpty("Scan_DirsNStates"));
  FillFolderList(form_.ClBoxFo2, reg.ReadStringOrEmpty("Scan_DirsS"), reg.ReadStringOrEmpty("Scan_DirsSStates"));
  FillMaskList(form_.ScanOptions, TMaskListId::CLBoxLiMa, reg.ReadStringOrEmpty("Scan_MaskLi"),
               reg.ReadStringOrEmpty("Scan_MaskLiStates"));
  FillMaskList(form_.ScanOptions, TMaskListId::CLBoxExMa, reg.ReadStringOrEmpty("Scan_MaskEx"),
               reg.ReadStringOrEmpty("Scan_MaskExStates"));
}

void TSettings::ReadCommon(const TRegistry& reg) {
  // A language from the command line is never overwritten by the stored one.
  if (!context_.LanguageOnCommandLine && reg.ReadInteger("Comm_Language", window_.LanguageId)) languageFound_ = true;

  std::string face;
  if (reg.ReadString("Comm_ResultFontFace", face)) {
    // An empty face keeps the current name; Save writes an empty face for the plain font.
    if (!face.empty()) window_.ResultFont.Name = face;
    std::string style;
    // The style is read only when a face was stored.
    if (reg.ReadBinary("Comm_ResultFontStyle", kFontStyleSize, style)) {
      window_.ResultFont.Style = static_cast<uint8_t>(style[0]);
      window_.ResultFont.Size = static_cast<int8_t>(style[1]);
    }
  }

  std::string colours;
  if (reg.ReadBinary("Comm_ColorsResultListBg", kColoursSize, colours)) {
    // Each colour takes four bytes, starting at offset 4 × i.
    for (size_t i = 0; i < window_.ListColours.size(); ++i) window_.ListColours[i] = GetI32(BytesOf(colours, 4 * i));
  }
  int32_t sizeUnit = form_.Common.Combo(TCommonCombo::CBFilesizeDisplayUnit).ItemIndex;
  if (reg.ReadInteger("Comm_FilesizeDisplayUnit", sizeUnit)) {
    form_.Common.SetComboIndex(TCommonCombo::CBFilesizeDisplayUnit, sizeUnit);
  }
  // The values after the hide-extensions box came in are read only from a store that has it.
  bool hideExtensions = false;
  // The box's value is not used here; the read only tests whether the store has it.
  if (!reg.ReadBool("Comm_HideExtensions", hideExtensions)) return;
  // The path masks are read only when the file masks value exists.
  if (reg.ValueExists("MRU_CbC-Files")) {
    window_.RecentFileMasks = SplitLines(reg.ReadStringOrEmpty("MRU_CbC-Files"), kRecentMasks);
    window_.RecentPathMasks = SplitLines(reg.ReadStringOrEmpty("MRU_CbC-Paths"), kRecentMasks);
  }
  uint32_t filetypes = 0;
  if (reg.ReadDword("Comm_RegFiletypes", filetypes)) {
    // Both values get the stored bits, so Save passes ApplyFiletypes an unchanged pair unless the
    // user changes them; bit 0 drives the box.
    window_.RegFiletypesAtStart = window_.RegFiletypes = filetypes;
    form_.Common.SetChecked(TCommonBox::CBRegFiletypes, (filetypes & 1) != 0);
  }
}

void TSettings::ReadWindow(const TRegistry& reg) {
  std::string pos;
  // Bit 0 of the first byte marks a stored position. A byte of 5 has it set and gives state 2.
  if (reg.ReadBinary("Comm_WindowPos", kWindowPosSize, pos) && (pos[0] & 1) != 0) {
    window_.PositionRestored = true;
    form_.Common.SetChecked(TCommonBox::CBSaveWindowPos, true);
    const uint8_t state = static_cast<uint8_t>(static_cast<uint8_t>(pos[0]) >> 1);
    // A state above wsMaximized falls back to wsNormal.
    window_.WindowState = state <= wsMaximized ? state : static_cast<uint8_t>(wsNormal);
    const TWindowBounds stored{GetI32(BytesOf(pos, 13)), GetI32(BytesOf(pos, 9)), GetI32(BytesOf(pos, 1)),
                               GetI32(BytesOf(pos, 5))};
    window_.Bounds = PlaceRestoredWindow(stored, context_.Desktop);
  }
  std::string cols;
  // The method returns when nothing was read or the first byte is 0xFF, which EncodeColumns writes
  // when saving columns is off.
  if (!reg.ReadBinary("Comm_ResListCols", kColumnsSize, cols) || static_cast<uint8_t>(cols[0]) == 0xFF) return;
  form_.Common.SetChecked(TCommonBox::CBSaveResultListColumns, true);
  // Widths are taken even when the order below is rejected.
  for (size_t i = 0; i < kResultColumnCount; ++i) window_.Columns.Widths[i] = GetU16(BytesOf(cols, 6 + 2 * i));
  // An order that is not a permutation of the five columns would lose a column.
  std::array<uint8_t, kResultColumnCount> order{};
  for (size_t i = 0; i < kResultColumnCount; ++i) order[i] = static_cast<uint8_t>(cols[1 + i]);
  std::array<uint8_t, kResultColumnCount> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  // For example, {2,0,1,4,3} sorts to 0 to 4 and is used, while {0,0,2,3,4} keeps the current
  // order.
  if (sorted == std::array<uint8_t, kResultColumnCount>{0, 1, 2, 3, 4}) window_.Columns.Order = order;
}

// ---------------------------------------------------------------- the older edition

void TSettings::ImportOlderSettings(TRegistry& reg) {
  // If the older key does not open, nothing is imported and the settings stay at their defaults.
  if (!reg.OpenKeyReadOnly(kOlderSettingsKey)) return;
  MarkSettingsExist();
  const std::pair<std::string_view, TCompBox> criteria[] = {{"NamesIdentical", TCompBox::CBFilename},
                                                             {"SizesIdentical", TCompBox::CBSize},
                                                             {"DatesIdentical", TCompBox::CBDate},
                                                             {"CRC32Identical", TCompBox::CBContent}};
  for (const auto& [value, box] : criteria) {
    bool checked = form_.Comp.Checked(box);
    if (reg.ReadBool(value, checked)) form_.Comp.SetChecked(box, checked);
  }

  // With LeaveOutDll present, the older store's choices become first-start jobs that add the
  // standard masks: the first mask follows LeaveOutDll and the others follow LeaveOutSys. Without
  // it, the stored mask lists are read directly.
  jobs_.AddMasks = jobs_.CheckFirstMask = jobs_.CheckOtherMasks = false;
  bool leaveOutDll = false;
  if (reg.ReadBool("LeaveOutDll", leaveOutDll)) {
    jobs_.AddMasks = true;
    jobs_.CheckFirstMask = leaveOutDll;
    bool leaveOutSys = false;
    jobs_.CheckOtherMasks = reg.ReadBool("LeaveOutSys", leaveOutSys) && leaveOutSys;
  } else {
    FillMaskList(form_.ScanOptions, TMaskListId::CLBoxLiMa, reg.ReadStringOrEmpty("MaskLimit"),
                 reg.ReadStringOrEmpty("MaskLimitChecked"));
    FillMaskList(form_.ScanOptions, TMaskListId::CLBoxExMa, reg.ReadStringOrEmpty("MaskExclude"),
                 reg.ReadStringOrEmpty("MaskExcludeChecked"));
    bool hideStatus = false;
    if (reg.ReadBool("HideStatus", hideStatus)) form_.Common.SetChecked(TCommonBox::CheckBoxStatus, hideStatus);
  }
  ReadBox(reg, "LeaveOutReadOnly", form_.ScanOptions, TScanBox::CheckBoxReadOnly);
  ReadBox(reg, "LeaveOutHidden", form_.ScanOptions, TScanBox::CheckBoxHidden);
  ReadBox(reg, "LeaveOutArchive", form_.ScanOptions, TScanBox::CheckBoxArchive);
  ReadBox(reg, "LeaveOutSystem", form_.ScanOptions, TScanBox::CheckBoxSystem);
  ImportOlderSizes(reg);

  // The older edition knew two folder states only: 0 simple, 1 recursive.
  std::string digits = reg.ReadStringOrEmpty("FoldersRecursively");
  // Any digit other than '1' becomes '0'.
  for (char& digit : digits) digit = digit == '1' ? '1' : '0';
  FillFolderList(form_.CLBoxFo, reg.ReadStringOrEmpty("Folders"), digits);
}

void TSettings::ImportOlderSizes(const TRegistry& reg) {
  bool activated = false;
  if (reg.ReadBool("LeaveOutSizeLimitActivated", activated) && activated) {
    // The older store's activated flag selects excluding by size.
    form_.ScanOptions.Check(TScanRadio::RBExcludeFilesize);
  }
  int32_t number = 0;
  reg.ReadInteger("LeaveOutSizeLimit", number);
  // A negative limit counts as 0.
  uint64_t lower = static_cast<uint32_t>(std::max(number, 0));
  TScanOptions& page = form_.ScanOptions;
  int lowerUnit = UnitIndex(page.ComboBoxLimitSizeUnit1());
  // The upper bound's count in its current unit is the starting value when the older store says
  // nothing about it.
  uint64_t upper = page.ELimitSize2().Bytes >> (10 * UnitIndex(page.ComboBoxLimitSizeUnit2()));
  int upperUnit = UnitIndex(page.ComboBoxLimitSizeUnit2());
  int32_t unit = 0;
  if (reg.ReadInteger("LeaveOutSizeUnit", unit) && unit >= 0 && unit <= kLargestUnit) {
    lowerUnit = unit;
    int32_t biggerSmaller = -1;
    // The older direction is applied only when a valid unit was stored and sizes are not ignored.
    if (!page.Checked(TScanRadio::RBIgnoreFilesize) && reg.ReadInteger("LeaveOutBiggerSmaller", biggerSmaller)) {
      const auto choose = [&page](bool limitTo) {
        page.Check(limitTo ? TScanRadio::RBLimitToFilesize : TScanRadio::RBExcludeFilesize);
      };
      if (biggerSmaller == 0) {
        choose(true);
        // Mode 0 limits to sizes from the stored number up to 7 in the largest unit.
        upper = 7;
        upperUnit = kLargestUnit;
      } else if (biggerSmaller == 1) {
        choose(true);
        // Mode 1 limits to sizes from 0 up to the stored number.
        upper = lower;
        upperUnit = lowerUnit;
        lower = 0;
      } else if (biggerSmaller == 2) {
        choose(false);
        // Mode 2 excludes, with both bounds set to the stored number.
        upper = lower;
        upperUnit = lowerUnit;
      }
    }
  }
  // Each bound's byte count saturates instead of overflowing, through BytesOfNumber.
  page.SetSizeBound(TSizeBound::Lower, BytesOfNumber(lower, lowerUnit), std::to_string(lower), lowerUnit);
  page.SetSizeBound(TSizeBound::Upper, BytesOfNumber(upper, upperUnit), std::to_string(upper), upperUnit);
}

// ---------------------------------------------------------------- first start

void TSettings::RunFirstStartJobs() {
  TFormChangeBatch batch(form_.Notifier(), fcMasks | fcFolders | fcState);
  if (jobs_.AddMasks) {
    for (size_t i = 0; i < kFirstStartMasks.size(); ++i) {
      // The first mask's check follows CheckFirstMask, and every other mask's follows
      // CheckOtherMasks.
      form_.ScanOptions.AddMask(TMaskListId::CLBoxExMa, kFirstStartMasks[i],
                                i == 0 ? jobs_.CheckFirstMask : jobs_.CheckOtherMasks);
    }
  }
  if (jobs_.AddFolders) {
    for (const std::string& folder : {context_.SystemFolder, context_.ProgramsFolder}) {
      // Folders the context does not know are skipped, and a folder already in the list is not
      // added twice.
      if (folder.empty()) continue;
      const std::string text = NormalisedFolderText(folder);
      if (form_.CLBoxFo.IndexOf(text) < 0) form_.CLBoxFo.Insert(-1, TFolderEntry{text, dsExclude});
    }
    form_.ButtonRemoveFo.Enabled = true;
  }
  // All jobs are cleared, so a second call adds nothing.
  jobs_ = TFirstStartJobs{false, false, false, false};
}

// ---------------------------------------------------------------- saving

uint32_t TSettings::Save() {
  // When the save box is unchecked, nothing is written, the uninstall entry included, and the
  // method returns 0.
  if (!form_.Common.Checked(TCommonBox::CheckBoxSaveReg)) return 0;
  uint32_t error = 0;
  {
    TRegistry reg(THive::CurrentUser, context_.Hives);
    // The second argument lets OpenKey make the key when it is missing.
    if (reg.OpenKey(kSettingsKey, true)) {
      WriteSettings(reg);
      for (const TRegValue& value : mistyped_) reg.WriteValue(value);
      if (context_.ApplyFiletypes) context_.ApplyFiletypes(window_.RegFiletypesAtStart, window_.RegFiletypes);
      // The result is the close error after writing, or the open error when the key did not open.
      error = reg.CloseKey();
    } else {
      error = reg.LastError();
    }
  }
  // The uninstall entry is written whether or not the settings key opened; its result is not part
  // of the returned error.
  WriteUninstallEntry();
  return error;
}

void TSettings::WriteSettings(TRegistry& reg) const {
  // The program path and version go first, ahead of the option rows.
  reg.WriteString("ProgPath", programPath_);
  reg.WriteString("Version", kVersionText);
  for (const TOptionRow& row : OptionRows()) {
    if (!row.Stored()) continue;
    if (row.Kind == TOptionKind::Box) {
      reg.WriteBool(row.ValueName, form_.OptionChecked(row));
    } else {
      // The row's name picks its encoder in kOwnValues.
      WriteOwnValue(reg, row.ValueName);
    }
  }
}

namespace {

std::string U64Bytes(uint64_t value) {
  std::string bytes;
  PutU64(bytes, value);
  return bytes;
}

struct TOwnValueTarget {
  // This bundles what every writer needs, so all writers can share one plain function-pointer
  // type.
  const TForm1& Form;
  const TWindowSettings& Window;
  TRegistry& Reg;
  std::string_view Name;
};

using TOwnValueWriter = void (*)(const TOwnValueTarget& to);

struct TOwnValue {
  std::string_view Name;
  TOwnValueWriter Write;
};

// The values that are not a check box of their own, each in its encoding. Made once: a save
// looks each value up here instead of building writers for every value it writes.
const TOwnValue kOwnValues[] = {
    {"Comp_FilenameAdv",
     [](const TOwnValueTarget& to) { to.Reg.WriteBinary(to.Name, RecordBytes(to.Form.Comp.NameCriterion())); }},
    {"Comp_SizeAdv",
     [](const TOwnValueTarget& to) { to.Reg.WriteBinary(to.Name, RecordBytes(to.Form.Comp.SizeCriterion())); }},
    {"Comp_DateAdv",
     [](const TOwnValueTarget& to) { to.Reg.WriteBinary(to.Name, RecordBytes(to.Form.Comp.DateCriterion())); }},
    {"Comp_ContentAdv",
     [](const TOwnValueTarget& to) { to.Reg.WriteBinary(to.Name, RecordBytes(to.Form.Comp.ContentCriterion())); }},
    {"Scan_AttribMode",
     [](const TOwnValueTarget& to) {
       to.Reg.WriteInteger(to.Name, to.Form.ScanOptions.Mode(TScanRadio::RBIgnoreAttributes));
     }},
    {"Scan_SizeMode",
     [](const TOwnValueTarget& to) {
       to.Reg.WriteInteger(to.Name, to.Form.ScanOptions.Mode(TScanRadio::RBIgnoreFilesize));
     }},
    {"Scan_Size1Unit",
     [](const TOwnValueTarget& to) {
       to.Reg.WriteInteger(to.Name, UnitIndex(to.Form.ScanOptions.ComboBoxLimitSizeUnit1()));
     }},
    {"Scan_Size1",
     [](const TOwnValueTarget& to) { to.Reg.WriteBinary(to.Name, U64Bytes(to.Form.ScanOptions.ELimitSize1().Bytes)); }},
    {"Scan_Size2Unit",
     [](const TOwnValueTarget& to) {
       to.Reg.WriteInteger(to.Name, UnitIndex(to.Form.ScanOptions.ComboBoxLimitSizeUnit2()));
     }},
    {"Scan_Size2",
     [](const TOwnValueTarget& to) { to.Reg.WriteBinary(to.Name, U64Bytes(to.Form.ScanOptions.ELimitSize2().Bytes)); }},
    {"Scan_DirsN", [](const TOwnValueTarget& to) { to.Reg.WriteString(to.Name, JoinFolderTexts(to.Form.CLBoxFo)); }},
    {"Scan_DirsNStates",
     [](const TOwnValueTarget& to) { to.Reg.WriteString(to.Name, FolderStateDigits(to.Form.CLBoxFo)); }},
    {"Scan_DirsS", [](const TOwnValueTarget& to) { to.Reg.WriteString(to.Name, JoinFolderTexts(to.Form.ClBoxFo2)); }},
    {"Scan_DirsSStates",
     [](const TOwnValueTarget& to) { to.Reg.WriteString(to.Name, FolderStateDigits(to.Form.ClBoxFo2)); }},
    {"Scan_MaskLi",
     [](const TOwnValueTarget& to) { to.Reg.WriteString(to.Name, JoinMasks(to.Form.ScanOptions.CLBoxLiMa())); }},
    {"Scan_MaskLiStates",
     [](const TOwnValueTarget& to) { to.Reg.WriteString(to.Name, MaskCheckMarks(to.Form.ScanOptions.CLBoxLiMa())); }},
    {"Scan_MaskEx",
     [](const TOwnValueTarget& to) { to.Reg.WriteString(to.Name, JoinMasks(to.Form.ScanOptions.CLBoxExMa())); }},
    {"Scan_MaskExStates",
     [](const TOwnValueTarget& to) { to.Reg.WriteString(to.Name, MaskCheckMarks(to.Form.ScanOptions.CLBoxExMa())); }},
    {"Comm_Language", [](const TOwnValueTarget& to) { to.Reg.WriteInteger(to.Name, to.Window.LanguageId); }},
    {"Comm_ResultFontFace",
     [](const TOwnValueTarget& to) {
       // The plain font is stored as an empty face, which ReadCommon reads as keeping the current
       // name.
       to.Reg.WriteString(to.Name, to.Window.ResultFont.Name == kPlainFontName ? "" : to.Window.ResultFont.Name);
     }},
    {"Comm_ResultFontStyle",
     [](const TOwnValueTarget& to) {
       std::string bytes;
       PutU8(bytes, to.Window.ResultFont.Style);
       // The size is clamped into one signed byte, so 200 is stored as 127.
       PutU8(bytes, static_cast<uint8_t>(static_cast<int8_t>(std::clamp(to.Window.ResultFont.Size, -128, 127))));
       to.Reg.WriteBinary(to.Name, bytes);
     }},
    {"Comm_ColorsResultListBg",
     [](const TOwnValueTarget& to) {
       std::string bytes;
       for (size_t i = 0; i < to.Window.ListColours.size(); ++i) {
         // A colour whose combo is on entry 0 is saved as the default colour, whatever value is
         // held for it.
         const bool defaultEntry = to.Form.Common.Combo(kColourCombos[i]).ItemIndex == 0;
         PutI32(bytes, defaultEntry ? kDefaultListColour : to.Window.ListColours[i]);
       }
       to.Reg.WriteBinary(to.Name, bytes);
     }},
    {"Comm_FilesizeDisplayUnit",
     [](const TOwnValueTarget& to) {
       to.Reg.WriteInteger(to.Name, to.Form.Common.Combo(TCommonCombo::CBFilesizeDisplayUnit).ItemIndex);
     }},
    // Only once the dialog that keeps them was made.
    {"MRU_CbC-Files",
     [](const TOwnValueTarget& to) {
       if (to.Window.CheckByCriteriaDialogExists) to.Reg.WriteString(to.Name, JoinLines(to.Window.RecentFileMasks));
     }},
    {"MRU_CbC-Paths",
     [](const TOwnValueTarget& to) {
       if (to.Window.CheckByCriteriaDialogExists) to.Reg.WriteString(to.Name, JoinLines(to.Window.RecentPathMasks));
     }},
    {"Comm_WindowPos",
     [](const TOwnValueTarget& to) {
       // With the box unchecked, the encoding has bit 0 clear, so the next Load ignores it.
       to.Reg.WriteBinary(to.Name, EncodeWindowPos(to.Form.Common.Checked(TCommonBox::CBSaveWindowPos),
                                                   to.Window.WindowState, to.Window.Bounds));
     }},
    {"Comm_ResListCols",
     [](const TOwnValueTarget& to) {
       // With the box unchecked, the first byte is 0xFF and the next Load keeps the current
       // columns.
       to.Reg.WriteBinary(
           to.Name, EncodeColumns(to.Form.Common.Checked(TCommonBox::CBSaveResultListColumns), to.Window.Columns));
     }},
    {"Comm_RegFiletypes", [](const TOwnValueTarget& to) { to.Reg.WriteDword(to.Name, to.Window.RegFiletypes); }},
};

}  // namespace

void TSettings::WriteOwnValue(TRegistry& reg, std::string_view name) const {
  // This is a linear search by name; a name not in the table writes nothing.
  for (const TOwnValue& value : kOwnValues) {
    if (value.Name == name) {
      value.Write(TOwnValueTarget{form_, window_, reg, name});
      return;
    }
  }
}

void TSettings::WriteUninstallEntry() const {
  TRegistry reg(THive::LocalMachine, context_.Hives);
  if (!reg.OpenKey(kUninstallKey, true)) return;
  // The fixed fields are written only when the entry has no DisplayName yet.
  if (!reg.ValueExists("DisplayName")) {
    reg.WriteString("Contact", kContact);
    reg.WriteString("Publisher", "Quillmoor");
    reg.WriteString("URLInfoAbout", kWebPage);
    reg.WriteBool("NoModify", true);
    reg.WriteBool("NoRepair", true);
  }
  // The version fields and install date change only when the stored version differs.
  if (reg.ReadStringOrEmpty("DisplayVersion") != kVersionText) {
    reg.WriteString("DisplayName", form_.ScanControl.Title());
    reg.WriteString("DisplayVersion", kVersionText);
    // Major, minor and build are packed into one integer: 2, 1 and 30 give 33619998.
    reg.WriteInteger("Version", (kVersionMajor << 24) + (kVersionMinor << 16) + kVersionBuild);
    reg.WriteInteger("VersionMajor", kVersionMajor);
    reg.WriteInteger("VersionMinor", kVersionMinor);
    reg.WriteString("InstallDate", TodayText());
  }
  const std::string folder = FolderOf(programPath_);
  // The program and the help file beside it are summed; a missing file counts 0.
  const uint64_t bytes = FileSizeOrZero(programPath_) + FileSizeOrZero(folder + "Twinsift.chm");
  // The size is given in KiB and capped at INT32_MAX.
  reg.WriteInteger("EstimatedSize", static_cast<int32_t>(std::min<uint64_t>(bytes / 1024, INT32_MAX)));
  reg.WriteString("UninstallString", programPath_ + " -uninstall");
  reg.WriteString("InstallLocation", folder);
  reg.WriteString("DisplayIcon", programPath_);
  // The entry only describes the program to package tools; the settings, which the person
  // cares about, are written and reported by Save.
  static_cast<void>(reg.CloseKey());
}

// ---------------------------------------------------------------- deleting, the save box

void TSettings::ButtonDelRegClick() {
  bool olderDeleted = false;
  {
    TRegistry reg(THive::CurrentUser, context_.Hives);
    const auto deleteOrReport = [&](std::string_view key) {
      // A failure is shown with the store's file name and error, and the lambda returns false.
      if (reg.DeleteKey(key)) return true;
      form_.Reporter().Show(
          TNotice(msgDeleteSettingsFailed, {reg.FileName(), static_cast<int64_t>(reg.LastError())}));
      return false;
    };
    // Settings that are still there keep the window as it was: saving stays on, and the
    // person may try again.
    if (!deleteOrReport(kSettingsKey)) return;
    if (reg.OpenKeyReadOnly(kOlderSettingsKey)) {
      const std::string older = reg.ReadStringOrEmpty("ProgPath");
      static_cast<void>(reg.CloseKey());  // a read session: nothing to write
      // The older key goes only when the program it names no longer exists and the user answers
      // yes; the question defaults to No.
      if (!FileExists(older) && AskMsg(askDelReg, idNo) == idYes) olderDeleted = deleteOrReport(kOlderSettingsKey);
    }
    // The parent key is removed only when no subkeys remain.
    if (reg.OpenKeyReadOnly(kMakerKey) && !reg.HasSubKeys()) {
      static_cast<void>(reg.CloseKey());  // a read session: nothing to write
      static_cast<void>(deleteOrReport(kMakerKey));
    }
  }
  {
    // Only root may write the machine's hive; for anybody else that part stays as the
    // installation left it.
    TRegistry machine(THive::LocalMachine, context_.Hives);
    // Failures here are ignored.
    static_cast<void>(machine.DeleteKey(kUninstallKey));
    // The older uninstall entry goes only together with the older settings.
    if (olderDeleted) static_cast<void>(machine.DeleteKey(kOlderUninstallKey));
  }
  // UndoFiletypes gets the bits held at start.
  if (context_.UndoFiletypes) context_.UndoFiletypes(window_.RegFiletypesAtStart);
  TFormChangeBatch batch(form_.Notifier());
  form_.Common.SetButtonEnabled(TCommonButton::ButtonDelReg, false);
  form_.Common.SetSettingsExist(false);
  // The save box is unchecked and the delete button disabled only after every deletion step before
  // this point has run.
  form_.Common.SetChecked(TCommonBox::CheckBoxSaveReg, false);
  CheckBoxSaveRegClick();
}

void ApplySaveRegBox(TForm1& form, bool mayRegisterFiletypes) {
  TFormChangeBatch batch(form.Notifier());
  form.Common.ApplyDependencies();
  const bool save = form.Common.Checked(TCommonBox::CheckBoxSaveReg);
  // The file-type box and button are usable only when saving is on and the context allows
  // registering file types.
  form.Common.SetEnabled(TCommonBox::CBRegFiletypes, save && mayRegisterFiletypes);
  form.Common.SetButtonEnabled(TCommonButton::btnRegFiletypes, save && mayRegisterFiletypes);
}

void UncheckSaveReg(TForm1& form, bool mayRegisterFiletypes) {
  TFormChangeBatch batch(form.Notifier());
  // The uncheck and the refresh of the dependent controls happen inside one change batch.
  form.Common.SetChecked(TCommonBox::CheckBoxSaveReg, false);
  ApplySaveRegBox(form, mayRegisterFiletypes);
}

void TSettings::CheckBoxSaveRegClick() { ApplySaveRegBox(form_, context_.MayRegisterFiletypes); }

void TSettings::UncheckSaveReg() { tw::UncheckSaveReg(form_, context_.MayRegisterFiletypes); }

}  // namespace tw

// The deleter is defined here, where TSettings is a complete type, so deleting it runs its
// destructor.
void std::default_delete<tw::TSettings>::operator()(tw::TSettings* settings) const noexcept { delete settings; }
