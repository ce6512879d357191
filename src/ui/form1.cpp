/*
 * Implements the window model's lifetime, state switching, status strip and option-box routing.
 * The constructor hands the status server and scan run the main loop, and registers the flushing
 * port with the message raisers. Every later use of ui_ therefore delivers pending notices first.
 * FormStateChange is the single place that sets busy_, busyShared_ and lockList_, and State()
 * reads its answer back from those fields. Option rows are routed to one of three page objects by
 * their box index or component.
 */
#include "ui/form1.h"

#include <utility>

#include "engine/tw_status_server.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/main_loop.h"
#include "platform/user_interface.h"
#include "ui/form1_internal.h"

namespace tw {

using namespace form1_internal;

// Members are built in their header declaration order: notifier_ before flushingUi_, and the
// status server before scan_, which takes a reference to it. ui_ binds to the wrapper, not to the
// ui argument.
TForm1::TForm1(TMainLoop& loop, TUserInterface& ui)
    : loop_(loop),
      notifier_(loop),
      flushingUi_(ui, notifier_),
      ui_(flushingUi_),
      resultList_(std::make_unique<TResultList>()),
      statusServer_(std::make_unique<TTwStatusServer>(loop, *this)),
      scan_(std::make_unique<TScanRun>(loop, *statusServer_)) {
  // Raisers reached from any layer now show their messages through the flushing port.
  TTwMessages::Instance().SetUserInterface(&ui_);
  SetDefaults();
  Comp.WriteSummaries();
  // Starting in Idle runs the idle rules once the defaults are in place, which enables the
  // controls and sets the status line and title.
  FormStateChange(TFormState::Idle);
}

TForm1::~TForm1() {
  // The workers refer to the status server and the result list: end them first. Ending a
  // worker runs the calls it queued, which must not reach a manager already freed.
  statusServer_->Detach();
  scan_.reset();
  statusServer_.reset();
  // The port is unregistered only while it is still this window's, so a registration made by a
  // newer window stays in place.
  if (TTwMessages::Instance().UserInterface() == &ui_) TTwMessages::Instance().SetUserInterface(nullptr);
}

void TForm1::SetDefaults() {
  // Each page object takes its defaults from its own option rows.
  Comp.SetDefaults();
  ScanOptions.SetDefaults();
  ScanControl.SetLabelStatus(Str(strIdle));
  ButtonRemoveFo.Enabled = false;
}

// ---------------------------------------------------------------- window state

TFormState TForm1::State() const {
  // lockList_ is only true for FileOperation, so busy without it means a scan is running.
  if (!busy_) return TFormState::Idle;
  return lockList_ ? TFormState::FileOperation : TFormState::Scanning;
}

void TForm1::FormStateChange(TFormState state) {
  // The writes below reach observers as one notice named fcState.
  TFormChangeBatch batch(notifier_, fcState);
  const bool busy = state != TFormState::Idle;
  const bool lockList = state == TFormState::FileOperation;
  busy_ = busy;
  // This is the atomic copy read by BusyForOtherThreads.
  busyShared_.store(busy);
  lockList_ = lockList;
  const TColorRole inputColour = busy ? TColorRole::clBtnFace : TColorRole::clWindow;
  const int count = resultList_->Count();
  // The result controls also depend on whether the list holds any rows.
  ResultControls.ApplyState(state, count > 0);
  ScanControl.ApplyState(state);

  const bool idle = !busy;
  SetEnabled({&CLBoxFo, &ClBoxFo2, &ButtonAddFo, &ButtonAddCat, &ButtonRemoveFo}, idle);
  Common.ApplyState(busy);
  Comp.ApplyState(busy);
  ScanOptions.ApplyState(busy);
  CLBoxFo.Color = ClBoxFo2.Color = inputColour;

  // Every state change clears the cancel flag, so a cancel cannot carry over into the next
  // operation.
  aborted_ = false;
  ui_.SetBusyCursor(busy);

  // The idle rules apply only on entering Idle. Scanning and file operations stop here.
  if (busy) return;
  ApplyIdleRules();
}

void TForm1::ApplyIdleRules() {
  statusServer_->SetTask(tkIdle);
  ScanControl.SetTitle(std::string(kProgramTitle));
  // A non-empty result list shows its checked-count text instead of the idle text.
  ShowStatusLine(resultList_->Count() > 0 ? CheckedCountText(*resultList_) : Str(strIdle));
  ScanControl.SetAnimationActive(false);
  EnableRemoveButtons();
  Common.ApplyDependencies();
}

void TForm1::EnableRemoveButtons() {
  // ButtonRemoveFo is written directly rather than through a page object, so its change is
  // announced here.
  notifier_.Changed(fcState);
  ScanOptions.ApplyRemoveEnabling();
  // Removing is enabled while either folder list, fresh or library, holds an entry.
  ButtonRemoveFo.Enabled = !CLBoxFo.Empty() || !ClBoxFo2.Empty();
}

bool TForm1::SetExecMode(int mode) { return TTwMessages::Instance().SetExecMode(mode); }

int TForm1::ExecMode() const { return TTwMessages::Instance().ExecMode(); }

bool TForm1::SelectPage(int index) { return ScanControl.SelectPage(index); }

void TForm1::ShowStatusLine(const std::string& text) {
  ScanControl.SetLabelStatus(text);
  ui_.ShowStatus(text);
}


TShowField TForm1::ShowOnPage(int page) {
  // Returns a callback that switches to the given page, so a field that fails a check can be
  // brought into view.
  return [this, page](TEdit&) { ScanControl.SetActivePage(page); };
}

// ---------------------------------------------------------------- status window

std::string TForm1::StatusTextFor(int index, const std::optional<std::string>& path) const {
  // The prefix depends on whether a path was given. Without one, the status text is the prefix
  // alone.
  return StatusTextPrefix(index, path.has_value()) + path.value_or(std::string());
}

void TForm1::ShowStatusText(int index, const std::optional<std::string>& path) {
  ShowStatusLine(StatusTextFor(index, path));
}

void TForm1::StartAnimation(int task) { ScanControl.StartAnimation(task); }

void TForm1::ResetProgress(int32_t range) {
  ScanControl.ResetProgress(range);
  // The poll state is reset together with the bar's new range.
  progress_.Reset();
}

void TForm1::FillCrashState(TCrashState& state) {
  state.Position = statusServer_->Position();
  state.Range = statusServer_->Range();
  state.Version = kProgramVersion;
  const uint8_t criteria = ResultControls.ScanCriteria();
  // The four criteria bits (name, date, size, content) each become a flag for the crash report's
  // letter.
  state.CriteriaLetter = CriteriaLetter((criteria & scName) != 0, (criteria & scDate) != 0, (criteria & scSize) != 0,
                                        (criteria & scContent) != 0);
}

void TForm1::ShowExceptionReport(const TExceptionReport& report) { ui_.ShowExceptionReport(report); }

// Announces only what moved: most ticks change nothing a view shows.
void TForm1::UpdateProgressDisplay() {
  // The batch is unnamed: only the controls written below announce a change, and ticks that change
  // nothing stay silent.
  TFormChangeBatch batch(notifier_);
  const TProgressChange change = progress_.Poll(*statusServer_);
  if (change.BarPosition) ScanControl.SetProgressPosition(*change.BarPosition);
  if (change.PercentText) ScanControl.SetLabelPercent(*change.PercentText);
  if (change.Title) ScanControl.SetTitle(*change.Title);
  resultList_->PublishAddedRows();
}

void TForm1::ProgressTimerTick() {
  // Ticks arriving while the poll is inactive are ignored.
  if (progressTimer_) UpdateProgressDisplay();
}

void TForm1::CheckBoxStatusClick() { statusServer_->SetReduced(Common.Checked(TCommonBox::CheckBoxStatus)); }

void TForm1::LabelStatusMouseDown() {
  // Outside a running scan, a click on the status label does nothing. During a scan it toggles the
  // box and applies it like a box click.
  if (!scanRunning_) return;
  Common.SetChecked(TCommonBox::CheckBoxStatus, !Common.Checked(TCommonBox::CheckBoxStatus));
  CheckBoxStatusClick();
}

// ---------------------------------------------------------------- check boxes of the option table

bool TForm1::OptionChecked(const TOptionRow& row) const {
  // Routing order: a common-box index first, then a comparison-page component, then a scan-options
  // component. A row matching none reads as unchecked.
  if (row.Box >= 0) return Common.Checked(row.CommonBox());
  if (const std::optional<TCompBox> comp = CompBoxOfComponent(row.Component)) return Comp.Checked(*comp);
  TScanBox scanBox{};
  return ScanBoxOfComponent(row.Component, scanBox) && ScanOptions.Checked(scanBox);
}

void TForm1::SetOptionChecked(const TOptionRow& row, bool checked) {
  if (row.Box >= 0) {
    Common.SetChecked(row.CommonBox(), checked);
    return;
  }
  if (const std::optional<TCompBox> comp = CompBoxOfComponent(row.Component)) {
    Comp.SetChecked(*comp, checked);
    return;
  }
  TScanBox scanBox{};
  // Setting a row that matches no page object has no effect.
  if (ScanBoxOfComponent(row.Component, scanBox)) ScanOptions.SetChecked(scanBox, checked);
}

}  // namespace tw
