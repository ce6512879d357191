// The desktop program: the main window on the window model. A result file named first
// opens; the rest of the command line runs as a script in the window.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "messages/crash_handler.h"
#include "messages/language_file.h"
#include "messages/languages.h"
#include "messages/messages.h"
#include "platform/data_folder.h"
#include "platform/locale_info.h"
#include "platform/registry.h"
#include "script/tw_scr_parent.h"
#include "ui/form1.h"
#include "ui/reg_filetypes.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_main_loop.h"
#include "ui/qt/qt_user_interface.h"

namespace {

// The language decision the window makes at start: -lang, the stored setting, the system.
// Returns the loaded file for the window's captions; empty for the built-in texts.
tw::TLanguageFile ChooseWindowLanguage(const std::string& commandLine) {
  const std::string folder = tw::DataFolder();
  tw::TLanguageChoice choice =
      tw::ChooseLanguage(folder, commandLine, tw::StoredLanguageId(tw::DefaultHiveFiles()));
  tw::LoadChosenLanguage(folder, choice);
  tw::TLanguageFile file;
  if (choice.Id == 0 || choice.Index >= choice.Entries.size()) return file;
  int64_t error = 0;
  if (file.Read(folder + choice.Entries[choice.Index].FileName, error) != tw::TLanguageFileStatus::Ok) return {};
  return file;
}

// For screenshots: TWINSIFT_GRAB=FILE.png saves the window once the script has run and
// the list is shown (on page TWINSIFT_GRAB_PAGE, 0 by default; at TWINSIFT_GRAB_SIZE
// "WIDTHxHEIGHT" instead of the design size), then closes it.
void GrabWhenAsked(tw::TMainWindow& window) {
  const char* target = std::getenv("TWINSIFT_GRAB");
  if (target == nullptr || *target == '\0') return;
  const std::string path = target;
  const char* page = std::getenv("TWINSIFT_GRAB_PAGE");
  const int pageIndex = page != nullptr ? std::atoi(page) : 0;
  int width = 0;
  int height = 0;
  if (const char* size = std::getenv("TWINSIFT_GRAB_SIZE"); size != nullptr && std::sscanf(size, "%dx%d", &width, &height) == 2 &&
      width > 0 && height > 0) {
    window.resize(width, height);
  }
  auto* timer = new QTimer(&window);
  timer->setInterval(200);
  QObject::connect(timer, &QTimer::timeout, &window, [&window, timer, path, pageIndex] {
    if (window.Form().Busy()) return;
    timer->stop();
    window.Form().ActivePage = pageIndex;
    window.RefreshAll();
    window.grab().save(QString::fromStdString(path));
    window.close();
  });
  timer->start();
}

int Run(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("twinsift-pro");
  QApplication::setDesktopFileName("twinsift-pro");
  tw::TQtMainLoop loop;
  tw::TQtUserInterface ui(loop);
  tw::TTwMessages::Instance().SetUserInterface(&ui);
  const std::string commandLine = tw::CommandLineFromArgs(argc, argv);
  const tw::TLanguageFile language = ChooseWindowLanguage(commandLine);

  tw::TForm1 form(loop, ui);
  form.LoadSettings(tw::DesktopSettingsContext());
  // Until the common options page shows its box, a first start turns saving on as the
  // console does, so that the window's position and columns are kept. nosavereg still wins.
  if (!form.SettingsExist) form.CheckBoxSaveReg.Checked = true;
  int status = 0;
  {
    tw::TMainWindow window(form, loop, ui);
    if (!language.Empty()) window.ApplyCaptions(language);
    window.ShowAsStored();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    QTimer::singleShot(0, &window, [&window, commandLine, arguments] { window.RunCommandLine(commandLine, arguments); });
    GrabWhenAsked(window);
    status = QApplication::exec();
    if (window.ScriptFailed()) status = 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  tw::InitLocale();
  tw::InstallCrashHandlers(tw::DefaultCrashReportFolder());
  try {
    return Run(argc, argv);
  } catch (...) {
    return tw::ReportFatalException(std::current_exception());
  }
}
