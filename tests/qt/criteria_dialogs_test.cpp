// The check-by-criteria and create-catalogue dialogs in the window on Qt's offscreen
// platform, driven as a person would: the dialogs filled in and answered, their questions
// and the save dialog answered, the list and the written catalogue looked at afterwards.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <string>

#include "catalogue/tw_catfile.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "results/result_list.h"
#include "ui/form1.h"
#include "qt/check_by_criteria_dialog.h"
#include "qt/create_catfile_dialog.h"
#include "qt/main_window.h"
#include "qt/qt_main_loop.h"
#include "qt/qt_user_interface.h"
#include "qt/result_table_view.h"
#include "dialog_answerer.h"
#include "qt_test_files.h"

namespace {

using namespace tw;
using tw::testing::WriteFile;
using tw::testing::MakeTree;

// The message text for a key, with CRLF turned into LF so it can be compared with the box texts
// the answerer collects.
QString Catalogue(int key) { return QString::fromStdString(TTwCatalogue::Instance().Msg(key).Text).replace("\r\n", "\n"); }

using tw::testing::TDialogAnswerer;

// The window with everything it stands on, scanned once.
struct TWindowFixture {
  // Members are built in this order: the interface needs the loop, the form needs both, and the
  // window needs the form, loop and interface.
  TQtMainLoop Loop;
  TQtUserInterface Ui{Loop};
  TForm1 Form{Loop, Ui};
  TMainWindow Window{Form, Loop, Ui};
  QTemporaryDir Dir;
  QTemporaryDir Out;

  // everyFile: a scan without criteria, which lists every file.
  explicit TWindowFixture(bool everyFile = false) {
    // Seven files in folders a and b under the temporary Dir, added as one folder to scan
    // recursively.
    MakeTree(Dir.path());
    Form.AddFolder(Form.CLBoxFo, Dir.path().toStdString(), -1, TIfListed::Refuse, dsRecursive);
    if (everyFile) {
      for (TCompBox box : kCompBoxes) Form.Comp.SetChecked(box, false);
    }
    Window.show();
    // Clicking Run starts the scan, and the fixture waits up to a minute for the form to stop
    // being busy, so every test starts with a filled list.
    Window.findChild<QPushButton*>("ButtonRun")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!Form.Busy(), 60000);
  }
  // Restores the default mode, undoing both init's passive mode and the interactive mode that one
  // test switches to.
  ~TWindowFixture() { TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault); }

  template <typename T>
  T* Find(QWidget* in, const char* name) {
    T* found = in->findChild<T*>(name);
    // A failed lookup is reported by name, so the output shows which widget was not found.
    if (found == nullptr) qWarning("no widget %s", name);
    return found;
  }
  // Names of the checked rows without their folders, sorted so the comparisons don't depend on the
  // list's order.
  QStringList CheckedNames() {
    QStringList names;
    for (const TResultEntry* e : Form.ResultList().Items()) {
      if (e->Has(reChecked)) names << QString::fromStdString(e->Name);
    }
    names.sort();
    return names;
  }
  void OpenCriteria() { Window.findChild<QToolButton*>("ButtonCheckByCriteria")->click(); }
};

// File entry flags of a catalogue: CRC32 and middle sample stored.
constexpr uint8_t kCrcKnown = 0x01;
constexpr uint8_t kSampleKnown = 0x02;

// The files of a catalogue below its root, and whether each carries its checksums.
struct TReadBack {
  // Ready means the file opened as csReady and was read to its end without truncation.
  bool Ready = false;
  QStringList Files;
  int WithChecksums = 0;
};

// Rebuilds each file's path relative to the catalogue root. For example, folder a with Id BaseId+1
// in the root is stored as "a/", and then one.txt with DirId BaseId+1 becomes "a/one.txt".
TReadBack ReadBack(const QString& path) {
  TReadBack out;
  TTwCatfile catalogue;
  out.Ready = catalogue.OpenRead(path.toStdString()) == csReady;
  if (!out.Ready) return out;
  const uint32_t base = catalogue.Header().BaseId;
  std::map<int32_t, QString> folders;
  TCatEntry entry;
  while (catalogue.NextEntry(entry)) {
    // An entry whose DirId is at most BaseId lies in the root. Any other entry takes the prefix
    // stored for its folder, which must therefore come before its contents; an unseen folder gives
    // an empty prefix.
    const QString parent = entry.DirId <= static_cast<int32_t>(base) ? QString() : folders[entry.DirId];
    if (entry.Kind == ckDirEntry) {
      folders[entry.Id] = entry.Id <= static_cast<int32_t>(base) ? QString() : parent + QString::fromStdString(entry.Name) + "/";
      continue;
    }
    out.Files << parent + QString::fromStdString(entry.Name);
    // A file counts only when both the CRC32 flag and the sample flag are set.
    if ((entry.Flags & (kCrcKnown | kSampleKnown)) == (kCrcKnown | kSampleKnown)) ++out.WithChecksums;
  }
  // A catalogue that was cut short is not Ready, even though its entries were read.
  out.Ready = !catalogue.Truncated();
  out.Files.sort();
  return out;
}

// What a folder holds besides the wanted files: leftovers of an interrupted write.
QStringList Leftovers(const QString& folder, const QStringList& wanted) {
  // Hidden files are listed too; an empty result means only the wanted files remain.
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  names.removeIf([&wanted](const QString& name) { return wanted.contains(name); });
  return names;
}

}  // namespace

class TCriteriaDialogsTest : public QObject {
  Q_OBJECT
 private slots:
  // QtTest runs init before each test function, so every test starts in passive mode, and the
  // fixture's destructor restores the default mode afterwards.
  void init() { TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive); }

  void criteriaDialogShowsStoredMasksAndOkChecksTheMatchingRows() {
    TWindowFixture f;
    // Stored before the dialog opens, so its mask box is filled from these.
    f.Form.WindowSettings.RecentFileMasks = {"*.bin", "*.old"};
    QStringList items;
    bool okAtFirst = true;
    int helpContext = 0;
    {
      TDialogAnswerer person(idOK, [&](QWidget* w) {
        auto* dialog = qobject_cast<TFrmCheckByCriteria*>(w);
        if (dialog == nullptr) return;
        helpContext = dialog->property("helpContext").toInt();
        auto* masks = f.Find<QComboBox>(dialog, "EMaskFilename");
        for (int i = 0; i < masks->count(); ++i) items << masks->itemText(i);
        items << masks->currentText();
        // Read before any criterion is ticked.
        okAtFirst = f.Find<QPushButton>(dialog, "ButtonOK")->isEnabled();
        QVERIFY(f.Find<QRadioButton>(dialog, "RBCheck")->isChecked());
        QVERIFY(!masks->isEnabled());
        f.Find<QCheckBox>(dialog, "CBFilename")->click();
        QVERIFY(masks->isEnabled());
        masks->setEditText("*COPY*");
        f.Find<QPushButton>(dialog, "ButtonOK")->click();
      });
      // The block ends this answerer before the next dialog opens with a different act, since only
      // the newest living answerer acts.
      f.OpenCriteria();
    }
    QCOMPARE(helpContext, TFrmCheckByCriteria::kHelpContext);
    // The box lists the stored masks in order and shows the first one as its current text.
    QCOMPARE(items, QStringList({"*.bin", "*.old", "*.bin"}));
    QVERIFY(!okAtFirst);
    // Masks ignore letter case.
    QCOMPARE(f.CheckedNames(), QStringList({"one-copy.txt", "three-copy.bin", "two-copy.txt"}));
    // The mask just used goes to the front of the stored list, ahead of the older ones.
    QCOMPARE(f.Form.WindowSettings.RecentFileMasks, std::vector<std::string>({"*COPY*", "*.bin", "*.old"}));
    // The status line must show the same text that CheckedCountText builds for the list.
    QCOMPARE(QString::fromStdString(f.Form.ScanControl.LabelStatus()), QString::fromStdString(CheckedCountText(f.Form.ResultList())));

    // The dialog keeps its values; the uncheck tab makes it uncheck, here by size.
    f.Window.findChild<QTabBar*>("TabControlCheck")->setCurrentIndex(1);
    QString keptMask;
    {
      TDialogAnswerer person(idOK, [&](QWidget* w) {
        auto* dialog = qobject_cast<TFrmCheckByCriteria*>(w);
        if (dialog == nullptr) return;
        keptMask = f.Find<QComboBox>(dialog, "EMaskFilename")->currentText();
        QVERIFY(f.Find<QRadioButton>(dialog, "RBUncheck")->isChecked());
        // Clicking CBFilename again unticks it, so only the size decides.
        f.Find<QCheckBox>(dialog, "CBFilename")->click();
        f.Find<QCheckBox>(dialog, "CBSize")->click();
        // 1 KB to 10 KB: the two longer text files are too small.
        f.Find<QLineEdit>(dialog, "ESize1")->setText("1");
        f.Find<QPushButton>(dialog, "ButtonOK")->click();
      });
      f.OpenCriteria();
    }
    QCOMPARE(keptMask, QString("*COPY*"));
    // three-copy.bin, at 5000 bytes, lies between 1 KB and 10 KB and is unchecked; the two text
    // copies from the first pass stay checked.
    QCOMPARE(f.CheckedNames(), QStringList({"one-copy.txt", "two-copy.txt"}));
  }

  void keysOpenTheDialogAndCheckTheFocusedFilesFolder() {
    TWindowFixture f;
    TResultTableView& view = f.Window.ListView();
    TResultList& list = f.Form.ResultList();
    int row = 0;
    while (row < list.Count() && list.Item(row)->Path.view().find("/b/") == std::string_view::npos) ++row;
    QVERIFY(row < list.Count());
    view.setFocus();
    view.SetFocusedRow(row);
    // Ctrl+Shift+P on that row checks every file of its folder.
    QTest::keyClick(&view, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.CheckedNames(), QStringList({"one-copy.txt", "three-copy.bin", "two-copy.txt"}));
    bool opened = false;
    TDialogAnswerer person(idOK, [&](QWidget* w) {
      auto* dialog = qobject_cast<TFrmCheckByCriteria*>(w);
      if (dialog == nullptr) return;
      opened = true;
      // Rejected at once: only the opening of the dialog by Ctrl+Shift+B is under test.
      dialog->reject();
    });
    QTest::keyClick(&view, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(opened);
  }

  void cancelLeavesTheChecksAndTheStoredListsAsTheyWere() {
    TWindowFixture f;
    f.Form.WindowSettings.RecentFileMasks = {"*.bin"};
    // Row 0 is checked first, so a cancel that cleared or added checks would show in the
    // comparison.
    f.Form.ResultList().Check(0);
    const QStringList before = f.CheckedNames();
    TDialogAnswerer person(idOK, [&](QWidget* w) {
      auto* dialog = qobject_cast<TFrmCheckByCriteria*>(w);
      if (dialog == nullptr) return;
      f.Find<QCheckBox>(dialog, "CBFilename")->click();
      // A mask of * would have matched every file if OK had been pressed.
      f.Find<QComboBox>(dialog, "EMaskFilename")->setEditText("*");
      f.Find<QPushButton>(dialog, "ButtonCancel")->click();
    });
    f.OpenCriteria();
    QCOMPARE(f.CheckedNames(), before);
    QCOMPARE(f.Form.WindowSettings.RecentFileMasks, std::vector<std::string>({"*.bin"}));
  }

  void badFieldsAreRefusedWithTheirMessagesAndTheDialogStaysOpen_data() {
    // Each row ticks a criterion, puts a bad value into its field and expects the catalogue
    // message; the mask message has the bad mask formatted into it.
    QTest::addColumn<QString>("checkBox");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::newRow("size that is no number") << "CBSize" << "ESize1" << "1.5" << Catalogue(msgInvalidNumber);
    QTest::newRow("malformed mask") << "CBPath" << "EMaskPath" << "/data/[a"
                                    << QString::fromStdString(Format(Catalogue(msgInvalidMask).toStdString(), {"/data/[a"}));
    QTest::newRow("date out of range") << "CBDate" << "EDate2" << "2007-13-01" << Catalogue(msgInvalidFileDate);
  }
  void badFieldsAreRefusedWithTheirMessagesAndTheDialogStaysOpen() {
    QFETCH(QString, checkBox);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    TWindowFixture f;
    // Interactive mode makes the refusal appear as a message box, which the answerer records in
    // Asked.
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeInteractive);
    bool stayedOpen = false;
    bool fieldFocused = false;
    int step = 0;
    TDialogAnswerer person(idOK, [&](QWidget* w) {
      auto* dialog = qobject_cast<TFrmCheckByCriteria*>(w);
      if (dialog == nullptr) return;
      // The first visit fills the field and presses OK; after the box is answered, the dialog
      // comes back to the act as the modal widget.
      if (step++ > 0) {
        // Back after the message: the dialog is still open, with the bad field to correct.
        stayedOpen = true;
        QWidget* bad = dialog->findChild<QWidget*>(field);
        QWidget* focused = dialog->focusWidget();
        // A focused child of the field also counts, such as the line edit inside an editable combo
        // box.
        fieldFocused = bad != nullptr && (focused == bad || bad->isAncestorOf(focused));
        f.Find<QPushButton>(dialog, "ButtonCancel")->click();
        return;
      }
      // The data names the check box, and the field may be either a line edit or an editable combo
      // box.
      f.Find<QCheckBox>(dialog, checkBox.toUtf8().constData())->click();
      QWidget* bad = dialog->findChild<QWidget*>(field);
      if (auto* edit = qobject_cast<QLineEdit*>(bad)) edit->setText(text);
      if (auto* box = qobject_cast<QComboBox*>(bad)) box->setEditText(text);
      f.Find<QPushButton>(dialog, "ButtonOK")->click();
    });
    f.OpenCriteria();
    QCOMPARE(person.Asked, QStringList({message}));
    QVERIFY(stayedOpen);
    QVERIFY(fieldFocused);
    // Nothing is checked, since the dialog was cancelled after the refusal.
    QCOMPARE(f.Form.ResultList().CheckedCount(), 0);
  }

  void spinButtonsAndKeysStepTheSizeField() {
    TWindowFixture f;
    QStringList seen;
    TDialogAnswerer person(idOK, [&](QWidget* w) {
      auto* dialog = qobject_cast<TFrmCheckByCriteria*>(w);
      if (dialog == nullptr) return;
      f.Find<QCheckBox>(dialog, "CBSize")->click();
      auto* edit = f.Find<QLineEdit>(dialog, "ESize1");
      f.Find<QToolButton>(dialog, "SBSize1Up")->click();
      seen << edit->text();
      f.Find<QToolButton>(dialog, "SBSize1Down")->click();
      seen << edit->text();
      f.Find<QToolButton>(dialog, "SBSize1Down")->click();
      seen << edit->text();
      edit->setFocus();
      QTest::keyClick(edit, Qt::Key_Up);
      QTest::keyClick(edit, Qt::Key_PageUp);
      seen << edit->text();
      // A new unit keeps the number.
      auto* unit = f.Find<QComboBox>(dialog, "CBSize1Unit");
      unit->setCurrentIndex(2);
      // setCurrentIndex alone doesn't emit activated, which Qt sends only for a choice made by
      // hand, so the signal is emitted here.
      emit unit->activated(2);
      seen << edit->text() << unit->currentText();
      f.Find<QPushButton>(dialog, "ButtonCancel")->click();
    });
    f.OpenCriteria();
    // The expected texts imply steps of 10 per button, from 4 up to 14 and back to 4, then a floor
    // at 0 instead of -6. From 0, Up adds 1 and PageUp adds 10, giving 11.
    QCOMPARE(seen, QStringList({"14", "4", "0", "11", "11", "MB"}));
  }

  void catalogueOfAScannedTreeFromTheMenuEntryReadsBack() {
    TWindowFixture f(true);
    // A scan without criteria lists all seven files of the tree.
    QCOMPARE(f.Form.ResultList().Count(), 7);
    // Row 0 is checked, so the choice of checked entries is offered.
    f.Form.ResultList().Check(0);
    const QString target = f.Out.path() + "/tree";
    bool menuEntryEnabled = false;
    bool selectedOffered = true;
    bool checkedOffered = false;
    int helpContext = 0;
    {
      TDialogAnswerer person(idOK, [&](QWidget* w) {
        // The popup menu is closed first, and its entry is triggered only if it is enabled.
        if (auto* menu = qobject_cast<QMenu*>(w)) {
          QAction* entry = menu->findChild<QAction*>("popCreateCatfile");
          menuEntryEnabled = entry != nullptr && entry->isEnabled();
          menu->close();
          if (menuEntryEnabled) entry->trigger();
          return;
        }
        if (auto* files = qobject_cast<QFileDialog*>(w)) {
          // Without an extension: the dialog gives the catalogue's.
          files->selectFile(target);
          // accept is invoked directly, without pressing a button.
          QMetaObject::invokeMethod(files, "accept", Qt::DirectConnection);
          return;
        }
        auto* dialog = qobject_cast<TFrmCreateCatfile*>(w);
        if (dialog == nullptr) return;
        helpContext = dialog->property("helpContext").toInt();
        selectedOffered = f.Find<QRadioButton>(dialog, "RBEntriesSel")->isEnabled();
        checkedOffered = f.Find<QRadioButton>(dialog, "RBEntriesChk")->isEnabled();
        QVERIFY(!f.Find<QLineEdit>(dialog, "EPathRelative")->isEnabled());
        f.Find<QRadioButton>(dialog, "RBPathRelative")->click();
        QVERIFY(f.Find<QLineEdit>(dialog, "EPathRelative")->isEnabled());
        f.Find<QLineEdit>(dialog, "EPathRelative")->setText(f.Dir.path());
        f.Find<QRadioButton>(dialog, "RBPathRelative")->setFocus();
        // OK without a file chosen asks for one first.
        f.Find<QPushButton>(dialog, "BtnOK")->click();
      });
      // Opens the list's popup menu at a point; the act then sees the menu, the catalogue dialog,
      // and the file dialog that its OK opens.
      f.Window.ShowPopupMenu(QPoint(5, 5), false);
      // The file exists while it is still being written, so the form must also stop being busy
      // before it is read back.
      QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(target + ".twc") && !f.Form.Busy(), 30000);
    }
    QVERIFY(menuEntryEnabled);
    QVERIFY(!selectedOffered);
    QVERIFY(checkedOffered);
    QCOMPARE(helpContext, TFrmCreateCatfile::kHelpContext);
    const TReadBack back = ReadBack(target + ".twc");
    QVERIFY(back.Ready);
    QCOMPARE(back.Files, QStringList({"a/alone.txt", "a/one.txt", "a/three.bin", "a/two.txt", "b/one-copy.txt",
                                      "b/three-copy.bin", "b/two-copy.txt"}));
    // All seven entries carry both checksum flags.
    QCOMPARE(back.WithChecksums, 7);
    // No temporary files remain beside the catalogue.
    QCOMPARE(Leftovers(f.Out.path(), {"tree.twc"}), QStringList());
    QVERIFY(f.Window.findChild<QPushButton*>("ButtonRun")->isEnabled());
  }

  void cancelWhileWritingStopsWithAWholeCatalogueOfWhatWasWritten() {
    TWindowFixture f(true);
    const QString target = f.Out.path() + "/part.twc";
    // The person presses Cancel after the second entry, and agrees to stop.
    int calls = 0;
    int barMaximum = 0;
    int barAtCancel = 0;
    bool cancelEnabled = false;
    // The interface's earlier hook is kept and called first; it is put back once the writing
    // returns.
    auto before = f.Ui.OnProcessMessages;
    f.Ui.OnProcessMessages = [&] {
      if (before) before();
      // At the second call, the bar stands at 2 of a maximum of 7, the number of files listed.
      if (++calls != 2) return;
      auto* bar = f.Window.findChild<QProgressBar*>("ProgressBar1");
      barMaximum = bar->maximum();
      barAtCancel = bar->value();
      auto* cancel = f.Window.findChild<QPushButton*>("ButtonCancel");
      cancelEnabled = cancel->isEnabled();
      cancel->click();
    };
    // idYes answers the askReallyAbort question, agreeing to stop.
    TDialogAnswerer person(idYes, [&](QWidget* w) {
      auto* dialog = qobject_cast<TFrmCreateCatfile*>(w);
      if (dialog == nullptr) return;
      // As if chosen with the button beside the file field.
      dialog->Model().FileName = target.toStdString();
      f.Find<QPushButton>(dialog, "BtnOK")->click();
    });
    // The checks that follow run right after this returns, without waiting, so writing has stopped
    // by then.
    f.Window.PopCreateCatfileClick();
    f.Ui.OnProcessMessages = before;
    QVERIFY(cancelEnabled);
    QCOMPARE(barMaximum, 7);
    QCOMPARE(barAtCancel, 2);
    QCOMPARE(person.Asked, QStringList({Catalogue(askReallyAbort)}));
    const TReadBack back = ReadBack(target);
    QVERIFY(back.Ready);
    // Only the two entries written before the cancel are in the file, and the file reads to its
    // end.
    QCOMPARE(back.Files.size(), 2);
    QCOMPARE(Leftovers(f.Out.path(), {"part.twc"}), QStringList());
    QVERIFY(!f.Form.Busy());
    QVERIFY(f.Window.findChild<QPushButton*>("ButtonRun")->isEnabled());
  }
};

// QTEST_MAIN builds the application and runs each private slot of the class as a test.
QTEST_MAIN(TCriteriaDialogsTest)
#include "criteria_dialogs_test.moc"
