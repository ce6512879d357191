// The common options page, the help keys and the exception report dialog on Qt's offscreen
// platform: what the person changes lands in the window model and comes back in the next
// window, the load button switches the captions, F1 opens the topic of what has the focus,
// and the report can be copied and saved.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "messages/exception_report.h"
#include "messages/languages.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/data_folder.h"
#include "platform/registry.h"
#include "ui/common_options.h"
#include "ui/form1.h"
#include "qt/common_options_page.h"
#include "qt/exception_dialog.h"
#include "qt/help_pages.h"
#include "qt/main_window.h"
#include "qt/qt_main_loop.h"
#include "qt/qt_user_interface.h"
#include "qt/result_item_model.h"
#include "qt/result_table_view.h"
#include "program_window.h"

namespace {

using namespace tw;

// QVERIFY returns from the enclosing function when it fails, so this macro can only be used in
// functions that return void.
#define ASSERT_LOADS(expression) QVERIFY((expression) == TLangLoad::Loaded)

// The addresses the program asked the desktop to open.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> Urls;
 public slots:
  // QDesktopServices calls this by its name "Open", so it has to stay a slot. Each address is
  // recorded instead of being opened.
  void Open(const QUrl& url) { Urls << url; }
};

// The program's window with the common options page's helpers.
struct TWindow : tw::testing::TProgramWindow {
  TCommonOptionsPage& Page() { return *Window->findChild<TCommonOptionsPage*>(); }
  // setCurrentIndex alone does not emit activated, which QComboBox emits only for a person's
  // choice. The signal is therefore emitted by hand so the page reacts as it would to a click.
  void Choose(const char* combo, int index) {
    auto* box = Find<QComboBox>(combo);
    box->setCurrentIndex(index);
    emit box->activated(index);
  }
};

class TCommonOptionsTest : public QObject {
  Q_OBJECT
 private slots:
  // Stored settings go to a config folder inside the temporary home, and file and https addresses
  // go to the catcher, for the whole run.
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
    QDesktopServices::setUrlHandler("file", &catcher_, "Open");
    QDesktopServices::setUrlHandler("https", &catcher_, "Open");
  }
  void cleanupTestCase() {
    QDesktopServices::unsetUrlHandler("file");
    QDesktopServices::unsetUrlHandler("https");
  }
  // Each test starts from the built-in texts and unit names, in passive mode, with no stored
  // settings file left by an earlier test.
  void init() {
    TTwCatalogue::Instance().ResetToBuiltIn();
    ResetUnitNames();
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive);
    QFile::remove(home_.filePath("config/twinsift-pro/user.reg"));
    catcher_.Urls.clear();
  }
  // The default texts and the default mode are restored, so nothing carries over to later tests.
  void cleanup() {
    TTwCatalogue::Instance().ResetToBuiltIn();
    ResetUnitNames();
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault);
  }

  void pageShowsTheModelAndHandsChangesToIt() {
    TWindow w;
    for (const char* name : {"PBCommonOptions", "CBLanguage", "btnLoadLang", "CheckBoxStatus", "CBFindEmptyDirs",
                             "CBHideExtensions", "BtnResultFont", "lblclList", "CBListLight", "CBListLightChecked",
                             "CBListDark", "CBListDarkChecked", "CBFilesizeDisplayUnit", "CBDisplaySecs",
                             "CBAltPathShortening", "CheckBoxSaveReg", "CBSaveWindowPos", "CBSaveResultListColumns",
                             "CBRegFiletypes", "btnRegFiletypes", "ButtonDelReg", "lblHelpCpt", "btnHelp", "lblMail"}) {
      QVERIFY2(w.Window->findChild<QWidget*>(name) != nullptr, name);
    }
    // A first start stores nothing until the person asks for it.
    QVERIFY(!w.Find<QCheckBox>("CheckBoxSaveReg")->isChecked());
    QVERIFY(!w.Find<QCheckBox>("CBSaveWindowPos")->isEnabled());
    QVERIFY(!w.Find<QPushButton>("ButtonDelReg")->isEnabled());

    // Turning saving on is what enables the boxes that depend on it.
    w.Find<QCheckBox>("CheckBoxSaveReg")->click();
    QVERIFY(w.Form.Common.Checked(TCommonBox::CheckBoxSaveReg));
    QVERIFY(w.Find<QCheckBox>("CBSaveWindowPos")->isEnabled());
    w.Find<QCheckBox>("CBDisplaySecs")->click();
    QVERIFY(w.Form.Common.Checked(TCommonBox::CBDisplaySecs));
    w.Find<QCheckBox>("CheckBoxStatus")->click();
    QVERIFY(w.Form.StatusServer().Reduced());
    w.Choose("CBFilesizeDisplayUnit", 2);
    QCOMPARE(w.Form.Common.Combo(TCommonCombo::CBFilesizeDisplayUnit).ItemIndex, 2);
    QCOMPARE(RowDisplayOptionsOf(w.Form).SizeUnit, 2);
    w.Choose("CBListLight", 11);
    QCOMPARE(w.Form.WindowSettings.ListColours[0], 0x0000FF);

    // The custom entry asks for a colour; Cancel shows the entry the box had.
    std::optional<QColor> answer = QColor(1, 2, 3);
    // The colour picker is replaced, so no dialog opens. Returning a colour is the same as
    // choosing it, and returning nullopt is the same as Cancel.
    w.Page().PickColour = [&](const QColor&, const std::array<QColor, 3>&) { return answer; };
    w.Choose("CBListDark", ceCustom);
    // The colour is stored with red in the low byte: QColor(1, 2, 3) becomes 0x030201.
    QCOMPARE(w.Form.WindowSettings.ListColours[2], 0x030201);
    QCOMPARE(w.Find<QComboBox>("CBListDark")->currentIndex(), int(ceCustom));
    // Entry 19 is chosen first, so a Cancel has a known entry to fall back to. Both the box and
    // the stored colour go back to what entry 19 gave.
    w.Choose("CBListDark", 19);
    answer.reset();
    w.Choose("CBListDark", ceCustom);
    QCOMPARE(w.Find<QComboBox>("CBListDark")->currentIndex(), 19);
    QCOMPARE(w.Form.WindowSettings.ListColours[2], 0xFFFFFF);

    // The font reaches the result list.
    QFont chosen("DejaVu Serif", 13);
    chosen.setItalic(true);
    // The font picker is replaced in the same way. Size and italic must reach both the window
    // model and the result list's own font.
    w.Page().PickFont = [&](const QFont&) { return std::optional<QFont>(chosen); };
    w.Find<QPushButton>("BtnResultFont")->click();
    QCOMPARE(w.Form.WindowSettings.ResultFont.Size, 13);
    QCOMPARE(w.Form.WindowSettings.ResultFont.Style, uint8_t(fsItalic));
    QCOMPARE(w.Window->ListView().font().pointSize(), 13);
    QVERIFY(w.Window->ListView().font().italic());

    // The file-type button only calls its hook.
    int hooked = 0;
    w.Page().OnRegisterFiletypes = [&] { ++hooked; };
    w.Find<QPushButton>("btnRegFiletypes")->click();
    QCOMPARE(hooked, 1);
  }

  void displayOptionsStayUsableWhileTheProgramWorks() {
    TWindow w;
    // While a scan runs, the display options stay usable, but the language, settings, font and
    // scan-related controls are disabled until the form is idle again.
    w.Form.FormStateChange(TFormState::Scanning);
    for (const char* name : {"CBListLight", "CBFilesizeDisplayUnit", "CBDisplaySecs", "CBAltPathShortening", "CheckBoxStatus"}) {
      QVERIFY2(w.Find<QWidget>(name)->isEnabled(), name);
    }
    for (const char* name : {"CBLanguage", "CheckBoxSaveReg", "ButtonDelReg", "BtnResultFont", "CBFindEmptyDirs"}) {
      QVERIFY2(!w.Find<QWidget>(name)->isEnabled(), name);
    }
    w.Form.FormStateChange(TFormState::Idle);
    QVERIFY(w.Find<QWidget>("CBLanguage")->isEnabled());
  }

  void settingsChosenInTheWindowComeBackInTheNextOne() {
    {
      TWindow w;
      // Saving is turned on first, so closing the window writes the choices below.
      w.Find<QCheckBox>("CheckBoxSaveReg")->click();
      w.Find<QCheckBox>("CBSaveWindowPos")->click();
      w.Find<QCheckBox>("CBAltPathShortening")->click();
      w.Find<QCheckBox>("CBHideExtensions")->click();
      w.Choose("CBFilesizeDisplayUnit", 3);
      w.Choose("CBListDarkChecked", 6);
      // The window is destroyed before the next one is built, so the next window reads only what
      // this one stored.
      QVERIFY(w.Window->close());
      w.Window.reset();
    }
    TWindow next;
    QVERIFY(next.Find<QCheckBox>("CheckBoxSaveReg")->isChecked());
    QVERIFY(next.Find<QCheckBox>("CBSaveWindowPos")->isChecked());
    QVERIFY(next.Find<QCheckBox>("CBAltPathShortening")->isChecked());
    QVERIFY(!next.Find<QCheckBox>("CBHideExtensions")->isChecked());
    QCOMPARE(next.Find<QComboBox>("CBFilesizeDisplayUnit")->currentIndex(), 3);
    QCOMPARE(next.Find<QComboBox>("CBListDarkChecked")->currentIndex(), 6);
    QVERIFY(next.Find<QPushButton>("ButtonDelReg")->isEnabled());
    // Deleting them: the next window starts as the first did.
    next.Find<QPushButton>("ButtonDelReg")->click();
    QVERIFY(!next.Find<QCheckBox>("CheckBoxSaveReg")->isChecked());
    QVERIFY(!next.Find<QPushButton>("ButtonDelReg")->isEnabled());
  }

  void theLoadButtonSwitchesTheCaptions() {
    TWindow w;
    auto* load = w.Find<QPushButton>("btnLoadLang");
    // The load button stays disabled until a language other than the current one is picked, and it
    // is disabled again after loading.
    QVERIFY(!load->isEnabled());
    const int english = w.Find<QComboBox>("CBLanguage")->findText("english [en]");
    QVERIFY(english > 0);
    w.Choose("CBLanguage", english);
    QVERIFY(load->isEnabled());
    // A size unit is changed before loading, so the test can check that loading the language keeps
    // each box on the unit it had.
    w.Choose("ComboBoxLimitSizeUnit2", 3);
    load->click();
    QCOMPARE(w.Form.WindowSettings.LanguageId, 1033);
    QVERIFY(!load->isEnabled());
    QCOMPARE(load->text(), QString("Load"));
    QCOMPARE(w.Find<QCheckBox>("CBSaveWindowPos")->text(), QString("Remember the window position\nand size"));
    // Expected captions are read straight from en.twl by LanguageValue, not from the catalogue the
    // load has just changed.
    QCOMPARE(w.Find<QPushButton>("ButtonRun")->text(), QString::fromStdString(LanguageValue("lblBtnRun")));
    QCOMPARE(w.Find<QTabWidget>("PageControl1")->tabText(pgCommonOptions),
             QString::fromStdString(LanguageValue("lblPageCommonOptions")));
    QCOMPARE(w.Find<QLabel>("PBCommonOptions")->text(), QString::fromStdString(Str(lblTitleCommonOptions)));
    QCOMPARE(w.Find<QLabel>("lblHelpCpt")->text(), QString::fromStdString(Str(lblHelpCpt1)));
    QCOMPARE(w.Find<QComboBox>("CBListLight")->itemText(0), QString::fromStdString(Str(sclDefault)));
    // The scan options page's unit boxes show the file's short units, each on the unit it had.
    for (const char* name : {"ComboBoxLimitSizeUnit1", "ComboBoxLimitSizeUnit2"}) {
      auto* unit = w.Find<QComboBox>(name);
      QCOMPARE(unit->count(), 7);
      QCOMPARE(unit->itemText(1), QString("kB"));
    }
    QCOMPARE(w.Find<QComboBox>("ComboBoxLimitSizeUnit1")->currentIndex(), 1);
    QCOMPARE(w.Find<QComboBox>("ComboBoxLimitSizeUnit2")->currentIndex(), 3);
    QVERIFY(w.Find<QLabel>("LabelStatus")->text() != QString::fromUtf8("状态: 空闲"));
  }

  void goingBackToTheBuiltInTextsSavesThenRestarts() {
    // English in use, saving on: the restart question, answered Yes.
    ASSERT_LOADS(LoadLanguageFile(DataFolder() + "en.twl"));
    TQtMainLoop loop;
    TQtUserInterface ui{loop};
    TForm1 form{loop, ui};
    form.LoadSettings();
    FillLanguageBox(form, ChooseLanguage(DataFolder(), "-lang en", -1));
    QCOMPARE(form.WindowSettings.LanguageId, 1033);
    form.Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
    TMainWindow window(form, loop, ui);
    window.show();
    window.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(pgCommonOptions);
    auto* page = window.findChild<TCommonOptionsPage*>();
    QStringList restartedWith;
    // -2 is not a stored value, so a result of 0 shows that the hook ran and that the settings had
    // already been written by then.
    int storedAtRestart = -2;
    page->Restart = [&](const QStringList& arguments) {
      restartedWith = arguments;
      storedAtRestart = StoredLanguageId(DefaultHiveFiles());
    };
    auto* box = window.findChild<QComboBox*>("CBLanguage");
    box->setCurrentIndex(0);
    emit box->activated(0);
    // The default mode is set just before the click so the question really appears. The zero-delay
    // timer runs inside the question's modal loop, records its title and answers it.
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault);
    QString asked;
    QTimer::singleShot(0, [&] {
      auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(question != nullptr);
      asked = question->windowTitle();
      question->findChild<QPushButton*>("Answer6")->click();
    });
    window.findChild<QPushButton*>("btnLoadLang")->click();
    QCOMPARE(asked, QString::fromUtf8("信息"));
    QVERIFY(!window.isVisible());
    // The restart asks for the built-in language and reopens the common options page.
    QCOMPARE(restartedWith, QStringList({"-lang", "zh", "-page", "4"}));
    // The settings were written before the new program could read them.
    QCOMPARE(storedAtRestart, 0);
  }

  void helpKeysOpenTheTopicOfWhatHasTheFocus() {
    TWindow w;
    auto* help = w.Window->findChild<THelpPage*>();
    QCOMPARE(help->HelpState(), 1);
    w.Window->activateWindow();
    // Focus changes and key events only arrive once the window is active, so each step below waits
    // for the expected focus first.
    QVERIFY(QTest::qWaitForWindowActive(w.Window.get(), 60000));
    auto* tabs = w.Find<QTabWidget>("PageControl1");

    struct Case {
      const char* Focus;
      int Page;
      const char* Topic;
    };
    const Case cases[] = {
        {"CBDisplaySecs", pgCommonOptions, "options.html"},
        {"ListView1", pgTwinsift, "results.html"},
        {"ButtonRun", pgTwinsift, "window.html"},
        {"", pgScanOptions, "scan.html"},  // the page control itself: its current page
    };
    for (const Case& c : cases) {
      tabs->setCurrentIndex(c.Page);
      // An empty Focus stands for the tab bar, for which the topic comes from the current page.
      QWidget* focus = *c.Focus != '\0' ? w.Find<QWidget>(c.Focus) : tabs->tabBar();
      focus->setFocus();
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), focus, 60000);
      catcher_.Urls.clear();
      QTest::keyClick(focus, Qt::Key_F1);
      QCOMPARE(catcher_.Urls.size(), 1);
      QCOMPARE(catcher_.Urls.front().fileName(), QString(c.Topic));
    }

    catcher_.Urls.clear();
    w.Find<QWidget>("ButtonRun")->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w.Find<QWidget>("ButtonRun"), 60000);
    // Ctrl+K opens the key list whatever has the focus.
    QTest::keyClick(w.Find<QWidget>("ButtonRun"), Qt::Key_K, Qt::ControlModifier);
    QCOMPARE(catcher_.Urls.size(), 1);
    QCOMPARE(catcher_.Urls.front().fileName(), QString("keys.html"));

    // Any dialog names its topic by its property.
    QDialog dialog(w.Window.get());
    // The topic comes from the dialog's property, even though the focus is on a child that has
    // none.
    dialog.setProperty(kHelpContextProperty, 233);
    auto* edit = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog, 60000));
    edit->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(edit), 60000);
    catcher_.Urls.clear();
    QTest::keyClick(edit, Qt::Key_F1);
    QCOMPARE(catcher_.Urls.size(), 1);
    QCOMPARE(catcher_.Urls.front().fileName(), QString("compare.html"));
    QCOMPARE(catcher_.Urls.front().fragment(), QString("size"));

    // The help button opens the table of contents.
    catcher_.Urls.clear();
    w.Find<QPushButton>("btnHelp")->click();
    QCOMPARE(catcher_.Urls.size(), 1);
    QCOMPARE(catcher_.Urls.front().fileName(), QString("index.html"));
  }

  void aboutLinksOpenOrCopyTheirAddress() {
    TWindow w;
    auto* web = w.Window->findChild<TLinkLabel*>("lblWebsite");
    catcher_.Urls.clear();
    // Emitting with an empty link shows that the label opens its own address whatever link text
    // arrives. The tooltip and the copied text both leave out the scheme.
    emit web->linkActivated(QString());
    QCOMPARE(catcher_.Urls.size(), 1);
    QCOMPARE(catcher_.Urls.front().toString(), QString("https://www.quillmoor.example/zh/twinsiftpro/"));
    QCOMPARE(web->toolTip(), QString("www.quillmoor.example/zh/twinsiftpro/"));
    web->Menu()->findChild<QAction*>("Copy")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString("www.quillmoor.example/zh/twinsiftpro/"));
    w.Window->findChild<TLinkLabel*>("lblMail")->Menu()->findChild<QAction*>("Copy")->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QString("bugs@quillmoor.example"));
  }

  void theReportCanBeCopiedAndSaved() {
    const TExceptionReport report("std::runtime_error", "disk on fire", "thr 0, prgr 1/2, ver 1a0, set f", nullptr, 0,
                                  {"Stack trace, generated today", "#0 Burn at fire.cpp:12"});
    TFrmExceptionDlg dialog(report);
    const QString text = dialog.ReportText();
    // The report text adds a full stop after the message and puts "State: " before the state line.
    QVERIFY(text.contains("disk on fire."));
    QVERIFY(text.contains("State: thr 0, prgr 1/2, ver 1a0, set f"));
    QVERIFY(text.contains("#0 Burn at fire.cpp:12"));
    QVERIFY(!dialog.Expanded());

    QApplication::clipboard()->clear();
    dialog.findChild<QPushButton*>("btnCopy")->click();
    QCOMPARE(QApplication::clipboard()->text(), text);

    QTemporaryDir dir;
    const std::string path = dir.filePath("report.txt").toStdString();
    // The save dialog is replaced, so the button writes straight to the given path. The file gets
    // the report text plus one final newline.
    dialog.AskSavePath = [&] { return std::optional<std::string>(path); };
    dialog.findChild<QPushButton*>("btnSave")->click();
    QFile saved(QString::fromStdString(path));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), text + "\n");
    // A folder that is not there: nothing is written and the error is given back.
    QVERIFY(dialog.SaveTo(dir.filePath("missing/report.txt").toStdString()) != 0);
    QVERIFY(!QFile::exists(dir.filePath("missing/report.txt")));

    // Details open and close to the same heights, twice.
    dialog.show();
    // Heights are only meaningful once the dialog is shown.
    const int collapsed = dialog.height();
    dialog.findChild<QPushButton*>("btnDetails")->click();
    QVERIFY(dialog.Expanded());
    QVERIFY(dialog.findChild<QWidget*>("MemoReport")->isVisible());
    const int expanded = dialog.height();
    QVERIFY(expanded > collapsed);
    // Toggling twice must land on the same two heights, so the sizes do not drift from one toggle
    // to the next.
    for (int round = 0; round < 2; ++round) {
      dialog.SetExpanded(false);
      QCOMPARE(dialog.height(), collapsed);
      dialog.SetExpanded(true);
      QCOMPARE(dialog.height(), expanded);
    }
  }

  void aSecondReportWhileOneIsOpenIsNotShown() {
    const TExceptionReport first("std::logic_error", "first", "");
    const TExceptionReport second("std::logic_error", "second", "");
    int shown = 0;
    // The timer runs inside the first dialog's modal loop. Showing a second report there must
    // return at once without opening another dialog, so shown ends at one.
    QTimer::singleShot(0, [&] {
      auto* open = qobject_cast<TFrmExceptionDlg*>(QApplication::activeModalWidget());
      if (open != nullptr) ++shown;
      QVERIFY(TFrmExceptionDlg::IsOpen());
      TFrmExceptionDlg::ShowModal(second, nullptr);  // returns at once
      if (open != nullptr) open->findChild<QPushButton*>("btnOK")->click();
    });
    TFrmExceptionDlg::ShowModal(first, nullptr);
    QCOMPARE(shown, 1);
    QVERIFY(!TFrmExceptionDlg::IsOpen());
  }

 private:
  // The value of a key in en.twl, or an empty string if the file cannot be read.
  static std::string LanguageValue(const char* key) {
    TLanguageFile file;
    int64_t error = 0;
    if (file.Read(DataFolder() + "en.twl", error) != TLanguageFileStatus::Ok) return {};
    return file.Value(key);
  }

  // The temporary home exists as soon as the test object is built, so initTestCase only has to
  // check that it could be made.
  QTemporaryDir home_;
  TUrlCatcher catcher_;
};

// Pictures of the report dialog for scripts/screenshots.sh, in the language it asks for.
class TReportPicture : public QObject {
  Q_OBJECT
 private slots:
  void reportDialogPicture() {
    // TW_SHOT_DIR names the folder for the pictures. TW_SHOT_LANG "en" loads the English file; any
    // other value keeps the built-in texts, and those pictures are tagged "zh".
    const QByteArray folder = qgetenv("TW_SHOT_DIR");
    if (qgetenv("TW_SHOT_LANG") == "en") QVERIFY(LoadLanguageFile(DataFolder() + "en.twl") == TLangLoad::Loaded);
    const TExceptionReport report("std::runtime_error", "Cannot read the folder list", "thr 2, prgr 3:5/10, ver 1a0, set f",
                                  nullptr, 0x401a2c, {"Stack trace, generated 2026-12-13 05:40:00",
                                                      "#0 0x0000000000401a2c in tw::TThreadFindDupes::Execute() at find_dupes.cpp:212",
                                                      "#1 0x0000000000402b10 in tw::TSuspdSafeThread::Run() at suspd_safe_thread.cpp:88"});
    TFrmExceptionDlg dialog(report);
    dialog.show();
    const QString tag = qgetenv("TW_SHOT_LANG") == "en" ? "en" : "zh";
    dialog.grab().save(QString("%1/report-dialog-%2.png").arg(QString::fromUtf8(folder), tag));
    // One picture is taken with the dialog collapsed and one with the details open. The texts are
    // reset afterwards.
    dialog.SetExpanded(true);
    dialog.grab().save(QString("%1/report-dialog-details-%2.png").arg(QString::fromUtf8(folder), tag));
    TTwCatalogue::Instance().ResetToBuiltIn();
    ResetUnitNames();
  }
};

}  // namespace

int main(int argc, char** argv) {
  // One QApplication serves whichever of the two test objects runs. Setting TW_SHOT_DIR selects
  // the pictures alone and skips the option tests.
  QApplication app(argc, argv);
  // scripts/screenshots.sh asks for the pictures only.
  if (!qgetenv("TW_SHOT_DIR").isEmpty()) {
    TReportPicture pictures;
    return QTest::qExec(&pictures, argc, argv);
  }
  TCommonOptionsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "common_options_test.moc"
