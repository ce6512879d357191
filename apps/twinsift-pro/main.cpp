// The desktop program: the main window on the window model. A result file named first
// opens; the rest of the command line runs as a script in the window.
#include <QApplication>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "messages/crash_handler.h"
#include "messages/exception_report.h"
#include "messages/language_file.h"
#include "messages/languages.h"
#include "messages/messages.h"
#include "platform/data_folder.h"
#include "platform/locale_info.h"
#include "platform/memory_use.h"
#include "platform/registry.h"
#include "script/tw_scr_parent.h"
#include "ui/common_options.h"
#include "ui/create_catfile_model.h"
#include "ui/form1.h"
#include "ui/form_check_by_criteria.h"
#include "qt/check_by_criteria_dialog.h"
#include "qt/create_catfile_dialog.h"
#include "qt/frm_browse_folder.h"
#include "ui/reg_filetypes.h"
#include "qt/main_window.h"
#include "qt/qt_main_loop.h"
#include "qt/qt_user_interface.h"

namespace {

// The language decision the window makes at start: -lang, the stored setting, the system.
// choice tells the language box; the loaded file (empty for the built-in texts) gives the
// window its captions.
tw::TLanguageFile ChooseWindowLanguage(const std::string& commandLine, tw::TLanguageChoice& choice) {
  const std::string folder = tw::DataFolder();
  choice = tw::ChooseLanguage(folder, commandLine, tw::StoredLanguageId(tw::DefaultHiveFiles()));
  tw::LoadChosenLanguage(folder, choice);
  tw::TLanguageFile file;
  if (choice.Id == 0 || choice.Index >= choice.Entries.size()) return file;
  int64_t error = 0;
  if (file.Read(folder + choice.Entries[choice.Index].FileName, error) != tw::TLanguageFileStatus::Ok) return {};
  return file;
}

// The add-folder dialog as the add button opens it, for a picture (TWINSIFT_GRAB_DIALOG=addfolder).
void GrabAddFolderDialog(tw::TMainWindow& window, const std::string& path) {
  tw::TFolderChoice preset;
  const tw::TFolderList& fresh = window.Form().CLBoxFo;
  if (!fresh.Empty()) preset.folder = fresh.Items.back().Text;
  tw::TFrmBrowseFolder dialog(QString::fromUtf8("添加文件夹"), preset, &window);
  dialog.show();
  // The tree fills in the background; give it a moment to list the folders on the way.
  for (int i = 0; i < 20; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(25);
  }
  dialog.grab().save(QString::fromStdString(path));
}

// A dialog of the window as it opens over the current list, saved to path; false for a
// name this program does not know.
bool GrabDialog(tw::TMainWindow& window, const std::string& name, const QString& path) {
  auto save = [&path](QDialog& dialog) {
    dialog.show();
    QApplication::processEvents();
    dialog.grab().save(path);
  };
  if (name == "addfolder") {
    GrabAddFolderDialog(window, path.toStdString());
    return true;
  }
  if (name == "check-by-criteria") {
    tw::TFormCheckByCriteria session(window.Form());
    session.Prepare(true);
    session.Model().SetCriterion(tw::ccNameMask, true);
    tw::TFrmCheckByCriteria dialog(session, &window);
    dialog.Load();
    save(dialog);
    return true;
  }
  if (name == "create-catfile") {
    tw::TCreateCatfileModel model(window.Form().ResultList());
    tw::TFrmCreateCatfile dialog(model, window.Form().UI(), &window);
    save(dialog);
    return true;
  }
  return false;
}

// For screenshots: TWINSIFT_GRAB=FILE.png saves the window once the script has run and
// the list is shown (on page TWINSIFT_GRAB_PAGE, 0 by default; at TWINSIFT_GRAB_SIZE
// "WIDTHxHEIGHT" instead of the design size), then closes it. With TWINSIFT_GRAB_DIALOG
// naming a dialog, the picture is of that dialog instead.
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
    window.Form().ScanControl.SetActivePage(pageIndex);
    window.RefreshAll();
    const char* dialog = std::getenv("TWINSIFT_GRAB_DIALOG");
    if (dialog == nullptr || *dialog == '\0' || !GrabDialog(window, dialog, QString::fromStdString(path))) {
      window.grab().save(QString::fromStdString(path));
    }
    window.close();
  });
  timer->start();
}

int Run(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("twinsift-pro");
  QApplication::setDesktopFileName("twinsift-pro");
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize size = screen->size();
    tw::SetReportDisplay(std::to_string(size.width()) + "x" + std::to_string(size.height()) + " pixels");
  }
  tw::TQtMainLoop loop;
  tw::TQtUserInterface ui(loop);
  tw::TTwMessages::Instance().SetUserInterface(&ui);
  const std::string commandLine = tw::CommandLineFromArgs(argc, argv);
  tw::TLanguageChoice choice;
  const tw::TLanguageFile language = ChooseWindowLanguage(commandLine, choice);

  tw::TForm1 form(loop, ui);
  form.LoadSettings(tw::DesktopSettingsContext());
  tw::FillLanguageBox(form, choice);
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
  tw::ReturnFreedMemoryPromptly();
  tw::InstallCrashHandlers(tw::DefaultCrashReportFolder());
  try {
    return Run(argc, argv);
  } catch (...) {
    return tw::ReportFatalException(std::current_exception());
  }
}
