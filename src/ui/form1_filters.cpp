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

bool TForm1::AddMask(TMaskListBox& list, std::string_view text, bool checked, bool silent) {
  if (!CheckMask(text, silent)) return false;
  TFormChangeBatch batch(notifier_, fcMasks);
  list.Add(text, checked);
  EnableRemoveButtons();
  return true;
}

void TForm1::AddMaskFromEdit(TMaskListBox& list, TEdit& edit) {
  std::string text = edit.Text;
  if (text.empty()) return;
  TFormChangeBatch batch(notifier_, fcMasks);
  if (!CheckMask(edit, false, ShowOnPage(pgScanOptions))) return;
  if (LooksLikeBareExtension(text)) {
    const int answer = AskMsgFmt(askCorrectMask, {text}, idNo);
    if (answer == idCancel) return;
    if (answer == idYes) text = "*" + text;
  }
  list.AddChecked(text);
  EnableRemoveButtons();
  edit.Text.clear();
  // A question above delivered the batch's notice already; these writes came after it.
  batch.Add(fcMasks);
}

void TForm1::ButtonRemoveMaskClick(TMaskListBox& list) {
  TFormChangeBatch batch(notifier_, fcMasks);
  if (list.ItemIndex < 0 || list.ItemIndex >= list.Count()) {
    if (!list.Empty()) list.ItemIndex = 0;
  } else {
    list.Delete(list.ItemIndex);
  }
  EnableRemoveButtons();
}

void TForm1::EditMask(TMaskListBox& list, int index) {
  if (index < 0 || index >= list.Count()) return;
  TFormChangeBatch batch(notifier_, fcMasks);
  TEdit& edit = &list == &CLBoxLiMa ? EditLiMa : EditExMa;
  edit.Text = list.Items[static_cast<size_t>(index)].Text;
  list.Delete(index);
  edit.Focused = true;
  edit.Selected = false;
  EnableRemoveButtons();
}

void TForm1::DropFilesOnMaskList(TMaskListBox& list, const std::vector<std::string>& files, bool shift) {
  TFormChangeBatch batch(notifier_, fcMasks);
  for (const auto& file : files) {
    const std::string mask = MaskForDroppedFile(file, shift);
    if (mask.empty()) continue;
    if (!CheckMask(mask, false)) continue;
    list.AddChecked(mask);
  }
  EnableRemoveButtons();
  // A refused mask's message delivered the batch's notice; later masks need their own.
  batch.Add(fcMasks);
}

void TForm1::ClearMaskList(TMaskListBox& list) {
  TFormChangeBatch batch(notifier_, fcMasks);
  list.Clear();
  EnableRemoveButtons();
}

void TForm1::UncheckMasks(TMaskListBox& list) {
  list.UncheckAll();
  notifier_.Changed(fcMasks);
}

void TForm1::CheckPendingMasks() {
  for (auto [list, edit] : {std::pair{&CLBoxLiMa, &EditLiMa}, std::pair{&CLBoxExMa, &EditExMa}}) {
    if (edit->Text.empty()) continue;
    TFormChangeBatch batch(notifier_, fcMasks);
    edit->Focused = true;
    edit->Selected = true;
    if (AskMsgFmt(askAddMask, {edit->Text}, idYes) == idYes) AddMaskFromEdit(*list, *edit);
  }
}


}  // namespace tw
