// The countdown question on Qt's offscreen platform, ended each way a person can end it:
// only Yes, or the count running out on a default of Yes, may ever give Yes.
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>
#include <string>
#include <vector>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/delphi_format.h"
#include "script/tw_scr_parent.h"
#include "ui/form1.h"
#include "qt/countdown_dialog.h"
#include "qt/main_window.h"
#include "qt/qt_main_loop.h"
#include "qt/qt_user_interface.h"
#include "qt/scan_log_window.h"
#include "qt_test_files.h"

namespace {

using namespace tw;

// What the person does to a dialog that is asking.
enum TAct { actNone, actPauseKey, actPauseButton, actF1, actEscape, actCloseBox, actReject, actHide,
            actYes, actNo, actThird };

void PressKey(QDialog& dialog, int key) {
  QWidget* target = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
  QTest::keyClick(target, static_cast<Qt::Key>(key));
}

void Act(QDialog& dialog, int act) {
  auto click = [&dialog](const char* name) {
    auto* button = dialog.findChild<QPushButton*>(name);
    QVERIFY2(button != nullptr, name);
    button->click();
  };
  switch (act) {
    case actPauseKey: PressKey(dialog, Qt::Key_Pause); break;
    case actPauseButton: click("PauseButton"); break;
    case actF1: PressKey(dialog, Qt::Key_F1); break;
    case actEscape: PressKey(dialog, Qt::Key_Escape); break;
    // What the window system sends for the title bar's close box.
    case actCloseBox: QVERIFY(dialog.windowHandle() != nullptr && dialog.windowHandle()->close()); break;
    case actReject: dialog.reject(); break;
    case actHide: dialog.hide(); break;
    case actYes: click("Answer0"); break;
    case actNo: click("Answer1"); break;
    case actThird: click("Answer2"); break;
    default: break;
  }
}

bool Stops(int act) { return act == actPauseKey || act == actPauseButton || act == actF1; }

std::vector<std::string> Labels(std::initializer_list<int> keys) {
  std::vector<std::string> labels;
  for (const int key : keys) labels.push_back(Str(key));
  return labels;
}

// Each label set, by the answers it offers; the last label of a counting dialog is Pause.
enum TLabelSet { lsYesNo, lsYesNoCancel, lsOK, lsLinkToArchive, lsEmptyFolder };

std::vector<std::string> LabelsOf(int set) {
  switch (set) {
    case lsYesNo: return Labels({lblYes, lblNo, lblPause});
    case lsYesNoCancel: return Labels({lblYes, lblNo, lblCancel, lblPause});
    case lsOK: return Labels({lblOK, lblPause});
    case lsLinkToArchive: return Labels({lblLinkToArchive1, lblLinkToArchive2, lblCancel, lblPause});
    default: return Labels({lblYes, lblNo, lblAll, lblNone});
  }
}

std::string CountdownText(const char* question) { return std::string(question) + "\r\n\r\n" + Str(strCountdownDialog); }

QString Shown(const TCountdownDialog& dialog) {
  // The breaks offered to the word wrap are no part of what is read.
  return dialog.findChild<QLabel*>("CountdownText")->text().remove(QChar(0x200B));
}

QString CountLine(int seconds) {
  return QString::fromUtf8(Format(Str(strCountdownDialog), {seconds}).c_str());
}

class TCountdownDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { TTwCatalogue::Instance().ResetToBuiltIn(); }

  void answerFollowsHowTheDialogEnds_data() {
    QTest::addColumn<int>("labels");
    QTest::addColumn<int>("defaultIndex");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("then");
    QTest::addColumn<int>("answer");
    // The delete confirmation: Yes, No, Pause, Yes the default.
    QTest::newRow("Pause key stops the count, then No") << int(lsYesNo) << 0 << 100 << int(actPauseKey) << int(actNo) << 1;
    QTest::newRow("Pause key stops the count, then Yes") << int(lsYesNo) << 0 << 100 << int(actPauseKey) << int(actYes) << 0;
    QTest::newRow("Pause button stops the count, then No") << int(lsYesNo) << 0 << 100 << int(actPauseButton) << int(actNo) << 1;
    QTest::newRow("F1 stops the count, then No") << int(lsYesNo) << 0 << 100 << int(actF1) << int(actNo) << 1;
    QTest::newRow("Escape while counting answers No") << int(lsYesNo) << 0 << 100 << int(actEscape) << int(actNone) << 1;
    QTest::newRow("close box while counting answers No") << int(lsYesNo) << 0 << 100 << int(actCloseBox) << int(actNone) << 1;
    QTest::newRow("reject while counting answers No") << int(lsYesNo) << 0 << 100 << int(actReject) << int(actNone) << 1;
    QTest::newRow("a hidden dialog answers No") << int(lsYesNo) << 0 << 100 << int(actHide) << int(actNone) << 1;
    QTest::newRow("Escape after Pause answers No") << int(lsYesNo) << 0 << 100 << int(actPauseKey) << int(actEscape) << 1;
    QTest::newRow("close box after Pause answers No") << int(lsYesNo) << 0 << 100 << int(actPauseButton) << int(actCloseBox) << 1;
    QTest::newRow("Yes") << int(lsYesNo) << 0 << 100 << int(actYes) << int(actNone) << 0;
    QTest::newRow("No") << int(lsYesNo) << 0 << 100 << int(actNo) << int(actNone) << 1;
    QTest::newRow("the count runs out on the default") << int(lsYesNo) << 0 << 3 << int(actNone) << int(actNone) << 0;
    // Cancel, where there is one, is the refusal, also when it is not the last answer.
    QTest::newRow("Escape with Cancel answers Cancel") << int(lsYesNoCancel) << 0 << 100 << int(actEscape) << int(actNone) << 2;
    QTest::newRow("close box on the archive question cancels") << int(lsLinkToArchive) << 1 << 100 << int(actCloseBox) << int(actNone) << 2;
    // No refusing button: no answer at all, which every caller takes as No.
    QTest::newRow("Escape with only OK answers nothing") << int(lsOK) << 0 << 100 << int(actEscape) << int(actNone) << -1;
    // Without a count: the folder question keeps the folder on Escape.
    QTest::newRow("Escape without a count answers No") << int(lsEmptyFolder) << 0 << -1 << int(actEscape) << int(actNone) << 1;
    QTest::newRow("F1 without a count does nothing") << int(lsEmptyFolder) << 0 << -1 << int(actF1) << int(actThird) << 2;
  }
  void answerFollowsHowTheDialogEnds() {
    QFETCH(int, labels);
    QFETCH(int, defaultIndex);
    QFETCH(int, seconds);
    QFETCH(int, first);
    QFETCH(int, then);
    QFETCH(int, answer);
    // Ticks short enough for the run-out case, long enough that the actions come first.
    const int tickMs = seconds > 10 ? 50 : 1;
    TCountdownDialog dialog(nullptr, CountdownText("删除吗?"), "t", 2, defaultIndex, LabelsOf(labels), seconds, tickMs);
    bool waitedPaused = false;
    bool stuck = false;
    QTimer::singleShot(0, &dialog, [&] {
      Act(dialog, first);
      if (!Stops(first)) {
        QTimer::singleShot(0, &dialog, [&] { Act(dialog, then); });
        return;
      }
      const int left = dialog.SecondsLeft();
      QVERIFY(!dialog.Counting());
      // Many ticks later the dialog still waits for an answer, its count where it stopped.
      QTimer::singleShot(10 * tickMs, &dialog, [&, left] {
        waitedPaused = dialog.isVisible() && dialog.SecondsLeft() == left && !dialog.Counting();
        if (auto* pause = dialog.findChild<QPushButton*>("PauseButton")) QVERIFY(!pause->isEnabled());
        Act(dialog, then);
      });
    });
    QTimer::singleShot(60000, &dialog, [&] {
      stuck = true;
      dialog.done(QDialog::Rejected);
    });
    dialog.exec();
    QVERIFY(!stuck);
    QCOMPARE(dialog.Answer(), answer);
    if (Stops(first) && seconds >= 0) QVERIFY(waitedPaused);
  }

  // The count line says what will happen; once the count stopped it must not promise it.
  void stoppedCountNoLongerPromisesTheDefault_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("act");
    QTest::newRow("Pause key") << 30 << int(actPauseKey);
    QTest::newRow("Pause button") << 30 << int(actPauseButton);
    QTest::newRow("F1") << 30 << int(actF1);
    QTest::newRow("opened with a count of 0") << 0 << int(actNone);
  }
  void stoppedCountNoLongerPromisesTheDefault() {
    QFETCH(int, seconds);
    QFETCH(int, act);
    TCountdownDialog dialog(nullptr, CountdownText("删除 3 个文件吗?"), "t", 2, 0, LabelsOf(lsYesNo), seconds);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 60000));
    if (seconds > 0) QVERIFY(Shown(dialog).contains(CountLine(seconds)));
    Act(dialog, act);
    QVERIFY(dialog.isVisible());
    const QString text = Shown(dialog);
    QVERIFY2(text.startsWith(QString::fromUtf8("删除 3 个文件吗?")), qPrintable(text));
    QVERIFY2(!text.contains(CountLine(seconds)), qPrintable(text));
    QVERIFY2(text.contains(QString::fromUtf8(Str(strCountdownStopped).c_str())), qPrintable(text));
    QVERIFY(!dialog.findChild<QPushButton*>("PauseButton")->isEnabled());
    QCOMPARE(dialog.focusWidget(), dialog.findChild<QPushButton*>("Answer0"));
  }

  // A percent sign in a folder's name is shown as it is; the count fills only its own line.
  void textIsATemplateOfTheSecondsOnly() {
    TCountdownDialog dialog(nullptr, "/data/100%%d/\r\n\r\n" + Str(strCountdownDialog), "t", 2, 0,
                            LabelsOf(lsYesNo), 30);
    QVERIFY(Shown(dialog).startsWith("/data/100%d/\n\n"));
    QVERIFY(Shown(dialog).contains(CountLine(30)));
  }

  // A long path must wrap inside the dialog, not widen it past the screen nor be cut.
  void longPathsWrapWithinTheScreen() {
    const QString component = QString("verylongfoldername").repeated(8);
    const std::string path = ("/srv/archive/" + component + "/" + component + "/photo-2004-march.jpg").toStdString();
    const std::string question = "目录 \"" + path + "\" 已经空了.\r\n要删除它吗?";
    TCountdownDialog dialog(nullptr, CountdownText(question.c_str()), Str(strConfirmation), 2, 0, LabelsOf(lsYesNo), 30);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 60000));
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    QVERIFY2(dialog.frameGeometry().width() <= screen.width(), qPrintable(QString::number(dialog.width())));
    auto* label = dialog.findChild<QLabel*>("CountdownText");
    const QRect needed = QFontMetrics(label->font()).boundingRect(QRect(0, 0, label->width(), 100000),
                                                                  Qt::TextWordWrap, label->text());
    QVERIFY2(needed.width() <= label->width(), qPrintable(QString("%1 > %2").arg(needed.width()).arg(label->width())));
    QVERIFY(needed.height() <= label->height());
    QCOMPARE(Shown(dialog).section('\n', 0, 0), QString::fromStdString("目录 \"" + path + "\" 已经空了."));
    if (const QByteArray folder = qgetenv("TW_SHOT_DIR"); !folder.isEmpty()) {
      dialog.grab().save(QString::fromUtf8(folder) + "/countdown-long-path.png");
      Act(dialog, actPauseKey);
      dialog.grab().save(QString::fromUtf8(folder) + "/countdown-paused.png");
    }
  }

  void breakChancesFollowSeparatorsAndLongRunsOnly() {
    const QChar zw(0x200B);
    QCOMPARE(WithLineBreakChances("/a/b"), QString("/") + zw + "a/" + zw + "b");
    QCOMPARE(WithLineBreakChances("a/ b/"), QString("a/ b/"));
    const QString run = QString(45, 'x');
    QCOMPARE(WithLineBreakChances(run).count(zw), 2);
    // Never before punctuation: a line must not begin with it.
    QCOMPARE(WithLineBreakChances(QString(20, 'x') + ".,x"), QString(20, 'x') + ".," + zw + "x");
    QCOMPARE(WithLineBreakChances(QString::fromUtf8("删除 3 个文件吗?")), QString::fromUtf8("删除 3 个文件吗?"));
  }

  // The window's delete by its script with a countdown confirmation: files go only on Yes.
  void windowDeletesCheckedFilesOnlyOnYes_data() {
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("then");
    QTest::addColumn<int>("deleted");
    QTest::newRow("Yes") << int(actYes) << int(actNone) << 3;
    QTest::newRow("No") << int(actNo) << int(actNone) << 0;
    QTest::newRow("Escape") << int(actEscape) << int(actNone) << 0;
    QTest::newRow("close box") << int(actCloseBox) << int(actNone) << 0;
    QTest::newRow("Pause key, then No") << int(actPauseKey) << int(actNo) << 0;
    QTest::newRow("Pause button, then Escape") << int(actPauseButton) << int(actEscape) << 0;
    QTest::newRow("F1, then Yes") << int(actF1) << int(actYes) << 3;
  }
  void windowDeletesCheckedFilesOnlyOnYes() {
    QFETCH(int, first);
    QFETCH(int, then);
    QFETCH(int, deleted);
    QTemporaryDir dir;
    tw::testing::MakeTree(dir.path());
    const QStringList files = {"a/one.txt", "b/one-copy.txt", "a/two.txt", "b/two-copy.txt",
                               "a/three.bin", "b/three-copy.bin", "a/alone.txt"};
    TQtMainLoop loop;
    TQtUserInterface ui(loop);
    TForm1 form(loop, ui);
    TMainWindow window(form, loop, ui);
    window.show();

    // Acts on the countdown dialog once it asks: the first act, then the second once the
    // first has shown its effect.
    bool asked = false;
    bool answered = false;
    QStringList others;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // What follows the answer (the script's failure, the single files left) is closed.
        others << box->text();
        box->reject();
        return;
      }
      // The scan log opens at the end of an attended scan: closed as the person would.
      if (auto* log = qobject_cast<TFrmScanResults*>(modal)) {
        log->accept();
        return;
      }
      auto* dialog = qobject_cast<TCountdownDialog*>(modal);
      if (dialog == nullptr || answered) return;
      if (!asked) {
        asked = true;
        QVERIFY(dialog->Counting());
        Act(*dialog, first);
        if (!Stops(first)) answered = true;
        return;
      }
      QVERIFY(!dialog->Counting());
      answered = true;
      Act(*dialog, then);
    });
    driver.start();
    const std::vector<std::string> args = {"-execmode", "i", "-addfolder", dir.path().toStdString(), "-setcompare", "s",
                                           "c", "-run", "-checkfirst", "-deletechecked", "c"};
    std::vector<const char*> argv = {"twinsift-pro"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    QVERIFY(window.RunCommandLine(CommandLineFromArgs(static_cast<int>(argv.size()), argv.data()), args));
    QTRY_VERIFY_WITH_TIMEOUT(answered && !form.Busy(), 120000);
    driver.stop();
    // A refusal fails the command; the boxes after it were closed unanswered.
    QVERIFY2(window.ScriptFailed() == (deleted == 0), qPrintable(others.join("\n")));
    form.SetExecMode(TTwMessages::ExecModeDefault);
    int gone = 0;
    for (const QString& f : files) gone += QFile::exists(dir.filePath(f)) ? 0 : 1;
    QCOMPARE(gone, deleted);
    QVERIFY(QFile::exists(dir.filePath("a/alone.txt")));
  }
};

}  // namespace

QTEST_MAIN(TCountdownDialogTest)
#include "countdown_dialog_test.moc"
