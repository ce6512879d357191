// The result list as a person uses it: keys, clicks, the pop-up menu, renaming in place,
// the file actions started from the window with their questions answered, and rows
// dragged out to a file manager. Runs on Qt's offscreen platform.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <set>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "results/result_sorter.h"
#include "ui/common_options.h"
#include "ui/form1.h"
#include "qt/main_window.h"
#include "qt/qt_main_loop.h"
#include "qt/qt_user_interface.h"
#include "qt/result_item_model.h"
#include "qt/result_table_view.h"
#include "qt/scan_log_window.h"
#include "dialog_answerer.h"
#include "qt_test_files.h"

namespace {

using namespace tw;
using tw::testing::WriteFile;

// pairs sets of two equal files, a/N.txt and b/N-copy.txt, each set of its own size.
void MakePairs(const QString& root, int pairs) {
  // Pair i holds 10+i copies of one letter followed by the decimal i. Pair 0 is ten 'a' then "0",
  // 11 bytes; pair 10 is twenty 'k' then "10", 22 bytes. Sizes grow with i, so no two pairs share
  // a size even after the letters repeat at 26.
  for (int i = 0; i < pairs; ++i) {
    const QByteArray content = QByteArray(10 + i, char('a' + i % 26)) + QByteArray::number(i);
    WriteFile(QString("%1/a/%2.txt").arg(root).arg(i), content);
    WriteFile(QString("%1/b/%2-copy.txt").arg(root).arg(i), content);
  }
}

QString Text(int key) {
  // CRLF is turned into LF so a catalogue text compares equal to the texts a TPerson collects in
  // Asked.
  QString text = QString::fromStdString(TTwCatalogue::Instance().Msg(key).Text);
  return text.replace("\r\n", "\n");
}

// Boxes answered with the given button; folder choosers get Folder (Cancel when empty).
class TPerson : public tw::testing::TDialogAnswerer {
 public:
  explicit TPerson(int answer, QString folder = {})
      : TDialogAnswerer(answer, [this, folder = std::move(folder)](QWidget* widget) {
          auto* dialog = qobject_cast<QFileDialog*>(widget);
          if (dialog == nullptr) return;
          ++FolderDialogs;
          if (folder.isEmpty()) {
            dialog->reject();
            return;
          }
          dialog->setDirectory(folder);
          // Counted when AcceptFileDialogWith reports that the dialog did not take the folder;
          // tests expect zero.
          if (!tw::testing::AcceptFileDialogWith(*dialog, folder)) ++FolderNotTaken;
        }) {}
  int FolderDialogs = 0;
  int FolderNotTaken = 0;  // dialogs that never reported the folder as chosen
};

struct TWindowFixture {
  TQtMainLoop Loop;
  TQtUserInterface Ui{Loop};
  TForm1 Form{Loop, Ui};
  TMainWindow Window{Form, Loop, Ui};
  QTemporaryDir Dir;
  // These references are declared after Form and Window, so they are bound once both exist.
  TResultList& List = Form.ResultList();
  TResultTableView& View = Window.ListView();
  TResultItemModel& Model = Window.ResultModel();

  // The default of three pairs gives the six rows several tests count on. Constructing the fixture
  // writes the files, adds the folder recursively and shows the window, but Scan must be called
  // before the list has rows.
  explicit TWindowFixture(int pairs = 3) {
    MakePairs(Dir.path(), pairs);
    Form.AddFolder(Form.CLBoxFo, Dir.path().toStdString(), -1, TIfListed::Refuse, dsRecursive);
    Window.show();
  }
  // Puts messages back into passive mode so a test's Interactive() call does not carry over; init
  // does the same at the start of each slot.
  ~TWindowFixture() { TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive); }

  // QTRY polls Busy() while running the event loop, for up to 60 seconds, so the scan's or
  // action's queued work can finish.
  void WaitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!Form.Busy(), 60000); }
  void Scan() {
    Window.findChild<QPushButton*>("ButtonRun")->click();
    WaitIdle();
    // Sets in the order they were found, whatever the threads did.
    RequestSort(List, rkDupeSet, true, Form.ResultControls.ScanCriteria(), nullptr);
  }
  // Tests call this just before creating a TPerson, whose Asked list is then checked.
  void Interactive() { TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeInteractive); }
  void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // The focus is set first so the key event reaches the view's own handling. Keypad tests pass
    // KeypadModifier in mods.
    View.setFocus();
    QTest::keyClick(&View, Qt::Key(key), mods);
  }
  QStringList CheckedFiles() const {
    QStringList files;
    for (int row = 0; row < List.Count(); ++row) {
      if (List.Item(row)->Has(reChecked)) files << QString::fromStdString(List.Item(row)->FullName());
    }
    return files;
  }
  // Every listed entry still names a file: the list never shows what is gone.
  bool ListedFilesExist() const {
    for (int row = 0; row < List.Count(); ++row) {
      if (!QFileInfo::exists(QString::fromStdString(List.Item(row)->FullName()))) return false;
    }
    // Beyond every listed file existing, the model's row count must equal the list's, so no stale
    // rows are still shown.
    return Model.rowCount() == List.Count();
  }
  void MakeCatalogueEntry(int row) {
    // reVirtual turns the row into a catalogue entry, which cannot be checked or dragged. The row
    // is then reported as changed.
    List.Item(row)->Flags |= reVirtual;
    List.NoteRowsChanged(row, row);
  }
};

// Opens the pop-up menu over the first row and triggers the item pick finds in it.
void ChooseFromPopUp(TWindowFixture& f, const std::function<QAction*(QMenu&)>& pick) {
  bool triggered = false;
  // A pop-up menu runs its own loop once shown, so the pick runs from a zero timer inside it. Only
  // an enabled item is triggered, and the menu is always closed so ShowPopupMenu can return.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    if (QAction* item = pick(*menu); item != nullptr && item->isEnabled()) {
      item->trigger();
      triggered = true;
    }
    menu->close();
  });
  // Opens at the centre of row 0's first cell. The second argument is the Shift state, as the CRC
  // test shows.
  f.Window.ShowPopupMenu(f.View.visualRect(f.Model.index(0, 0)).center(), false);
  // Also fails when no menu came up, since triggered then stays false.
  QVERIFY2(triggered, "the item was not in the menu or not enabled");
}

}  // namespace

class TResultViewTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive); }

  // ---------------------------------------------------------------- clicks and keys

  void catalogueEntriesShowTheHintInsteadOfBeingChecked() {
    TWindowFixture f;
    f.Scan();
    f.MakeCatalogueEntry(1);
    // Any earlier tooltip is hidden so the QTRY below can only pass on one raised by this click.
    QToolTip::hideText();
    const QRect cell = f.View.visualRect(f.Model.index(1, rcName));
    // Clicks 4 px inside the left edge of row 1's Name cell, at half the cell's height.
    QTest::mouseClick(f.View.viewport(), Qt::LeftButton, {}, cell.topLeft() + QPoint(4, cell.height() / 2));
    // The tooltip shows up asynchronously, so it is polled rather than read at once.
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QString::fromStdString(TResultRows::CannotCheckHint()), 60000);
    QCOMPARE(f.List.CheckedCount(), 0);

    // Space on it says the same and changes nothing; on a file it checks.
    QToolTip::hideText();
    f.View.SetFocusedRow(1);
    f.Press(Qt::Key_Space);
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), QString::fromStdString(TResultRows::CannotCheckHint()), 60000);
    QCOMPARE(f.List.CheckedCount(), 0);
    f.View.SetFocusedRow(0);
    // Row 0 is an ordinary file, so the same Space checks it.
    f.Press(Qt::Key_Space);
    QVERIFY(f.List.Item(0)->Has(reChecked));
  }

  void keypadKeysMoveBetweenGroupsAndCheck_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("from");
    // The focused row after the key press.
    QTest::addColumn<int>("focus");    // focused row afterwards
    QTest::addColumn<QList<int>>("checked");
    // Three groups of two: rows 0-1, 2-3, 4-5.
    QTest::newRow("0 to the next group") << int(Qt::Key_0) << 3 << 4 << QList<int>{};
    QTest::newRow("point to the group's first row") << int(Qt::Key_Period) << 3 << 2 << QList<int>{};
    QTest::newRow("point from a first row to the group above") << int(Qt::Key_Period) << 2 << 0 << QList<int>{};
    // From row 2, the first of its group, key 1 checks row 3. Entries are therefore numbered from
    // 0 within the group.
    QTest::newRow("1 toggles entry number 1 of the group") << int(Qt::Key_1) << 2 << 2 << QList<int>{3};
    // The group has two entries, numbered 0 and 1, so 5 points past it and nothing moves or is
    // checked.
    QTest::newRow("a digit beyond the group does nothing") << int(Qt::Key_5) << 2 << 2 << QList<int>{};
    QTest::newRow("* checks the group") << int(Qt::Key_Asterisk) << 4 << 4 << QList<int>{4, 5};
    // With the keypad modifier, Key_Clear is the keypad 5 sent without Num Lock; here it moves up
    // from row 3 to row 2.
    QTest::newRow("5 without Num Lock is Up") << int(Qt::Key_Clear) << 3 << 2 << QList<int>{};
  }
  void keypadKeysMoveBetweenGroupsAndCheck() {
    QFETCH(int, key);
    QFETCH(int, from);
    QFETCH(int, focus);
    QFETCH(QList<int>, checked);
    TWindowFixture f;
    f.Scan();
    // Three pairs from the default fixture, in the three groups the data rows describe.
    QCOMPARE(f.List.Count(), 6);
    f.View.SetFocusedRow(from);
    f.Press(key, Qt::KeypadModifier);
    QCOMPARE(f.View.FocusedRow(), focus);
    QList<int> rows;
    for (int row = 0; row < f.List.Count(); ++row) {
      if (f.List.Item(row)->Has(reChecked)) rows << row;
    }
    QCOMPARE(rows, checked);
    // The keypad's slash takes back what its star did.
    if (key == Qt::Key_Asterisk) {
      f.Press(Qt::Key_Slash, Qt::KeypadModifier);
      QCOMPARE(f.List.CheckedCount(), 0);
    }
  }

  void scrollLockScrollsTheListAlongWithTheFocus() {
    // Forty pairs give 80 rows. With the window at this fixed size, they cannot all fit, so the
    // list can scroll.
    TWindowFixture f(40);
    f.Window.resize(688, 454);
    f.Scan();
    QScrollBar* bar = f.View.verticalScrollBar();
    // The view lays its rows out on a later turn of the event loop, later still under load.
    QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() > 10, 60000);
    f.View.SetFocusedRow(6);
    // Row 6 is scrolled into view first so TopRow gives a baseline that the later presses are
    // measured against.
    f.View.MakeRowVisible(6);
    const int top = f.View.TopRow();

    // Off: Down moves the focus only.
    f.Press(Qt::Key_Down);
    QCOMPARE(f.View.FocusedRow(), 7);
    QCOMPARE(f.View.TopRow(), top);

    // On: the list scrolls a row with the focus, and moving to the next group keeps the
    // focused row at its height on the screen.
    f.Press(Qt::Key_ScrollLock);
    QVERIFY(f.View.ScrollLockOn());
    f.Press(Qt::Key_Down);
    QCOMPARE(f.View.FocusedRow(), 8);
    QCOMPARE(f.View.TopRow(), top + 1);
    // Row 8 is in the group 8-9, so Right jumps to row 10. With Scroll Lock on, row 10 must land
    // at the same y as row 8 had.
    const int height = f.View.visualRect(f.Model.index(8, 0)).top();
    f.Press(Qt::Key_Right);
    QCOMPARE(f.View.FocusedRow(), 10);
    QCOMPARE(f.View.visualRect(f.Model.index(10, 0)).top(), height);
    f.Press(Qt::Key_ScrollLock);
    QVERIFY(!f.View.ScrollLockOn());
  }

  void rightClickOnAGroupButtonGroupsDescending() {
    TWindowFixture f(4);
    f.Scan();
    auto* size = f.Window.findChild<QRadioButton*>("RBSize");
    // What a right click gives the button on every platform.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), size->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(size, &click);
    QCOMPARE(int(f.List.GroupKey()), int(rkSize));
    QVERIFY(size->isChecked());
    // Sizes never grow down the list; each neighbouring pair is compared.
    for (int row = 1; row < f.List.Count(); ++row) QVERIFY(f.List.Item(row - 1)->Size >= f.List.Item(row)->Size);
    // Strictly greater, because MakePairs gives each pair its own size, so first and last rows
    // cannot tie.
    QVERIFY(f.List.Item(0)->Size > f.List.Item(f.List.Count() - 1)->Size);
  }

  // ---------------------------------------------------------------- pop-up menu

  void crcItemShowsWithShiftAndComputesTheSelectedFiles_data() {
    QTest::addColumn<bool>("shift");
    QTest::newRow("without Shift the item is hidden") << false;
    QTest::newRow("with Shift it computes") << true;
  }
  void crcItemShowsWithShiftAndComputesTheSelectedFiles() {
    QFETCH(bool, shift);
    TWindowFixture f;
    f.Scan();
    // Rows 2 and 3 are one pair with equal contents, so row 2's known CRC is what both must get
    // back.
    const uint32_t crc = f.List.Item(2)->Crc;
    QVERIFY(f.List.Item(2)->Has(reCrcKnown));
    for (int row : {2, 3}) {
      // Both the CRC and sample flags are cleared and Crc set to 0 so only a fresh computation can
      // bring the value back. The cast is needed because ~ promotes the flags to int.
      f.List.Item(row)->Flags &= static_cast<uint8_t>(~(reCrcKnown | reSampleKnown));
      f.List.Item(row)->Crc = 0;
    }
    f.List.NoteRowsChanged(2, 3);
    f.View.selectionModel()->select(QItemSelection(f.Model.index(2, 0), f.Model.index(3, 0)),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // An empty CRC cell confirms the model no longer shows a value for row 2 before the menu is
    // used.
    QVERIFY(f.Model.data(f.Model.index(2, rcCrc)).toString().isEmpty());

    bool shown = false;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      QVERIFY(menu != nullptr);
      QAction* item = menu->findChild<QAction*>("popCalcCRC");
      QVERIFY(item != nullptr);
      // isVisible tells whether the menu offers the item with this Shift state; it is triggered
      // only then.
      shown = item->isVisible();
      if (shown) item->trigger();
      menu->close();
    });
    f.Window.ShowPopupMenu(f.View.visualRect(f.Model.index(2, 0)).center(), shift);
    QCOMPARE(shown, shift);
    for (int row : {2, 3}) {
      QCOMPARE(f.List.Item(row)->Has(reCrcKnown), shift);
      if (shift) QCOMPARE(f.List.Item(row)->Crc, crc);
    }
    QCOMPARE(f.Model.data(f.Model.index(2, rcCrc)).toString().isEmpty(), !shift);
  }

  // The display items of the pop-up are the common options page's controls: the page shows
  // what they change at once, without waiting for its next refresh.
  void displayItemsOfThePopUpShowOnTheCommonOptionsPageAtOnce() {
    // Each display item is chosen twice so both directions of the toggle are tried. After each
    // choice, the page's box must already match the model.
    TWindowFixture f;
    f.Scan();
    struct Case {
      const char* Item;
      const char* Box;
      TCommonBox Model;
    };
    const Case cases[] = {
        {"popAltPathShortening", "CBAltPathShortening", TCommonBox::CBAltPathShortening},
        {"popDisplaySecs", "CBDisplaySecs", TCommonBox::CBDisplaySecs},
        {"popHideExtensions", "CBHideExtensions", TCommonBox::CBHideExtensions},
    };
    for (const Case& c : cases) {
      auto* box = f.Window.findChild<QCheckBox*>(c.Box);
      QVERIFY2(box != nullptr, c.Box);
      for (int round = 0; round < 2; ++round) {
        const bool before = f.Form.Common.Checked(c.Model);
        ChooseFromPopUp(f, [&](QMenu& menu) { return menu.findChild<QAction*>(c.Item); });
        QVERIFY2(f.Form.Common.Checked(c.Model) != before, c.Item);
        QCOMPARE(box->isChecked(), f.Form.Common.Checked(c.Model));
      }
    }
    auto* unitBox = f.Window.findChild<QComboBox*>("CBFilesizeDisplayUnit");
    QVERIFY(unitBox != nullptr);
    // The submenu's action index is expected to equal the combo's item index,
    // kBestFittingUnitIndex included.
    for (const int unit : {2, 0, kBestFittingUnitIndex}) {
      ChooseFromPopUp(f, [unit](QMenu& menu) { return menu.findChild<QMenu*>("popFilesizeUnit")->actions().value(unit); });
      QCOMPARE(f.Form.Common.Combo(TCommonCombo::CBFilesizeDisplayUnit).ItemIndex, unit);
      QCOMPARE(unitBox->currentIndex(), unit);
    }
    // The list shows the unit too.
    ChooseFromPopUp(f, [](QMenu& menu) { return menu.findChild<QMenu*>("popFilesizeUnit")->actions().value(0); });
    // After action 0, size cells are expected to end in " B".
    QVERIFY(f.Model.data(f.Model.index(0, rcSize)).toString().endsWith(" B"));
  }

  void backgroundColoursLeadToTheBoxOfTheFocusedRowsClass() {
    TWindowFixture f;
    f.Scan();
    // Row 0 is checked so one round expects a box name with the Checked suffix.
    f.List.Check(0);
    f.List.NoteRowsChanged(0, 0);
    // Rows 0 and 2 are in different groups and are expected to be shaded differently, so both dark
    // and light names are reached.
    QVERIFY(f.List.Item(0)->Has(reDark) != f.List.Item(2)->Has(reDark));
    f.Window.activateWindow();
    // The window is made active so focusWidget reports where the action put the focus.
    QVERIFY(QTest::qWaitForWindowActive(&f.Window, 60000));
    auto* pages = f.Window.findChild<QTabWidget*>("PageControl1");
    for (const int row : {0, 1, 2, 3, -1}) {
      // Set back each round because the action leaves the common options page current.
      pages->setCurrentIndex(pgTwinsift);
      f.View.SetFocusedRow(row);
      ChooseFromPopUp(f, [](QMenu& menu) { return menu.findChild<QAction*>("popBgColors"); });
      QString expected = "CBListLight";
      if (row >= 0) {
        // For example, a checked row that is shaded dark expects CBListDarkChecked. A row of -1,
        // meaning no focused row, expects CBListLight.
        expected = f.List.Item(row)->Has(reDark) ? "CBListDark" : "CBListLight";
        if (f.List.Item(row)->Has(reChecked)) expected += "Checked";
      }
      QCOMPARE(pages->currentIndex(), int(pgCommonOptions));
      auto* box = f.Window.findChild<QComboBox*>(expected);
      QVERIFY(box != nullptr);
      QVERIFY2(f.Window.focusWidget() == box, qPrintable(QString("row %1: %2").arg(row).arg(expected)));
    }
  }

  // The font dialog of the pop-up, answered as a person would: Apply shows the font in the
  // list at once; Cancel puts back the list's font, OK keeps the one chosen.
  void fontFromThePopUpAppliesAtOnceAndCancelPutsBackTheListsFont_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("Apply, then Cancel") << false;
    QTest::newRow("Apply, then OK with another size") << true;
  }
  void fontFromThePopUpAppliesAtOnceAndCancelPutsBackTheListsFont() {
    QFETCH(bool, ok);
    TWindowFixture f;
    f.Scan();
    const QFont original = f.View.font();
    // +7 and +3 differ so the final size shows whether Apply's or OK's font was kept.
    const int applied = original.pointSize() + 7;
    const int chosen = original.pointSize() + 3;
    int sizeAfterApply = -1;
    int pageSizeAfterApply = -1;
    bool answered = false;
    // The font dialog opens modally from inside the menu's action, so a repeating 10 ms timer
    // watches for it. answered makes it act only once.
    QTimer person;
    person.setInterval(10);
    QObject::connect(&person, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || answered) return;
      answered = true;
      QFont font = original;
      font.setPointSize(applied);
      dialog->setCurrentFont(font);
      auto* apply = dialog->findChild<QPushButton*>("ApplyButton");
      // Without an Apply button the dialog is rejected so the test cannot hang; the size checks
      // then fail.
      if (apply == nullptr) {
        dialog->reject();
        return;
      }
      apply->click();
      // Read while the dialog is still open, so they show Apply's effect alone.
      sizeAfterApply = f.View.font().pointSize();
      pageSizeAfterApply = f.Form.WindowSettings.ResultFont.Size;
      if (!ok) {
        dialog->reject();
        return;
      }
      font.setPointSize(chosen);
      dialog->setCurrentFont(font);
      dialog->accept();
    });
    person.start();
    ChooseFromPopUp(f, [](QMenu& menu) { return menu.findChild<QAction*>("popResultFont"); });
    QVERIFY(answered);
    QCOMPARE(sizeAfterApply, applied);
    QCOMPARE(pageSizeAfterApply, applied);
    if (ok) {
      QCOMPARE(f.View.font().pointSize(), chosen);
      QCOMPARE(f.Form.WindowSettings.ResultFont.Size, chosen);
    } else {
      QCOMPARE(f.View.font(), original);
      // After Cancel, the stored font setting must equal a default TFontSettings, not the size
      // applied.
      QVERIFY(f.Form.WindowSettings.ResultFont == TFontSettings());
    }
  }

  // ---------------------------------------------------------------- renaming in place

  void renameTakesOrKeepsTheOldNameAndSaysWhy_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("name");  // the entry's name afterwards
    QTest::addColumn<int>("message");   // what the person was told, -1 nothing
    QTest::newRow("a free name") << "renamed" << true << "renamed.txt" << -1;
    // 1.txt sits in the same folder as 0.txt, so renaming to "1" collides.
    QTest::newRow("the name of a file beside it") << "1" << false << "0.txt" << int(msgRenameFailedExists);
    QTest::newRow("a slash in the name") << "x/y" << false << "0.txt" << int(msgRenameFailedInvalid);
    // Typing the unchanged name is refused with no message, and the file keeps its name.
    QTest::newRow("the same name") << "0" << false << "0.txt" << -1;
  }
  void renameTakesOrKeepsTheOldNameAndSaysWhy() {
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    QFETCH(QString, name);
    QFETCH(int, message);
    TWindowFixture f(2);
    f.Scan();
    // Extensions hidden while editing, so the typed name gets ".txt" back.
    f.Form.Common.SetChecked(TCommonBox::CBHideExtensions, true);
    f.Form.Notifier().Changed(fcCommon);
    int row = -1;
    // Rows are in set order, not name order, so the row of 0.txt is looked up by name.
    for (int r = 0; r < f.List.Count(); ++r) {
      if (f.List.Item(r)->Name == "0.txt") row = r;
    }
    QVERIFY(row >= 0);
    // The folder string is joined directly to file names below.
    const QString folder = QString::fromStdString(f.List.Item(row)->Path.str());
    QCOMPARE(f.Model.data(f.Model.index(row, rcName), Qt::EditRole).toString(), QString("0"));
    f.Interactive();
    TPerson person(idOK);
    // setData returns whether the rename was taken.
    QCOMPARE(f.Model.setData(f.Model.index(row, rcName), typed, Qt::EditRole), taken);
    QCOMPARE(QString::fromStdString(f.List.Item(row)->Name), name);
    QCOMPARE(f.Model.data(f.Model.index(row, rcName)).toString(), name);
    // In every case a file exists under the name the entry shows, whether new or old.
    QVERIFY(QFile::exists(folder + name));
    if (message < 0) {
      QVERIFY(person.Asked.isEmpty());
    } else {
      QCOMPARE(person.Asked, QStringList{Text(message)});
    }
    // On refusal the neighbouring 1.txt must still be there, untouched.
    if (!taken) QVERIFY(QFile::exists(folder + "1.txt"));
  }

  void renameThroughTheEditorKeepsTheOldNameWhenItFails() {
    TWindowFixture f(2);
    f.Scan();
    f.Form.Common.SetChecked(TCommonBox::CBHideExtensions, true);
    f.Form.Notifier().Changed(fcCommon);
    int row = -1;
    for (int r = 0; r < f.List.Count(); ++r) {
      if (f.List.Item(r)->Name == "0.txt") row = r;
    }
    f.View.SetFocusedRow(row);
    // F2 opens the inline editor, which takes the focus and starts with the name minus its
    // extension.
    f.Press(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor != nullptr);
    QCOMPARE(editor->text(), QString("0"));
    editor->setText("1");
    f.Interactive();
    TPerson person(idOK);
    // The Return that ends the editing is the editor's: it must not open the file as well.
    bool listGotReturn = false;
    // Wraps the view's existing key handler. It records any Return that reaches the list and
    // passes every key on unchanged.
    f.View.OnKey = [&listGotReturn, keys = f.View.OnKey](QKeyEvent* event) {
      if (event->key() == Qt::Key_Return) listGotReturn = true;
      return keys(event);
    };
    QTest::keyClick(editor, Qt::Key_Return);
    // The failed rename reports one message, "exists", which arrives through the event loop and so
    // is polled for.
    QTRY_COMPARE_WITH_TIMEOUT(person.Asked.size(), 1, 60000);
    QCOMPARE(f.Model.data(f.Model.index(row, rcName)).toString(), QString("0.txt"));
    QVERIFY(!listGotReturn);
  }

  // ---------------------------------------------------------------- actions from the window

  void actionsHandleTheCheckedFilesOnly_data() {
    QTest::addColumn<QString>("button");
    QTest::newRow("move") << "ButtonMove";
    QTest::newRow("recycle") << "ButtonRecycle";
    QTest::newRow("replace by link") << "ButtonReplace";
    QTest::newRow("delete key") << "";
  }
  void actionsHandleTheCheckedFilesOnly() {
    QFETCH(QString, button);
    // Holds both the move's destination and the trash. XDG_DATA_HOME is set before the fixture is
    // built, so recycled files land under data/Trash here.
    QTemporaryDir elsewhere;  // the move's destination and the trash, outside the scanned tree
    qputenv("XDG_DATA_HOME", elsewhere.filePath("data").toUtf8());
    const QString destination = elsewhere.filePath("moved");
    QDir().mkpath(destination);
    TWindowFixture f;
    f.Scan();
    // With three pairs, cbFirst is expected to check three files, one per pair.
    f.Window.CheckButtonClick(TMainWindow::cbFirst);
    const QStringList checked = f.CheckedFiles();
    QCOMPARE(checked.size(), 3);
    std::set<QString> kept;
    for (int row = 0; row < f.List.Count(); ++row) {
      if (!f.List.Item(row)->Has(reChecked)) kept.insert(QString::fromStdString(f.List.Item(row)->FullName()));
    }

    f.Interactive();
    // Yes to every question; a folder chooser gets the destination.
    TPerson person(idYes, destination);
    if (button.isEmpty()) {
      f.Press(Qt::Key_Delete);
    } else {
      f.Window.findChild<QToolButton*>(button)->click();
    }
    f.WaitIdle();
    QVERIFY(!person.Asked.isEmpty());
    // Only the move opens a folder chooser.
    QCOMPARE(person.FolderDialogs, button == "ButtonMove" ? 1 : 0);
    QCOMPARE(person.FolderNotTaken, 0);
    // Unchecked files must remain plain files, never links.
    for (const QString& file : kept) QVERIFY2(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink(), qPrintable(file));
    for (const QString& file : checked) {
      const QFileInfo info(file);
      if (button == "ButtonReplace") {
        // After replacing, each checked file is a link whose target is one of the kept files.
        QVERIFY2(info.isSymLink() && kept.count(info.symLinkTarget()) == 1, qPrintable(file));
        continue;
      }
      QVERIFY2(!info.exists() && !info.isSymLink(), qPrintable(file));
      // The moved file is expected at the destination followed by its full original path.
      if (button == "ButtonMove") QVERIFY(QFile::exists(destination + file));
      if (button == "ButtonRecycle") {
        // The trash keeps the file under files/ and a matching .trashinfo under info/.
        QVERIFY(QFile::exists(elsewhere.filePath("data/Trash/files/") + info.fileName()));
        QVERIFY(QFile::exists(elsewhere.filePath("data/Trash/info/") + info.fileName() + ".trashinfo"));
      }
    }
    QCOMPARE(f.List.CheckedCount(), 0);
    QVERIFY(f.ListedFilesExist());
    qunsetenv("XDG_DATA_HOME");
  }

  void questionsAnsweredNoOrACancelledChooserChangeNothing_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("wholeSet");
    QTest::addColumn<int>("asked");  // the first question
    // CheckSet marks every file of row 2's set, so the first question is whether to act on the
    // whole set.
    QTest::newRow("delete: the whole set") << "ButtonDelete" << true << int(askAllFilesOfPairChecked2Delete);
    QTest::newRow("delete: the confirmation") << "ButtonDelete" << false << int(askDeleteFiles);
    QTest::newRow("recycle: the confirmation") << "ButtonRecycle" << false << int(askRecycleFiles);
    QTest::newRow("link: the whole set") << "ButtonReplace" << true << int(askAllFilesOfPairChecked2Link);
    QTest::newRow("move: the folder chooser cancelled") << "ButtonMove" << false << int(askMoveFiles);
  }
  void questionsAnsweredNoOrACancelledChooserChangeNothing() {
    QFETCH(QString, button);
    QFETCH(bool, wholeSet);
    QFETCH(int, asked);
    TWindowFixture f;
    f.Scan();
    if (wholeSet) {
      f.List.CheckSet(true, 2);
    } else {
      f.List.Check(2);
    }
    const QStringList checked = f.CheckedFiles();
    f.Interactive();
    // The move's confirmation is answered Yes, then its folder chooser is cancelled.
    TPerson person(button == "ButtonMove" ? idYes : idNo);
    f.Window.findChild<QToolButton*>(button)->click();
    f.WaitIdle();
    QVERIFY(!person.Asked.isEmpty());
    const QString first = person.Asked.front();
    // Only the first four characters are compared, because the asked text is completed with
    // details such as the set number.
    QVERIFY2(first.startsWith(Text(asked).left(4)), qPrintable(first));
    if (wholeSet) {
      // The set is named by its number, and its first-found file is brought into view.
      QVERIFY2(first.contains(" 1)"), qPrintable(first));
      // The focused row must be selected and belong to the same set as row 2.
      QVERIFY(f.List.Item(f.View.FocusedRow())->Has(reSelected));
      QCOMPARE(f.List.Item(f.View.FocusedRow())->SetIndex, f.List.Item(2)->SetIndex);
    }
    QCOMPARE(f.CheckedFiles(), checked);
    for (const QString& file : checked) QVERIFY(QFileInfo(file).isFile() && !QFileInfo(file).isSymLink());
    // Six rows remain: nothing left the list.
    QCOMPARE(f.List.Count(), 6);
  }

  void cancelDuringAnActionStopsItWithTheRestStillChecked() {
    // Thirty pairs make the delete take long enough for Cancel to land between files; cbFirst
    // checks one file of each pair.
    TWindowFixture f(30);
    f.Scan();
    f.Window.CheckButtonClick(TMainWindow::cbFirst);
    const int before = f.List.CheckedCount();
    QCOMPARE(before, 30);
    const QStringList checked = f.CheckedFiles();
    auto someGone = [&checked] {
      return std::any_of(checked.begin(), checked.end(), [](const QString& file) { return !QFile::exists(file); });
    };
    f.Interactive();
    TPerson person(idYes);
    // The person presses Cancel once the first file is gone.
    QTimer cancel;
    // A zero interval polls every turn of the loop. Cancel is clicked only while busy, with the
    // button enabled, no question open and at least one checked file gone.
    cancel.setInterval(0);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
      auto* button = f.Window.findChild<QPushButton*>("ButtonCancel");
      if (f.Form.Busy() && button->isEnabled() && QApplication::activeModalWidget() == nullptr &&
          someGone()) {
        button->click();
        cancel.stop();
      }
    });
    cancel.start();
    f.Window.findChild<QToolButton*>("ButtonDelete")->click();
    f.WaitIdle();
    // Cancel asks askReallyAbort, and the Yes answer stops the delete.
    QVERIFY2(person.Asked.contains(Text(askReallyAbort)), qPrintable(person.Asked.join("|") + QString::number(f.List.CheckedCount())));
    const int left = f.List.CheckedCount();
    // Some but not all checked files were deleted.
    QVERIFY2(left > 0 && left < before, qPrintable(QString::number(left)));
    // What was deleted left the list; what is listed is still there.
    QVERIFY(f.ListedFilesExist());
    int gone = 0;
    for (int i = 0; i < 30; ++i) {
      gone += int(!QFile::exists(QString("%1/a/%2.txt").arg(f.Dir.path()).arg(i)));
      gone += int(!QFile::exists(QString("%1/b/%2-copy.txt").arg(f.Dir.path()).arg(i)));
    }
    // The missing files number exactly the checks that went away, so each deleted file was a
    // checked one and left the list.
    QCOMPARE(gone, before - left);
    // Run is enabled again once the stopped action is over.
    QVERIFY(f.Window.findChild<QPushButton*>("ButtonRun")->isEnabled());
  }

  // ---------------------------------------------------------------- dragging rows out

  void dragCarriesTheSelectedFilesByTheRules_data() {
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("catalogue");  // rows made catalogue entries
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QList<int>>("dragged");
    // The status message key, -1 for none.
    QTest::addColumn<int>("status");
    QTest::newRow("one file") << QList<int>{1} << QList<int>{} << false << QList<int>{1} << -1;
    QTest::newRow("one catalogue entry: nothing, silently") << QList<int>{1} << QList<int>{1} << false << QList<int>{} << -1;
    QTest::newRow("several files") << QList<int>{0, 2, 5} << QList<int>{} << false << QList<int>{0, 2, 5} << -1;
    QTest::newRow("several with a catalogue entry left out")
        << QList<int>{0, 2, 5} << QList<int>{2} << false << QList<int>{0, 5} << int(strSomeFilesNotDraggable);
    QTest::newRow("nothing selected") << QList<int>{} << QList<int>{} << false << QList<int>{} << -1;
  }
  void dragCarriesTheSelectedFilesByTheRules() {
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, catalogue);
    QFETCH(bool, ctrl);
    QFETCH(QList<int>, dragged);
    QFETCH(int, status);
    TWindowFixture f;
    f.Scan();
    for (int row : catalogue) f.MakeCatalogueEntry(row);
    for (int row : selected) f.View.selectionModel()->select(f.Model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // BuildDrag only prepares the drag's plan and data; no drag is started.
    const TRowDrag drag = f.View.BuildDrag(ctrl);
    QCOMPARE(drag.Plan.StatusKey, status);
    QVERIFY(!drag.Plan.TooMany);
    if (dragged.isEmpty()) {
      QVERIFY(!drag.Data);
      return;
    }
    QVERIFY(drag.Data && drag.Data->hasFormat("text/uri-list"));
    QList<QUrl> expected;
    for (int row : dragged) expected << QUrl::fromLocalFile(QString::fromStdString(f.List.Item(row)->FullName()));
    QCOMPARE(drag.Data->urls(), expected);
    for (const QUrl& url : drag.Data->urls()) QVERIFY(QFile::exists(url.toLocalFile()));
    // Refused lists the catalogue rows that were left out, in row order.
    QCOMPARE(QList<int>(drag.Plan.Refused.begin(), drag.Plan.Refused.end()), catalogue);
  }

  void draggingMoreThanAThousandNeedsCtrl() {
    TWindowFixture f(501);  // 1002 rows
    f.Scan();
    QCOMPARE(f.List.Count(), 1002);
    // Rows 0 to 1000 are 1001 rows, one over the limit.
    f.View.selectionModel()->select(QItemSelection(f.Model.index(0, 0), f.Model.index(1000, 0)),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Without Ctrl the drag is refused whole: TooMany is set, no data is built, and the status
    // says too many.
    const TRowDrag refused = f.View.BuildDrag(false);
    QVERIFY(refused.Plan.TooMany && !refused.Data);
    QCOMPARE(refused.Plan.StatusKey, int(strDraggingTooMany));
    const TRowDrag withCtrl = f.View.BuildDrag(true);
    QVERIFY(withCtrl.Data);
    QCOMPARE(withCtrl.Data->urls().size(), 1001);
    // A thousand go without Ctrl.
    f.View.selectionModel()->select(f.Model.index(1000, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // With row 1000 deselected, exactly 1000 rows drag without Ctrl, so the limit allows 1000.
    QCOMPARE(f.View.BuildDrag(false).Data->urls().size(), 1000);
  }

  void filesMovedAwayByADropLeaveTheListOthersStay() {
    TWindowFixture f;
    f.Scan();
    f.List.Check(0);
    std::vector<const TResultEntry*> dragged{f.List.Item(0), f.List.Item(2), f.List.Item(4)};
    // The target moved two of them; the third is still in its place.
    const QString stays = QString::fromStdString(f.List.Item(4)->FullName());
    QVERIFY(QFile::remove(QString::fromStdString(f.List.Item(0)->FullName())));
    QVERIFY(QFile::remove(QString::fromStdString(f.List.Item(2)->FullName())));
    // Only the two entries whose files are gone are removed. The check on row 0 goes with it,
    // leaving four rows and none checked.
    QCOMPARE(RemoveDraggedAway(f.List, dragged), 2);
    QCOMPARE(f.List.Count(), 4);
    QCOMPARE(f.Model.rowCount(), 4);
    QCOMPARE(f.List.CheckedCount(), 0);
    QVERIFY(f.ListedFilesExist());
    // Two earlier rows were removed, so row 4's entry is now row 2.
    QCOMPARE(QString::fromStdString(f.List.Item(2)->FullName()), stays);
    // The groups are shaded again: rows 0 and 1 are the two sets left alone, 2-3 a pair.
    QVERIFY(f.List.Item(0)->Has(reDark) != f.List.Item(1)->Has(reDark));
    QVERIFY(f.List.Item(2)->Has(reDark) == f.List.Item(3)->Has(reDark));
  }

  // ---------------------------------------------------------------- columns

  void columnsFitTheDesignWidthAndStoredWidthsStay() {
    TWindowFixture f(20);
    f.Window.resize(688, 454);
    f.Scan();
    // Lets the view lay out its columns at the design size before widths are measured.
    QApplication::processEvents();
    QHeaderView* header = f.View.horizontalHeader();
    int total = 0;
    // The five columns together must fit the viewport, leaving no horizontal scroll bar.
    for (int c = 0; c < 5; ++c) total += f.View.columnWidth(c);
    QVERIFY2(total <= f.View.viewport()->width(), qPrintable(QString("%1 > %2").arg(total).arg(f.View.viewport()->width())));
    QVERIFY(!f.View.horizontalScrollBar()->isVisible());
    QVERIFY(f.View.columnWidth(rcName) >= 110);
    QVERIFY(f.View.columnWidth(rcPath) >= 110);
    const QFontMetrics metrics = f.View.fontMetrics();
    for (int row = 0; row < f.List.Count(); ++row) {
      for (int c : {rcSize, rcDate, rcCrc}) {
        const QString text = f.Model.data(f.Model.index(row, c)).toString();
        // Each size, date and CRC text must fit its column with more than 4 px to spare.
        QVERIFY2(metrics.horizontalAdvance(text) < f.View.columnWidth(c) - 4, qPrintable(text));
      }
    }

    // A stored layout is the person's: it is applied as it is and survives a resize.
    const std::array<uint8_t, 5> order{1, 0, 2, 3, 4};
    const std::array<uint16_t, 5> widths{200, 90, 70, 100, 80};
    f.View.SetColumnLayout(order, widths);
    f.Window.resize(800, 500);
    QApplication::processEvents();
    std::array<uint8_t, 5> gotOrder{};
    std::array<uint16_t, 5> gotWidths{};
    f.View.GetColumnLayout(gotOrder, gotWidths);
    QCOMPARE(gotOrder, order);
    QCOMPARE(gotWidths, widths);
    QCOMPARE(header->logicalIndex(0), int(rcPath));
  }
};

QTEST_MAIN(TResultViewTest)
#include "result_view_test.moc"
