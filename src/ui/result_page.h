#pragma once
// The result page without widgets: its check and action buttons and the keys of the result
// list. A front end maps its own key event to a TListKey, asks KeyDown, and does the one
// thing the answer leaves to the view (the rename editor, a hint, the check tab, a dialog).
// Everything the key changes in the list, the selection, the focus or the files is done
// here, through the model.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "results/catfile_creator.h"
#include "results/file_actions.h"
#include "results/result_file.h"
#include "ui/result_rows.h"

namespace tw {

class TForm1;

// The buttons of the check tool bar, in their order on the page.
enum class TCheckButton : uint8_t { All = 0, Selected = 1, First = 2, Last = 3 };
// The buttons of the action tool bar, in their order on the page.
enum class TActionButton : uint8_t { Move = 0, Recycle = 1, Delete = 2, Replace = 3 };

// Keys of the result list that have a name rather than a character.
enum class TListKeyName : uint8_t { Character, Return, Insert, Delete, Left, Right, Up, Down, F2, F11, Escape, Other };

// A key as the list sees it, whatever toolkit reported it.
struct TListKey {
  TListKeyName Name = TListKeyName::Other;
  // Character keys: the character the key stands for, letters in upper case ('A', '7', '*',
  // ' '). With Shift held a digit key may arrive as its symbol ('!' for 1): both count.
  char Char = 0;
  bool Ctrl = false;
  bool Shift = false;
  bool Alt = false;
  bool Keypad = false;  // a key of the numeric keypad
};

// What the view knows that the model does not.
struct TListKeyContext {
  bool CheckMode = true;    // the check tab is chosen rather than the uncheck tab
  bool ScrollLock = false;  // moving between groups keeps the focused row's height
  int ShownRows = 0;        // rows the view shows; a running scan may have added more
};

// What the view has to do after a key.
enum class TListViewStep : uint8_t {
  None,
  EditName,             // open the rename editor on Row
  CannotCheckHint,      // Row is a catalogue or archive entry that was to be checked
  ShowCheckTab,         // choose the check tab (CheckTab) or the uncheck tab
  OpenCheckByCriteria,  // the check-by-criteria dialog, as its button opens it
  RefreshRows,          // files were acted on: rows may have gone
};

struct TListKeyOutcome {
  bool Taken = false;  // false: the view handles the key as it would without the list's rules
  TListViewStep Next = TListViewStep::None;
  int Row = -1;
  bool CheckTab = true;
  bool operator==(const TListKeyOutcome&) const = default;
};

// The list's pop-up menu as the page offers it: the rows' items, those that need a host
// only with the host, and nothing that changes the list while work is running.
struct TResultMenuState : TListMenuState {
  bool Import = false;
  bool operator==(const TResultMenuState&) const = default;
};

// Ctrl keys the list takes from anywhere on the result page, not only with the focus.
bool IsPageWideListKey(const TListKey& key);

// Checks the group-by radio button that shows key, the others cleared, without sorting.
void CheckGroupRadio(TForm1& form, uint8_t key);

// ".twr" in any letter case ends the name (the file part, not a folder's): what a dropped
// file and a program argument must have to be taken as a result list.
bool HasResultFileExtension(std::string_view path);
// The one way to sort the list, for the group-by buttons, the column headers and the
// script: after a regroup the radio button of the new group key is checked. ui shows the
// wait cursor (may be null). False when the list refused the key and nothing changed.
bool SortResults(TForm1& form, uint8_t key, bool regroup, TUserInterface* ui);

class TResultPage {
 public:
  // actions and catfiles may be null in a build without them: what needs them does nothing.
  TResultPage(TForm1& form, TResultFileHost& results, TFileActionHost* actions, TCatfileHost* catfiles = nullptr)
      : form_(form), results_(results), actions_(actions), catfiles_(catfiles) {}

  // The status line shows the checked count and size, unless work is running.
  void ShowCheckedCount();
  // check: the check tab is chosen. Refreshes the status line.
  void CheckButtonClick(TCheckButton which, bool check);
  // Asks as the buttons do; false when nothing ran (busy, or no file actions).
  bool ActionButtonClick(TActionButton which);
  TListKeyOutcome KeyDown(const TListKey& key, const TListKeyContext& context);
  // row: the row under the mouse, -1 when the mouse is not on a row.
  TResultMenuState MenuState(int row, bool shiftHeld) const;
  // Enter or a double click on a row: files on disk open with the desktop's program.
  void OpenRow(int row);
  // Files dropped on the list: exactly one result file (not a folder) is loaded; anything
  // else is refused with a message. True when a list was loaded.
  bool DropFiles(const std::vector<std::string>& paths);
  // A group-by radio button (tag: rkName .. rkDupeSet); Shift asks the name and path buttons
  // for the lengths, a right click sorts descending.
  bool GroupRadioClick(uint8_t tag, bool shift, bool rightClick, TUserInterface* ui);
  // A column header sorts within the groups; not while work is running.
  bool HeaderClick(int column, bool shift, TUserInterface* ui);

 private:
  TListKeyOutcome KeypadKey(const TListKey& key, const TListKeyContext& context, int focused);
  TListKeyOutcome PlainKey(const TListKey& key, const TListKeyContext& context, int focused, int selected);
  TListKeyOutcome CtrlKey(const TListKey& key, const TListKeyContext& context, int focused);
  TListKeyOutcome CtrlShiftKey(const TListKey& key, const TListKeyContext& context, int focused, int selected);
  // Space and Insert on one row; a catalogue or archive entry asks for the hint instead.
  TListKeyOutcome ToggleFocused(int focused);
  TListKeyOutcome ChecksDone(TListKeyOutcome outcome = {true});

  TForm1& form_;
  TResultFileHost& results_;
  TFileActionHost* actions_;
  TCatfileHost* catfiles_;
};

}  // namespace tw
