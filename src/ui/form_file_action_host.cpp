/*
 * Forwards each request of the file actions to the main window model. This covers access to the
 * list, UI and reporter, option reads from the common and result pages, and the form state change
 * around a file operation. It also drives the scan controls' progress bar, animation and cancel
 * button.
 */
#include "ui/form_file_action_host.h"

#include "ui/folder_list.h"
#include "ui/form1.h"

namespace tw {

TResultList& TFormFileActionHost::ResultList() { return form_.ResultList(); }
TUserInterface& TFormFileActionHost::UI() { return form_.UI(); }
TReporter& TFormFileActionHost::Reporter() { return form_.Reporter(); }
uint8_t TFormFileActionHost::ScanCriteria() const { return form_.ResultControls.ScanCriteria(); }
bool TFormFileActionHost::FindEmptyDirs() const { return form_.Common.Checked(TCommonBox::CBFindEmptyDirs); }
bool TFormFileActionHost::HideExtensions() const { return form_.Common.Checked(TCommonBox::CBHideExtensions); }
bool TFormFileActionHost::Aborted() const { return form_.Aborted(); }
void TFormFileActionHost::SetAborted(bool aborted) { form_.SetAborted(aborted); }
// Puts the window into the FileOperation state; EndFileOperation returns it to Idle, so the two
// calls must come in pairs.
void TFormFileActionHost::BeginFileOperation() { form_.FormStateChange(TFormState::FileOperation); }
void TFormFileActionHost::EndFileOperation() { form_.FormStateChange(TFormState::Idle); }
void TFormFileActionHost::ShowStatusLine(const std::string& text) { form_.ShowStatusLine(text); }
void TFormFileActionHost::StartAnimation(int animation) { form_.StartAnimation(animation); }
void TFormFileActionHost::StopAnimation() { form_.ScanControl.SetAnimationActive(false); }
void TFormFileActionHost::SetCancelEnabled(bool enabled) {
  form_.ScanControl.SetEnabled(TScanButton::ButtonCancel, enabled);
}

void TFormFileActionHost::StartProgress(int32_t range) { form_.ResetProgress(range); }

void TFormFileActionHost::StepProgress() { form_.ScanControl.StepProgress(); }
// Stopping resets the bar using its current maximum as the range.
void TFormFileActionHost::StopProgress() { form_.ResetProgress(form_.ScanControl.ProgressBar1Max()); }
void TFormFileActionHost::SetListEnabled(bool enabled) {
  form_.ResultControls.SetEnabled(TResultControl::ListView1, enabled);
}

// Collects the text of the entries in both folder lists whose state counts as a folder state, with
// the first list first and duplicates kept.
std::vector<std::string> TFormFileActionHost::NamedFolders() const {
  std::vector<std::string> folders;
  for (const TFolderList* list : {&form_.CLBoxFo, &form_.ClBoxFo2}) {
    for (const TFolderEntry& entry : list->Items) {
      if (IsFolderState(entry.State)) folders.push_back(entry.Text);
    }
  }
  return folders;
}

}  // namespace tw
