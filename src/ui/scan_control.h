#pragma once
// The controls that run a scan and show how it goes: Run and Cancel, the status line, the
// animation, the progress bar with its percentage, the window's title, and which page and
// control the window shows. The state is private: every change goes through a setter that
// announces it (fcState, fcStatus, fcProgress, fcPage, fcTitle). Asking the person (Cancel's
// question) and starting the work stay with TForm1, which uses these setters.
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/form_changes.h"
#include "ui/form_state.h"

namespace tw {

// Pages of PageControl1.
enum : int {
  pgTwinsift = 0,
  pgCompOptions = 1,
  pgScanOptions = 2,
  pgCommonOptions = 3,
  pgHelp = 4,
  pgAbout = 5,
};

// The window's title while nothing runs.
inline constexpr std::string_view kProgramTitle = "Twinsift Pro";

enum class TScanButton : uint8_t { ButtonRun, ButtonCancel };

class TScanControl {
 public:
  // notifier must outlive this.
  explicit TScanControl(TFormNotifier& notifier) : notifier_(notifier) {}
  TScanControl(const TScanControl&) = delete;
  TScanControl& operator=(const TScanControl&) = delete;

  bool Enabled(TScanButton button) const { return button == TScanButton::ButtonRun ? runEnabled_ : cancelEnabled_; }
  void SetEnabled(TScanButton button, bool enabled);
  // Run while idle; Cancel while a scan, a file operation or a catalogue runs.
  void ApplyState(TFormState state);

  const std::string& LabelStatus() const { return labelStatus_; }
  void SetLabelStatus(std::string text);

  // Animate1: shown while a task runs, playing the task's animation.
  bool AnimationActive() const { return animationActive_; }
  int AnimationTask() const { return animationTask_; }
  void StartAnimation(int task);
  // Stops the animation, or shows it again with its last task.
  void SetAnimationActive(bool active);

  int ProgressBar1Max() const { return progressMax_; }
  int ProgressBar1Position() const { return progressPosition_; }
  const std::string& LabelPercent() const { return labelPercent_; }
  // The bar to 0 with this maximum, "0%".
  void ResetProgress(int32_t range);
  // One step on for work that moves the bar itself, the percentage following.
  void StepProgress();
  // What the progress poll worked out.
  void SetProgressPosition(int position);
  void SetLabelPercent(std::string text);

  int ActivePage() const { return activePage_; }
  void SetActivePage(int page);
  // Pages 1 to 4 only (not the result page nor About); false, changing nothing, otherwise.
  bool SelectPage(int page);
  // The control a check or a question pointed at last (its window name).
  const std::string& FocusedControl() const { return focusedControl_; }
  void SetFocusedControl(std::string name);
  // Both at once, as a check shows the control it is about.
  void PointAt(int page, std::string control);
  // Whether the person can work on a page in a window state: while work runs, the pages
  // that set up a scan wait; the display options, help and the results stay usable.
  static bool PageUsable(int page, TFormState state);

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title);

 private:
  void Changed(TFormChanges what) { notifier_.Changed(what); }

  TFormNotifier& notifier_;
  bool runEnabled_ = true;
  bool cancelEnabled_ = true;
  std::string labelStatus_;
  bool animationActive_ = false;
  int animationTask_ = -1;
  int progressMax_ = 100;
  int progressPosition_ = 0;
  std::string labelPercent_ = "0%";
  int activePage_ = pgTwinsift;
  std::string focusedControl_;
  std::string title_{kProgramTitle};
};

}  // namespace tw
