/*
 * Keeps the common options page's controls as plain values and announces each change to the
 * notifier given at construction: marks, items, selections and custom colours as fcCommon,
 * enablings as fcState. SetComboIndex, SetButtonEnabled, SetLanguageInUse and SetCustomListColour
 * return early on an unchanged value, so no notice goes out; SetChecked, SetEnabled,
 * SetSettingsExist and SetComboItems announce every call. ApplyState and ApplyDependencies write
 * enablings directly inside one batch. They take each control's usable states from its option row
 * or, for a button without a row, from kButtonStates.
 */
#include "ui/common_options_model.h"

#include <string_view>
#include <utility>

namespace tw {

namespace {

// The row whose states a combo box follows: the four colour boxes are kept in one value.
constexpr std::string_view kComboRows[kCommonComboCount] = {"CBLanguage",  "CBListLight", "CBListLight",
                                                            "CBListLight", "CBListLight", "CBFilesizeDisplayUnit"};

// The buttons' rows; those without one (nothing of theirs is stored) name their states here.
struct TButtonStates {
  std::string_view Row;
  // Bit mask of osIdle and osBusy, read only when Row is empty.
  uint8_t EnabledIn;
};
// Indexed in TCommonButton order, so BtnResultFont follows its row and the other four buttons use
// their masks.
constexpr TButtonStates kButtonStates[kCommonButtonCount] = {
    {"", osIdle}, {"BtnResultFont", osIdle}, {"", osIdle}, {"", osIdle}, {"", osAlways}};

// Tests only the bit of the current state: a mask of osIdle alone gives false while busy, so such
// a control is disabled during a scan.
bool UsableIn(uint8_t enabledIn, bool busy) { return (enabledIn & (busy ? osBusy : osIdle)) != 0; }

// A control whose row is missing stays unusable rather than guess its states.
bool RowUsableIn(std::string_view component, bool busy) {
  const TOptionRow* row = OptionRowOfComponent(component);
  return row != nullptr && UsableIn(row->EnabledIn, busy);
}

}  // namespace

void TCommonOptions::SetChecked(TCommonBox box, bool checked) {
  Box(box).Checked = checked;
  notifier_.Changed(fcCommon);
}

void TCommonOptions::SetEnabled(TCommonBox box, bool enabled) {
  Box(box).Enabled = enabled;
  notifier_.Changed(fcState);
}

void TCommonOptions::SetDefaults(bool mayRegisterFiletypes) {
  // The direct writes below announce nothing themselves, so the batch's fcCommon carries the
  // notice.
  TFormChangeBatch batch(notifier_, fcCommon);
  for (const TOptionRow& row : OptionRows()) {
    if (row.Box < 0) continue;
    if (row.Kind == TOptionKind::Box) Box(row.CommonBox()).Checked = row.Default != 0;
  }
  // Overrides whatever the table's default set for this box, taking the caller's permission
  // instead.
  Box(TCommonBox::CBRegFiletypes).Checked = mayRegisterFiletypes;
}

void TCommonOptions::ApplyState(bool busy) {
  TFormChangeBatch batch(notifier_, fcState);
  for (const TOptionRow& row : OptionRows()) {
    // Rows without a box (Box < 0) are skipped; an enabling set here for a dependent box is
    // overwritten by ApplyDependencies.
    if (row.Box >= 0) Box(row.CommonBox()).Enabled = UsableIn(row.EnabledIn, busy);
  }
  ApplyStateToControls(busy);
}

void TCommonOptions::ApplyStateToControls(bool busy) {
  for (size_t i = 0; i < kCommonComboCount; ++i) {
    TComboBox& combo = combos_[i];
    combo.Enabled = RowUsableIn(kComboRows[i], busy);
    combo.Color = combo.Enabled ? TColorRole::clWindow : TColorRole::clBtnFace;
  }
  for (size_t i = 0; i < kCommonButtonCount; ++i) {
    const TButtonStates& states = kButtonStates[i];
    buttons_[i].Enabled = states.Row.empty() ? UsableIn(states.EnabledIn, busy) : RowUsableIn(states.Row, busy);
  }
  // While busy the three buttons keep their mask result; the rules below apply only when idle.
  if (busy) return;
  // With no language files both indices are -1, so the button stays disabled; selecting entry 2
  // while entry 0 is in use enables it.
  Button(TCommonButton::btnLoadLang).Enabled = Box(TCommonCombo::CBLanguage).ItemIndex != languageInUse_;
  Button(TCommonButton::btnRegFiletypes).Enabled = Checked(TCommonBox::CheckBoxSaveReg);
  Button(TCommonButton::ButtonDelReg).Enabled = settingsExist_;
}

void TCommonOptions::ApplyDependencies() {
  TFormChangeBatch batch(notifier_, fcState);
  for (const TOptionRow& row : OptionRows()) {
    // EnabledBy is another box's index; that box's mark alone decides, with no test of the busy
    // state.
    if (row.Box >= 0 && row.EnabledBy >= 0) {
      Box(row.CommonBox()).Enabled = Checked(static_cast<TCommonBox>(row.EnabledBy));
    }
  }
}

void TCommonOptions::SetSettingsExist(bool exist) {
  settingsExist_ = exist;
  notifier_.Changed(fcCommon);
}

void TCommonOptions::SetComboItems(TCommonCombo combo, std::vector<std::string> items) {
  // ItemIndex is not checked against the new items.
  Box(combo).Items = std::move(items);
  notifier_.Changed(fcCommon);
}

void TCommonOptions::SetComboIndex(TCommonCombo combo, int index) {
  if (Box(combo).ItemIndex == index) return;
  Box(combo).ItemIndex = index;
  notifier_.Changed(fcCommon);
}

void TCommonOptions::SetButtonEnabled(TCommonButton button, bool enabled) {
  if (Button(button).Enabled == enabled) return;
  Button(button).Enabled = enabled;
  notifier_.Changed(fcState);
}

void TCommonOptions::SetLanguageFiles(std::vector<TLangFile> files, int index) {
  languageFiles_ = std::move(files);
  TComboBox& box = Box(TCommonCombo::CBLanguage);
  box.Items.clear();
  for (const TLangFile& entry : languageFiles_) box.Items.push_back(entry.Caption);
  const bool valid = index >= 0 && index < static_cast<int>(languageFiles_.size());
  // An out-of-range index falls back to the first entry: three files with index 5 select 0, and no
  // files give -1.
  box.ItemIndex = languageFiles_.empty() ? -1 : (valid ? index : 0);
  // In use equals the selection, so ApplyStateToControls leaves the load button disabled until
  // another entry is chosen.
  languageInUse_ = box.ItemIndex;
  notifier_.Changed(fcCommon);
}

void TCommonOptions::SetLanguageInUse(int index) {
  if (languageInUse_ == index) return;
  languageInUse_ = index;
  notifier_.Changed(fcCommon);
}

void TCommonOptions::SetCustomListColour(size_t box, int32_t colour) {
  // box is not range checked here; it indexes the four custom colours.
  if (customColours_[box] == colour) return;
  customColours_[box] = colour;
  notifier_.Changed(fcCommon);
}

}  // namespace tw
