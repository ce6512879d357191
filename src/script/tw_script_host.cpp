#include "script/tw_script_host.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cerrno>
#include <iterator>
#include <memory>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "results/result_sorter.h"
#include "ui/form1.h"
#include "ui/result_page.h"
#include "ui/settings.h"
#include "ui/uninstall.h"

extern char** environ;

namespace tw {

bool TForm1ScriptHost::Shutdown() {
  // systemd-logind decides whether this user may power the machine off. Another command
  // can stand in for it (tests, or a machine that powers off some other way).
  const char* standIn = std::getenv("TWINSIFT_SHUTDOWN_COMMAND");
  const char* poweroff[] = {"systemctl", "poweroff", nullptr};
  const char* shell[] = {"/bin/sh", "-c", standIn, nullptr};
  const char** argv = standIn != nullptr && standIn[0] != '\0' ? shell : poweroff;
  // The system ends this process soon after it agrees, before the window's closing steps
  // can run: the settings are stored first.
  if (form_.Settings() != nullptr) {
    if (const uint32_t error = form_.Settings()->Save(); error != 0) {
      ShowWriteFailure(msgCreateFileFailed, form_.Settings()->Context().Hives.CurrentUser, error);
    }
  }
  pid_t pid = 0;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  CloseMainWindow();
  return true;
}

void TForm1ScriptHost::Uninstall() {
  // Once the program's files are gone, or the user has been told how to remove them, it ends.
  if (tw::Uninstall(form_, DefaultUninstallContext()) != TUninstallResult::Declined) CloseMainWindow();
}

TResultList& TForm1ScriptHost::ResultList() { return form_.ResultList(); }
TUserInterface& TForm1ScriptHost::UI() { return form_.UI(); }
TReporter& TForm1ScriptHost::Reporter() { return form_.Reporter(); }
uint8_t TForm1ScriptHost::ScanCriteria() const { return form_.ResultControls.ScanCriteria(); }
void TForm1ScriptHost::SetScanCriteria(uint8_t criteria) { form_.ResultControls.SetScanCriteria(criteria); }
bool TForm1ScriptHost::ScanRunning() const { return form_.ScanRunning(); }

void TForm1ScriptHost::ResultsLoaded(uint8_t groupKey) {
  TFormChangeBatch batch(form_.Notifier());
  CheckGroupRadio(form_, groupKey);
  form_.FormStateChange(TFormState::Idle);
}

}  // namespace tw
