// Settings chosen in the window survive its closing: the next window shows them, and the
// console program, reading the same settings, scans by them.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "messages/languages.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/data_folder.h"
#include "ui/common_options.h"
#include "ui/form1.h"
#include "qt/main_window.h"
#include "qt/qt_main_loop.h"
#include "qt/qt_user_interface.h"
#include "program_window.h"

namespace {

using namespace tw;

// The program's window with the settings of the test's home.
struct TWindow : tw::testing::TProgramWindow {
  // Replaces the field's text and commits it with Return, as a person would.
  void Type(const char* field, const QString& text) {
    auto* edit = Find<QLineEdit>(field);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
};

// Creates the parent folders first. Returns true only when the file opens and every byte is
// written.
bool Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList Items(QListWidget* list) {
  QStringList items;
  for (int row = 0; row < list->count(); ++row) items << list->item(row)->text();
  return items;
}

class TSettingsRoundTripTest : public QObject {
  Q_OBJECT
 private slots:
  // The XDG variables are pointed into the temporary home before any window exists. The window and
  // the console program then read and write their settings there.
  void initTestCase() {
    QVERIFY(home_.isValid());
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
    qputenv("XDG_DATA_HOME", home_.filePath("data").toUtf8());
    qputenv("XDG_STATE_HOME", home_.filePath("state").toUtf8());
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive);
  }

  void windowSettingsComeBackAndTheConsoleScansByThem() {
    {
      // The first window lives only inside this block. Closing it and resetting it destroy it
      // before the second window reads the settings back.
      TWindow w;
      w.Find<QCheckBox>("CBFilename")->click();
      w.Type("EditExMa", "*.bak");
      w.Find<QRadioButton>("RBLimitToFilesize")->click();
      w.Type("ELimitSize2", "1");
      w.Find<QCheckBox>("CBAltPathShortening")->click();
      w.Find<QCheckBox>("CheckBoxSaveReg")->click();
      // CheckBoxSaveReg must end up checked before the close.
      QVERIFY(w.Find<QCheckBox>("CheckBoxSaveReg")->isChecked());
      QVERIFY(w.Window->close());
      w.Window.reset();
    }
    {
      TWindow next;
      QVERIFY(next.Find<QCheckBox>("CBFilename")->isChecked());
      QVERIFY(Items(next.Find<QListWidget>("CLBoxExMa")).contains("*.bak"));
      QVERIFY(next.Find<QRadioButton>("RBLimitToFilesize")->isChecked());
      // ELimitSize1 was never typed into; it comes back as "0".
      QCOMPARE(next.Find<QLineEdit>("ELimitSize1")->text(), QString("0"));
      QCOMPARE(next.Find<QLineEdit>("ELimitSize2")->text(), QString("1"));
      QVERIFY(next.Find<QCheckBox>("CBAltPathShortening")->isChecked());
    }

    // Each pair below is a duplicate under the built-in settings; only the first under the
    // chosen ones: the names differ, the mask leaves one out, the size limit the other.
    const QString tree = home_.filePath("tree");
    struct TPair {
      const char* First;
      const char* Second;
      QByteArray Bytes;
    };
    // The file names differ in the second pair, which only the name comparison turned on by
    // CBFilename separates. The mask "*.bak" leaves out old.bak. At 2048 bytes, the big.dat files
    // are over the upper bound typed as "1".
    const TPair pairs[] = {
        {"a/kept.txt", "b/kept.txt", "same name, same content"},
        {"a/one.txt", "b/other.txt", "other names, same content"},
        {"a/old.bak", "b/old.bak", "masked out"},
        {"a/big.dat", "b/big.dat", QByteArray(2048, 'z')},
    };
    for (const TPair& p : pairs) {
      QVERIFY(Write(tree + "/" + p.First, p.Bytes));
      QVERIFY(Write(tree + "/" + p.Second, p.Bytes));
    }
    const QString exported = home_.filePath("export.txt");
    QProcess console;
    // The console program is looked for in TW_BUILD_DIR, or else next to the test. The passive run
    // uses the settings in the test's home, adds the tree, scans it and exports the results as
    // text.
    console.start(qEnvironmentVariable("TW_BUILD_DIR", QCoreApplication::applicationDirPath()) + "/twinsift",
                  {"-execmode", "p", "-nosavereg", "-addfolder", tree, "-run", "-exportresults", "t", exported});
    QVERIFY(console.waitForFinished(120000));
    QCOMPARE(console.exitCode(), 0);
    QFile file(exported);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Only kept.txt may appear in the export.
    QVERIFY2(text.contains("kept.txt"), qPrintable(text));
    for (const char* left : {"one.txt", "other.txt", "old.bak", "big.dat"}) {
      QVERIFY2(!text.contains(left), qPrintable(QString("%1 in\n%2").arg(left, text)));
    }
  }

 private:
  QTemporaryDir home_;
};

}  // namespace

QTEST_MAIN(TSettingsRoundTripTest)
#include "settings_roundtrip_test.moc"
