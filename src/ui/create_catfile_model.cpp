/*
 * Backs the catalogue dialog with plain fields. The constructors offer the selected and checked
 * choices only when the list has such entries, and the setters ignore values outside the offered
 * range. Options turns the fields into the request for CreateCatfile. A file is needed before OK,
 * so Confirm opens the save dialog when none was chosen.
 */
#include "ui/create_catfile_model.h"

#include "messages/message_catalogue.h"
#include "platform/path_names.h"
#include "results/result_list.h"

namespace tw {

namespace {

// The dialog's own text, unless a language file gave the key one.
std::string CatalogueOr(int key, const char* builtIn) {
  const std::string& text = Str(key);
  return text.empty() ? std::string(builtIn) : text;
}

int SelectedEntries(TResultList& list) {
  // The list stays locked while its entries are walked, and only entries flagged reSelected are
  // counted.
  TResultList::TLockScope lock(list);
  int count = 0;
  for (const TResultEntry* entry : list.Items()) count += entry->Has(reSelected) ? 1 : 0;
  return count;
}

}  // namespace

TCreateCatfileModel::TCreateCatfileModel(int selectedRows, int checkedFiles)
    : SelectedEnabled(selectedRows > 0), CheckedEnabled(checkedFiles > 0) {}

TCreateCatfileModel::TCreateCatfileModel(TResultList& list)
    : TCreateCatfileModel(SelectedEntries(list), list.CheckedCount()) {}

void TCreateCatfileModel::SetEntrySelection(uint8_t selection) {
  // A rejected value leaves EntrySelection unchanged, so a choice that is not offered never
  // reaches the request.
  if (selection == ceSelectedEntries && !SelectedEnabled) return;
  if (selection == ceCheckedEntries && !CheckedEnabled) return;
  if (selection > ceCheckedEntries) return;
  EntrySelection = selection;
}

void TCreateCatfileModel::SetPathMode(uint8_t mode) {
  if (mode <= cpmBelowBase) PathMode = mode;
}

std::string TCreateCatfileModel::FileNameText() const {
  return FileName.empty() ? CatalogueOr(lblCatEFilename, "(点击按钮选择目标)") : FileName;
}

TFileDialogOptions TCreateCatfileModel::SaveDialogOptions() {
  TFileDialogOptions options;
  options.title = CatalogueOr(lblCatFilename, "保存分类文件到") + "...";
  options.filters.push_back(CatalogueOr(lblCatFilter, "Twinsift 分类文件") + " (.twc)|*.twc");
  options.defaultExtension = "twc";
  return options;
}

bool TCreateCatfileModel::ChooseFile(TUserInterface& ui) {
  TFileDialogOptions options = SaveDialogOptions();
  options.initialPath = FileName;
  const std::optional<std::string> chosen = ui.SaveFileDialog(options);
  // A cancelled or empty answer keeps the earlier FileName and reports that no file was chosen.
  if (!chosen || chosen->empty()) return false;
  FileName = *chosen;
  return true;
}

bool TCreateCatfileModel::Confirm(TUserInterface& ui) { return !FileName.empty() || ChooseFile(ui); }

TCatFileOptions TCreateCatfileModel::Options(const std::string& cwd) const {
  TCatFileOptions options;
  options.FileName = FileName;
  options.EntrySelection = EntrySelection;
  // Each check box adds its own bit, so with both unchecked the data flags are zero.
  options.DataFlags = static_cast<uint8_t>((Attributes ? cdfDirAttributes : 0) | (Checksums ? cdfChecksums : 0));
  options.PathMode = PathMode;
  // Only the below-base mode sends a base path, and an empty field there becomes the root.
  if (PathMode == cpmBelowBase) options.BasePath = BasePath.empty() ? "/" : NormaliseFolderPath(BasePath, cwd);
  return options;
}

}  // namespace tw
