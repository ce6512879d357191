// The window on Qt's offscreen platform: its states, its questions answered as a person
// would, and the result table's model checked by Qt's own model tester.
#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <utility>
#include <thread>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "messages/tw_log.h"
#include "results/result_sorter.h"
#include "ui/form1.h"
#include "qt/countdown_dialog.h"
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
using tw::testing::MakeTree;
using tw::testing::TDialogAnswerer;

void TLogLine(const std::string& text) { LogLine(0x40, text, 0); }

// The window with everything it stands on.
struct TWindowFixture {
  TQtMainLoop Loop;
  TQtUserInterface Ui{Loop};
  TForm1 Form{Loop, Ui};
  TMainWindow Window{Form, Loop, Ui};
  QTemporaryDir Dir;

  TWindowFixture() {
    MakeTree(Dir.path());
    Form.AddFolder(Form.CLBoxFo, Dir.path().toStdString(), -1, TIfListed::Refuse, dsRecursive);
    Window.show();
  }
  ~TWindowFixture() { Form.SetExecMode(TTwMessages::ExecModeDefault); }

  template <typename T>
  T* Find(const char* name) {
    return Window.findChild<T*>(name);
  }
  bool Enabled(const char* name) {
    QWidget* widget = Window.findChild<QWidget*>(name);
    return widget != nullptr && widget->isEnabled();
  }
  void WaitIdle() { QTRY_VERIFY_WITH_TIMEOUT(!Form.Busy(), 60000); }
  void Scan() {
    Find<QPushButton>("ButtonRun")->click();
    WaitIdle();
  }
};

// Counts what the result model tells its views, and where: a model may only signal on
// the GUI thread, where the views live.
struct TModelSignals {
  int InsertedRows = 0;
  int Removed = 0;
  int Layouts = 0;
  int Resets = 0;
  int OffGuiThread = 0;
  struct TChange {
    int First, Last, LastColumn;
    QList<int> Roles;
  };
  QList<TChange> Changed;

  explicit TModelSignals(QAbstractItemModel& model) {
    auto note = [this](int& counter) {
      return [this, &counter] {
        ++counter;
        NoteThread();
      };
    };
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
      InsertedRows += last - first + 1;
      NoteThread();
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, note(Removed));
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, note(Layouts));
    QObject::connect(&model, &QAbstractItemModel::modelReset, note(Resets));
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
                     [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                       Changed.push_back({topLeft.row(), bottomRight.row(), bottomRight.column(), roles});
                       NoteThread();
                     });
  }
  // Row was told changed over all five columns, for role (an empty role list means all).
  bool Repainted(int row, int role) const {
    for (const TChange& c : Changed) {
      if (row >= c.First && row <= c.Last && c.LastColumn == 4 && (c.Roles.isEmpty() || c.Roles.contains(role))) return true;
    }
    return false;
  }

 private:
  void NoteThread() {
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++OffGuiThread;
  }
};

// The first row whose set has size entries, other than the set of entry other.
int RowInSetOf(const TResultList& list, int size, const TResultEntry* other) {
  for (int row = 0; row < list.Count(); ++row) {
    const TResultEntry* entry = list.Item(row);
    if (list.SetSize(entry->SetIndex) == size && (other == nullptr || entry->SetIndex != other->SetIndex)) return row;
  }
  return -1;
}

bool SelectionMatchesEntries(const QTableView& view, const TResultList& list) {
  for (int row = 0; row < list.Count(); ++row) {
    if (view.selectionModel()->isRowSelected(row, QModelIndex()) != list.Item(row)->Has(reSelected)) return false;
  }
  return true;
}

}  // namespace

class TWindowTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive); }

  void startsIdleWithTheComponentNames() {
    TWindowFixture f;
    QCOMPARE(f.Window.objectName(), QString("Form1"));
    for (const char* name : {"PageControl1", "TabSheetTwinsift", "ListView1", "ButtonRun", "ButtonCancel", "Animate1",
                             "LabelStatus", "ProgressBar1", "TabControlCheck", "ButtonCheckFirst", "ButtonDelete",
                             "RBDupeSets", "RBCRC32"}) {
      QVERIFY2(f.Window.findChild<QWidget*>(name) != nullptr, name);
    }
    QVERIFY(f.Enabled("ButtonRun"));
    QVERIFY(!f.Enabled("ButtonCancel"));
    QVERIFY(!f.Enabled("ButtonDelete"));
    QVERIFY(!f.Enabled("TabControlCheck"));
    QVERIFY(f.Window.ListView().EmptyHintShown());
  }

  void runShowsTheScanningStateThenIdleWithResults() {
    TWindowFixture f;
    f.Find<QPushButton>("ButtonRun")->click();
    // The workers wait for the GUI thread to take their first progress call: still scanning.
    QVERIFY(f.Form.Busy());
    QVERIFY(!f.Enabled("ButtonRun"));
    QVERIFY(f.Enabled("ButtonCancel"));
    QVERIFY(f.Enabled("TabControlCheck"));
    QVERIFY(!f.Enabled("ButtonDelete"));
    QVERIFY(!f.Enabled("RBFilename"));
    QVERIFY(!f.Enabled("TabSheetCompOptions"));
    QVERIFY(!f.Enabled("TabSheetScanOptions"));
    QVERIFY(f.Enabled("TabSheetCommonOptions"));
    f.WaitIdle();
    QCOMPARE(f.Window.ResultModel().rowCount(), 6);
    QVERIFY(f.Enabled("ButtonRun"));
    QVERIFY(!f.Enabled("ButtonCancel"));
    QVERIFY(f.Enabled("ButtonDelete"));
    QVERIFY(f.Enabled("RBFilename"));
    QVERIFY(!f.Window.ListView().EmptyHintShown());
    QCOMPARE(f.Window.windowTitle(), QString("Twinsift Pro"));
  }

  void cancelAsksAndReturnsToIdle() {
    TWindowFixture f;
    f.Find<QPushButton>("ButtonRun")->click();
    QVERIFY(f.Form.Busy());
    TDialogAnswerer answerer(idYes);
    f.Find<QPushButton>("ButtonCancel")->click();
    QCOMPARE(answerer.Asked.size(), 1);
    QCOMPARE(answerer.Asked.front(), FromCatalogueText(askReallyAbort));
    f.WaitIdle();
    QVERIFY(f.Enabled("ButtonRun"));
    QVERIFY(!f.Enabled("ButtonCancel"));
  }

  // Alt+R and Escape work wherever the focus is, as Run and Cancel do.
  void altRRunsAndEscapeCancels() {
    TWindowFixture f;
    QTest::keyClick(&f.Window, Qt::Key_R, Qt::AltModifier);
    QVERIFY(f.Form.Busy());
    TDialogAnswerer answerer(idYes);
    QTest::keyClick(&f.Window, Qt::Key_Escape);
    QCOMPARE(answerer.Asked.size(), 1);
    QCOMPARE(answerer.Asked.front(), FromCatalogueText(askReallyAbort));
    f.WaitIdle();
    QVERIFY(f.Enabled("ButtonRun"));
    // Idle, Escape has nothing to cancel and asks nothing.
    QTest::keyClick(&f.Window, Qt::Key_Escape);
    QCOMPARE(answerer.Asked.size(), 1);
  }

  void questionsShowTheCatalogueButtonsAndReturnTheAnswer_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("buttons");
    QTest::newRow("yes/no answered no") << int(askReallyAbort) << int(idNo) << 2;
    QTest::newRow("yes/no answered yes") << int(askReallyAbort) << int(idYes) << 2;
    QTest::newRow("yes/no/cancel answered cancel") << int(askCorrectMask) << int(idCancel) << 3;
  }
  void questionsShowTheCatalogueButtonsAndReturnTheAnswer() {
    QFETCH(int, key);
    QFETCH(int, answer);
    QFETCH(int, buttons);
    TWindowFixture f;
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeInteractive);
    TDialogAnswerer answerer(answer);
    const int got = AskMsgFmt(key, {std::string("*.txt")}, idYes);
    QCOMPARE(got, answer);
    QCOMPARE(answerer.Buttons.size(), buttons);
    // The platform orders the buttons; the first of the style is the default.
    QVERIFY(answerer.Buttons.contains(QString::fromStdString(Str(lblNo))));
    QCOMPARE(answerer.DefaultButton, QString::fromStdString(Str(lblYes)));
  }

  void countdownTakesTheDefaultWhenTimeRunsOutOrAfterPause() {
    TCountdownDialog ranOut(nullptr, "%d", "t", 2, 1, {"yes", "no", "pause"}, 2, 1);
    ranOut.exec();
    QCOMPARE(ranOut.Answer(), 1);

    TCountdownDialog paused(nullptr, "%d", "t", 2, 1, {"yes", "no", "pause"}, 30, 1000);
    QTimer::singleShot(0, &paused, [&paused] {
      paused.findChild<QPushButton*>("PauseButton")->click();
      QVERIFY(!paused.Counting());
      QVERIFY(!paused.findChild<QPushButton*>("PauseButton")->isEnabled());
      paused.findChild<QPushButton*>("Answer1")->click();
    });
    paused.exec();
    QCOMPARE(paused.Answer(), 1);

    TCountdownDialog stopped(nullptr, "%d", "t", 2, 0, {"yes", "no", "pause"}, 0, 1);
    QVERIFY(!stopped.Counting());
    QVERIFY(!stopped.findChild<QPushButton*>("PauseButton")->isEnabled());
  }

  void scanLogWindowGrowsWhileAWorkerWritesAndDrawsSeparatorsWithoutIcon() {
    TQtMainLoop loop;
    TQtUserInterface ui(loop);
    TLogLine("before the window");
    TFrmScanResults window(ui, nullptr);
    QAbstractItemModel* rows = window.List()->model();
    const int before = rows->rowCount();
    std::thread worker([] {
      TTwLog::Instance().AddSeparator();
      TLogLine("from a worker");
    });
    worker.join();
    QTRY_COMPARE_WITH_TIMEOUT(rows->rowCount(), before + 2, 60000);
    QVERIFY(rows->index(before + 1, 0).data().toString().endsWith("from a worker"));
    QVERIFY(rows->index(before, 0).data().toString().isEmpty());
    QVERIFY(!rows->index(before, 0).data(Qt::DecorationRole).isValid());
    QVERIFY(rows->index(before + 1, 0).data(Qt::DecorationRole).isValid());
  }

  void spaceChecksTheFocusedRowOrEverySelectedRow() {
    TWindowFixture f;
    f.Scan();
    TResultTableView& view = f.Window.ListView();
    TResultList& list = f.Form.ResultList();
    view.setFocus();
    view.SetFocusedRow(1);
    QTest::keyClick(&view, Qt::Key_Space);
    QCOMPARE(list.CheckedCount(), 1);
    QVERIFY(list.Item(1)->Has(reChecked));
    QCOMPARE(f.Window.ResultModel().data(f.Window.ResultModel().index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QTest::keyClick(&view, Qt::Key_Space);
    QCOMPARE(list.CheckedCount(), 0);

    // Several rows selected: all of them take the opposite of the focused row's mark.
    view.selectionModel()->select(QItemSelection(view.model()->index(2, 0), view.model()->index(4, 0)),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view.SetFocusedRow(3);
    QTest::keyClick(&view, Qt::Key_Space);
    QCOMPARE(list.CheckedCount(), 3);
    for (int row : {2, 3, 4}) QVERIFY(list.Item(row)->Has(reChecked) && list.Item(row)->Has(reSelected));
    QCOMPARE(QString::fromStdString(f.Form.ScanControl.LabelStatus()), QString::fromStdString(CheckedCountText(list)));
  }

  void resultModelPassesTheModelTesterThroughScanActionSortChecksAndClear() {
    TWindowFixture f;
    // A third copy, so that a set keeps rows after one of its files is deleted.
    WriteFile(f.Dir.path() + "/c/one-again.txt", "first content");
    TResultItemModel& model = f.Window.ResultModel();
    TResultTableView& view = f.Window.ListView();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    TModelSignals seen(model);
    TResultList& list = f.Form.ResultList();

    // The scan clears the (empty) old results, then appends its sets as inserted rows.
    f.Scan();
    QCOMPARE(list.Count(), 7);
    QCOMPARE(model.rowCount(), 7);
    QCOMPARE(seen.Resets, 1);
    QCOMPARE(seen.InsertedRows, 7);

    // A regroup and a sort move the rows: a persistent index stays on its entry, and the
    // table's selection stays on the selected entry.
    const int trackedRow = RowInSetOf(list, 2, nullptr);
    QPersistentModelIndex tracked = model.index(trackedRow, 2);
    const TResultEntry* trackedEntry = list.Item(trackedRow);
    view.selectionModel()->select(model.index(trackedRow, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(trackedEntry->Has(reSelected));
    for (auto [key, regroup] : {std::pair<uint8_t, bool>{rkSize, true}, std::pair<uint8_t, bool>{rkName | rkDescending, false}}) {
      const int layouts = seen.Layouts;
      QVERIFY(RequestSort(list, key, regroup, f.Form.ResultControls.ScanCriteria(), nullptr));
      QCOMPARE(seen.Layouts, layouts + 1);
      QVERIFY(tracked.isValid());
      QCOMPARE(tracked.column(), 2);
      QCOMPARE(list.Item(tracked.row()), trackedEntry);
      QVERIFY(SelectionMatchesEntries(view, list));
      QVERIFY(view.selectionModel()->isRowSelected(tracked.row(), QModelIndex()));
    }
    QCOMPARE(seen.Resets, 1);

    // Checks repaint the rows they touched, every column, with the check state among the roles.
    seen.Changed.clear();
    f.Window.CheckButtonClick(TMainWindow::cbFirst);
    QCOMPARE(list.CheckedCount(), 4);
    for (int row = 0; row < list.Count(); ++row) {
      QCOMPARE(model.data(model.index(row, 0), Qt::CheckStateRole).toInt(),
               int(list.Item(row)->Has(reChecked) ? Qt::Checked : Qt::Unchecked));
      if (!list.Item(row)->Has(reChecked)) continue;
      QVERIFY2(seen.Repainted(row, Qt::CheckStateRole) && seen.Repainted(row, Qt::BackgroundRole), qPrintable(QString::number(row)));
    }
    list.CheckAll(TCheckMode::Uncheck);
    QCOMPARE(model.data(model.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // Through the model, as a click does: one file of the set of three and one of a pair
    // that is not the tracked one.
    seen.Changed.clear();
    const int fromThree = RowInSetOf(list, 3, nullptr);
    const int fromPair = RowInSetOf(list, 2, trackedEntry);
    for (int row : {fromThree, fromPair}) {
      QVERIFY(model.setData(model.index(row, 0), Qt::Checked, Qt::CheckStateRole));
      QVERIFY(list.Item(row)->Has(reChecked));
      QVERIFY(seen.Repainted(row, Qt::CheckStateRole));
    }
    // A selected row that goes: the table drops it from its selection by itself.
    view.selectionModel()->select(model.index(fromThree, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(list.Item(fromThree)->Has(reSelected));

    // Deleting takes out the two files and the twin left alone: runs of rows removed, no
    // reset; the rest keep their selection and the tracked index its entry.
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeInteractive);
    {
      TDialogAnswerer answerer(idYes);
      f.Find<QToolButton>("ButtonDelete")->click();
      f.WaitIdle();
    }
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive);
    QCOMPARE(list.Count(), 4);
    QCOMPARE(model.rowCount(), 4);
    QVERIFY(seen.Removed > 0);
    QCOMPARE(seen.Resets, 1);
    QVERIFY(tracked.isValid());
    QCOMPARE(list.Item(tracked.row()), trackedEntry);
    QVERIFY(SelectionMatchesEntries(view, list));
    QVERIFY(view.selectionModel()->isRowSelected(tracked.row(), QModelIndex()));

    list.Clear();
    QCOMPARE(seen.Resets, 2);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!tracked.isValid());
    QCOMPARE(seen.OffGuiThread, 0);
  }

  void deleteThroughTheToolbarRemovesTheCheckedFilesOnly() {
    TWindowFixture f;
    f.Scan();
    f.Window.CheckButtonClick(TMainWindow::cbFirst);
    QCOMPARE(f.Form.ResultList().CheckedCount(), 3);
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeInteractive);
    TDialogAnswerer answerer(idYes);
    f.Find<QToolButton>("ButtonDelete")->click();
    QVERIFY(!answerer.Asked.isEmpty());
    f.WaitIdle();
    // One file of each set stays, and the file that had no twin is untouched.
    int left = 0;
    for (const char* pair : {"one", "two", "three"}) {
      const QString ext = QString(pair) == "three" ? ".bin" : ".txt";
      left += int(QFile::exists(f.Dir.path() + "/a/" + pair + ext)) +
              int(QFile::exists(f.Dir.path() + "/b/" + pair + "-copy" + ext));
    }
    QCOMPARE(left, 3);
    QVERIFY(QFile::exists(f.Dir.path() + "/a/alone.txt"));
    QCOMPARE(f.Form.ResultList().CheckedCount(), 0);
    QCOMPARE(f.Window.ResultModel().rowCount(), f.Form.ResultList().Count());
  }

 private:
  static QString FromCatalogueText(int key) {
    QString text = QString::fromStdString(TTwCatalogue::Instance().Msg(key).Text);
    return text.replace("\r\n", "\n");
  }
};

QTEST_MAIN(TWindowTest)
#include "window_test.moc"
