/*
 * Handles the result page's buttons, keys, drops, menu state and sort requests by turning them
 * into calls on the form's result list, the action set and the importer. KeyDown is the entry
 * point for the keyboard. It first gives a list without a focused row its first row, then hands
 * the key to KeypadKey, PlainKey, CtrlKey or CtrlShiftKey according to the modifiers. Each of
 * these returns a TListKeyOutcome that says whether the key was taken and which view step, if any,
 * should follow. The paths that change check marks end in ChecksDone, so the status line shows the
 * new checked count unless the form is busy.
 */
#include "ui/result_page.h"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/mask.h"
#include "results/check_criteria.h"
#include "results/result_list.h"
#include "results/result_sorter.h"
#include "results/selection.h"
#include "ui/form1.h"
#include "ui/result_rows.h"

namespace tw {

namespace {

bool NoModifier(const TListKey& key) { return !key.Ctrl && !key.Shift && !key.Alt; }
bool CtrlOnly(const TListKey& key) { return key.Ctrl && !key.Shift && !key.Alt; }
bool CtrlShiftOnly(const TListKey& key) { return key.Ctrl && key.Shift && !key.Alt; }

// The digit a Ctrl+Shift key stands for: shifted digits arrive as their symbols on most
// layouts. Nothing for any other key.
std::optional<int> ShiftedDigit(const TListKey& key) {
  // A plain digit maps to itself. Otherwise the key's position in kSymbols is the digit, so '!' at
  // index 1 gives 1 and ')' at index 0 gives 0.
  if (key.Name != TListKeyName::Character) return std::nullopt;
  if (key.Char >= '0' && key.Char <= '9') return key.Char - '0';
  static constexpr char kSymbols[] = ")!@#$%^&*(";
  const char* end = kSymbols + 10;
  const char* found = std::find(kSymbols, end, key.Char);
  if (found == end) return std::nullopt;
  return static_cast<int>(found - kSymbols);
}

// A path that cannot be stat'ed does not count as a folder.
bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Builds a taken outcome; with the defaults no view step follows and no row is named.
TListKeyOutcome Taken(TListViewStep next = TListViewStep::None, int row = -1) {
  TListKeyOutcome outcome;
  outcome.Taken = true;
  outcome.Next = next;
  outcome.Row = row;
  return outcome;
}

}  // namespace

// Ctrl with any of these letters counts, whether or not Shift or Alt is also held.
bool IsPageWideListKey(const TListKey& key) {
  static constexpr char kKeys[] = {'A', 'B', 'C', 'D', 'F', 'I', 'L', 'S'};
  return key.Ctrl && key.Name == TListKeyName::Character &&
         std::find(std::begin(kKeys), std::end(kKeys), key.Char) != std::end(kKeys);
}

void CheckGroupRadio(TForm1& form, uint8_t key) { form.ResultControls.CheckGroupRadio(GroupRadioKey(key)); }

bool SortResults(TForm1& form, uint8_t key, bool regroup, TUserInterface* ui) {
  // The group radio moves only when a regrouping sort was accepted.
  if (!RequestSort(form.ResultList(), key, regroup, form.ResultControls.ScanCriteria(), ui)) return false;
  if (regroup) CheckGroupRadio(form, key);
  return true;
}

void TResultPage::ShowCheckedCount() {
  if (!form_.Busy()) form_.ShowStatusLine(CheckedCountText(form_.ResultList()));
}

void TResultPage::CheckButtonClick(TCheckButton which, bool check) {
  TResultList& list = form_.ResultList();
  switch (which) {
    case TCheckButton::All:
      list.CheckAll(check ? TCheckMode::Check : TCheckMode::Uncheck);
      break;
    case TCheckButton::Selected:
      list.CheckSelected(check ? TCheckMode::Check : TCheckMode::Uncheck);
      break;
    case TCheckButton::First:
      // Checking the first files keeps the last one of each group.
      list.CheckAllButLast(check, false);
      break;
    case TCheckButton::Last:
      list.CheckAllButFirst(check, false);
      break;
    // An unknown button changes nothing and leaves the status line alone.
    default:
      return;
  }
  ShowCheckedCount();
}

bool TResultPage::ActionButtonClick(TActionButton which) {
  // Without an action set, or while the form is busy, no action starts, and false tells the caller
  // that nothing ran.
  if (actions_ == nullptr || form_.Busy()) return false;
  // Every action tells the person of its failures itself; only a script needs the result.
  switch (which) {
    case TActionButton::Move:
      static_cast<void>(MoveCheckedFiles(*actions_, famInteractive, std::nullopt));
      return true;
    case TActionButton::Recycle:
      static_cast<void>(RecycleCheckedFiles(*actions_, famInteractive));
      return true;
    case TActionButton::Delete:
      static_cast<void>(DeleteCheckedFiles(*actions_, famInteractive));
      return true;
    case TActionButton::Replace:
      static_cast<void>(ShortcutCheckedFiles(*actions_, famInteractive));
      return true;
    default:
      return false;
  }
}

TResultMenuState TResultPage::MenuState(int row, bool shiftHeld) const {
  TResultMenuState state;
  // The list-level part of the state is copied in first, and the items below are then narrowed to
  // what this page can carry out.
  static_cast<TListMenuState&>(state) = TResultRows(form_.ResultList()).MenuState(row, shiftHeld);
  const bool actions = actions_ != nullptr;
  state.LaunchFile = state.LaunchFile && actions;
  state.OpenDir = state.OpenDir && actions;
  state.OpenDirGroup = state.OpenDirGroup && actions;
  // Not while a scan still adds sets: the catalogue would miss them.
  state.CreateCatfile = state.CreateCatfile && !form_.Busy() && catfiles_ != nullptr;
  state.Import = form_.ResultControls.Enabled(TResultControl::popImport);
  return state;
}

void TResultPage::OpenRow(int row) {
  if (actions_ == nullptr || !TResultRows(form_.ResultList()).CanOpen(row)) return;
  LaunchEntry(*actions_, row);
}

bool TResultPage::DropFiles(const std::vector<std::string>& paths) {
  const bool one = paths.size() == 1;
  // Only a single dropped file with the result-list extension is imported. Several files, a folder
  // or any other extension all get the same message.
  if (!one || IsFolder(paths.front()) || !HasResultFileExtension(paths.front())) {
    ShowMsg(msgOnlyDropResultLists);
    return false;
  }
  return ImportResults(results_, paths.front());
}

bool TResultPage::GroupRadioClick(uint8_t tag, bool shift, bool rightClick, TUserInterface* ui) {
  return SortResults(form_, RadioSortKey(tag, shift, rightClick), true, ui);
}

bool TResultPage::HeaderClick(int column, bool shift, TUserInterface* ui) {
  // A header sort is refused while the form is busy.
  if (form_.Busy()) return false;
  return SortResults(form_, HeaderSortKey(column, shift), false, ui);
}

TListKeyOutcome TResultPage::ChecksDone(TListKeyOutcome outcome) {
  ShowCheckedCount();
  return outcome;
}

TListKeyOutcome TResultPage::ToggleFocused(int focused) {
  // With no focused row nothing changes, but the checked count is still shown.
  if (focused < 0) return ChecksDone();
  const TResultRows rows(form_.ResultList());
  // A row that cannot be checked asks the view to show the hint for that row.
  if (!rows.CanCheck(focused)) return ChecksDone(Taken(TListViewStep::CannotCheckHint, focused));
  TResultList& list = form_.ResultList();
  if (rows.CheckState(focused) == TRowCheck::Checked) {
    list.Uncheck(focused);
  } else {
    list.Check(focused);
  }
  return ChecksDone();
}

TListKeyOutcome TResultPage::KeyDown(const TListKey& key, const TListKeyContext& context) {
  TResultList& list = form_.ResultList();
  // Any key gives a list without a focused row its first row.
  if (list.FocusedRow() < 0 && context.ShownRows > 0) list.SetFocusedRow(0);
  const int focused = list.FocusedRow();
  const int selected = TResultRows(list).SelectedCount();

  // The keypad's digits and point work with Num Lock on; they never start a type-ahead search.
  if (key.Keypad && NoModifier(key)) {
    // A keypad key that KeypadKey does not take falls through to the plain-key handling below.
    const TListKeyOutcome outcome = KeypadKey(key, context, focused);
    if (outcome.Taken) return outcome;
  }
  if (NoModifier(key)) return PlainKey(key, context, focused, selected);
  if (CtrlOnly(key)) return CtrlKey(key, context, focused);
  if (CtrlShiftOnly(key)) return CtrlShiftKey(key, context, focused, selected);
  // Keys with Alt, or with Shift but no Ctrl, are not taken.
  return {};
}

TListKeyOutcome TResultPage::KeypadKey(const TListKey& key, const TListKeyContext& context, int focused) {
  if (key.Name != TListKeyName::Character) return {};
  TResultList& list = form_.ResultList();
  if (key.Char >= '1' && key.Char <= '9') {
    // Digits 1 to 9 toggle that entry of the focused row's group; for example, keypad 3 toggles
    // the third entry.
    if (focused >= 0) list.CheckNthOfSet(TCheckMode::Toggle, focused, key.Char - '0');
    return ChecksDone();
  }
  switch (key.Char) {
    case '0':
      MoveToNextGroup(list, context.ScrollLock, false);
      return Taken();
    case '.':
    case ',':  // the keypad's decimal key in locales with a decimal comma
      MoveToPreviousGroup(list, context.ScrollLock, false);
      return Taken();
    case '-':
    case '+':
      // Plus and minus are taken so that they have no other effect.
      return Taken();
    default:
      return {};
  }
}

TListKeyOutcome TResultPage::PlainKey(const TListKey& key, const TListKeyContext& context, int focused,
                                      int selected) {
  TResultList& list = form_.ResultList();
  const TResultRows rows(list);
  switch (key.Name) {
    case TListKeyName::Return:
      if (focused >= 0) OpenRow(focused);
      return Taken();
    case TListKeyName::Insert:
      return ToggleFocused(focused);
    case TListKeyName::Delete:
      // Delete asks the view to refresh its rows only when the button is enabled and an action
      // actually started.
      if (form_.ResultControls.Enabled(TResultControl::ButtonDelete) && ActionButtonClick(TActionButton::Delete)) {
        return Taken(TListViewStep::RefreshRows);
      }
      return Taken();
    case TListKeyName::Left:
      MoveToPreviousGroup(list, context.ScrollLock, false);
      return Taken();
    case TListKeyName::Right:
      MoveToNextGroup(list, context.ScrollLock, false);
      return Taken();
    case TListKeyName::F2:
      // F2 asks the view to start editing the focused name when the row allows it.
      if (focused >= 0 && rows.CanEdit(focused)) return Taken(TListViewStep::EditName, focused);
      return Taken();
    case TListKeyName::Character:
      break;
    default:
      return {};
  }
  switch (key.Char) {
    case ' ':
      // Several selected rows follow the focused one's new mark.
      if (selected > 1 && focused >= 0) {
        list.CheckSelected(rows.CheckState(focused) == TRowCheck::Checked ? TCheckMode::Uncheck : TCheckMode::Check);
        return ChecksDone();
      }
      return ToggleFocused(focused);
    case '*':
      // '*' and '/' call CheckSet on the focused row, '*' with true and '/' with false.
      if (focused >= 0) list.CheckSet(true, focused);
      return ChecksDone();
    case '/':
      if (focused >= 0) list.CheckSet(false, focused);
      return ChecksDone();
    default:
      return {};
  }
}

TListKeyOutcome TResultPage::CtrlKey(const TListKey& key, const TListKeyContext& context, int focused) {
  TResultList& list = form_.ResultList();
  if (key.Name == TListKeyName::Up || key.Name == TListKeyName::Down) {
    // The focus moves alone; the selection stays where it is.
    if (focused >= 0) {
      // Up from row 0 stays at 0, and Down from the last shown row stays on that row.
      list.SetFocusedRow(std::clamp(focused + (key.Name == TListKeyName::Up ? -1 : 1), 0, context.ShownRows - 1));
    }
    return Taken();
  }
  if (key.Name != TListKeyName::Character) return {};
  switch (key.Char) {
    case 'A':
      SetSelection(list, TSelectionMode::SelectAll);
      return Taken();
    case 'D':
      SetSelection(list, TSelectionMode::SelectNone);
      return Taken();
    case 'I':
      SetSelection(list, TSelectionMode::Invert);
      return Taken();
    case 'G':
      if (focused >= 0) SelectSet(list, focused);
      return Taken();
    case 'C':
      CopySelectedResults(results_);
      return Taken();
    case 'S':
      // A failed export has been reported to the person.
      static_cast<void>(ExportResults(results_, std::nullopt, efByName));
      return Taken();
    default:
      return {};
  }
}

TListKeyOutcome TResultPage::CtrlShiftKey(const TListKey& key, const TListKeyContext& context, int focused,
                                          int selected) {
  TResultList& list = form_.ResultList();
  // The context's CheckMode decides whether the keys below check or uncheck.
  const bool check = context.CheckMode;
  if (const std::optional<int> digit = ShiftedDigit(key)) {
    // 1 to 9 name the entry of the group, 0 the tenth.
    if (focused >= 0) list.CheckNthOfSet(TCheckMode::Toggle, focused, *digit == 0 ? 10 : *digit);
    return ChecksDone();
  }
  if (key.Name == TListKeyName::Up) {
    MoveToPreviousGroup(list, context.ScrollLock, true);
    return Taken();
  }
  if (key.Name == TListKeyName::Down) {
    MoveToNextGroup(list, context.ScrollLock, true);
    return Taken();
  }
  if (key.Name != TListKeyName::Character) return {};
  switch (key.Char) {
    case 'A':
      list.CheckAll(TCheckMode::Check);
      return ChecksDone();
    case 'D':
      list.CheckAll(TCheckMode::Uncheck);
      return ChecksDone();
    case 'C': {
      TListKeyOutcome outcome = Taken(TListViewStep::ShowCheckTab);
      // The check tab is asked for with the opposite of the current check mode.
      outcome.CheckTab = !check;
      return outcome;
    }
    case 'F':
      list.CheckAllButLast(check, selected > 1);
      return ChecksDone();
    case 'L':
      list.CheckAllButFirst(check, selected > 1);
      return ChecksDone();
    case 'G':
      if (focused >= 0) list.CheckSet(check, focused);
      return ChecksDone();
    case 'I':
      // With fewer than two rows selected every row toggles; otherwise only the selected rows
      // toggle.
      if (selected < 2) {
        list.CheckAll(TCheckMode::Toggle);
      } else {
        list.CheckSelected(TCheckMode::Toggle);
      }
      return ChecksDone();
    case 'S':
      // CheckButtonClick shows the count itself, so a plain taken outcome is enough here.
      CheckButtonClick(TCheckButton::Selected, check);
      return Taken();
    case 'B':
      return Taken(TListViewStep::OpenCheckByCriteria);
    case 'P':
      // Every file in the focused file's folder (of the selected rows when several are).
      if (focused >= 0 && focused < list.Count()) {
        CheckByCriteria(list, check, FolderCriteria(list.Item(focused)->Path.view(), selected > 1));
      }
      return ChecksDone();
    default:
      return {};
  }
}

bool HasResultFileExtension(std::string_view path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // The extension must come after the last slash. '/a.b/file' has none, '/x/list.TWR' folds to
  // '.twr' and matches, and 'list.twr.bak' ends in '.bak' and does not match.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
  return FoldCaseUtf8(path.substr(dot)) == ".twr";
}

}  // namespace tw
