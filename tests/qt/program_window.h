#pragma once
// The window as the program makes it: settings loaded from the test's home, the language
// box filled with the installed language files, the built-in texts in use.
#include <QtTest>
#include <memory>

#include "messages/languages.h"
#include "platform/data_folder.h"
#include "ui/common_options.h"
#include "ui/form1.h"
#include "qt/main_window.h"
#include "qt/qt_main_loop.h"
#include "qt/qt_user_interface.h"

namespace tw::testing {

struct TProgramWindow {
  TQtMainLoop Loop;
  TQtUserInterface Ui{Loop};
  TForm1 Form{Loop, Ui};
  std::unique_ptr<TMainWindow> Window;

  TProgramWindow() {
    Form.LoadSettings();
    FillLanguageBox(Form, ChooseLanguage(DataFolder(), "-lang zh", -1));
    Window = std::make_unique<TMainWindow>(Form, Loop, Ui);
    Window->show();
  }
  ~TProgramWindow() {
    if (Window) Window->close();
  }
  TProgramWindow(const TProgramWindow&) = delete;
  TProgramWindow& operator=(const TProgramWindow&) = delete;

  template <typename T>
  T* Find(const char* name) {
    T* found = Window->findChild<T*>(name);
    if (found == nullptr) qWarning("no %s", name);
    return found;
  }
};

}  // namespace tw::testing
