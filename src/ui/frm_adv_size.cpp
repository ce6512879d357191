/*
 * Backs the size comparison dialog. The constructor fills the controls from a TSizeCriterion and
 * the radio clicks drive the enabling. The field handlers keep ETolerance's Bytes and text in step
 * through the shared size checks, and OkClick copies them back into the record.
 */
#include "ui/frm_adv_size.h"

#include "engine/size_units.h"

namespace tw {

namespace {

// Keeps the exact byte count in Bytes and shows it converted to the unit the box selects.
void ShowBytes(TSizeEdit& field, const TComboBox& unit, uint64_t bytes) {
  field.Bytes = bytes;
  field.Text = std::to_string(BytesToUnit(bytes, UnitIndex(unit)));
}

}  // namespace

TFrmAdvSize::TFrmAdvSize(const TSizeCriterion& record) : CBToleranceUnit(MakeDialogUnitBox()) {
  ShowBytes(ETolerance, CBToleranceUnit, kDefaultTolerance);
  // An exact record leaves the default tolerance and the box's own unit in place, ready if the
  // user switches to a tolerance.
  if (record.Tolerant == 0) {
    RBClick(RBExactly);
    return;
  }
  // A stored unit outside the box's range falls back to index 0, bytes.
  CBToleranceUnit.ItemIndex = IsValidSizeUnit(record.Unit) ? record.Unit : 0;
  ShowBytes(ETolerance, CBToleranceUnit, record.Tolerance);
  RBClick(RBTolerant);
}

void TFrmAdvSize::RBClick(TRadioButton& button) {
  CheckRadio(button, {&RBExactly, &RBTolerant});
  UpdateEnabling();
}

void TFrmAdvSize::UpdateEnabling() { EnableChoice({&SBTolerance}, {&ETolerance}, {&CBToleranceUnit}, RBTolerant.Checked); }

void TFrmAdvSize::FieldExit() { CheckSizeField(ETolerance, CBToleranceUnit, true, kMinUnits); }

void TFrmAdvSize::UnitChange(int index) {
  if (!IsValidSizeUnit(index)) return;
  CBToleranceUnit.ItemIndex = index;
  CheckSizeField(ETolerance, CBToleranceUnit, true, kMinUnits);
}

// The silent check first turns whatever the text holds into Bytes, so the step starts from the
// number shown.
void TFrmAdvSize::FieldKey(TStepKey key) {
  CheckSizeField(ETolerance, CBToleranceUnit, true, kMinUnits);
  StepSizeField(ETolerance, CBToleranceUnit, StepsUp(key), kMinUnits, StepOf(key));
}

// The spin button steps from what the field shows, as a key does.
void TFrmAdvSize::FieldSpin(bool up) {
  CheckSizeField(ETolerance, CBToleranceUnit, true, kMinUnits);
  StepSizeField(ETolerance, CBToleranceUnit, up, kMinUnits, 10);
}

bool TFrmAdvSize::OkClick(TSizeCriterion& record) {
  if (RBTolerant.Checked &&
      !CheckSizeField(ETolerance, CBToleranceUnit, false, kMinUnits, [this](TEdit&) { FocusedControl = "ETolerance"; })) {
    return false;
  }
  record.Tolerant = RBTolerant.Checked ? 1 : 0;
  // An exact choice leaves the stored tolerance and unit as they were.
  if (record.Tolerant == 1) {
    record.Tolerance = ETolerance.Bytes;
    record.Unit = static_cast<uint8_t>(UnitIndex(CBToleranceUnit));
  }
  return true;
}

}  // namespace tw
