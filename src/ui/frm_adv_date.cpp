#include "ui/frm_adv_date.h"

#include "messages/message_catalogue.h"
#include "messages/messages.h"

namespace tw {

TFrmAdvDate::TFrmAdvDate(const TDateCriterion& record) {
  EMayDiffer.Value = 2;
  EMayDiffer.Text = "2";
  if (record.Complete != 0) {
    CBMayDiffer.Checked = record.MayDiffer != 0;
    if (CBMayDiffer.Checked) {
      EMayDiffer.Value = record.ToleranceDays;
      EMayDiffer.Text = std::to_string(record.ToleranceDays);
    }
    RBClick(RBComplete);
    return;
  }
  CBTime.Checked = (record.Parts & dpTime) != 0;
  CBDay.Checked = (record.Parts & dpDay) != 0;
  CBMonth.Checked = (record.Parts & dpMonth) != 0;
  CBYear.Checked = (record.Parts & dpYear) != 0;
  RBClick(RBPartly);
}

void TFrmAdvDate::RBClick(TRadioButton& button) {
  CheckRadio(button, {&RBComplete, &RBPartly});
  UpdateEnabling();
}

// The day field stays usable with the complete date even while its box is unchecked: OK
// checks it then as well, and a field it complains about must be one the user can fix.
void TFrmAdvDate::UpdateEnabling() {
  EnableChoice({&CBMayDiffer, &SBMayDiffer, &lblMayDiffer2}, {&EMayDiffer}, {}, RBComplete.Checked);
  EnableChoice({&CBTime, &CBDay, &CBMonth, &CBYear}, {}, {}, RBPartly.Checked);
}

void TFrmAdvDate::FieldExit() { CheckIntField(EMayDiffer, true, kMinDays, kMaxDays); }

void TFrmAdvDate::FieldKey(TStepKey key) {
  CheckIntField(EMayDiffer, true, kMinDays, kMaxDays);
  StepIntField(EMayDiffer, StepsUp(key), StepOf(key), kMaxDays, kMinDays);
}

// The spin button steps from what the field shows, as a key does.
void TFrmAdvDate::FieldSpin(bool up) {
  CheckIntField(EMayDiffer, true, kMinDays, kMaxDays);
  StepIntField(EMayDiffer, up, 1, kMaxDays, kMinDays);
}

bool TFrmAdvDate::OkClick(TDateCriterion& record) {
  if (RBPartly.Checked) {
    const int checked = CBTime.Checked + CBDay.Checked + CBMonth.Checked + CBYear.Checked;
    if (checked == 0) {
      FocusedControl = "CBTime";
      ShowMsg(msgNoDatePartsChecked);
      return false;
    }
    if (checked == 4) {
      RBClick(RBComplete);
      CBMayDiffer.Checked = false;
    }
  }
  if (RBComplete.Checked &&
      !CheckIntField(EMayDiffer, false, kMinDays, kMaxDays, [this](TEdit&) { FocusedControl = "EMayDiffer"; })) {
    return false;
  }
  if (RBComplete.Checked) {
    record.Complete = 1;
    record.MayDiffer = CBMayDiffer.Checked ? 1 : 0;
    if (record.MayDiffer == 1) record.ToleranceDays = EMayDiffer.Value;
    return true;
  }
  record.Complete = 0;
  record.Parts = static_cast<uint8_t>((CBTime.Checked ? dpTime : 0) | (CBDay.Checked ? dpDay : 0) |
                                      (CBMonth.Checked ? dpMonth : 0) | (CBYear.Checked ? dpYear : 0));
  return true;
}

}  // namespace tw
