#include "ui/form_catfile_host.h"

#include "messages/message_catalogue.h"
#include "platform/user_interface.h"
#include "ui/form1.h"

namespace tw {

void TFormCatfileHost::BeginCatfileWork(int32_t entryCount) {
  form_.FormStateChange(TFormState::FileOperation);
  form_.ShowStatusLine(Str(strCreatingCatfile));
  form_.StatusServer().SetRange(entryCount);
  form_.ResetProgress(entryCount);
}

void TFormCatfileHost::AdvanceCatfileWork() { form_.StatusServer().Advance(1); }
void TFormCatfileHost::ProcessMessages() { form_.UI().ProcessMessages(); }
bool TFormCatfileHost::Aborted() const { return form_.Aborted(); }
void TFormCatfileHost::EndCatfileWork() { form_.FormStateChange(TFormState::Idle); }

}  // namespace tw
