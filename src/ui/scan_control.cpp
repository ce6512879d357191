/*
 * Holds the scan controls' state and announces each change: every setter stores its value, then
 * calls Changed with its area, which forwards to the notifier. ApplyState, ResetProgress,
 * StepProgress and PointAt call several setters while one TFormChangeBatch on the notifier is
 * open. Setters announce even when the value is unchanged.
 */
#include "ui/scan_control.h"

#include <array>
#include <utility>

#include "engine/progress_display.h"

namespace tw {

namespace {

// By window state: idle, scanning, file operation. A catalogue being written counts as a
// file operation.
struct TButtonRule {
  TScanButton Button;
  // Indexed by the TFormState value itself, so that enum must run idle, scanning, file operation
  // from 0.
  std::array<bool, 3> UsableIn;
};
constexpr TButtonRule kButtonRules[] = {
    {TScanButton::ButtonRun, {true, false, false}},
    {TScanButton::ButtonCancel, {false, true, true}},
};

// The pages whose settings a running scan or file operation has taken already.
constexpr int kIdleOnlyPages[] = {pgCompOptions, pgScanOptions};

}  // namespace

bool TScanControl::PageUsable(int page, TFormState state) {
  // Every page is usable while idle. While work runs, only the two idle-only pages are refused:
  // pgScanOptions gives false, while pgHelp, pgAbout or any other number gives true.
  if (state == TFormState::Idle) return true;
  for (int idleOnly : kIdleOnlyPages) {
    if (page == idleOnly) return false;
  }
  return true;
}

void TScanControl::SetEnabled(TScanButton button, bool enabled) {
  // Any button other than ButtonRun selects the Cancel flag.
  bool& flag = button == TScanButton::ButtonRun ? runEnabled_ : cancelEnabled_;
  flag = enabled;
  Changed(fcState);
}

void TScanControl::ApplyState(TFormState state) {
  TFormChangeBatch batch(notifier_);
  for (const TButtonRule& rule : kButtonRules) SetEnabled(rule.Button, rule.UsableIn[static_cast<size_t>(state)]);
}

void TScanControl::SetLabelStatus(std::string text) {
  labelStatus_ = std::move(text);
  Changed(fcStatus);
}

void TScanControl::StartAnimation(int task) {
  animationActive_ = true;
  animationTask_ = task;
  Changed(fcStatus);
}

void TScanControl::SetAnimationActive(bool active) {
  animationActive_ = active;
  Changed(fcStatus);
}

void TScanControl::ResetProgress(int32_t range) {
  TFormChangeBatch batch(notifier_);
  progressMax_ = range;
  Changed(fcProgress);
  // The maximum is set before the position, and the label is written as "0%" directly rather than
  // computed.
  SetProgressPosition(0);
  SetLabelPercent("0%");
}

void TScanControl::StepProgress() {
  TFormChangeBatch batch(notifier_);
  SetProgressPosition(progressPosition_ + 1);
  SetLabelPercent(std::to_string(ProgressPercent(progressPosition_, progressMax_)) + "%");
}

void TScanControl::SetProgressPosition(int position) {
  progressPosition_ = position;
  Changed(fcProgress);
}

void TScanControl::SetLabelPercent(std::string text) {
  labelPercent_ = std::move(text);
  Changed(fcProgress);
}

void TScanControl::SetActivePage(int page) {
  activePage_ = page;
  Changed(fcPage);
}

bool TScanControl::SelectPage(int page) {
  if (page < pgCompOptions || page > pgHelp) return false;
  SetActivePage(page);
  return true;
}

void TScanControl::SetFocusedControl(std::string name) {
  focusedControl_ = std::move(name);
  Changed(fcPage);
}

void TScanControl::PointAt(int page, std::string control) {
  TFormChangeBatch batch(notifier_);
  SetActivePage(page);
  SetFocusedControl(std::move(control));
}

void TScanControl::SetTitle(std::string title) {
  title_ = std::move(title);
  Changed(fcTitle);
}

}  // namespace tw
