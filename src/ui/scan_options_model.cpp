/*
 * Implements the scan options page's operations on private control arrays, and announces each
 * change through the notifier. The six radios form two groups of three: indices 0-2 for attributes
 * and 3-5 for size. GroupOf maps any radio to its group's first, which Check, Mode and SelectMode
 * build on. Check re-derives the enabling its group governs, ApplyState disables everything while
 * busy and re-derives every rule when idle, and SetDefaults reads starting values from the option
 * table by window name.
 */
#include "ui/scan_options_model.h"

#include <utility>

#include "ui/option_table.h"

namespace tw {

namespace {

// Index i is cast to TScanBox, so the order must follow that enum; the static_assert checks only
// the count.
constexpr std::string_view kScanBoxNames[] = {"CheckBoxReadOnly", "CheckBoxHidden", "CheckBoxArchive",
                                              "CheckBoxSystem", "CBScanArchives"};
static_assert(std::size(kScanBoxNames) == kScanBoxCount);

constexpr size_t kGroupSize = 3;

// The first radio of radio's group.
TScanRadio GroupOf(TScanRadio radio) {
  // Indices below 3 are the attribute group: RBExcludeFilesize (4) gives RBIgnoreFilesize, and
  // RBLimitToAttributes (2) gives RBIgnoreAttributes.
  return static_cast<size_t>(radio) < kGroupSize ? TScanRadio::RBIgnoreAttributes : TScanRadio::RBIgnoreFilesize;
}

// The row's default, or fallback when it has none of its own.
int32_t RowDefault(std::string_view component, int32_t fallback) {
  const TOptionRow* row = OptionRowOfComponent(component);
  // fallback is used both when the window name has no row and when its row has kNoDefault.
  return row == nullptr || row->Default == kNoDefault ? fallback : row->Default;
}

}  // namespace

bool ScanBoxOfComponent(std::string_view component, TScanBox& box) {
  for (size_t i = 0; i < kScanBoxCount; ++i) {
    if (kScanBoxNames[i] != component) continue;
    box = static_cast<TScanBox>(i);
    return true;
  }
  return false;
}

TFormArea TScanOptions::AreaOf(TScanBox box) { return box == TScanBox::CBScanArchives ? fcFolders : fcFilters; }

void TScanOptions::SetDefaults() {
  TFormChangeBatch batch(notifier_, fcFilters | fcFolders);
  // The boxes are written directly rather than through SetChecked, so there is no notice per box;
  // the batch names fcFilters and fcFolders, which cover the filter boxes and CBScanArchives. A
  // missing default leaves a box unchecked.
  for (size_t i = 0; i < kScanBoxCount; ++i) boxes_[i].Checked = RowDefault(kScanBoxNames[i], 0) != 0;
  // The defaults are group indices (fmExclude for attributes, fmIgnore for size); SelectMode
  // ignores one outside 0..2 and keeps the previous radios.
  SelectMode(TScanRadio::RBIgnoreAttributes, RowDefault("RBIgnoreAttributes", fmExclude));
  SelectMode(TScanRadio::RBIgnoreFilesize, RowDefault("RBIgnoreFilesize", fmIgnore));
  const std::pair<TSizeBound, std::string_view> bounds[] = {{TSizeBound::Lower, "1"}, {TSizeBound::Upper, "2"}};
  for (const auto& [bound, suffix] : bounds) {
    TBound& b = Bound(bound);
    // The suffixes build the component names, e.g. ELimitSize1 and ComboBoxLimitSizeUnit2. Only
    // the text is set; Edit.Bytes, which SizeSelection reads, stays as it was until a check reads
    // the text.
    b.Edit.Text = std::to_string(RowDefault(std::string("ELimitSize") + std::string(suffix), 0));
    // The unit box is rebuilt first, which drops captions set by SetSizeUnitNames, and its fresh
    // ItemIndex serves as the fallback.
    b.Unit = MakeSizeUnitBox();
    b.Unit.ItemIndex = RowDefault(std::string("ComboBoxLimitSizeUnit") + std::string(suffix), b.Unit.ItemIndex);
  }
  // The attribute and size enabling already ran through SelectMode's Check; only the remove
  // buttons remain.
  ApplyRemoveEnabling();
}

void TScanOptions::ApplyState(bool busy) {
  TFormChangeBatch batch(notifier_, fcState);
  // busy_ is set first because the enabling rules called below read it.
  busy_ = busy;
  const bool idle = !busy;
  const TColorRole colour = busy ? TColorRole::clBtnFace : TColorRole::clWindow;
  for (TRadioButton& radio : radios_) radio.Enabled = idle;
  for (TCheckBox& box : boxes_) box.Enabled = idle;
  for (TBound& b : bounds_) {
    b.Edit.Enabled = b.Unit.Enabled = b.Spin.Enabled = idle;
    b.Edit.Color = b.Unit.Color = colour;
  }
  for (TMasks& m : masks_) {
    m.List.Enabled = m.Edit.Enabled = m.Add.Enabled = m.Remove.Enabled = idle;
    m.List.Color = m.Edit.Color = colour;
  }
  // While busy everything stays disabled. When idle, the rules disable again the inputs of an
  // ignored filter and set the remove buttons by list content.
  if (busy) return;
  ApplySizeEnabling();
  ApplyAttributeEnabling();
  ApplyRemoveEnabling();
}

void TScanOptions::Check(TScanRadio radio) {
  TFormChangeBatch batch(notifier_, fcFilters);
  const size_t first = static_cast<size_t>(GroupOf(radio));
  // Check(RBLimitToFilesize) walks indices 3..5 and leaves only 5 checked; the other group is
  // untouched.
  for (size_t i = first; i < first + kGroupSize; ++i) radios_[i].Checked = i == static_cast<size_t>(radio);
  if (GroupOf(radio) == TScanRadio::RBIgnoreAttributes) {
    ApplyAttributeEnabling();
  } else {
    ApplySizeEnabling();
  }
}

void TScanOptions::SetChecked(TScanBox box, bool checked) {
  if (Box(box).Checked == checked) return;
  Box(box).Checked = checked;
  notifier_.Changed(AreaOf(box));
}

void TScanOptions::ApplyAttributeEnabling() {
  TFormChangeBatch batch(notifier_, fcState);
  // CBScanArchives is not an attribute box and keeps its enabling.
  const bool on = !Checked(TScanRadio::RBIgnoreAttributes) && !busy_;
  for (TScanBox box : {TScanBox::CheckBoxReadOnly, TScanBox::CheckBoxHidden, TScanBox::CheckBoxArchive,
                       TScanBox::CheckBoxSystem}) {
    Box(box).Enabled = on;
  }
}

void TScanOptions::ApplySizeEnabling() {
  TFormChangeBatch batch(notifier_, fcState);
  const bool on = !Checked(TScanRadio::RBIgnoreFilesize) && !busy_;
  const TColorRole colour = on ? TColorRole::clWindow : TColorRole::clBtnFace;
  for (TBound& b : bounds_) {
    b.Edit.Enabled = b.Unit.Enabled = b.Spin.Enabled = on;
    b.Edit.Color = b.Unit.Color = colour;
  }
}

int TScanOptions::Mode(TScanRadio first) const {
  const size_t start = static_cast<size_t>(GroupOf(first));
  for (size_t i = 0; i < kGroupSize; ++i) {
    // Returns the position within the group: 1 with RBExcludeAttributes checked, and 0 if none is
    // checked.
    if (radios_[start + i].Checked) return static_cast<int>(i);
  }
  return 0;
}

void TScanOptions::SelectMode(TScanRadio first, int mode) {
  if (mode < 0 || mode >= static_cast<int>(kGroupSize)) return;
  // SelectMode(RBIgnoreFilesize, 2) checks index 3 + 2, RBLimitToFilesize.
  Check(static_cast<TScanRadio>(static_cast<size_t>(GroupOf(first)) + static_cast<size_t>(mode)));
}

void TScanOptions::SetSizeText(TSizeBound bound, std::string text) {
  // Only the text changes; the bytes wait for the next input check.
  if (Bound(bound).Edit.Text == text) return;
  Bound(bound).Edit.Text = std::move(text);
  notifier_.Changed(fcFilters);
}

void TScanOptions::SetSizeUnit(TSizeBound bound, int unit) {
  if (Bound(bound).Unit.ItemIndex == unit) return;
  Bound(bound).Unit.ItemIndex = unit;
  notifier_.Changed(fcFilters);
}

void TScanOptions::SetSizeBound(TSizeBound bound, uint64_t bytes, std::string text, int unit) {
  TBound& b = Bound(bound);
  b.Edit.Bytes = bytes;
  b.Edit.Text = std::move(text);
  b.Unit.ItemIndex = unit;
  notifier_.Changed(fcFilters);
}

void TScanOptions::SetSizeUnitNames(const std::vector<std::string>& names) {
  TFormChangeBatch batch(notifier_, fcFilters);
  for (TBound& b : bounds_) {
    // Only as many captions as both the list and the box have are copied.
    for (size_t unit = 0; unit < names.size() && unit < b.Unit.Items.size(); ++unit) b.Unit.Items[unit] = names[unit];
  }
}

void TScanOptions::AddMask(TMaskListId id, std::string_view mask, bool checked) {
  TFormChangeBatch batch(notifier_, fcMasks);
  Masks(id).List.Add(mask, checked);
  ApplyRemoveEnabling();
}

void TScanOptions::DeleteMask(TMaskListId id, int index) {
  TFormChangeBatch batch(notifier_, fcMasks);
  Masks(id).List.Delete(index);
  ApplyRemoveEnabling();
}

void TScanOptions::ClearMasks(TMaskListId id) {
  TFormChangeBatch batch(notifier_, fcMasks);
  Masks(id).List.Clear();
  ApplyRemoveEnabling();
}

void TScanOptions::UncheckMasks(TMaskListId id) {
  Masks(id).List.UncheckAll();
  notifier_.Changed(fcMasks);
}

void TScanOptions::SetMaskChecked(TMaskListId id, int index, bool checked) {
  TMaskListBox& list = Masks(id).List;
  // An index outside the list, or an unchanged state, changes nothing and announces nothing.
  if (index < 0 || index >= list.Count()) return;
  TCheckListLine& line = list.Items[static_cast<size_t>(index)];
  if (line.Checked == checked) return;
  line.Checked = checked;
  notifier_.Changed(fcMasks);
}

void TScanOptions::SelectMask(TMaskListId id, int index) {
  TMaskListBox& list = Masks(id).List;
  if (list.ItemIndex == index) return;
  list.ItemIndex = index;
  notifier_.Changed(fcMasks);
}

void TScanOptions::SetMaskText(TMaskListId id, std::string text) {
  TEdit& edit = Masks(id).Edit;
  if (edit.Text == text) return;
  edit.Text = std::move(text);
  notifier_.Changed(fcMasks);
}

void TScanOptions::FocusMaskEdit(TMaskListId id, bool selectAll) {
  TEdit& edit = Masks(id).Edit;
  // The request stays in the edit's Focused and Selected flags until TakeMaskEditFocus takes it.
  edit.Focused = true;
  edit.Selected = selectAll;
  notifier_.Changed(fcMasks);
}

bool TScanOptions::TakeMaskEditFocus(TMaskListId id, bool& selectAll) {
  TEdit& edit = Masks(id).Edit;
  if (!edit.Focused) return false;
  selectAll = edit.Selected;
  edit.Focused = edit.Selected = false;
  return true;
}

void TScanOptions::ApplyRemoveEnabling() {
  // While busy, ApplyState keeps the remove buttons disabled; it calls this again once idle.
  if (busy_) return;
  TFormChangeBatch batch(notifier_, fcState);
  for (TMasks& m : masks_) m.Remove.Enabled = !m.List.Empty();
}

TAttribSelection TScanOptions::AttribSelection() const {
  TAttribSelection selection;
  // The group index is cast straight to TFilterMode, the same correspondence SetDefaults relies on
  // when it passes fmExclude and fmIgnore as modes.
  selection.Mode = static_cast<TFilterMode>(Mode(TScanRadio::RBIgnoreAttributes));
  selection.Attributes = 0;
  // The bits are gathered whatever the mode and whether or not the boxes are enabled.
  if (Checked(TScanBox::CheckBoxReadOnly)) selection.Attributes |= faReadOnly;
  if (Checked(TScanBox::CheckBoxHidden)) selection.Attributes |= faHidden;
  if (Checked(TScanBox::CheckBoxSystem)) selection.Attributes |= faSystem;
  if (Checked(TScanBox::CheckBoxArchive)) selection.Attributes |= faArchive;
  return selection;
}

TSizeSelection TScanOptions::SizeSelection() const {
  TSizeSelection selection;
  selection.Mode = static_cast<TFilterMode>(Mode(TScanRadio::RBIgnoreFilesize));
  // Bytes from the last input check, not the text shown now.
  selection.Min = ELimitSize1().Bytes;
  selection.Max = ELimitSize2().Bytes;
  return selection;
}

}  // namespace tw
