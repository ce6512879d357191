#include "ui/close_request.h"

#include "ui/form1.h"

namespace tw {

TCloseAnswer RequestClose(TForm1& form) {
  if (!form.Busy()) return TCloseAnswer::Close;
  form.ButtonCancelClick();
  // Once the work was told to stop, now or by an earlier cancel, the window waits for it;
  // a refused cancel keeps the window open.
  if (form.Busy() && (form.Aborted() || !form.ScanControl.Enabled(TScanButton::ButtonCancel))) return TCloseAnswer::WhenIdle;
  return TCloseAnswer::Stay;
}

}  // namespace tw
