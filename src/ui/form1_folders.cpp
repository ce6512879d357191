/*
 * Manages the window's two folder lists, CLBoxFo and ClBoxFo2: it adds folders and catalogue or
 * archive files from buttons, dialogs and drops, and it removes, moves, re-states and clears
 * entries. Every addition first normalises the text and checks that the path exists. Folder
 * additions are then compared with the entries of both lists, so a duplicate is refused or
 * replaced and a recursive folder nested in another has its state lowered. Each insertion goes
 * through InsertEntry. Each mutating method opens a TFormChangeBatch, so nested calls give
 * observers a single notice once the outermost batch closes.
 */
#include "ui/form1.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/user_interface.h"
#include "ui/dir_list_entries.h"
#include "ui/form1_internal.h"

namespace tw {

using namespace form1_internal;

namespace {

// Keeps the text up to and including the last slash, so "/a/b/c.twc" gives "/a/b/"; a path with no
// slash gives an empty string.
std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// ---------------------------------------------------------------- folder lists

TFolderList& TForm1::OtherList(TFolderList& list) { return &list == &CLBoxFo ? ClBoxFo2 : CLBoxFo; }

// An index out of range does nothing. Clearing the other list's selection keeps a selection in at
// most one list, which ButtonAddFoClick and ButtonRemoveFoClick rely on when they look at CLBoxFo
// first.
void TForm1::SelectFolderEntry(TFolderList& list, int index) {
  if (index < 0 || index >= list.Count()) return;
  list.Select(index);
  OtherList(list).ItemIndex = -1;
  notifier_.Changed(fcFolders);
}

void TForm1::InsertEntry(TFolderList& list, std::string text, int position, TDirState state) {
  // A negative position or one past the end appends: with 3 entries, position 7 becomes 3.
  if (position < 0 || position > list.Count()) position = list.Count();
  TFormChangeBatch batch(notifier_, fcFolders | fcState);
  list.Insert(position, {std::move(text), state});
  list.TopIndex = position;
  ButtonRemoveFo.Enabled = true;
  // An existing selection is kept; only a list with none selects the new entry.
  if (list.ItemIndex < 0) SelectFolderEntry(list, position);
}

bool TForm1::AddFolder(TFolderList& list, std::string path, int position, TIfListed ifListed, TDirState state) {
  // Comparisons below match texts exactly, so the path is normalised before the existence test and
  // the scans.
  path = NormalisedFolderText(path);
  if (!IsExistingFolder(path)) {
    ShowMsgFmt(msgDirNotFound, {path});
    return false;
  }
  TFormChangeBatch batch(notifier_, fcFolders);
  // Only states up to dsIgnore take part in the duplicate and nesting scans of both lists.
  if (state <= dsIgnore) {
    for (TFolderList* other : {&CLBoxFo, &ClBoxFo2}) {
      for (int i = 0; i < other->Count(); ++i) {
        const TFolderEntry& e = other->Items[static_cast<size_t>(i)];
        const bool bothActive = IsActiveState(e.State) && IsActiveState(state);
        // The same text always matches in the target list, but in the other list it matches only
        // when both states are active. Refuse stops the addition; otherwise the old entry is
        // deleted and the scan moves on to the next list.
        if (IsFolderState(e.State) && e.Text == path && (bothActive || other == &list)) {
          if (ifListed == TIfListed::Refuse) {
            ShowMsgFmt(msgAlreadyInList, {path});
            return false;
          }
          other->Delete(i);
          break;
        }
        // Take an existing recursive "/data/" with "/photos/" not excluded in its list. Adding
        // "/data/photos/" then selects "/data/", reports it and still inserts the new folder, but
        // as dsIgnore.
        if (e.State == dsRecursive && state <= dsRecursive && FolderLiesInside(path, e.Text) &&
            !CoveredByExclusion(*other, path)) {
          SelectFolderEntry(*other, i);
          ShowMsgFmt(msgNewFolderIsSubdirOfExisting, {path, e.Text});
          state = dsIgnore;
          break;
        }
        // The reverse case: when the new recursive folder contains an existing entry, the new one
        // drops to dsSimple. Once the state has changed, this branch cannot fire again for a later
        // entry.
        if (state == dsRecursive && e.State <= dsRecursive && FolderLiesInside(e.Text, path) &&
            !CoveredByExclusion(list, e.Text)) {
          SelectFolderEntry(*other, i);
          ShowMsgFmt(msgExistingFolderIsSubdirOfNew, {e.Text, path});
          state = dsSimple;
        }
      }
    }
  }
  // Lowered entries are still inserted; the method reports false only for a missing path or a
  // refused duplicate.
  InsertEntry(list, std::move(path), position, state);
  return true;
}

// Removes every entry with the same text from both lists, whatever its state, and then inserts one
// fresh entry. Each removal ahead of the position in the target list moves the position back by
// one. With [A, P, B], position 3 and P added, P is removed and the position becomes 2, so P lands
// after B.
bool TForm1::AddCatFile(TFolderList& list, const std::string& typed, int position, TIfListed ifListed,
                        TDirState state) {
  const std::string path = NormalisedFolderText(typed);
  if (!IsExistingFile(path)) {
    ShowMsgFmt(msgCatNotFound, {path});
    return false;
  }
  TFormChangeBatch batch(notifier_, fcFolders);
  const bool listed = CLBoxFo.IndexOf(path) >= 0 || ClBoxFo2.IndexOf(path) >= 0;
  if (listed && ifListed == TIfListed::Refuse) {
    ShowMsgFmt(msgAlreadyInList, {path});
    return false;
  }
  for (TFolderList* other : {&CLBoxFo, &ClBoxFo2}) {
    // IndexOf is asked again after each delete, so repeated copies in one list all go.
    for (int i = other->IndexOf(path); i >= 0; i = other->IndexOf(path)) {
      if (other == &list && i < position) --position;
      other->Delete(i);
    }
  }
  InsertEntry(list, path, position, state);
  return true;
}

namespace {

// A dropped symbolic link stands for what it points at, as a shortcut file does elsewhere.
std::string ResolveDroppedPath(const std::string& path) {
  struct stat st {};
  // lstat examines the link itself rather than its target. Non-links and paths that cannot be
  // examined come back unchanged, and so does a link that realpath cannot resolve.
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// The extension is lower-cased first, so "A.ZIP" counts as an archive.
bool IsCatalogueOrArchiveName(const std::string& path) {
  const std::string extension = LowerExtension(path);
  return extension == ".twc" || extension == ".zip";
}

}  // namespace

// Uses the same tests as AddDroppedPath, so an accepted path is one that AddDroppedPath will try
// to add. Adding can still fail, for example on a duplicate.
bool TForm1::CanAcceptDroppedPath(const std::string& path) {
  const std::string target = ResolveDroppedPath(path);
  if (IsExistingFolder(target)) return true;
  return IsExistingFile(target) && IsCatalogueOrArchiveName(target);
}

bool TForm1::AddDroppedPath(TFolderList& list, const std::string& path, int position, int dropMode) {
  const std::string target = ResolveDroppedPath(path);
  if (IsExistingFolder(target)) {
    // Only dmExclude gives an excluded folder; every other drop mode adds it as recursive.
    // Duplicates are refused.
    return AddFolder(list, target, position, TIfListed::Refuse, dropMode == dmExclude ? dsExclude : dsRecursive);
  }
  if (IsExistingFile(target) && IsCatalogueOrArchiveName(target)) {
    return AddCatFile(list, target, position, TIfListed::Refuse, dsArchive);
  }
  return false;
}

// The dialog is preset from the selection, with CLBoxFo taking priority; list 1 means ClBoxFo2.
// The selected entry's state is copied only when it is a folder state.
void TForm1::ButtonAddFoClick() {
  TFolderChoice preset;
  const TFolderEntry* selected = nullptr;
  if (CLBoxFo.ItemIndex >= 0 && CLBoxFo.ItemIndex < CLBoxFo.Count()) {
    selected = &CLBoxFo.Items[static_cast<size_t>(CLBoxFo.ItemIndex)];
  } else if (ClBoxFo2.ItemIndex >= 0 && ClBoxFo2.ItemIndex < ClBoxFo2.Count()) {
    preset.list = 1;
    selected = &ClBoxFo2.Items[static_cast<size_t>(ClBoxFo2.ItemIndex)];
  }
  if (selected != nullptr) {
    preset.folder = selected->Text;
    if (IsFolderState(selected->State)) preset.state = selected->State;
  }
  AddFolderByDialog(preset);
}

// list 1 means ClBoxFo2 and 0 means CLBoxFo, matching what AddFolderByDialog reads back.
void TForm1::FolderListEmptyDblClick(TFolderList& list) {
  TFolderChoice preset;
  preset.list = &list == &ClBoxFo2 ? 1 : 0;
  AddFolderByDialog(preset);
}

void TForm1::AddFolderByDialog(const TFolderChoice& preset) {
  const std::optional<TFolderChoice> choice = ui_.ChooseFolderToAdd(Str(lblAddFolderCpt), preset);
  // A cancelled dialog or an empty folder adds nothing.
  if (!choice || choice->folder.empty()) return;
  // The dialog offers folder states only; anything else falls back to recursive.
  const TDirState state = choice->state >= dsSimple && choice->state <= dsIgnore ? static_cast<TDirState>(choice->state)
                                                                                 : dsRecursive;
  // Any list value other than 1 goes to CLBoxFo.
  AddFolder(choice->list == 1 ? ClBoxFo2 : CLBoxFo, choice->folder, kAtEnd, TIfListed::Refuse, state);
}

// Only the dialog's starting folder depends on the lists; the chosen file always goes to ClBoxFo2.
void TForm1::ButtonAddCatClick() {
  const TFolderEntry* selected = nullptr;
  if (CLBoxFo.ItemIndex >= 0 && CLBoxFo.ItemIndex < CLBoxFo.Count()) {
    selected = &CLBoxFo.Items[static_cast<size_t>(CLBoxFo.ItemIndex)];
  } else if (ClBoxFo2.ItemIndex >= 0 && ClBoxFo2.ItemIndex < ClBoxFo2.Count()) {
    selected = &ClBoxFo2.Items[static_cast<size_t>(ClBoxFo2.ItemIndex)];
  }
  const auto lastSource = [](const TFolderList& list) -> const TFolderEntry* {
    for (auto it = list.Items.rbegin(); it != list.Items.rend(); ++it) {
      if (!IsFolderState(it->State)) return &*it;
    }
    return nullptr;
  };
  const TFolderEntry* from = selected;
  // If the selection is a folder or there is none, the start is the last non-folder entry of
  // CLBoxFo. ClBoxFo2's last one is used only when nothing was selected and CLBoxFo has no such
  // entry.
  if (from == nullptr || IsFolderState(from->State)) {
    if (const TFolderEntry* fresh = lastSource(CLBoxFo)) {
      from = fresh;
    } else if (selected == nullptr) {
      from = lastSource(ClBoxFo2);
    }
  }
  TFileDialogOptions options;
  options.title = Str(lblAddCatfileCpt);
  options.filters = {Str(lblAllSupportedFilter) + " (*.twc, *.zip)|*.twc;*.zip",
                     Str(lblCatFilter) + " (.twc)|*.twc", Str(lblArchiveFilter) + "|*.zip"};
  if (from != nullptr) options.initialPath = FolderPart(from->Text);
  const std::optional<std::string> file = ui_.OpenFileDialog(options);
  if (!file || file->empty()) return;
  AddCatFile(ClBoxFo2, *file, kAtEnd, TIfListed::Refuse, dsArchive);
}

// One click removes only the selected entry of the first list that has a selection. With no
// selection it removes nothing, but it selects the first entry so that the next click removes it.
void TForm1::ButtonRemoveFoClick() {
  TFormChangeBatch batch(notifier_, fcFolders);
  for (TFolderList* list : {&CLBoxFo, &ClBoxFo2}) {
    if (list->ItemIndex >= 0 && list->ItemIndex < list->Count()) {
      list->Delete(list->ItemIndex);
      EnableRemoveButtons();
      return;
    }
  }
  if (!CLBoxFo.Empty()) {
    SelectFolderEntry(CLBoxFo, 0);
  } else if (!ClBoxFo2.Empty()) {
    SelectFolderEntry(ClBoxFo2, 0);
  }
  EnableRemoveButtons();
}

// NextFolderState decides the next state in either direction; the hint text follows the new state.
void TForm1::StepFolderState(TFolderList& list, int index, bool forward) {
  if (index < 0 || index >= list.Count()) return;
  TFormChangeBatch batch(notifier_, fcFolders);
  TFolderEntry& entry = list.Items[static_cast<size_t>(index)];
  entry.State = NextFolderState(entry.State, forward);
  FolderStateHint = Str(StateHintIndex(entry.State));
}

void TForm1::MoveFolderEntry(TFolderList& from, int index, TFolderList& to, int position) {
  if (index < 0 || index >= from.Count()) return;
  TFormChangeBatch batch(notifier_, fcFolders);
  // The entry is copied because Delete would leave a reference to it dangling.
  TFolderEntry entry = from.Items[static_cast<size_t>(index)];
  from.Delete(index);
  // The deletion shifts later rows up. Moving A from 0 to 3 in [A,B,C,D] gives [B,C,D] and
  // position 2, so the result is [B,C,A,D].
  if (&from == &to && position > index) --position;
  InsertEntry(to, std::move(entry.Text), position, entry.State);
  EnableRemoveButtons();
}

void TForm1::MoveDroppedFolderEntry(TFolderList& from, int index, TFolderList& to, int position, bool rightButton) {
  if (index < 0 || index >= from.Count()) return;
  TFormChangeBatch batch(notifier_, fcFolders);
  // The dropped state is worked out from the entry's state before the move.
  const TDirState state = DroppedEntryState(from.Items[static_cast<size_t>(index)].State, rightButton);
  // landing repeats the shift that MoveFolderEntry applies. An append, for example position -1,
  // lands past the range, so it is mapped to the last row.
  int landing = position;
  if (&from == &to && landing > index) --landing;
  MoveFolderEntry(from, index, to, position);
  if (landing < 0 || landing >= to.Count()) landing = to.Count() - 1;
  to.Items[static_cast<size_t>(landing)].State = state;
}

void TForm1::InsertDroppedEntries(TFolderList& list, const std::vector<TFolderEntry>& entries, int position,
                                  bool rightButton) {
  TFormChangeBatch batch(notifier_, fcFolders);
  for (const TFolderEntry& entry : entries) {
    InsertEntry(list, entry.Text, position, DroppedEntryState(entry.State, rightButton));
    // Counting up keeps the dropped order. A negative position appends each entry, which keeps the
    // order as well.
    if (position >= 0) ++position;
  }
}

void TForm1::ClearFolderList(TFolderList& list) {
  TFormChangeBatch batch(notifier_, fcFolders);
  list.Clear();
  EnableRemoveButtons();
}

// Folder states become dsIgnore and archives become dsArchiveIgnore; other states are left as they
// are.
void TForm1::DeactivateFolders(TFolderList& list) {
  TFormChangeBatch batch(notifier_, fcFolders);
  for (auto& entry : list.Items) {
    if (IsFolderState(entry.State)) entry.State = dsIgnore;
    // Catalogues and archives go to their own inactive state: the folder one would turn
    // them into folders to walk.
    if (entry.State == dsArchive) entry.State = dsArchiveIgnore;
  }
}

}  // namespace tw
