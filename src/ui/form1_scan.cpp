#include "ui/form1.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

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
#include "platform/user_interface.h"

namespace tw {

namespace {

void FillDirectories(const TFolderList& list, TDirectories& out) {
  for (const auto& entry : list.Items) out.Add(entry.State, entry.Text);
}

}  // namespace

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
  progress_.Reset();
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
