#include "ui/common_options_model.h"

namespace tw {

void TCommonOptions::SetChecked(TCommonBox box, bool checked) {
  Box(box).Checked = checked;
  notifier_.Changed(fcCommon);
}

void TCommonOptions::SetEnabled(TCommonBox box, bool enabled) {
  Box(box).Enabled = enabled;
  notifier_.Changed(fcState);
}

void TCommonOptions::SetDefaults(bool mayRegisterFiletypes) {
  TFormChangeBatch batch(notifier_, fcCommon);
  for (const TOptionRow& row : OptionRows()) {
    if (row.Box < 0) continue;
    if (row.Kind == TOptionKind::Box) Box(row.CommonBox()).Checked = row.Default != 0;
  }
  Box(TCommonBox::CBRegFiletypes).Checked = mayRegisterFiletypes;
}

void TCommonOptions::ApplyState(bool busy) {
  TFormChangeBatch batch(notifier_, fcState);
  for (const TOptionRow& row : OptionRows()) {
    if (row.Box >= 0) Box(row.CommonBox()).Enabled = (row.EnabledIn & (busy ? osBusy : osIdle)) != 0;
  }
}

void TCommonOptions::ApplyDependencies() {
  TFormChangeBatch batch(notifier_, fcState);
  for (const TOptionRow& row : OptionRows()) {
    if (row.Box >= 0 && row.EnabledBy >= 0) {
      Box(row.CommonBox()).Enabled = Checked(static_cast<TCommonBox>(row.EnabledBy));
    }
  }
}

void TCommonOptions::SetSettingsExist(bool exist) {
  settingsExist_ = exist;
  notifier_.Changed(fcCommon);
}

}  // namespace tw
