// The scan options page on Qt's offscreen platform: state icons, the add-folder dialog, the
// mask fields, the size bounds and what is dropped on the lists, each through the widgets
// a person uses and checked in the window model.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QtTest>
#include <functional>

#include "messages/language_file.h"
#include "messages/languages.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/data_folder.h"
#include "ui/dir_list_entries.h"
#include "ui/form1.h"
#include "qt/folder_list_view.h"
#include "qt/frm_browse_folder.h"
#include "qt/main_window.h"
#include "qt/mask_list_view.h"
#include "qt/qt_main_loop.h"
#include "qt/qt_texts.h"
#include "qt/qt_user_interface.h"
#include "qt/scan_log_window.h"
#include "qt/scan_options_page.h"
#include "dialog_answerer.h"

namespace {

using namespace tw;

// Every std::string compared with a widget text goes through FromCatalogue here, so both sides of
// each comparison are converted the same way.
QString Q(const std::string& text) { return FromCatalogue(text); }

// Boxes answered with the given button; the add-folder dialog goes through its handler and
// is closed after it.
class TAnswerer : public tw::testing::TDialogAnswerer {
 public:
  // The handler runs for each widget the base answerer is given, but it acts only on a
  // TFrmBrowseFolder. It counts the dialog, lets the test's callback read or drive it, and then
  // rejects it if it is still open. A callback that only reads the dialog, as in the captions
  // test, still lets the modal loop return.
  explicit TAnswerer(int answer, std::function<void(TFrmBrowseFolder&)> folderDialog = {})
      : TDialogAnswerer(answer, [this, folderDialog = std::move(folderDialog)](QWidget* widget) {
          // Any other widget casts to nullptr and is left to the base answerer.
          auto* dialog = qobject_cast<TFrmBrowseFolder*>(widget);
          if (dialog == nullptr) return;
          ++FolderDialogs;
          if (folderDialog) folderDialog(*dialog);
          // After a click on OK or Cancel the dialog is already hidden, so it is closed only when
          // the callback left it open.
          if (dialog->isVisible()) dialog->reject();
        }) {}
  // FolderDialogs counts the browse dialogs seen. The tests compare it with 1 or 2 to show that
  // the click really opened the dialog.
  int FolderDialogs = 0;
};

// The members are built in declaration order: Ui takes Loop, Form takes both, and Window takes all
// three. They are destroyed in reverse, so the window goes before the form it shows. Dir is a
// fresh temporary folder for each fixture.
struct TPageFixture {
  TQtMainLoop Loop;
  TQtUserInterface Ui{Loop};
  TForm1 Form{Loop, Ui};
  TMainWindow Window{Form, Loop, Ui};
  QTemporaryDir Dir;

  TPageFixture() {
    // The window is shown and switched to the scan options tab, so its widgets can be visible. The
    // hint checks depend on this, because isVisible is false under a hidden parent.
    Window.show();
    Window.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(pgScanOptions);
  }
  // Puts the exec mode back to the default, so a test that changed it does not pass the change on.
  ~TPageFixture() { Form.SetExecMode(TTwMessages::ExecModeDefault); }

  template <typename T>
  T* Find(const char* name) {
    // findChild searches the whole widget tree. A miss is logged with the name, so a renamed
    // widget shows up in the log before the null pointer is used.
    T* found = Window.findChild<T*>(name);
    if (found == nullptr) qWarning("no widget %s", name);
    return found;
  }
  // Not checked for null: a missing page ends the test here.
  TScanOptionsPage& Page() { return *Find<TScanOptionsPage>("TabSheetScanOptions"); }
  std::string MakeFolder(const QString& name) {
    // mkpath creates every missing level, so "first/old" also creates "first" when it is not there
    // yet.
    QDir().mkpath(Dir.path() + "/" + name);
    return ToUtf8(Dir.path() + "/" + name);
  }
  // The parent folders are created first, so "data/a.txt" works on an empty Dir. A failed open is
  // not reported, and the path is returned anyway.
  std::string MakeFile(const QString& name, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(Dir.path() + "/" + name).path());
    QFile file(Dir.path() + "/" + name);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return ToUtf8(Dir.path() + "/" + name);
  }
  // The middle of a row's state icon, or of its text.
  QPoint OnRow(TFolderListView& view, int row, bool icon) {
    const QRect rect = view.visualItemRect(view.item(row));
    // For the icon, the point lies two pixels past the middle of the icon width. With a 16-pixel
    // icon that is rect.left() + 10. For the text it is 60 pixels in, which the tests take to be
    // past the icon. Either way the point is at the row's vertical centre.
    return QPoint(icon ? rect.left() + view.iconSize().width() / 2 + 2 : rect.left() + 60, rect.center().y());
  }
};

// The caller owns the returned object, and the tests hold it in a unique_ptr. The URLs keep the
// order of paths, which the drop-order check relies on.
QMimeData* UrlData(const std::vector<std::string>& paths) {
  auto* data = new QMimeData;
  QList<QUrl> urls;
  for (const std::string& path : paths) urls << QUrl::fromLocalFile(Q(path));
  data->setUrls(urls);
  return data;
}

// A drop as the platform delivers it: enter, then drop. Whether the list accepted it.
bool DropOn(QWidget* viewport, const QPoint& at, const QMimeData* data, Qt::KeyboardModifiers keys,
            Qt::MouseButtons buttons = Qt::LeftButton) {
  // Copy, move and link are all offered, so the list picks the action itself from the keys and
  // buttons.
  QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, buttons, keys);
  QApplication::sendEvent(viewport, &enter);
  // If the enter event is refused, the drop event is never sent, as on a real platform.
  if (!enter.isAccepted()) return false;
  // QDropEvent takes a QPointF, unlike the enter event.
  QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, buttons, keys);
  QApplication::sendEvent(viewport, &drop);
  return drop.isAccepted();
}

}  // namespace

class TScanOptionsTest : public QObject {
  Q_OBJECT
 private slots:
  void StateIconClicksStepTheStateAndShowItsHint();
  void AddFolderDialogRoundTrip();
  void AddFolderDialogPresets();
  void TypedMaskIsAddedAndOfferedWhenLeavingThePage();
  void SizeBoundsInTheWrongOrderAreSwappedOnRun();
  void PathsDroppedOnAFolderList();
  void EntriesDraggedBetweenTheLists();
  void FilesDroppedOnAMaskList();
  void EnglishCaptionsOfThePageAndTheAddFolderDialog();
};

// Each step acts on the state icon of row 0 and checks the new state while the press is still
// held.
void TScanOptionsTest::StateIconClicksStepTheStateAndShowItsHint() {
  TPageFixture f;
  const std::string a = f.MakeFolder("a");
  // The entry starts as dsRecursive. Traced through the table: two left clicks give simple and
  // then ignore, two right clicks give simple and then recursive again, and two Spaces give
  // exclude and then ignore.
  QVERIFY(f.Form.AddFolder(f.Form.CLBoxFo, a, kAtEnd, TIfListed::Refuse, dsRecursive));
  TFolderListView& view = f.Page().FreshList();
  QCOMPARE(view.count(), 1);
  QLabel& hint = f.Page().HintWindow();

  struct TStep {
    Qt::MouseButton Button;  // NoButton: the Space key
    TDirState After;
    // The catalogue key of the hint expected for the new state.
    int Hint;
  };
  const TStep steps[] = {
      {Qt::LeftButton, dsSimple, hntDirSimple},    {Qt::LeftButton, dsIgnore, hntDirIgnore},
      {Qt::RightButton, dsSimple, hntDirSimple},   {Qt::RightButton, dsRecursive, hntDirRecursive},
      {Qt::NoButton, dsExclude, hntDirExclude},    {Qt::NoButton, dsIgnore, hntDirIgnore},
  };
  for (const TStep& step : steps) {
    if (step.Button == Qt::NoButton) {
      // Space acts on the current item, so the list needs the focus and row 0 must be made current
      // before each key press.
      view.setFocus();
      view.setCurrentRow(0);
      QTest::keyPress(&view, Qt::Key_Space);
    } else {
      QTest::mousePress(view.viewport(), step.Button, {}, f.OnRow(view, 0, true));
    }
    // The model changes on the press, not the release, and the hint shows the new state's text
    // while the key or button is down.
    QCOMPARE(int(f.Form.CLBoxFo.Items[0].State), int(step.After));
    QVERIFY(hint.isVisible());
    QCOMPARE(hint.text(), Q(Str(step.Hint)));
    if (step.Button == Qt::NoButton) {
      QTest::keyRelease(&view, Qt::Key_Space);
    } else {
      QTest::mouseRelease(view.viewport(), step.Button, {}, f.OnRow(view, 0, true));
    }
    // On release the hint hides and the list item carries the state under Qt::UserRole.
    QVERIFY(!hint.isVisible());
    QCOMPARE(view.item(0)->data(Qt::UserRole).toInt(), int(step.After));
  }

  // A click on the text selects the entry and leaves its state alone.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, f.OnRow(view, 0, false));
  // dsIgnore is the state left by the last step, so it proves the text click changed nothing.
  QCOMPARE(int(f.Form.CLBoxFo.Items[0].State), int(dsIgnore));
  QCOMPARE(f.Form.CLBoxFo.ItemIndex, 0);
}

void TScanOptionsTest::AddFolderDialogRoundTrip() {
  TPageFixture f;
  const std::string target = f.MakeFolder("photos");
  bool okAtStart = true;
  QString dirAtStart;
  TAnswerer answerer(idOK, [&](TFrmBrowseFolder& dialog) {
    auto* edit = dialog.findChild<QLineEdit*>("EFolder");
    auto* ok = dialog.findChild<QPushButton*>("BtnOK");
    // Read before anything is typed: at this point OK is disabled and lblDir shows the
    // invalid-folder text.
    okAtStart = ok->isEnabled();
    dirAtStart = dialog.findChild<QLabel*>("lblDir")->text();
    // The typed path takes a detour through ".." and ends in a slash, yet lblDir shows target
    // itself, so the label shows the normalised folder.
    edit->setText(Q(target + "/../photos/"));
    QCOMPARE(dialog.findChild<QLabel*>("lblDir")->text(), Q(target));
    QVERIFY(ok->isEnabled());
    dialog.findChild<QRadioButton*>("RBTypeLibrary")->click();
    // Library and the third state button together give an entry in ClBoxFo2 with dsExclude, as
    // checked below.
    dialog.findChild<QRadioButton*>("RBCbfState2")->click();
    ok->click();
  });
  f.Find<QToolButton>("ButtonAddFo")->click();
  QCOMPARE(answerer.FolderDialogs, 1);
  QVERIFY(!okAtStart);
  QCOMPARE(dirAtStart, Q(Str(lblInvalidDirSelected)));
  // The fresh list stays empty: the chosen list decides where the folder goes.
  QVERIFY(f.Form.CLBoxFo.Empty());
  QCOMPARE(f.Form.ClBoxFo2.Count(), 1);
  QCOMPARE(f.Form.ClBoxFo2.Items[0], (TFolderEntry{target, dsExclude}));
  QCOMPARE(f.Page().LibraryList().item(0)->text(), Q(target));
}

void TScanOptionsTest::AddFolderDialogPresets() {
  TPageFixture f;
  const std::string listed = f.MakeFolder("listed");
  // A library entry with dsSimple is selected, so the dialog opens preset from it.
  QVERIFY(f.Form.AddFolder(f.Form.ClBoxFo2, listed, kAtEnd, TIfListed::Refuse, dsSimple));
  f.Form.SelectFolderEntry(f.Form.ClBoxFo2, 0);

  struct TSeen {
    QString Folder;
    bool Library = false;
    int State = -1;
    bool Ok = false;
  } seen;
  TAnswerer answerer(idOK, [&](TFrmBrowseFolder& dialog) {
    seen.Folder = dialog.findChild<QLineEdit*>("EFolder")->text();
    seen.Library = dialog.findChild<QRadioButton*>("RBTypeLibrary")->isChecked();
    // Finds which of the four state buttons is checked. State stays -1 if none is.
    for (int s = 0; s < 4; ++s) {
      if (dialog.findChild<QRadioButton*>(QString("RBCbfState%1").arg(s))->isChecked()) seen.State = s;
    }
    seen.Ok = dialog.findChild<QPushButton*>("BtnOK")->isEnabled();
    dialog.findChild<QPushButton*>("BtnCancel")->click();
  });

  // The selected entry gives the folder, its list and its state.
  f.Find<QToolButton>("ButtonAddFo")->click();
  QCOMPARE(seen.Folder, Q(listed));
  QVERIFY(seen.Library);
  // The dsSimple entry shows as state button 0.
  QCOMPARE(seen.State, 0);
  QVERIFY(seen.Ok);
  // Cancel adds nothing, so the list still holds only the preset entry.
  QCOMPARE(f.Form.ClBoxFo2.Count(), 1);  // cancelled

  // A double-click on the empty part of a list: that list, recursive, no folder.
  TFolderListView& fresh = f.Page().FreshList();
  // Five pixels above the bottom of the empty fresh list's viewport, so no row is hit.
  QTest::mouseDClick(fresh.viewport(), Qt::LeftButton, {}, QPoint(20, fresh.viewport()->height() - 5));
  QCOMPARE(answerer.FolderDialogs, 2);
  // seen is overwritten by the second dialog. With no entry hit, the folder field shows the
  // select-or-enter text, state button 1 is checked and OK stays disabled.
  QCOMPARE(seen.Folder, Q(Str(lblSelectOrEnter)));
  QVERIFY(!seen.Library);
  QCOMPARE(seen.State, 1);
  QVERIFY(!seen.Ok);
}

void TScanOptionsTest::TypedMaskIsAddedAndOfferedWhenLeavingThePage() {
  TPageFixture f;
  TAnswerer answerer(idYes);
  auto* edit = f.Find<QLineEdit>("EditExMa");
  edit->setFocus();
  // ".BAK" followed by Return raises askCorrectMask with the text as typed. The Yes answer adds
  // "*.bak", in lower case with a leading star, checks it and empties the field.
  QTest::keyClicks(edit, ".BAK");
  QTest::keyClick(edit, Qt::Key_Return);
  QCOMPARE(answerer.Asked.size(), 1);
  QCOMPARE(answerer.Asked[0], Q(Format(TTwCatalogue::Instance().Msg(askCorrectMask).Text, {std::string(".BAK")})));
  // IndexOf is negative when the mask is absent. The same index is then used for the row in the
  // list widget.
  const int added = f.Form.ScanOptions.CLBoxExMa().IndexOf("*.bak");
  QVERIFY(added >= 0);
  QVERIFY(f.Form.ScanOptions.CLBoxExMa().Items[static_cast<size_t>(added)].Checked);
  QVERIFY(edit->text().isEmpty());
  QCOMPARE(f.Find<TMaskListView>("CLBoxExMa")->item(added)->text(), QString("*.bak"));

  // Unchecking it in the list reaches the model.
  TMaskListView* list = f.Find<TMaskListView>("CLBoxExMa");
  // setCheckState alone, with no other event, is enough to reach the model, as the next check
  // shows.
  list->item(added)->setCheckState(Qt::Unchecked);
  QVERIFY(!f.Form.ScanOptions.CLBoxExMa().Items[static_cast<size_t>(added)].Checked);

  // A mask typed and left in its field is offered when the page is left.
  auto* limit = f.Find<QLineEdit>("EditLiMa");
  // Typed without Return, so the mask is still in its field when the tab changes.
  QTest::keyClicks(limit, "*.jpg");
  answerer.Asked.clear();
  // Leaving the page asks askAddMask once. The Yes answer adds the mask, empties the field and
  // lets the tab change go ahead.
  f.Window.findChild<QTabWidget*>("PageControl1")->setCurrentIndex(pgCommonOptions);
  QCOMPARE(answerer.Asked.size(), 1);
  QCOMPARE(answerer.Asked[0], Q(Format(TTwCatalogue::Instance().Msg(askAddMask).Text, {std::string("*.jpg")})));
  QVERIFY(f.Form.ScanOptions.CLBoxLiMa().IndexOf("*.jpg") >= 0);
  QVERIFY(limit->text().isEmpty());
  QCOMPARE(f.Window.findChild<QTabWidget*>("PageControl1")->currentIndex(), int(pgCommonOptions));
}

void TScanOptionsTest::SizeBoundsInTheWrongOrderAreSwappedOnRun() {
  TPageFixture f;
  // One file in the folder gives the run something to scan.
  f.MakeFile("data/a.txt", "same");
  QVERIFY(f.Form.AddFolder(f.Form.CLBoxFo, f.MakeFolder("data"), kAtEnd, TIfListed::Refuse, dsRecursive));
  // Choosing the size limit enables the bound fields.
  f.Find<QRadioButton>("RBLimitToFilesize")->click();
  QVERIFY(f.Find<QLineEdit>("ELimitSize1")->isEnabled());
  struct TBound {
    const char* Edit;
    const char* Unit;
    const char* Text;
    int UnitIndex;
  };
  // Unit index 2 is MB and index 1 is KB, as the byte checks below show: 2 MB is 2097152 bytes,
  // more than 100 KB, which is 102400, so the bounds are in the wrong order.
  const TBound bounds[] = {{"ELimitSize1", "ComboBoxLimitSizeUnit1", "2", 2}, {"ELimitSize2", "ComboBoxLimitSizeUnit2", "100", 1}};
  for (const TBound& b : bounds) {
    auto* edit = f.Find<QLineEdit>(b.Edit);
    edit->setFocus();
    // selectAll makes the typed digits replace the field's current value.
    edit->selectAll();
    QTest::keyClicks(edit, b.Text);
    auto* unit = f.Find<QComboBox>(b.Unit);
    unit->setCurrentIndex(b.UnitIndex);
    // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the user,
    // so the signal is emitted by hand to reach the handler.
    emit unit->activated(b.UnitIndex);
  }
  QCOMPARE(f.Form.ScanOptions.ELimitSize1().Bytes, uint64_t(2) << 20);
  QCOMPARE(f.Form.ScanOptions.ELimitSize2().Bytes, uint64_t(100) << 10);

  // OK accepts the swap question raised by the run.
  TAnswerer answerer(idOK);
  f.Find<QPushButton>("ButtonRun")->click();
  QTRY_VERIFY_WITH_TIMEOUT(!f.Form.Busy(), 60000);
  // The first question names both bounds with their units. After the answer, the values and units
  // have changed places.
  QVERIFY(!answerer.Asked.isEmpty());
  QCOMPARE(answerer.Asked[0], Q(Format(TTwCatalogue::Instance().Msg(askSwapRangeValues).Text,
                                       {std::string("2 MB"), std::string("100 KB")})));
  QCOMPARE(f.Find<QLineEdit>("ELimitSize1")->text(), QString("100"));
  QCOMPARE(f.Find<QComboBox>("ComboBoxLimitSizeUnit1")->currentText(), QString("KB"));
  QCOMPARE(f.Find<QLineEdit>("ELimitSize2")->text(), QString("2"));
  QCOMPARE(f.Find<QComboBox>("ComboBoxLimitSizeUnit2")->currentText(), QString("MB"));

  // The spin buttons step by ten units.
  f.Find<QToolButton>("SBLimitSize2Up")->click();
  QCOMPARE(f.Find<QLineEdit>("ELimitSize2")->text(), QString("12"));
}

void TScanOptionsTest::PathsDroppedOnAFolderList() {
  TPageFixture f;
  const std::string first = f.MakeFolder("first");
  QVERIFY(f.Form.AddFolder(f.Form.CLBoxFo, first, kAtEnd, TIfListed::Refuse, dsRecursive));
  const std::string folder = f.MakeFolder("dropped");
  const std::string zip = f.MakeFile("pack.zip", "PK");
  const std::string text = f.MakeFile("notes.txt");
  TFolderListView& view = f.Page().FreshList();

  // Above the first row: before it, in the order dragged; the text file is refused.
  std::unique_ptr<QMimeData> data(UrlData({folder, text, zip}));
  // Three pixels above the middle of row 0's text, in its upper half. The folder and the zip go in
  // before "first" in the order dragged, with the zip as dsArchive, and notes.txt is left out.
  QVERIFY(DropOn(view.viewport(), f.OnRow(view, 0, false) - QPoint(0, 3), data.get(), {}));
  QCOMPARE(f.Form.CLBoxFo.Items,
           (std::vector<TFolderEntry>{{folder, dsRecursive}, {zip, dsArchive}, {first, dsRecursive}}));

  // With Alt (or the right button) a folder comes in as an exclusion, at the end when dropped
  // below the rows.
  const std::string excluded = f.MakeFolder("first/old");
  data.reset(UrlData({excluded}));
  // Three pixels above the bottom of the viewport, below every row, so the entry is appended. With
  // Alt, the folder is added as dsExclude.
  QVERIFY(DropOn(view.viewport(), QPoint(20, view.viewport()->height() - 3), data.get(), Qt::AltModifier));
  QCOMPARE(f.Form.CLBoxFo.Items.back(), (TFolderEntry{excluded, dsExclude}));

  // Nothing that could be added: the list does not take the drop at all.
  const int before = f.Form.CLBoxFo.Count();
  data.reset(UrlData({text, ToUtf8(f.Dir.path()) + "/missing"}));
  // Neither a text file nor a missing path can be added, so the enter event is refused and DropOn
  // returns false before any drop.
  QVERIFY(!DropOn(view.viewport(), QPoint(20, 5), data.get(), {}));
  QCOMPARE(f.Form.CLBoxFo.Count(), before);
}

void TScanOptionsTest::EntriesDraggedBetweenTheLists() {
  TPageFixture f;
  const std::string a = f.MakeFolder("a");
  const std::string b = f.MakeFolder("b");
  QVERIFY(f.Form.AddFolder(f.Form.CLBoxFo, a, kAtEnd, TIfListed::Refuse, dsRecursive));
  QVERIFY(f.Form.AddFolder(f.Form.CLBoxFo, b, kAtEnd, TIfListed::Refuse, dsSimple));
  TFolderListView& fresh = f.Page().FreshList();
  TFolderListView& library = f.Page().LibraryList();

  // The private format as this window writes it, and a file URL for other programs.
  std::unique_ptr<QMimeData> data(FolderEntryMimeData(b, dsSimple));
  QCOMPARE(data->urls(), QList<QUrl>{QUrl::fromLocalFile(Q(b))});
  // The private block is read back under its MIME type and decodes to the single entry with its
  // state.
  const QByteArray block = data->data(QString::fromLatin1(kDirListEntriesMimeType.data()));
  QCOMPARE(DecodeDirListEntries(std::string_view(block.constData(), size_t(block.size()))),
           (std::optional<std::vector<TFolderEntry>>{{{b, dsSimple}}}));

  // Dragged from the fresh list: it moves; with the right button it is copied as an exclusion.
  QCOMPARE(library.Drop(data.get(), kAtEnd, {}, false, &fresh, 1), Qt::MoveAction);
  QCOMPARE(f.Form.CLBoxFo.Items, (std::vector<TFolderEntry>{{a, dsRecursive}}));
  QCOMPARE(f.Form.ClBoxFo2.Items, (std::vector<TFolderEntry>{{b, dsSimple}}));
  data.reset(FolderEntryMimeData(a, dsRecursive));
  // Fourth argument true, inserted at 0: a is copied into the library as dsExclude, and the fresh
  // list keeps its one entry.
  QCOMPARE(library.Drop(data.get(), 0, {}, true, &fresh, 0), Qt::CopyAction);
  QCOMPARE(f.Form.ClBoxFo2.Items, (std::vector<TFolderEntry>{{a, dsExclude}, {b, dsSimple}}));
  QCOMPARE(f.Form.CLBoxFo.Count(), 1);

  // Within one list the entry moves to the marked place.
  QCOMPARE(library.Drop(data.get(), kAtEnd, {}, false, &library, 0), Qt::MoveAction);
  QCOMPARE(f.Form.ClBoxFo2.Items, (std::vector<TFolderEntry>{{b, dsSimple}, {a, dsExclude}}));

  // From another program (no source in this window) the entry is added as it comes.
  data.reset(FolderEntryMimeData(b, dsIgnore));
  // A real drop with no source view appends b with the state it carries, dsIgnore. b can be added
  // again because it left the fresh list earlier.
  QVERIFY(DropOn(fresh.viewport(), QPoint(20, fresh.viewport()->height() - 3), data.get(), {}));
  QCOMPARE(f.Form.CLBoxFo.Items, (std::vector<TFolderEntry>{{a, dsRecursive}, {b, dsIgnore}}));

  // A block that does not hold what it claims adds nothing.
  QMimeData broken;
  broken.setData(QString::fromLatin1(kDirListEntriesMimeType.data()), QByteArray("\x05\x00\x00\x00", 4));
  // No source, source row -1: the block fails to decode, IgnoreAction is returned and the count
  // stays at two.
  QCOMPARE(fresh.Drop(&broken, kAtEnd, {}, false, nullptr, -1), Qt::IgnoreAction);
  QCOMPARE(f.Form.CLBoxFo.Count(), 2);
}

void TScanOptionsTest::FilesDroppedOnAMaskList() {
  // With no modifier, a dropped file gives a mask from its extension, and "notes" has none, so it
  // gives nothing. With Shift, each file name is taken as it stands.
  struct TCase {
    Qt::KeyboardModifiers Keys;
    std::vector<std::string> Masks;
  };
  const TCase cases[] = {
      {Qt::NoModifier, {"*.doc"}},
      {Qt::ShiftModifier, {"report.doc", "notes"}},
  };
  for (const TCase& c : cases) {
    // A fresh fixture for each case, so the list and Dir start new.
    TPageFixture f;
    // The list starts empty, so it ends up holding only what the drop made.
    f.Form.ScanOptions.ClearMasks(TMaskListId::CLBoxExMa);
    auto* list = f.Find<TMaskListView>("CLBoxExMa");
    std::unique_ptr<QMimeData> data(UrlData({f.MakeFile("report.doc"), f.MakeFile("notes")}));
    QVERIFY(DropOn(list->viewport(), QPoint(10, 10), data.get(), c.Keys));
    std::vector<std::string> masks;
    for (const auto& line : f.Form.ScanOptions.CLBoxExMa().Items) masks.push_back(line.Text);
    QCOMPARE(masks, c.Masks);
    QCOMPARE(list->count(), int(c.Masks.size()));
  }
}

// English loaded as at start-up: the catalogue from the file, then the window's captions.
void TScanOptionsTest::EnglishCaptionsOfThePageAndTheAddFolderDialog() {
  // Its destructor runs however the test ends, even after a failed QVERIFY returns early, and puts
  // the built-in catalogue and unit names back.
  struct TBuiltInAgain {
    ~TBuiltInAgain() {
      TTwCatalogue::Instance().ResetToBuiltIn();
      ResetUnitNames();
    }
  } builtInAgain;
  TLanguageFile english;
  QVERIFY(LoadLanguageFile(DataFolder() + "en.twl", &english) == TLangLoad::Loaded);
  QVERIFY(!english.Empty());
  const auto value = [&](const char* key) { return Q(english.Value(key)); };
  TPageFixture f;
  // The captions are applied to a window that was built with the built-in texts.
  f.Window.ApplyCaptions(english);

  struct TCaption {
    const char* Component;
    const char* Key;
  };
  const TCaption captions[] = {
      {"LblFo", "lblDir1"},           {"LblFo2", "lblDir2"},          {"LblExMa", "lblExcludeMask"},
      {"CBScanArchives", "lblCBScanArchives"}, {"RBIgnoreFilesize", "lblRBIgnore"},
      {"RBLimitToAttributes", "lblRBLimitTo"}, {"CheckBoxSystem", "lblCBSystem"},
      {"lblFilesizesOf", "lblFilesizesOf"},
  };
  for (const TCaption& c : captions) {
    QWidget* widget = f.Find<QWidget>(c.Component);
    QVERIFY(widget != nullptr);
    const QString shown = widget->property("text").toString();
    // An empty value is rejected first, so a widget with no text cannot pass by matching it.
    QVERIFY2(!value(c.Key).isEmpty(), c.Key);
    QVERIFY2(shown == value(c.Key), qPrintable(QString("%1 shows %2").arg(c.Component, shown)));
  }
  QCOMPARE(f.Find<QToolButton>("ButtonAddFo")->toolTip(), value("hntBtnAddFolder"));
  QCOMPARE(f.Find<QLineEdit>("EditLiMa")->toolTip(), value("hntEditMask"));
  // A hint whose "\n" is a line break.
  QCOMPARE(f.Find<QCheckBox>("CBScanArchives")->toolTip(), Q(english.Text("hntCBScanArchives")));
  QVERIFY(f.Find<QCheckBox>("CBScanArchives")->toolTip().contains('\n'));
  QCOMPARE(f.Find<QLabel>("PBScanOptions")->text(), value("lblTitleScanOptions"));
  // The longer English captions are shown whole in the window's design size.
  QApplication::processEvents();
  auto* archives = f.Find<QCheckBox>("CBScanArchives");
  QVERIFY(archives->width() >= archives->sizeHint().width());
  QVERIFY(archives->geometry().right() < archives->parentWidget()->width());
  for (const char* name : {"LblFo", "LblFo2"}) {
    auto* label = f.Find<QLabel>(name);
    // For a word-wrapped label, its height must be at least what its width needs, or lines are cut
    // off.
    QVERIFY2(label->height() >= label->heightForWidth(label->width()), name);
  }

  QString title;
  QStringList texts;
  // The callback only reads the dialog; TAnswerer closes it afterwards.
  TAnswerer answerer(idOK, [&](TFrmBrowseFolder& dialog) {
    title = dialog.windowTitle();
    for (const char* name : {"RBTypeFresh", "RBCbfState1", "RBCbfState3", "BtnOK", "BtnCancel"}) {
      texts << dialog.findChild<QAbstractButton*>(name)->text();
    }
    texts << dialog.findChild<QGroupBox*>("RBCbfState")->title();
  });
  f.Find<QToolButton>("ButtonAddFo")->click();
  QCOMPARE(answerer.FolderDialogs, 1);
  QCOMPARE(title, value("lblAddFolderCpt"));
  // The state captions' leading spaces made room for a picture the buttons carry themselves.
  QCOMPARE(texts, QStringList({value("lblDirFresh"), value("lblDirRecursive").trimmed(), value("lblDirIgnore").trimmed(),
                               value("lblOK"), value("lblCancel"), value("lblDirScanOptions")}));
}

QTEST_MAIN(TScanOptionsTest)
#include "scan_options_test.moc"
