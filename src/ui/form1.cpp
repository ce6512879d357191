#include "ui/form1.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "catalogue/tw_catfile.h"
#include "catalogue/zip_reader.h"
#include "engine/filters.h"
#include "engine/job_queue.h"
#include "engine/thread_browse.h"
#include "engine/thread_find_dupes.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "platform/delphi_format.h"
#include "platform/file_time.h"
#include "platform/locale_info.h"
#include "platform/main_loop.h"
#include "platform/mask.h"
#include "platform/user_interface.h"

namespace tw {

namespace {

constexpr const char* kAppTitle = "Twinsift Pro";

bool IsExistingFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsExistingFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The extension of the file part, lower-cased, with its dot; empty when there is none.
std::string LowerExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return FoldCaseUtf8(std::string_view(path).substr(dot));
}

std::string FolderPart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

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

void FillDirectories(const TFolderList& list, TDirectories& out) {
  for (const auto& entry : list.Items) out.Add(entry.State, entry.Text);
}

void SetEnabled(std::initializer_list<TControl*> controls, bool enabled) {
  for (TControl* control : controls) control->Enabled = enabled;
}

}  // namespace

TForm1::TForm1(TMainLoop& loop, TUserInterface& ui)
    : loop_(loop),
      ui_(ui),
      resultList_(std::make_unique<TResultList>()),
      statusServer_(std::make_unique<TTwStatusServer>(loop, *this)),
      browseManager_(std::make_unique<TTwThreadManager>(loop)),
      findDupesManager_(std::make_unique<TTwThreadManager>(loop)) {
  statusServer_->SetGroupingManager(findDupesManager_.get());
  TTwMessages::Instance().SetUserInterface(&ui_);
  SetDefaults();
  FormStateChange(false, false);
}

TForm1::~TForm1() {
  // The workers refer to the status server and the result list: end them first. Ending a
  // worker runs the calls it queued, which must not reach a manager already freed.
  statusServer_->Detach();
  findDupesManager_.reset();
  browseManager_.reset();
  statusServer_.reset();
  if (TTwMessages::Instance().UserInterface() == &ui_) TTwMessages::Instance().SetUserInterface(nullptr);
}

void TForm1::LoadSettings(TSettingsContext context) {
  settings_ = std::make_unique<TSettings>(*this, WindowSettings, std::move(context));
  settings_->Load();
  settings_->RunFirstStartJobs();
  FormStateChange(false, false);
}

uint32_t TForm1::FormClose() {
  if (settings_ == nullptr || closed_) return 0;
  closed_ = true;
  return settings_->Save();
}

void TForm1::SetDefaults() {
  CBSize.Checked = true;
  CBContent.Checked = true;
  RBExcludeAttributes.Checked = true;
  CheckBoxSystem.Checked = true;
  RBIgnoreFilesize.Checked = true;
  ELimitSize1.Text = "0";
  ELimitSize2.Text = "0";
  ComboBoxLimitSizeUnit1 = MakeSizeUnitBox();
  ComboBoxLimitSizeUnit2 = MakeSizeUnitBox();
  RBDupeSets.Checked = true;
  LabelStatus.Caption = Str(strIdle);
  LabelPercent.Caption = "0%";
  ButtonRemoveFo.Enabled = false;
  ButtonRemoveLiMa.Enabled = false;
  ButtonRemoveExMa.Enabled = false;
}

// ---------------------------------------------------------------- window state

TFormState TForm1::State() const {
  if (!busy_) return TFormState::Idle;
  return lockList_ ? TFormState::FileOperation : TFormState::Scanning;
}

void TForm1::FormStateChange(bool busy, bool lockList) {
  busy_ = busy;
  busyShared_.store(busy);
  lockList_ = lockList;
  const TColorRole inputColour = busy ? TColorRole::clBtnFace : TColorRole::clWindow;
  const int count = resultList_->Count();
  const bool anyResults = busy || count > 0;
  const bool checkTools = anyResults && !lockList;
  const bool actionTools = !lockList && !busy && count > 0;

  ListView1.Enabled = !lockList;
  ListView1.AcceptsDrops = !busy;
  ListView1.ShowEmptyHint = !lockList && !anyResults;
  PopupMenuEnabled = checkTools;
  SetEnabled({&TabControlCheck, &ToolBarCheck, &ButtonCheckAll, &ButtonCheckSelected, &ButtonCheckFirst,
              &ButtonCheckLast, &ButtonCheckByCriteria},
             checkTools);
  SetEnabled({&ToolBarAction, &ButtonMove, &ButtonRecycle, &ButtonDelete, &ButtonReplace}, actionTools);

  const bool idle = !busy;
  SetEnabled({&CBFilename, &CBSize, &CBDate, &CBContent, &BtnFilename, &BtnSize, &BtnDate, &BtnContent,
              &CLBoxFo, &ClBoxFo2, &ButtonAddFo, &ButtonAddCat, &ButtonRemoveFo, &CBScanArchives, &CLBoxLiMa,
              &CLBoxExMa, &EditLiMa, &EditExMa, &ButtonAddLiMa, &ButtonAddExMa, &ButtonRemoveLiMa,
              &ButtonRemoveExMa, &RBIgnoreAttributes, &RBExcludeAttributes, &RBLimitToAttributes,
              &CheckBoxReadOnly, &CheckBoxHidden, &CheckBoxArchive, &CheckBoxSystem, &RBIgnoreFilesize,
              &RBExcludeFilesize, &RBLimitToFilesize, &ELimitSize1, &ELimitSize2, &ComboBoxLimitSizeUnit1,
              &ComboBoxLimitSizeUnit2, &SBLimitSize1, &SBLimitSize2, &CBLanguage, &btnLoadLang, &CheckBoxStatus,
              &CBFindEmptyDirs, &CBHideExtensions, &BtnResultFont, &CBListLight, &CBListLightChecked, &CBListDark,
              &CBListDarkChecked, &CBFilesizeDisplayUnit, &CBDisplaySecs, &CBAltPathShortening, &CheckBoxSaveReg,
              &CBSaveWindowPos, &CBSaveResultListColumns, &CBRegFiletypes, &btnRegFiletypes, &ButtonDelReg,
              &btnHelp, &ButtonRun},
             idle);
  for (TComboBox* box : {&ComboBoxLimitSizeUnit1, &ComboBoxLimitSizeUnit2, &CBLanguage, &CBListLight,
                         &CBListLightChecked, &CBListDark, &CBListDarkChecked, &CBFilesizeDisplayUnit}) {
    box->Color = inputColour;
  }
  for (TEdit* edit : {static_cast<TEdit*>(&ELimitSize1), static_cast<TEdit*>(&ELimitSize2), &EditLiMa, &EditExMa}) {
    edit->Color = inputColour;
  }
  CLBoxLiMa.Color = CLBoxExMa.Color = CLBoxFo.Color = ClBoxFo2.Color = inputColour;

  SetEnabled({&lblGroupBy, &RBDupeSets, &RBFilename, &RBPath, &RBSize, &RBDate}, actionTools);
  RBCRC32.Enabled = actionTools && (ScanCriteria & scContentCrc) != 0;
  popImport.Enabled = idle;
  for (auto [box, label] : {std::pair{&CBFilename, &lblFilename}, std::pair{&CBSize, &lblSize},
                            std::pair{&CBDate, &lblDate}, std::pair{&CBContent, &lblContent}}) {
    label->Enabled = idle && box->Checked;
    label->Color = inputColour;
  }
  ButtonCancel.Enabled = busy;
  aborted_ = false;
  ui_.SetBusyCursor(busy);

  if (busy) {
    // Display options stay usable while the program works.
    for (TComboBox* box : {&CBListLight, &CBListLightChecked, &CBListDark, &CBListDarkChecked, &CBFilesizeDisplayUnit}) {
      box->Enabled = true;
      box->Color = TColorRole::clWindow;
    }
    SetEnabled({&CBDisplaySecs, &CBAltPathShortening, &CheckBoxStatus, &btnHelp}, true);
    return;
  }
  ApplyIdleRules();
}

void TForm1::ApplyIdleRules() {
  statusServer_->SetTask(tkIdle);
  Title = kAppTitle;
  ShowStatusLine(resultList_->Count() > 0 ? CheckedCountText(*resultList_) : Str(strIdle));
  AnimationActive = false;
  RBFilesizeClick();
  RBAttributesClick();
  for (TCheckBox* box : {&CBFilename, &CBDate, &CBSize, &CBContent}) CBCompClick(*box);
  EnableRemoveButtons();
  btnLoadLang.Enabled = CBLanguage.ItemIndex != LanguageInUse;
  SetEnabled({&CBSaveWindowPos, &CBSaveResultListColumns, &CBRegFiletypes, &btnRegFiletypes}, CheckBoxSaveReg.Checked);
  ButtonDelReg.Enabled = SettingsExist;
}

void TForm1::EnableRemoveButtons() {
  ButtonRemoveLiMa.Enabled = !CLBoxLiMa.Empty();
  ButtonRemoveExMa.Enabled = !CLBoxExMa.Empty();
  ButtonRemoveFo.Enabled = !CLBoxFo.Empty() || !ClBoxFo2.Empty();
}

bool TForm1::SetExecMode(int mode) { return TTwMessages::Instance().SetExecMode(mode); }

int TForm1::ExecMode() const { return TTwMessages::Instance().ExecMode(); }

bool TForm1::SelectPage(int index) {
  if (index < pgCompOptions || index > pgHelp) return false;
  ActivePage = index;
  return true;
}

void TForm1::ShowStatusLine(const std::string& text) {
  LabelStatus.Caption = text;
  ui_.ShowStatus(text);
}

void TForm1::RBAttributesClick() {
  const bool on = !RBIgnoreAttributes.Checked && !busy_;
  SetEnabled({&CheckBoxReadOnly, &CheckBoxHidden, &CheckBoxArchive, &CheckBoxSystem}, on);
}

void TForm1::RBFilesizeClick() {
  const bool on = !RBIgnoreFilesize.Checked && !busy_;
  const TColorRole colour = on ? TColorRole::clWindow : TColorRole::clBtnFace;
  SetEnabled({&ELimitSize1, &ELimitSize2, &SBLimitSize1, &SBLimitSize2, &ComboBoxLimitSizeUnit1,
              &ComboBoxLimitSizeUnit2},
             on);
  ELimitSize1.Color = ELimitSize2.Color = colour;
  ComboBoxLimitSizeUnit1.Color = ComboBoxLimitSizeUnit2.Color = colour;
}

void TForm1::CBCompClick(TCheckBox& box) {
  TButton* button = &BtnFilename;
  TLabel* label = &lblFilename;
  if (&box == &CBSize) {
    button = &BtnSize;
    label = &lblSize;
  } else if (&box == &CBDate) {
    button = &BtnDate;
    label = &lblDate;
  } else if (&box == &CBContent) {
    button = &BtnContent;
    label = &lblContent;
  }
  const bool on = box.Checked && !busy_;
  button->Enabled = on;
  label->Enabled = on;
  label->Color = on ? TColorRole::clWindow : TColorRole::clBtnFace;
}

void TForm1::SizeBoundEdited(TSizeEdit& field, TComboBox& unit) { CheckSizeField(field, unit, true, 0); }

void TForm1::StepSizeBound(TSizeEdit& field, TComboBox& unit, bool up, int64_t step) {
  CheckSizeField(field, unit, true, 0);
  StepSizeField(field, unit, up, 0, step);
}

TShowField TForm1::ShowOnPage(int page) {
  return [this, page](TEdit&) { ActivePage = page; };
}

// ---------------------------------------------------------------- status window

std::string TForm1::StatusTextFor(int index, const std::optional<std::string>& path) const {
  if (!path) return Str(index);
  const std::string base = index == strCreatingFileList ? Str(strCreatingFileList) + "\t" + Str(strPath) : Str(index);
  return base + *path;
}

void TForm1::ShowStatusText(int index, const std::optional<std::string>& path) {
  ShowStatusLine(StatusTextFor(index, path));
}

void TForm1::StartAnimation(int task) {
  AnimationActive = true;
  AnimationTask = task;
}

void TForm1::ResetProgress(int32_t range) {
  ProgressBar1Max = range;
  ProgressBar1Position = 0;
  LabelPercent.Caption = "0%";
  lastPosition_ = -1;
  lastPercent_ = -1;
}

void TForm1::FillCrashState(TCrashState& state) {
  state.Position = statusServer_->Position();
  state.Range = statusServer_->Range();
  state.Version = kProgramVersion;
  state.CriteriaLetter = CriteriaLetter((ScanCriteria & scName) != 0, (ScanCriteria & scDate) != 0,
                                        (ScanCriteria & scSize) != 0, (ScanCriteria & scContent) != 0);
}

void TForm1::ShowExceptionReport(const TExceptionReport& report) { ui_.ShowExceptionReport(report); }

void TForm1::UpdateProgressDisplay() {
  const int32_t position = statusServer_->Position();
  if (position != lastPosition_) {
    ProgressBar1Position = position;
    lastPosition_ = position;
  }
  const int32_t range = statusServer_->Range();
  if (range > 0) {
    const int64_t percent = (static_cast<int64_t>(position) * 100 + range / 2) / range;
    if (percent != lastPercent_) {
      lastPercent_ = static_cast<int>(percent);
      LabelPercent.Caption = std::to_string(percent) + "%";
      const uint8_t task = statusServer_->Task();
      const std::string taskWord =
          task == tkCreatingFileList ? Str(strTaskBrowse) : task == tkComparing ? Str(strTaskCompare) : std::string();
      Title = LabelPercent.Caption + taskWord + " - " + kAppTitle;
    }
  }
  resultList_->PublishAddedRows();
}

void TForm1::ProgressTimerTick() {
  if (progressTimer_) UpdateProgressDisplay();
}

void TForm1::CheckBoxStatusClick() { statusServer_->SetReduced(CheckBoxStatus.Checked); }

void TForm1::LabelStatusMouseDown() {
  if (!scanRunning_) return;
  CheckBoxStatus.Checked = !CheckBoxStatus.Checked;
  CheckBoxStatusClick();
}

std::string TForm1::FormatElapsed(double days) {
  if (!(days > 0)) days = 0;  // also NaN: a clock set back must not give garbage
  // Whole milliseconds first: truncating each binary fraction in turn would show
  // 3 min 15 s as 03:14.
  const auto total = static_cast<long long>(std::llround(std::min(days, 1e9) * 86400000.0));
  const long long d = total / 86400000;
  const int h = static_cast<int>(total / 3600000 % 24);
  const int m = static_cast<int>(total / 60000 % 60);
  const int s = static_cast<int>(total / 1000 % 60);
  const int ms = static_cast<int>(total % 1000);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2d:%.2d", m, s);
  std::string text = buffer;
  if (m != 0 || h != 0 || d != 0) {
    if (h > 0 || d > 0) {
      std::snprintf(buffer, sizeof buffer, "%.2d:", h);
      text = buffer + text;
    }
    if (d > 0) text = std::to_string(d) + "d, " + text;
    return text;
  }
  std::snprintf(buffer, sizeof buffer, "\"%.3d", ms);
  return text + buffer;
}

// ---------------------------------------------------------------- scan control

bool TForm1::StartScan() {
  if (busy_) return false;
  if (!CheckNoCriterion()) return false;
  if (!CheckFreshList()) return false;
  CheckPendingMasks();
  if (!CheckSourceLists()) return false;
  if (!CheckSizeLimits()) return false;
  if (!CheckArchiveRestriction()) return false;
  if (!CheckExactSize()) return false;
  return Start();
}

bool TForm1::CheckNoCriterion() {
  if (CBFilename.Checked || CBSize.Checked || CBDate.Checked || CBContent.Checked) return true;
  ActivePage = pgCompOptions;
  FocusedControl = "CBFilename";
  if (AskMsg(askNoCriterionSelected, idYes) != idYes) return false;
  ActivePage = pgTwinsift;
  return true;
}

bool TForm1::CheckFreshList() {
  if (CLBoxFo.HasActiveFreshEntry()) return true;
  ActivePage = pgScanOptions;
  FocusedControl = "ButtonAddFo";
  if (AskMsg(askNoFolderSelected, idNo) == idYes) ButtonAddFoClick();
  return false;
}

bool TForm1::CheckSizeLimits() {
  if (RBIgnoreFilesize.Checked) return true;
  const TShowField show = ShowOnPage(pgScanOptions);
  return CheckSizeField(ELimitSize1, ComboBoxLimitSizeUnit1, false, 0, show) &&
         CheckSizeField(ELimitSize2, ComboBoxLimitSizeUnit2, false, 0, show) &&
         CheckSizeRange(ELimitSize1, ComboBoxLimitSizeUnit1, ELimitSize2, ComboBoxLimitSizeUnit2, show);
}

bool TForm1::CheckArchiveRestriction() {
  if (!CBScanArchives.Checked || !CBContent.Checked) return true;
  if (ContentCriterion.Range == crComplete && ContentCriterion.Methods == cmFingerprint) return true;
  ActivePage = pgScanOptions;
  FocusedControl = "CBScanArchives";
  ShowMsg(msgZipFileRestrictions);
  return false;
}

bool TForm1::CheckExactSize() {
  if (!CBContent.Checked || ContentCriterion.Range != crComplete) return true;
  if (CBSize.Checked && SizeCriterion.Tolerant == 0) return true;
  ActivePage = pgCompOptions;
  FocusedControl = "BtnContent";
  return AskMsg(askUseExactSizeComp, idOK) == idOK;
}

void TForm1::PointAt(TFolderList& list, int index) {
  ActivePage = pgScanOptions;
  SelectFolderEntry(list, index);
}

bool TForm1::CheckSourceLists() {
  std::vector<TCollected> folders;
  std::vector<TCollected> sources;
  for (TFolderList* list : {&CLBoxFo, &ClBoxFo2}) {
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
  const bool fingerprintOnly = ContentCriterion.Range == crComplete && ContentCriterion.Methods == cmFingerprint;
  if (extension == ".twc") {
    TTwCatfile catalogue;
    const int status = catalogue.OpenRead(path);
    if (status != csReady) {
      const std::string reason = CatalogueFailureReason(status, catalogue.LastError());
      PointAt(list, index);
      if (AskMsgFmt(msgFileNotScannedReason, {path, reason}, idCancel) != idOK) return false;
      list.Items[static_cast<size_t>(index)].State = dsArchiveIgnore;
      ++index;
      return true;
    }
    if (CBContent.Checked) {
      const bool checksums = (catalogue.Header().Flags & cfChecksums) != 0;
      if (checksums && (ContentCriterion.Range != crComplete || (ContentCriterion.Methods & cmByteByByte) != 0)) {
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
    if (CBContent.Checked && !fingerprintOnly) {
      PointAt(list, index);
      ShowMsg(msgZipFileRestrictions);
      return false;
    }
  } else {
    PointAt(list, index);
    ShowMsgFmt(msgFileTypeNotSupported, {"*" + extension});
    return false;
  }
  sources.push_back({&list, index, dsArchive, path});
  ++index;
  return true;
}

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

bool TForm1::Start() {
  const TNameCriterion* name = CBFilename.Checked ? &NameCriterion : nullptr;
  const TContentCriterion* content = CBContent.Checked ? &ContentCriterion : nullptr;

  // Everything that can still fail is built before the window changes.
  TBrowseSettings settings;
  FillDirectories(CLBoxFo, settings.FreshList);
  FillDirectories(ClBoxFo2, settings.LibraryList);
  settings.ScanArchives = CBScanArchives.Checked;
  const uint8_t criteria = MakeScanCriteria(CBFilename.Checked, CBSize.Checked, CBDate.Checked, CBContent.Checked,
                                            ContentCriterion);
  settings.CriteriaSelected = criteria != 0;
  TAttribControls attributes;
  attributes.Mode = RBIgnoreAttributes.Checked ? fmIgnore : RBLimitToAttributes.Checked ? fmLimitTo : fmExclude;
  attributes.CheckBoxReadOnly = CheckBoxReadOnly.Checked;
  attributes.CheckBoxHidden = CheckBoxHidden.Checked;
  attributes.CheckBoxSystem = CheckBoxSystem.Checked;
  attributes.CheckBoxArchive = CheckBoxArchive.Checked;
  settings.AttribFilter = BuildAttribFilter(attributes);
  TSizeControls sizes;
  sizes.Mode = RBIgnoreFilesize.Checked ? fmIgnore : RBLimitToFilesize.Checked ? fmLimitTo : fmExclude;
  sizes.ELimitSize1 = ELimitSize1.Text;
  sizes.ComboBoxLimitSizeUnit1 = UnitIndex(ComboBoxLimitSizeUnit1);
  sizes.ELimitSize2 = ELimitSize2.Text;
  sizes.ComboBoxLimitSizeUnit2 = UnitIndex(ComboBoxLimitSizeUnit2);
  if (BuildSizeFilter(sizes, content, settings.SizeFilter) != TSizeFilterBuild::Ok) {
    ActivePage = pgScanOptions;
    ShowMsg(msgInvalidNumber);
    return false;
  }
  std::string badMask;
  if (!BuildNameFilter(CLBoxLiMa.Lines(), CLBoxExMa.Lines(), name, settings.NameFilter, badMask)) {
    ActivePage = pgScanOptions;
    ShowMsgFmt(msgInvalidMask, {badMask});
    return false;
  }
  TFindDupesCriteria records;
  if (CBFilename.Checked) records.Name = NameCriterion;
  if (CBSize.Checked) records.Size = SizeCriterion;
  if (CBDate.Checked) records.Date = DateCriterion;
  if (CBContent.Checked) records.Content = ContentCriterion;

  resultList_->Clear();
  resultList_->SetGroupKey(rkDupeSet);
  for (TRadioButton* rb : {&RBFilename, &RBPath, &RBSize, &RBDate, &RBCRC32}) rb->Checked = false;
  RBDupeSets.Checked = true;
  TTwLog::Instance().AddSeparator();

  ScanCriteria = criteria;
  FormStateChange(true, false);
  scanRunning_ = true;
  ActivePage = pgTwinsift;
  progressTimer_ = true;
  lastPosition_ = -1;
  lastPercent_ = -1;
  statusServer_->SetReduced(CheckBoxStatus.Checked);

  auto queue = std::make_shared<TJobQueue>();
  auto browse = std::make_unique<TThreadBrowse>(std::move(settings), queue, *statusServer_, browseManager_.get());
  browse->SetOnTerminate([this] { BrowseEnded(); });
  browse->SetFreeOnTerminate(true);
  browseManager_->Attach(std::move(browse));

  auto dupes = std::make_unique<TThreadFindDupes>(queue, *resultList_, std::move(records), *statusServer_,
                                                  findDupesManager_.get());
  dupes->SetOnTerminate([this] { ScanFinished(); });
  dupes->SetFreeOnTerminate(true);
  findDupesManager_->Attach(std::move(dupes));

  startTime_ = std::chrono::steady_clock::now();
  LogMsgFmt(logStartScan, {FormatShortDate(FileTimeToLocalFileTime(CurrentFileTime()))}, 0);
  browseManager_->Run();
  findDupesManager_->Run();
  return true;
}

void TForm1::ButtonCancelClick() {
  if (!ButtonCancel.Enabled) return;
  if (!scanRunning_) {
    // A file operation or catalogue creation: its loop stops at the flag.
    if (AskMsgBox(askReallyAbort, idYes) != idYes) return;
    aborted_ = true;
    if (OnAbortScript) OnAbortScript();
    ShowStatusLine(Str(strAbortingASAP));
    return;
  }
  browseManager_->Pause();
  findDupesManager_->Pause();
  const bool animationWasActive = AnimationActive;
  AnimationActive = false;
  // Always a box, even unattended: only a person presses Cancel.
  if (AskMsgBox(askReallyAbort, idYes) == idYes) {
    aborted_ = true;
    browseManager_->Cancel();
    findDupesManager_->Cancel();
    if (OnAbortScript) OnAbortScript();
    ButtonCancel.Enabled = false;
    ShowStatusLine(Str(strAbortingASAP));
    LogMsg(logCanceledByUser, 0);
  } else {
    browseManager_->Run();
    findDupesManager_->Run();
  }
  AnimationActive = animationWasActive;
}

void TForm1::BrowseEnded() { browseManager_->AcknowledgeEnd(); }

void TForm1::ScanFinished() {
  findDupesManager_->AcknowledgeEnd();
  browseManager_->Cancel();
  progressTimer_ = false;
  UpdateProgressDisplay();

  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - startTime_;
  LogMsgFmt(logScanFinished, {FormatElapsed(elapsed.count() / 86400.0)}, 0);
  const int count = resultList_->Count();
  if (count > 0) {
    resultList_->TrimCapacity();
    if (ScanCriteria != 0) {
      LogMsgFmt(logDupesFound, {static_cast<double>(count), static_cast<double>(resultList_->SetCount())}, 0);
    }
  } else if (ScanCriteria != 0) {
    LogMsg(logNoDupesFound, 0);
  }
  scanRunning_ = false;
  FormStateChange(false, false);
  ActivePage = pgTwinsift;
  if (!IsUnattended()) ui_.ShowScanLog();
  if (TTwMessages::Instance().ScriptActive() && OnScanFinished) OnScanFinished();
}

// ---------------------------------------------------------------- folder lists

TFolderList& TForm1::OtherList(TFolderList& list) { return &list == &CLBoxFo ? ClBoxFo2 : CLBoxFo; }

void TForm1::SelectFolderEntry(TFolderList& list, int index) {
  if (index < 0 || index >= list.Count()) return;
  list.Select(index);
  OtherList(list).ItemIndex = -1;
}

void TForm1::InsertEntry(TFolderList& list, std::string text, int position, TDirState state) {
  if (position < 0 || position > list.Count()) position = list.Count();
  list.Insert(position, {std::move(text), state});
  list.TopIndex = position;
  ButtonRemoveFo.Enabled = true;
  if (list.ItemIndex < 0) SelectFolderEntry(list, position);
}

bool TForm1::AddFolder(TFolderList& list, std::string path, int position, bool replace, TDirState state) {
  path = NormalisedFolderText(path);
  if (!IsExistingFolder(path)) {
    ShowMsgFmt(msgDirNotFound, {path});
    return false;
  }
  if (state <= dsIgnore) {
    for (TFolderList* other : {&CLBoxFo, &ClBoxFo2}) {
      for (int i = 0; i < other->Count(); ++i) {
        const TFolderEntry& e = other->Items[static_cast<size_t>(i)];
        const bool bothActive = IsActiveState(e.State) && IsActiveState(state);
        if (IsFolderState(e.State) && e.Text == path && (bothActive || other == &list)) {
          if (!replace) {
            ShowMsgFmt(msgAlreadyInList, {path});
            return false;
          }
          other->Delete(i);
          break;
        }
        if (e.State == dsRecursive && state <= dsRecursive && FolderLiesInside(path, e.Text) &&
            !CoveredByExclusion(*other, path)) {
          SelectFolderEntry(*other, i);
          ShowMsgFmt(msgNewFolderIsSubdirOfExisting, {path, e.Text});
          state = dsIgnore;
          break;
        }
        if (state == dsRecursive && e.State <= dsRecursive && FolderLiesInside(e.Text, path) &&
            !CoveredByExclusion(list, e.Text)) {
          SelectFolderEntry(*other, i);
          ShowMsgFmt(msgExistingFolderIsSubdirOfNew, {e.Text, path});
          state = dsSimple;
        }
      }
    }
  }
  InsertEntry(list, std::move(path), position, state);
  return true;
}

bool TForm1::AddCatFile(TFolderList& list, const std::string& typed, int position, bool replace, TDirState state) {
  const std::string path = NormalisedFolderText(typed);
  if (!IsExistingFile(path)) {
    ShowMsgFmt(msgCatNotFound, {path});
    return false;
  }
  const bool listed = CLBoxFo.IndexOf(path) >= 0 || ClBoxFo2.IndexOf(path) >= 0;
  if (listed && !replace) {
    ShowMsgFmt(msgAlreadyInList, {path});
    return false;
  }
  for (TFolderList* other : {&CLBoxFo, &ClBoxFo2}) {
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
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;
  std::string target(resolved);
  std::free(resolved);
  return target;
}

bool IsCatalogueOrArchiveName(const std::string& path) {
  const std::string extension = LowerExtension(path);
  return extension == ".twc" || extension == ".zip";
}

}  // namespace

bool TForm1::CanAcceptDroppedPath(const std::string& path) {
  const std::string target = ResolveDroppedPath(path);
  if (IsExistingFolder(target)) return true;
  return IsExistingFile(target) && IsCatalogueOrArchiveName(target);
}

bool TForm1::AddDroppedPath(TFolderList& list, const std::string& path, int position, int dropMode) {
  const std::string target = ResolveDroppedPath(path);
  if (IsExistingFolder(target)) {
    return AddFolder(list, target, position, false, dropMode == dmExclude ? dsExclude : dsRecursive);
  }
  if (IsExistingFile(target) && IsCatalogueOrArchiveName(target)) {
    return AddCatFile(list, target, position, false, dsArchive);
  }
  return false;
}

void TForm1::ButtonAddFoClick() {
  TFolderList* list = &CLBoxFo;
  const TFolderEntry* preset = nullptr;
  if (CLBoxFo.ItemIndex >= 0 && CLBoxFo.ItemIndex < CLBoxFo.Count()) {
    preset = &CLBoxFo.Items[static_cast<size_t>(CLBoxFo.ItemIndex)];
  } else if (ClBoxFo2.ItemIndex >= 0 && ClBoxFo2.ItemIndex < ClBoxFo2.Count()) {
    list = &ClBoxFo2;
    preset = &ClBoxFo2.Items[static_cast<size_t>(ClBoxFo2.ItemIndex)];
  }
  TDirState state = dsRecursive;
  std::string start;
  if (preset != nullptr) {
    start = preset->Text;
    if (IsFolderState(preset->State)) state = preset->State;
  }
  const std::optional<std::string> folder = ui_.ChooseFolder(Str(lblAddFolderCpt), start);
  if (!folder || folder->empty()) return;
  AddFolder(*list, *folder, -1, false, state);
}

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
  AddCatFile(ClBoxFo2, *file, -1, false, dsArchive);
}

void TForm1::ButtonRemoveFoClick() {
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

void TForm1::StepFolderState(TFolderList& list, int index, bool forward) {
  if (index < 0 || index >= list.Count()) return;
  TFolderEntry& entry = list.Items[static_cast<size_t>(index)];
  entry.State = NextFolderState(entry.State, forward);
  FolderStateHint = Str(StateHintIndex(entry.State));
}

void TForm1::MoveFolderEntry(TFolderList& from, int index, TFolderList& to, int position) {
  if (index < 0 || index >= from.Count()) return;
  TFolderEntry entry = from.Items[static_cast<size_t>(index)];
  from.Delete(index);
  if (&from == &to && position > index) --position;
  InsertEntry(to, std::move(entry.Text), position, entry.State);
  EnableRemoveButtons();
}

void TForm1::ClearFolderList(TFolderList& list) {
  list.Clear();
  EnableRemoveButtons();
}

void TForm1::DeactivateFolders(TFolderList& list) {
  for (auto& entry : list.Items) {
    if (IsFolderState(entry.State)) entry.State = dsIgnore;
  }
}

// ---------------------------------------------------------------- mask lists

namespace {


}  // namespace

bool TForm1::AddMask(TMaskListBox& list, std::string_view text, bool checked, bool silent) {
  if (!CheckMask(text, silent)) return false;
  list.Add(text, checked);
  EnableRemoveButtons();
  return true;
}

void TForm1::AddMaskFromEdit(TMaskListBox& list, TEdit& edit) {
  std::string text = edit.Text;
  if (text.empty()) return;
  if (!CheckMask(edit, false, ShowOnPage(pgScanOptions))) return;
  if (LooksLikeBareExtension(text)) {
    const int answer = AskMsgFmt(askCorrectMask, {text}, idNo);
    if (answer == idCancel) return;
    if (answer == idYes) text = "*" + text;
  }
  list.AddChecked(text);
  EnableRemoveButtons();
  edit.Text.clear();
}

void TForm1::ButtonRemoveMaskClick(TMaskListBox& list) {
  if (list.ItemIndex < 0 || list.ItemIndex >= list.Count()) {
    if (!list.Empty()) list.ItemIndex = 0;
  } else {
    list.Delete(list.ItemIndex);
  }
  EnableRemoveButtons();
}

void TForm1::EditMask(TMaskListBox& list, int index) {
  if (index < 0 || index >= list.Count()) return;
  TEdit& edit = &list == &CLBoxLiMa ? EditLiMa : EditExMa;
  edit.Text = list.Items[static_cast<size_t>(index)].Text;
  list.Delete(index);
  edit.Focused = true;
  edit.Selected = false;
  EnableRemoveButtons();
}

void TForm1::DropFilesOnMaskList(TMaskListBox& list, const std::vector<std::string>& files, bool shift) {
  for (const auto& file : files) {
    const std::string mask = MaskForDroppedFile(file, shift);
    if (mask.empty()) continue;
    if (!CheckMask(mask, false)) continue;
    list.AddChecked(mask);
  }
  EnableRemoveButtons();
}

void TForm1::ClearMaskList(TMaskListBox& list) {
  list.Clear();
  EnableRemoveButtons();
}

void TForm1::UncheckMasks(TMaskListBox& list) { list.UncheckAll(); }

void TForm1::CheckPendingMasks() {
  for (auto [list, edit] : {std::pair{&CLBoxLiMa, &EditLiMa}, std::pair{&CLBoxExMa, &EditExMa}}) {
    if (edit->Text.empty()) continue;
    edit->Focused = true;
    edit->Selected = true;
    if (AskMsgFmt(askAddMask, {edit->Text}, idYes) == idYes) AddMaskFromEdit(*list, *edit);
  }
}

// ---------------------------------------------------------------- waiting

bool WaitForScanEnd(TForm1& form, std::chrono::milliseconds timeout) {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  auto nextTick = start + std::chrono::milliseconds(200);
  while (form.ScanRunning()) {
    form.MainLoop().RunPending(std::chrono::milliseconds(50));
    const auto now = clock::now();
    if (now >= nextTick) {
      form.ProgressTimerTick();
      nextTick = now + std::chrono::milliseconds(200);
    }
    if (timeout.count() > 0 && now - start >= timeout && form.ScanRunning()) return false;
  }
  return true;
}

}  // namespace tw
