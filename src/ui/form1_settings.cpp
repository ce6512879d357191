#include "ui/form1.h"

#include <utility>

#include "ui/settings.h"

namespace tw {

void TForm1::LoadSettings(TSettingsContext context) {
  // Loading may write any control; the view rereads the whole window once.
  TFormChangeBatch batch(notifier_, fcAllAreas);
  settings_ = std::make_unique<TSettings>(*this, WindowSettings, std::move(context));
  settings_->Load();
  settings_->RunFirstStartJobs();
  Comp.WriteSummaries();
  FormStateChange(TFormState::Idle);
}

uint32_t TForm1::FormClose() {
  if (settings_ == nullptr || closed_) return 0;
  closed_ = true;
  return settings_->Save();
}

}  // namespace tw
