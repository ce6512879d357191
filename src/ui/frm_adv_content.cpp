#include "ui/frm_adv_content.h"

#include "engine/size_units.h"

namespace tw {

namespace {

// Positions may be 0; a count of bytes is at least one unit.
constexpr int64_t kMinPosition = 0;
constexpr int64_t kMinCount = 1;

// Stores the exact byte count and shows it converted into the unit selected in the given box.
void ShowBytes(TSizeEdit& field, const TComboBox& unit, uint64_t bytes) {
  field.Bytes = bytes;
  field.Text = std::to_string(BytesToUnit(bytes, UnitIndex(unit)));
}

// A stored unit that is not a valid size unit falls back to index 0.
uint8_t StoredUnit(uint8_t unit) { return IsValidSizeUnit(unit) ? unit : 0; }

}  // namespace

TFrmAdvContent::TFrmAdvContent(const TContentCriterion& record)
    : CBNToNUnit(MakeDialogUnitBox()), CBFirstLast(MakeChoiceBox("最前", "最后")), CBFirstLastUnit(MakeDialogUnitBox()) {
  // The names let ShowField turn a failing edit into the FocusedControl string.
  names_.Add(EBytesN1, "EBytesN1");
  names_.Add(EBytesN2, "EBytesN2");
  names_.Add(EFirstLast, "EFirstLast");
  // Defaults are shown first, so the fields of the choices the record does not use still hold
  // sensible values.
  ShowBytes(EBytesN1, CBNToNUnit, kDefaultN1);
  ShowBytes(EBytesN2, CBNToNUnit, kDefaultN2);
  ShowBytes(EFirstLast, CBFirstLastUnit, kDefaultCount);
  // Methods is a bit set, so both boxes, one of them or neither may be checked.
  CBFingerprint.Checked = (record.Methods & cmFingerprint) != 0;
  CBBpB.Checked = (record.Methods & cmByteByByte) != 0;
  switch (record.Range) {
    case crNToN:
    case crNToNFromEnd:
      CBNToNUnit.ItemIndex = StoredUnit(record.Unit);
      ShowBytes(EBytesN1, CBNToNUnit, record.N1);
      ShowBytes(EBytesN2, CBNToNUnit, record.N2);
      CBNToNFromEnd.Checked = record.Range == crNToNFromEnd;
      RBClick(RBNToN);
      break;
    case crFirstBytes:
    case crLastBytes:
      // Index 1 of CBFirstLast stands for the last bytes, and index 0 for the first.
      CBFirstLast.ItemIndex = record.Range == crLastBytes ? 1 : 0;
      CBFirstLastUnit.ItemIndex = StoredUnit(record.Unit);
      ShowBytes(EFirstLast, CBFirstLastUnit, record.N1);
      RBClick(RBFirstLast);
      break;
    default:
      // An unknown range is shown as what the grouping makes of it: the complete file.
      RBClick(RBComplete);
      break;
  }
}

void TFrmAdvContent::RBClick(TRadioButton& button) {
  // Checks the clicked button, unchecks the others, and then updates which controls are usable.
  CheckRadio(button, {&RBComplete, &RBNToN, &RBFirstLast});
  UpdateEnabling();
}

void TFrmAdvContent::UpdateEnabling() {
  // Each group's controls are enabled only while its own radio button is checked.
  EnableChoice({&SBBytesN1, &SBBytesN2, &lblNToN, &CBNToNFromEnd}, {&EBytesN1, &EBytesN2}, {&CBNToNUnit},
               RBNToN.Checked);
  EnableChoice({&SBFirstLast}, {&EFirstLast}, {&CBFirstLast, &CBFirstLastUnit}, RBFirstLast.Checked);
}

// Only EFirstLast pairs with CBFirstLastUnit; both range positions share CBNToNUnit.
TComboBox& TFrmAdvContent::UnitOf(const TSizeEdit& field) { return &field == &EFirstLast ? CBFirstLastUnit : CBNToNUnit; }

// A silent check when the field is left, with positions allowed down to zero.
void TFrmAdvContent::FieldExit(TSizeEdit& field) { CheckSizeField(field, UnitOf(field), true, kMinPosition); }

void TFrmAdvContent::FieldKey(TSizeEdit& field, TStepKey key) {
  // The first/last count must be at least one byte, while a range position may be zero.
  const int64_t minimum = &field == &EFirstLast ? kMinCount : kMinPosition;
  CheckSizeField(field, UnitOf(field), true, minimum);
  StepSizeField(field, UnitOf(field), StepsUp(key), minimum, StepOf(key));
}

void TFrmAdvContent::FieldSpin(TSizeEdit& field, bool up) {
  // The spin button steps from what the field shows, as a key does.
  const int64_t minimum = &field == &EFirstLast ? kMinCount : kMinPosition;
  CheckSizeField(field, UnitOf(field), true, minimum);
  StepSizeField(field, UnitOf(field), up, minimum, 10);
}

void TFrmAdvContent::UnitChange(TComboBox& unit, int index) {
  // An invalid index is ignored and the box keeps its current unit.
  if (!IsValidSizeUnit(index)) return;
  unit.ItemIndex = index;
  // Rechecks the fields that follow this box under the new unit, silently.
  if (&unit == &CBFirstLastUnit) {
    CheckSizeField(EFirstLast, unit, true, kMinPosition);
    return;
  }
  CheckSizeField(EBytesN1, unit, true, kMinCount);
  CheckSizeField(EBytesN2, unit, true, kMinCount);
}

TShowField TFrmAdvContent::ShowField() {
  return [this](TEdit& field) { FocusedControl = names_.NameOf(field); };
}

bool TFrmAdvContent::OkClick(TContentCriterion& record) {
  // For a byte range, both positions are checked with messages and then their order. The first
  // failure focuses its field and keeps the dialog open.
  if (RBNToN.Checked && !(CheckSizeField(EBytesN1, CBNToNUnit, false, kMinPosition, ShowField()) &&
                          CheckSizeField(EBytesN2, CBNToNUnit, false, kMinPosition, ShowField()) &&
                          CheckSizeRange(EBytesN1, CBNToNUnit, EBytesN2, CBNToNUnit, ShowField()))) {
    return false;
  }
  if (RBFirstLast.Checked && !CheckSizeField(EFirstLast, CBFirstLastUnit, false, kMinCount, ShowField())) return false;

  // The record is written only after every check has passed, so a refused OK leaves it unchanged.
  record.Methods = static_cast<uint8_t>((CBFingerprint.Checked ? cmFingerprint : 0) | (CBBpB.Checked ? cmByteByByte : 0));
  if (RBNToN.Checked) {
    record.Range = CBNToNFromEnd.Checked ? crNToNFromEnd : crNToN;
    record.N1 = EBytesN1.Bytes;
    record.N2 = EBytesN2.Bytes;
    record.Unit = static_cast<uint8_t>(UnitIndex(CBNToNUnit));
  } else if (RBFirstLast.Checked) {
    record.Range = CBFirstLast.ItemIndex == 1 ? crLastBytes : crFirstBytes;
    record.N1 = EFirstLast.Bytes;
    record.Unit = static_cast<uint8_t>(UnitIndex(CBFirstLastUnit));
  } else {
    // With the complete file, N1, N2 and Unit keep whatever the record held before.
    record.Range = crComplete;
  }
  return true;
}

}  // namespace tw
