#include "ui/form1.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "ui/form1_internal.h"

namespace tw {

using namespace form1_internal;

// ---------------------------------------------------------------- attribute and size filters

namespace {

// The lines of a catalogue list: the text before each line break, and a last line without
// one when it holds anything.
std::vector<std::string> CatalogueLines(std::string_view list) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = list.find("\r\n"); end != std::string_view::npos; end = list.find("\r\n", start)) {
    lines.emplace_back(list.substr(start, end - start));
    start = end + 2;
  }
  if (start < list.size()) lines.emplace_back(list.substr(start));
  return lines;
}

}  // namespace

// The box index is the unit itself (bytes shifted by 10 times it), so a file with fewer
// lines renames only those units and one with more adds no unit the conversion lacks.
void TForm1::FillSizeLimitUnitBoxes() {
  const std::vector<std::string> lines = CatalogueLines(Str(itmByteUnitsShort));
  if (lines.empty()) return;
  ScanOptions.SetSizeUnitNames(lines);
}

namespace {

// The field and unit box of bound among the two the page hands to an edit.
std::pair<TSizeEdit&, TComboBox&> BoundOf(TSizeBound bound, TSizeEdit& lower, TComboBox& lowerUnit, TSizeEdit& upper,
                                           TComboBox& upperUnit) {
  if (bound == TSizeBound::Lower) return {lower, lowerUnit};
  return {upper, upperUnit};
}

}  // namespace

void TForm1::SizeBoundEdited(TSizeBound bound) {
  ScanOptions.EditSizeBounds([bound](TSizeEdit& lower, TComboBox& lowerUnit, TSizeEdit& upper, TComboBox& upperUnit) {
    auto [field, unit] = BoundOf(bound, lower, lowerUnit, upper, upperUnit);
    CheckSizeField(field, unit, true, 0);
  });
}

void TForm1::StepSizeBound(TSizeBound bound, bool up, int64_t step) {
  ScanOptions.EditSizeBounds(
      [bound, up, step](TSizeEdit& lower, TComboBox& lowerUnit, TSizeEdit& upper, TComboBox& upperUnit) {
        auto [field, unit] = BoundOf(bound, lower, lowerUnit, upper, upperUnit);
        CheckSizeField(field, unit, true, 0);
        StepSizeField(field, unit, up, 0, step);
      });
}

// ---------------------------------------------------------------- mask lists

bool TForm1::AddMask(TMaskListId list, std::string_view text, bool checked, bool silent) {
  if (!CheckMask(text, silent)) return false;
  ScanOptions.AddMask(list, text, checked);
  return true;
}

void TForm1::AddMaskFromEdit(TMaskListId list) {
  std::string text = ScanOptions.MaskEdit(list).Text;
  if (text.empty()) return;
  // One notice for the whole command (a question delivers what came before it).
  TFormChangeBatch batch(notifier_, fcMasks);
  const TShowField show = ShowOnPage(pgScanOptions);
  if (!ScanOptions.CheckMaskEdit(list, [&show](TEdit& edit) { return CheckMask(edit, false, show); })) return;
  if (LooksLikeBareExtension(text)) {
    const int answer = AskMsgFmt(askCorrectMask, {text}, idNo);
    if (answer == idCancel) return;
    if (answer == idYes) text = "*" + text;
  }
  ScanOptions.AddMask(list, text, true);
  ScanOptions.SetMaskText(list, std::string());
}

void TForm1::ButtonRemoveMaskClick(TMaskListId list) {
  const TMaskListBox& masks = ScanOptions.MaskList(list);
  if (masks.ItemIndex < 0 || masks.ItemIndex >= masks.Count()) {
    if (!masks.Empty()) ScanOptions.SelectMask(list, 0);
    return;
  }
  ScanOptions.DeleteMask(list, masks.ItemIndex);
}

void TForm1::EditMask(TMaskListId list, int index) {
  const TMaskListBox& masks = ScanOptions.MaskList(list);
  if (index < 0 || index >= masks.Count()) return;
  TFormChangeBatch batch(notifier_, fcMasks);
  ScanOptions.SetMaskText(list, masks.Items[static_cast<size_t>(index)].Text);
  ScanOptions.DeleteMask(list, index);
  ScanOptions.FocusMaskEdit(list, false);
}

void TForm1::DropFilesOnMaskList(TMaskListId list, const std::vector<std::string>& files, bool shift) {
  for (const auto& file : files) {
    const std::string mask = MaskForDroppedFile(file, shift);
    if (mask.empty()) continue;
    if (!CheckMask(mask, false)) continue;
    ScanOptions.AddMask(list, mask, true);
  }
}

void TForm1::CheckPendingMasks() {
  for (TMaskListId list : {TMaskListId::CLBoxLiMa, TMaskListId::CLBoxExMa}) {
    const std::string text = ScanOptions.MaskEdit(list).Text;
    if (text.empty()) continue;
    ScanOptions.FocusMaskEdit(list, true);
    if (AskMsgFmt(askAddMask, {text}, idYes) == idYes) AddMaskFromEdit(list);
  }
}

}  // namespace tw
