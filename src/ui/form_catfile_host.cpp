#include "ui/form_catfile_host.h"

#include <string>

#include "messages/message_catalogue.h"
#include "platform/user_interface.h"
#include "ui/form1.h"

namespace tw {

void TFormCatfileHost::BeginCatfileWork(int32_t entryCount) {
  form_.FormStateChange(TFormState::FileOperation);
  form_.UI().SetBusyCursor(true);
  form_.ShowStatusLine(Str(strCreatingCatfile));
  form_.StatusServer().SetRange(entryCount);
  form_.ResetProgress(entryCount);
}

// The progress poll runs only while a scan does: the bar is moved here, entry by entry.
void TFormCatfileHost::AdvanceCatfileWork() {
  form_.StatusServer().Advance(1);
  form_.ScanControl.StepProgress();
}

void TFormCatfileHost::ProcessMessages() { form_.UI().ProcessMessages(); }
bool TFormCatfileHost::Aborted() const { return form_.Aborted(); }

void TFormCatfileHost::EndCatfileWork() {
  form_.ResetProgress(form_.ScanControl.ProgressBar1Max());
  form_.FormStateChange(TFormState::Idle);
  form_.UI().SetBusyCursor(false);
}

TReporter& TFormCatfileHost::Reporter() { return form_.Reporter(); }

}  // namespace tw
