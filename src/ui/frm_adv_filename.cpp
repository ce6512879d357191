/*
 * Models the advanced file name comparison dialog without widgets. The name can be compared whole,
 * by a character range, by its first or last characters, or before or after the first or last
 * occurrence of one character. The constructor loads defaults and then the stored record, radio
 * clicks switch which group is usable, and field events check and step the numbers. OkClick
 * validates only the chosen group before it writes the record.
 */
#include "ui/frm_adv_filename.h"

namespace tw {

namespace {

void SetValue(TIntEdit& field, int32_t value) {
  field.Value = value;
  field.Text = std::to_string(value);
}

// Lowers only A to Z; every other byte is returned unchanged.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Printable means 0x20 through 0x7E.
bool IsPrintableAscii(char c) { return c >= 0x20 && c < 0x7F; }

}  // namespace

TFrmAdvFilename::TFrmAdvFilename(const TNameCriterion& record)
    : CBFirstLast(MakeChoiceBox("最前", "最后")),
      CBOccBeforeAfter(MakeChoiceBox("之前", "之后")),
      CBOccFirstLast(MakeChoiceBox("首次", "最后")) {
  names_.Add(ECharsN1, "ECharsN1");
  names_.Add(ECharsN2, "ECharsN2");
  names_.Add(EFirstLast, "EFirstLast");
  names_.Add(EOcc, "EOcc");
  // The defaults are shown first, so the groups the record does not use still hold sensible
  // values.
  SetValue(ECharsN1, 2);
  SetValue(ECharsN2, 4);
  SetValue(EFirstLast, 4);
  EOcc.Text = ".";
  CBIgnoreCase.Checked = record.IgnoreCase != 0;

  switch (record.Mode) {
    case nmComplete:
      RBClick(RBComplete);
      break;
    case nmCharsNToN:
      SetValue(ECharsN1, record.N1);
      SetValue(ECharsN2, record.N2);
      RBClick(RBNToN);
      break;
    case nmFirstChars:
    case nmLastChars:
      CBFirstLast.ItemIndex = record.Mode == nmLastChars ? 1 : 0;
      SetValue(EFirstLast, record.N1);
      RBClick(RBFirstLast);
      break;
    default:
      // Index 1 of CBOccFirstLast means the last occurrence, and index 1 of CBOccBeforeAfter means
      // after it.
      CBOccFirstLast.ItemIndex = record.Mode == nmBeforeLast || record.Mode == nmAfterLast ? 1 : 0;
      CBOccBeforeAfter.ItemIndex = record.Mode == nmAfterFirst || record.Mode == nmAfterLast ? 1 : 0;
      // A byte that is no printable ASCII character cannot be shown; the field stays empty
      // and OK waits for one to be typed.
      EOcc.Text = IsPrintableAscii(static_cast<char>(record.C)) ? std::string(1, static_cast<char>(record.C)) : "";
      RBClick(RBOcc);
      break;
  }
}

void TFrmAdvFilename::RBClick(TRadioButton& button) {
  CheckRadio(button, {&RBComplete, &RBNToN, &RBFirstLast, &RBOcc});
  UpdateEnabling();
}

void TFrmAdvFilename::UpdateEnabling() {
  EnableChoice({&SBCharsN1, &SBCharsN2, &lblNToN}, {&ECharsN1, &ECharsN2}, {}, RBNToN.Checked);
  EnableChoice({&SBFirstLast, &lblFirstLast}, {&EFirstLast}, {&CBFirstLast}, RBFirstLast.Checked);
  EnableChoice({&lblOcc1, &lblOcc2}, {&EOcc}, {&CBOccBeforeAfter, &CBOccFirstLast}, RBOcc.Checked);
}

void TFrmAdvFilename::CBIgnoreCaseClick(bool checked) {
  CBIgnoreCase.Checked = checked;
  if (checked) {
    // Turning ignore-case on lowers the character already typed; turning it off leaves that
    // character as it is.
    for (char& c : EOcc.Text) c = LowerAscii(c);
  }
}

void TFrmAdvFilename::EOccChange(std::string_view text) {
  std::string typed(text);
  // Typing into the full field adds to what it held: the new character replaces the old.
  if (typed.size() == 2 && EOcc.Text.size() == 1) {
    if (typed[0] == EOcc.Text[0]) {
      typed.erase(0, 1);
    } else if (typed[1] == EOcc.Text[0]) {
      typed.erase(1);
    }
  }
  // Longer or non-printable input is refused and the field keeps its old text. Empty input is
  // accepted, and OK then refuses it.
  if (typed.size() > 1 || (typed.size() == 1 && !IsPrintableAscii(typed[0]))) return;
  if (CBIgnoreCase.Checked) {
    for (char& c : typed) c = LowerAscii(c);
  }
  EOcc.Text = typed;
}

void TFrmAdvFilename::FieldExit(TIntEdit& field) { CheckIntField(field, true, kMinChars, kMaxChars); }

void TFrmAdvFilename::FieldKey(TIntEdit& field, TStepKey key) {
  CheckIntField(field, true, kMinChars, kMaxChars);
  StepIntField(field, StepsUp(key), StepOf(key), kMaxChars, kMinChars);
}

// The spin button steps from what the field shows, as a key does.
void TFrmAdvFilename::FieldSpin(TIntEdit& field, bool up) {
  CheckIntField(field, true, kMinChars, kMaxChars);
  StepIntField(field, up, 1, kMaxChars, kMinChars);
}

TShowField TFrmAdvFilename::ShowField() {
  return [this](TEdit& field) { FocusedControl = names_.NameOf(field); };
}

// Runs only the checks of the selected group and stops at the first failure, with FocusedControl
// naming the field.
bool TFrmAdvFilename::CheckChosenFields() {
  if (RBNToN.Checked) {
    return CheckIntField(ECharsN1, false, kMinChars, kMaxChars, ShowField()) &&
           CheckIntField(ECharsN2, false, kMinChars, kMaxChars, ShowField()) &&
           CheckIntRange(ECharsN1, ECharsN2, ShowField());
  }
  if (RBFirstLast.Checked) return CheckIntField(EFirstLast, false, kMinChars, kMaxChars, ShowField());
  // An occurrence needs exactly one character; this refusal only moves the focus and shows no
  // message.
  if (RBOcc.Checked && EOcc.Text.size() != 1) {
    FocusedControl = "EOcc";
    EOcc.Focused = true;
    return false;
  }
  return true;
}

bool TFrmAdvFilename::OkClick(TNameCriterion& record) {
  if (!CheckChosenFields()) return false;
  if (RBComplete.Checked) {
    record.Mode = nmComplete;
  } else if (RBNToN.Checked) {
    record.Mode = nmCharsNToN;
    record.N1 = ECharsN1.Value;
    record.N2 = ECharsN2.Value;
  } else if (RBFirstLast.Checked) {
    record.Mode = CBFirstLast.ItemIndex == 1 ? nmLastChars : nmFirstChars;
    record.N1 = EFirstLast.Value;
  } else {
    // The mode is nmBeforeFirst plus 2 for the last occurrence plus 1 for after. For example, last
    // occurrence with after gives nmBeforeFirst + 3.
    record.Mode = static_cast<uint8_t>(nmBeforeFirst + 2 * (CBOccFirstLast.ItemIndex == 1 ? 1 : 0) +
                                       (CBOccBeforeAfter.ItemIndex == 1 ? 1 : 0));
    // CheckChosenFields has already ensured that the field holds exactly one character.
    record.C = static_cast<uint8_t>(EOcc.Text[0]);
  }
  // Ignore-case is written for every mode, not only for the occurrence modes.
  record.IgnoreCase = CBIgnoreCase.Checked ? 1 : 0;
  return true;
}

}  // namespace tw
