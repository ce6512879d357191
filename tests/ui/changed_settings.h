/*
 * Sets one form and its window settings to fixed values, so a settings test can save them and
 * compare what loads back. Each criterion is changed by reading its current record, editing some
 * fields and writing the record back.
 */
#pragma once
// One window model with every stored value changed, for the settings tests: the file written
// from it (settings_file_fixtures.h) and the model read back from that file.
#include "ui/form1.h"
#include "ui/settings_values.h"

namespace tw::testing {

// Every stored value away from its default; the size fields show what loading them shows.
inline void ChangeEverything(TForm1& f, TWindowSettings& w) {
  f.Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
  f.Comp.SetChecked(TCompBox::CBFilename, true);
  f.Comp.SetChecked(TCompBox::CBSize, false);
  f.Comp.SetChecked(TCompBox::CBDate, true);
  f.Comp.SetChecked(TCompBox::CBContent, true);
  // Read-modify-write keeps the fields of each criterion record that are not set here.
  TNameCriterion nameRecord = f.Comp.NameCriterion();
  nameRecord.Mode = nmFirstChars;
  nameRecord.N1 = 5;
  nameRecord.C = 'x';
  f.Comp.SetCriterion(nameRecord);
  TSizeCriterion sizeRecord = f.Comp.SizeCriterion();
  sizeRecord.Tolerant = 1;
  // This value and N2 below lie above 32 bits, so they check that 64-bit counts survive the file.
  sizeRecord.Tolerance = 1ull << 40;
  f.Comp.SetCriterion(sizeRecord);
  TDateCriterion dateRecord = f.Comp.DateCriterion();
  dateRecord.Parts = dpDay | dpYear;
  // A negative day tolerance is stored as it stands.
  dateRecord.ToleranceDays = -3;
  f.Comp.SetCriterion(dateRecord);
  TContentCriterion contentRecord = f.Comp.ContentCriterion();
  contentRecord.Range = crNToN;
  contentRecord.N1 = 100;
  contentRecord.N2 = 1ull << 33;
  f.Comp.SetCriterion(contentRecord);
  f.ScanOptions.Check(TScanRadio::RBLimitToAttributes);
  f.ScanOptions.SetChecked(TScanBox::CheckBoxReadOnly, true);
  f.ScanOptions.SetChecked(TScanBox::CheckBoxHidden, true);
  f.ScanOptions.SetChecked(TScanBox::CheckBoxArchive, true);
  f.ScanOptions.SetChecked(TScanBox::CheckBoxSystem, false);
  f.ScanOptions.Check(TScanRadio::RBExcludeFilesize);
  // Each bound's byte count equals its text taken in its unit, for example "3" in unit 2 gives 3
  // << 20 = 3,145,728 bytes.
  f.ScanOptions.SetSizeBound(TSizeBound::Lower, 3ull << 20, "3", 2);
  f.ScanOptions.SetSizeBound(TSizeBound::Upper, 7ull << 30, "7", 3);
  f.ScanOptions.SetChecked(TScanBox::CBScanArchives, true);
  // A non-ASCII folder name checks that UTF-8 paths are written and read back intact.
  f.CLBoxFo.Insert(-1, TFolderEntry{"/data/照片/", dsSimple});
  f.ClBoxFo2.Insert(-1, TFolderEntry{"/media/disc.twc", dsArchiveIgnore});
  f.ScanOptions.AddMask(TMaskListId::CLBoxLiMa, "*.jpg", false);
  f.ScanOptions.AddMask(TMaskListId::CLBoxLiMa, "*.png", true);
  // The exclude list is emptied first so that it holds only the next mask, whose quote and
  // backslash test how the file escapes text.
  f.ScanOptions.ClearMasks(TMaskListId::CLBoxExMa);
  f.ScanOptions.AddMask(TMaskListId::CLBoxExMa, "*.\"q\\", true);
  f.Common.SetChecked(TCommonBox::CheckBoxStatus, true);
  f.Common.SetChecked(TCommonBox::CBFindEmptyDirs, false);
  f.Common.SetChecked(TCommonBox::CBHideExtensions, false);
  f.Common.SetComboIndex(TCommonCombo::CBFilesizeDisplayUnit, 2);
  f.Common.SetChecked(TCommonBox::CBDisplaySecs, true);
  f.Common.SetChecked(TCommonBox::CBAltPathShortening, true);
  f.Common.SetChecked(TCommonBox::CBSaveWindowPos, true);
  f.Common.SetChecked(TCommonBox::CBSaveResultListColumns, true);
  f.Common.SetChecked(TCommonBox::CBRegFiletypes, false);
  w.WindowState = wsMaximized;
  w.Bounds = {40, 30, 800, 600};
  w.ResultFont = {"DejaVu Sans", fsBold | fsItalic, 11};
  w.ListColours = {0x00FFEEDD, kDefaultListColour, 0x00000080, 0x00123456};
  w.Columns.Order = {4, 0, 1, 2, 3};
  w.Columns.Widths = {200, 10, 65535, 84, 76};
  w.CheckByCriteriaDialogExists = true;
  // Two file masks and one path mask, so that both recent lists load back in order.
  w.RecentFileMasks = {"*.tmp", "~*"};
  w.RecentPathMasks = {"*/cache/*"};
  w.RegFiletypes = 0x0A;
  w.LanguageId = 1031;
}

}  // namespace tw::testing
