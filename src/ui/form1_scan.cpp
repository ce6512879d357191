#include "ui/form1.h"

#include <chrono>
#include <optional>
#include <utility>

#include "engine/filters.h"
#include "engine/scan_request.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/file_attributes.h"
#include "platform/user_interface.h"

namespace tw {

// ---------------------------------------------------------------- scan control

bool TForm1::StartScan() {
  if (busy_) return false;
  // The checks point at pages, entries and fields as they go, and the start changes half the
  // window: one notice when it is through (a question on the way delivers what came before).
  TFormChangeBatch batch(notifier_, fcPage | fcFolders | fcFilters);
  if (!CheckNoCriterion()) return false;
  if (!CheckFreshList()) return false;
  CheckPendingMasks();
  if (!CheckSourceLists()) return false;
  if (!CheckSizeLimits()) return false;
  if (!CheckArchiveRestriction()) return false;
  if (!CheckExactSize()) return false;
  return Start();
}

std::string TForm1::FormatElapsed(double days) { return tw::FormatElapsed(days); }

std::optional<TScanRequest> TForm1::ScanRequest() {
  TScanRequest request;
  for (const TFolderEntry& entry : CLBoxFo.Items) request.FreshList.push_back({entry.State, entry.Text});
  for (const TFolderEntry& entry : ClBoxFo2.Items) request.LibraryList.push_back({entry.State, entry.Text});
  request.ScanArchives = ScanOptions.Checked(TScanBox::CBScanArchives);
  if (Comp.Checked(TCompBox::CBFilename)) request.Criteria.Name = Comp.NameCriterion();
  if (Comp.Checked(TCompBox::CBSize)) request.Criteria.Size = Comp.SizeCriterion();
  if (Comp.Checked(TCompBox::CBDate)) request.Criteria.Date = Comp.DateCriterion();
  if (Comp.Checked(TCompBox::CBContent)) request.Criteria.Content = Comp.ContentCriterion();
  request.Attributes = ScanOptions.AttribSelection();
  // CheckSizeLimits has read both bounds into bytes.
  request.Sizes = ScanOptions.SizeSelection();
  std::string badMask;
  if (!ScanOptions.CLBoxLiMa().CheckedMasks(request.LimitMasks, badMask) ||
      !ScanOptions.CLBoxExMa().CheckedMasks(request.ExcludeMasks, badMask)) {
    ScanControl.SetActivePage(pgScanOptions);
    ShowMsgFmt(msgInvalidMask, {badMask});
    return std::nullopt;
  }
  request.ReducedStatus = Common.Checked(TCommonBox::CheckBoxStatus);
  return request;
}

bool TForm1::Start() {
  // Everything that can still fail is done before the window changes.
  std::optional<TScanRequest> request = ScanRequest();
  if (!request) return false;
  TScanPlan plan = PlanScan(*request);

  resultList_->Clear();
  resultList_->SetGroupKey(rkDupeSet);
  ResultControls.CheckGroupRadio(rkDupeSet);
  ResultControls.SetScanCriteria(plan.ScanCriteria);
  // The bar forgets what it showed of the last scan (progress_ below).
  notifier_.Changed(fcProgress);

  FormStateChange(TFormState::Scanning);
  scanRunning_ = true;
  ScanControl.SetActivePage(pgTwinsift);
  progressTimer_ = true;
  progress_.Reset();
  return scan_->Start(std::move(plan), *resultList_, [this] { ScanFinished(); });
}

void TForm1::ButtonCancelClick() {
  if (!ScanControl.Enabled(TScanButton::ButtonCancel)) return;
  if (!scanRunning_) {
    // A file operation or catalogue creation: its loop stops at the flag.
    if (AskMsgBox(askReallyAbort, idYes) != idYes) return;
    aborted_ = true;
    if (OnAbortScript) OnAbortScript();
    ShowStatusLine(Str(strAbortingASAP));
    return;
  }
  scan_->Pause();
  // The question delivers the paused animation; what the answer changes is one notice.
  TFormChangeBatch batch(notifier_);
  const bool animationWasActive = ScanControl.AnimationActive();
  ScanControl.SetAnimationActive(false);
  // Always a box, even unattended: only a person presses Cancel.
  if (AskMsgBox(askReallyAbort, idYes) == idYes) {
    aborted_ = true;
    scan_->Cancel();
    if (OnAbortScript) OnAbortScript();
    ScanControl.SetEnabled(TScanButton::ButtonCancel, false);
    ShowStatusLine(Str(strAbortingASAP));
    LogMsg(logCanceledByUser, 0);
  } else {
    scan_->Resume();
  }
  ScanControl.SetAnimationActive(animationWasActive);
}

void TForm1::ScanFinished() {
  // The run has acknowledged both workers and written logScanFinished.
  // One notice; it ends before the log is shown and the script goes on.
  std::optional<TFormChangeBatch> batch(std::in_place, notifier_);
  progressTimer_ = false;
  UpdateProgressDisplay();

  const int count = resultList_->Count();
  if (count > 0) {
    resultList_->TrimCapacity();
    if (ResultControls.ScanCriteria() != 0) {
      LogMsgFmt(logDupesFound, {static_cast<double>(count), static_cast<double>(resultList_->SetCount())}, 0);
    }
  } else if (ResultControls.ScanCriteria() != 0) {
    LogMsg(logNoDupesFound, 0);
  }
  scanRunning_ = false;
  FormStateChange(TFormState::Idle);
  ScanControl.SetActivePage(pgTwinsift);
  batch.reset();
  if (!IsUnattended()) ui_.ShowScanLog();
  if (TTwMessages::Instance().ScriptActive() && OnScanFinished) OnScanFinished();
}

// ---------------------------------------------------------------- waiting

bool WaitForScanEnd(TForm1& form, std::chrono::milliseconds timeout) {
  if (!form.ScanRunning()) return true;
  return form.Scan().Wait(timeout, [&form] { form.ProgressTimerTick(); });
}

}  // namespace tw
