#pragma once
// The catalogue dialog without widgets: which entries, which data and which paths go into a
// new catalogue, and where it is written. Made for each use; the window runs CreateCatfile
// with Options() after OK.
#include <cstdint>
#include <string>

#include "catalogue/cat_file_options.h"
#include "platform/user_interface.h"

namespace tw {

class TResultList;

class TCreateCatfileModel {
 public:
  // The choice of selected or checked entries is offered only when there are such entries.
  TCreateCatfileModel(int selectedRows, int checkedFiles);
  // The same, counted in the list.
  explicit TCreateCatfileModel(TResultList& list);

  // A radio button chosen; a choice that is not offered is ignored.
  void SetEntrySelection(uint8_t selection);
  void SetPathMode(uint8_t mode);
  bool BasePathEnabled() const { return PathMode == cpmBelowBase; }

  // What the read-only file field shows: the chosen file, or the hint to choose one.
  std::string FileNameText() const;
  // The button beside the field: the save dialog; true when a file was chosen.
  bool ChooseFile(TUserInterface& ui);
  // OK: without a chosen file the save dialog opens first. False keeps the dialog open.
  bool Confirm(TUserInterface& ui);
  static TFileDialogOptions SaveDialogOptions();

  // The request for CreateCatfile. The base folder is made absolute against cwd (an empty
  // one means the root, so that every path is kept whole).
  TCatFileOptions Options(const std::string& cwd) const;

  bool SelectedEnabled = false;  // RBEntriesSel
  bool CheckedEnabled = false;   // RBEntriesChk
  uint8_t EntrySelection = ceAllEntries;
  bool Attributes = true;  // CBAttributes
  bool Checksums = true;   // CBChecksums
  uint8_t PathMode = cpmNeeded;
  std::string FileName;  // empty until a file was chosen
  std::string BasePath = "/mnt/foo";
};

}  // namespace tw
