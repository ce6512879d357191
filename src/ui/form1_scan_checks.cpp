/*
 * Runs the checks that StartScan makes before a scan starts: that a criterion is chosen, that
 * there is an active fresh entry, the size bounds, the archive and content restrictions, the exact
 * size, and a walk over both lists. The walk writes normalised texts back into the lists and
 * collects existing folders and readable catalogues or archives. With the user's OK it deletes
 * missing entries or marks unreadable files dsArchiveIgnore. The collected items are then compared
 * in pairs for duplicates and nesting. Every refusal points the window at the page and entry
 * concerned and returns false.
 */
#include "ui/form1.h"

#include <vector>

#include "catalogue/tw_catfile.h"
#include "catalogue/zip_reader.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/delphi_format.h"
#include "ui/form1_internal.h"

namespace tw {

using namespace form1_internal;

namespace {

// Only csCannotOpen puts the system error into the text; if formatting fails, the plain message is
// used.
std::string CatalogueFailureReason(int status, uint32_t error) {
  switch (status) {
    case csCannotOpen: {
      std::string text;
      if (TryFormat(Str(strImportFailedIO), std::initializer_list<TFormatArg>{error}, text)) return text;
      return Str(strImportFailedIO);
    }
    case csEmpty:
      return Str(strImportFailedEmpty);
    case csInvalidHeader:
      return Str(strImportFailedInvalidHeader);
    case csNotSupported:
      return Str(strImportFailedNotSupported);
    default:
      return Str(strImportFailedOtherError);
  }
}

}  // namespace

// ---------------------------------------------------------------- scan-start checks

bool TForm1::CheckNoCriterion() {
  // With no criterion, Yes starts anyway and first brings back the main page.
  if (Comp.AnyChecked()) return true;
  ScanControl.PointAt(pgCompOptions, "CBFilename");
  if (AskMsg(askNoCriterionSelected, idYes) != idYes) return false;
  ScanControl.SetActivePage(pgTwinsift);
  return true;
}

// Always refuses, even after the user adds a folder through the dialog, so the scan has to be
// started again.
bool TForm1::CheckFreshList() {
  if (CLBoxFo.HasActiveFreshEntry()) return true;
  ScanControl.PointAt(pgScanOptions, "ButtonAddFo");
  if (AskMsg(askNoFolderSelected, idNo) == idYes) ButtonAddFoClick();
  return false;
}

// Both fields are checked before their range, and the first failure short-circuits the rest.
bool TForm1::CheckSizeLimits() {
  if (ScanOptions.Checked(TScanRadio::RBIgnoreFilesize)) return true;
  const TShowField show = ShowOnPage(pgScanOptions);
  return ScanOptions.EditSizeBounds([&show](TSizeEdit& lower, TComboBox& lowerUnit, TSizeEdit& upper,
                                            TComboBox& upperUnit) {
    return CheckSizeField(lower, lowerUnit, false, 0, show) && CheckSizeField(upper, upperUnit, false, 0, show) &&
           CheckSizeRange(lower, lowerUnit, upper, upperUnit, show);
  });
}

// Scanning archives alongside content comparison is allowed only for a complete fingerprint
// comparison.
bool TForm1::CheckArchiveRestriction() {
  if (!ScanOptions.Checked(TScanBox::CBScanArchives) || !Comp.Checked(TCompBox::CBContent)) return true;
  const TContentCriterion& content = Comp.ContentCriterion();
  if (content.Range == crComplete && content.Methods == cmFingerprint) return true;
  ScanControl.PointAt(pgScanOptions, "CBScanArchives");
  ShowMsg(msgZipFileRestrictions);
  return false;
}

bool TForm1::CheckExactSize() {
  // A complete content comparison passes only with an exact size criterion (Tolerant 0); otherwise
  // the user decides, and OK goes on.
  if (!Comp.Checked(TCompBox::CBContent) || Comp.ContentCriterion().Range != crComplete) return true;
  if (Comp.Checked(TCompBox::CBSize) && Comp.SizeCriterion().Tolerant == 0) return true;
  ScanControl.PointAt(pgCompOptions, "BtnContent");
  return AskMsg(askUseExactSizeComp, idOK) == idOK;
}

void TForm1::PointAt(TFolderList& list, int index) {
  ScanControl.SetActivePage(pgScanOptions);
  SelectFolderEntry(list, index);
}

bool TForm1::CheckSourceLists() {
  std::vector<TCollected> folders;
  std::vector<TCollected> sources;
  for (TFolderList* list : {&CLBoxFo, &ClBoxFo2}) {
    // i is not incremented here: CheckSourceEntry either advances it or deletes the entry at i, so
    // the loop always ends.
    for (int i = 0; i < list->Count();) {
      if (!CheckSourceEntry(*list, i, folders, sources)) return false;
    }
  }
  return CheckFolderConflicts(folders) && CheckSourceConflicts(sources);
}

// Advances index past the entry, or leaves it where it is when the entry was removed.
bool TForm1::CheckSourceEntry(TFolderList& list, int& index, std::vector<TCollected>& folders,
                              std::vector<TCollected>& sources) {
  // The conflicts below compare texts: an entry put into the list directly must read as
  // one that came in through Insert.
  TFolderEntry& listed = list.Items[static_cast<size_t>(index)];
  // Written back into the list, so the stored text changes even if the scan does not start.
  listed.Text = NormalisedFolderText(listed.Text);
  const TFolderEntry entry = listed;
  switch (entry.State) {
    case dsIgnore:
    case dsArchiveIgnore:
      ++index;
      return true;
    case dsArchive:
      return CheckArchiveEntry(list, index, sources);
    default:
      break;
  }
  if (IsExistingFolder(entry.Text)) {
    folders.push_back({&list, index, entry.State, entry.Text});
    ++index;
    return true;
  }
  PointAt(list, index);
  // OK removes the missing folder and continues, with index now on the next entry; any other
  // answer stops the start.
  if (AskMsgFmt(askDirNotFound, {entry.Text}, idCancel) != idOK) return false;
  list.Delete(index);
  EnableRemoveButtons();
  return true;
}

bool TForm1::CheckArchiveEntry(TFolderList& list, int& index, std::vector<TCollected>& sources) {
  const std::string path = list.Items[static_cast<size_t>(index)].Text;
  if (!IsExistingFile(path)) {
    PointAt(list, index);
    if (AskMsgFmt(askCatNotFound, {path}, idCancel) != idOK) return false;
    list.Delete(index);
    EnableRemoveButtons();
    return true;
  }
  const std::string extension = LowerExtension(path);
  const TContentCriterion& content = Comp.ContentCriterion();
  const bool fingerprintOnly = content.Range == crComplete && content.Methods == cmFingerprint;
  if (extension == ".twc") {
    TTwCatfile catalogue;
    const int status = catalogue.OpenRead(path);
    // After OK, a catalogue that cannot be read stays listed but is marked dsArchiveIgnore and is
    // not collected.
    if (status != csReady) {
      const std::string reason = CatalogueFailureReason(status, catalogue.LastError());
      PointAt(list, index);
      if (AskMsgFmt(msgFileNotScannedReason, {path, reason}, idCancel) != idOK) return false;
      list.Items[static_cast<size_t>(index)].State = dsArchiveIgnore;
      ++index;
      return true;
    }
    // With content comparison, a catalogue must have checksums, and those allow only a complete
    // range without byte-by-byte.
    if (Comp.Checked(TCompBox::CBContent)) {
      const bool checksums = (catalogue.Header().Flags & cfChecksums) != 0;
      if (checksums && (content.Range != crComplete || (content.Methods & cmByteByByte) != 0)) {
        PointAt(list, index);
        ShowMsg(msgCatFileRestrictions);
        return false;
      }
      if (!checksums) {
        PointAt(list, index);
        ShowMsgFmt(msgCatFileNoChecksums, {path});
        return false;
      }
    }
  } else if (extension == ".zip") {
    TZipReader archive;
    if (!archive.Open(path)) {
      PointAt(list, index);
      if (AskMsgFmt(msgFileNotScanned, {path}, idCancel) != idOK) return false;
      list.Items[static_cast<size_t>(index)].State = dsArchiveIgnore;
      ++index;
      return true;
    }
    if (Comp.Checked(TCompBox::CBContent) && !fingerprintOnly) {
      PointAt(list, index);
      ShowMsg(msgZipFileRestrictions);
      return false;
    }
  } else {
    PointAt(list, index);
    // Any other extension is refused: "x.rar" shows "*.rar", and a name without an extension shows
    // "*".
    ShowMsgFmt(msgFileTypeNotSupported, {"*" + extension});
    return false;
  }
  sources.push_back({&list, index, dsArchive, path});
  ++index;
  return true;
}

// Every pair is compared. A shared text is an error within one list; across lists it is allowed
// only when exactly one side is dsExclude. Exclusions are never reported as nested. Positions are
// shown counted from 1.
bool TForm1::CheckFolderConflicts(const std::vector<TCollected>& folders) {
  for (size_t i = 0; i < folders.size(); ++i) {
    for (size_t j = i + 1; j < folders.size(); ++j) {
      const TCollected& a = folders[i];
      const TCollected& b = folders[j];
      const auto pointAtBoth = [&] {
        PointAt(*a.List, a.Index);
        PointAt(*b.List, b.Index);
      };
      if (a.Text == b.Text) {
        const bool sameList = a.List == b.List;
        if (!sameList && ((a.State == dsExclude) != (b.State == dsExclude))) continue;
        pointAtBoth();
        ShowMsgFmt(sameList ? msgDuplicateFolderSameList : msgDuplicateFolder, {a.Text});
        return false;
      }
      if (a.State == dsRecursive && b.State != dsExclude && FolderLiesInside(b.Text, a.Text) &&
          !CoveredByExclusion(*a.List, b.Text)) {
        pointAtBoth();
        ShowMsgFmt(msgFolderIsSubdirOfAnother, {b.Text, a.Text, a.Index + 1});
        return false;
      }
      if (b.State == dsRecursive && a.State != dsExclude && FolderLiesInside(a.Text, b.Text) &&
          !CoveredByExclusion(*b.List, a.Text)) {
        pointAtBoth();
        ShowMsgFmt(msgFolderIsSubdirOfAnother, {a.Text, b.Text, b.Index + 1});
        return false;
      }
    }
  }
  return true;
}

// The same file in both lists stops the start. Within one list the earlier entry is deleted and
// later indexes of that list are shifted: copies at 1 and 4 leave one at 3. The nulled entry lies
// behind the outer loop, so it is never compared again.
bool TForm1::CheckSourceConflicts(std::vector<TCollected>& sources) {
  for (size_t i = 0; i < sources.size(); ++i) {
    for (size_t j = i + 1; j < sources.size(); ++j) {
      if (sources[i].Text != sources[j].Text) continue;
      if (sources[i].List != sources[j].List) {
        PointAt(*sources[i].List, sources[i].Index);
        PointAt(*sources[j].List, sources[j].Index);
        ShowMsgFmt(msgDuplicateCatfile, {sources[i].Text});
        return false;
      }
      // The same archive twice in one list would only be read twice: drop the earlier one.
      TFolderList& list = *sources[i].List;
      const int removed = sources[i].Index;
      list.Delete(removed);
      for (auto& other : sources) {
        if (other.List == &list && other.Index > removed) --other.Index;
      }
      sources[i].List = nullptr;
      break;
    }
  }
  return true;
}

}  // namespace tw
