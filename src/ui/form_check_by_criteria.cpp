/*
 * Runs the check-by-criteria dialog for the main window. TFormCriteriaChecks adapts the dialog
 * model's field checks to the shared edit-control checks. TFormCheckByCriteria builds the model
 * from the stored recent masks, prepares it before the dialog shows, applies accepted criteria to
 * the result list and writes the masks back to the window settings. The expected order is Prepare,
 * then Validate, then Apply after a validated OK, and Finish after either button.
 */
#include "ui/form_check_by_criteria.h"

#include <string>
#include <vector>

#include "messages/languages.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/user_interface.h"
#include "ui/form1.h"
#include "ui/input_checks.h"
#include "ui/settings.h"

namespace tw {

namespace {

// Counts the entries flagged reSelected while holding the list's lock, so the count comes from one
// consistent view of the items.
int SelectedRows(TResultList& list) {
  TResultList::TLockScope lock(list);
  int count = 0;
  for (const TResultEntry* entry : list.Items()) count += entry->Has(reSelected) ? 1 : 0;
  return count;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The input checks

void TFormCriteriaChecks::Show(TCriteriaField field) const {
  if (ShowField) ShowField(field);
}

// Puts the text into a throwaway edit so the common mask check can run on it; on failure the
// callback brings the named dialog field into view.
bool TFormCriteriaChecks::CheckMask(TCriteriaField field, std::string_view text, bool silent) {
  TEdit edit;
  edit.Text = std::string(text);
  return tw::CheckMask(edit, silent, [this, field](TEdit&) { Show(field); });
}

// Copies the field into a temporary size edit and unit box, checks them, and copies the possibly
// normalised text and byte count back even when the check fails.
bool TFormCriteriaChecks::CheckSize(TCriteriaField field, TSizeField& value, bool silent) {
  TSizeEdit edit;
  edit.Text = value.Text;
  edit.Bytes = value.Bytes;
  TComboBox unit = MakeSizeUnitBox();
  unit.ItemIndex = value.Unit;
  const bool ok = CheckSizeField(edit, unit, silent, 0, [this, field](TEdit&) { Show(field); });
  value.Text = edit.Text;
  value.Bytes = edit.Bytes;
  return ok;
}

bool TFormCriteriaChecks::CheckDate(TCriteriaField field, TDateField& value, bool silent) {
  TDateEdit edit;
  edit.Text = value.Text;
  edit.Time = value.Time;
  const bool ok = CheckDateField(edit, silent, [this, field](TEdit&) { Show(field); });
  value.Text = edit.Text;
  value.Time = edit.Time;
  return ok;
}

// The lower field is shown before the question; the result is true only when the person answers
// OK.
bool TFormCriteriaChecks::AskSwapRange(TCriteriaField lowerField, std::string_view lowerText,
                                       std::string_view upperText) {
  Show(lowerField);
  return AskMsgFmt(askSwapRangeValues, {std::string(lowerText), std::string(upperText)}, idOK) == idOK;
}

// ---------------------------------------------------------------------------------------
// The dialog's run

TFormCheckByCriteria::TFormCheckByCriteria(TForm1& form) : form_(form) {
  TWindowSettings& stored = form_.WindowSettings;
  model_.LoadRecent(JoinLines(stored.RecentFileMasks), JoinLines(stored.RecentPathMasks));
  // A language file's unit names replace the built-in ones.
  if (!Str(itmByteUnitsShort).empty()) {
    // Bounded both by the unit name count and by the model's own array size, so neither can be
    // overrun.
    for (int unit = 0; unit < kUnitNameCount && unit < static_cast<int>(model_.UnitNames.size()); ++unit) {
      model_.UnitNames[static_cast<size_t>(unit)] = ShortUnitName(unit);
    }
  }
  stored.CheckByCriteriaDialogExists = true;
}

void TFormCheckByCriteria::Prepare(bool checkTab) { model_.Prepare(checkTab, SelectedRows(form_.ResultList())); }

bool TFormCheckByCriteria::Apply() {
  TUserInterface& ui = form_.UI();
  // The busy cursor is set and pending messages processed before the possibly long check so the
  // cursor actually shows; it is reset on both outcomes.
  ui.SetBusyCursor(true);
  ui.ProcessMessages();
  TCheckCriteria criteria;
  // When Accept fails, neither the list nor the recent masks change.
  const bool accepted = model_.Accept(criteria);
  if (accepted) {
    CheckByCriteria(form_.ResultList(), model_.Check, criteria);
    StoreRecent();
  }
  ui.SetBusyCursor(false);
  return accepted;
}

void TFormCheckByCriteria::Finish() {
  // While the window is busy, the status line is left to the running operation.
  if (!form_.Busy()) {
    TResultList& list = form_.ResultList();
    form_.ShowStatusLine(list.Count() > 0 ? CheckedCountText(list) : Str(strIdle));
  }
}

void TFormCheckByCriteria::StoreRecent() {
  form_.WindowSettings.RecentFileMasks = model_.NameMasks.Items();
  form_.WindowSettings.RecentPathMasks = model_.PathMasks.Items();
}

}  // namespace tw
