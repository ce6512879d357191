// The comparison options page and its four advanced dialogs on Qt's offscreen platform:
// each dialog opened from its button with the stored record, changed as a person would,
// OK writing the record and the summary, Cancel leaving both, bad values refused.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/delphi_format.h"
#include "ui/form1.h"
#include "qt/adv_content_dialog.h"
#include "qt/adv_date_dialog.h"
#include "qt/adv_filename_dialog.h"
#include "qt/adv_size_dialog.h"
#include "qt/main_window.h"
#include "qt/qt_main_loop.h"
#include "qt/qt_user_interface.h"
#include "dialog_answerer.h"

namespace {

using namespace tw;

// Drives the first dialog of the given name that opens modally with script; message boxes
// meanwhile get the queued answers, OK once they run out.
class TDialogDriver : public tw::testing::TDialogAnswerer {
 public:
  // The base class gets idOK as its answer once the queue is empty, plus a callback that sees each
  // modal widget. Only the first QDialog whose objectName equals the given name runs the script.
  // Message boxes have their own object names, so they go to the base class's answers.
  TDialogDriver(const char* dialogName, std::function<void(QDialog&)> script)
      : TDialogAnswerer(idOK, [this, name = QString(dialogName), script = std::move(script)](QWidget* widget) {
          auto* dialog = qobject_cast<QDialog*>(widget);
          // Once Ran is set, a second dialog of the same name opened later in the same test is
          // left to the base class. The script therefore runs exactly once per driver.
          if (Ran || dialog == nullptr || dialog->objectName() != name) return;
          Ran = true;
          script(*dialog);
          // A script that failed half way must not leave the test waiting on the dialog.
          if (dialog->isVisible()) dialog->reject();
        }) {}

  // Tests read this after the triggering click to prove the dialog opened at all. It stays false
  // when nothing matched, as with the click on a disabled summary.
  bool Ran = false;
};

// Members are built in declaration order, and each one takes the ones above it. Reordering them
// would hand an unbuilt loop or interface to its user.
struct TPageFixture {
  TQtMainLoop Loop;
  TQtUserInterface Ui{Loop};
  TForm1 Form{Loop, Ui};
  TMainWindow Window{Form, Loop, Ui};

  // Every test starts with the window shown and the comparison options page selected.
  TPageFixture() {
    Window.show();
    Form.SelectPage(pgCompOptions);
  }
  template <typename T>
  T* Find(const char* name) {
    // findChild returns nullptr when no widget has that name. Summary dereferences the result
    // unchecked, so a misspelt label name crashes the test.
    return Window.findChild<T*>(name);
  }
  QString Summary(const char* name) { return Find<QLabel>(name)->text(); }
};

template <typename T>
T* In(QDialog& dialog, const char* name) {
  T* widget = dialog.findChild<T*>(name);
  // The warning names the missing widget before the caller dereferences the null pointer, so a
  // crash can be traced to a wrong name.
  if (widget == nullptr) qWarning("no widget %s", name);
  return widget;
}

// Replaces a field's text by typing, as a person does.
void Type(QDialog& dialog, const char* field, const char* text) {
  // Select-all followed by Backspace empties the field through key events, not setText. The
  // field's own key handling runs as it would for a person.
  QLineEdit* edit = In<QLineEdit>(dialog, field);
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

void Choose(QDialog& dialog, const char* box, int index) {
  QComboBox* combo = In<QComboBox>(dialog, box);
  combo->setCurrentIndex(index);
  // setCurrentIndex alone never emits activated, which Qt sends only on user interaction. It is
  // emitted by hand so that handlers connected to activated run.
  emit combo->activated(index);
}

void Ok(QDialog& dialog) { In<QPushButton>(dialog, "BtnOK")->click(); }

QString MessageText(int key, std::initializer_list<TFormatArg> args) {
  // The catalogue text is formatted with the arguments, and CRLF pairs become LF. The result can
  // then equal the message box texts the driver records in Asked.
  QString text = QString::fromStdString(Format(TTwCatalogue::Instance().Msg(key).Text, args));
  return text.replace("\r\n", "\n");
}

TNameCriterion NameRecord(uint8_t mode, int32_t n1, int32_t n2, uint8_t c, uint8_t ignoreCase) {
  // Fields not set here keep the defaults of TNameCriterion.
  TNameCriterion r;
  r.Mode = mode;
  r.N1 = n1;
  r.N2 = n2;
  r.C = c;
  r.IgnoreCase = ignoreCase;
  return r;
}

class TCompOptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    // This runs before each test. The built-in catalogue makes the expected Chinese summaries
    // fixed, and cleanup restores the default exec mode after each test.
    TTwCatalogue::Instance().ResetToBuiltIn();
    TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeInteractive);
  }
  void cleanup() { TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeDefault); }

  void pageFollowsTheCheckBoxesAndTheModel() {
    TPageFixture f;
    // Fresh page: filename comparison starts unchecked, so its button and summary are disabled,
    // while content comparison starts checked.
    QCOMPARE(f.Summary("lblSize"), QString::fromUtf8("完全匹配"));
    QVERIFY(!f.Find<QPushButton>("BtnFilename")->isEnabled());
    QVERIFY(!f.Find<QLabel>("lblFilename")->isEnabled());
    QVERIFY(f.Find<QPushButton>("BtnContent")->isEnabled());

    f.Find<QCheckBox>("CBFilename")->click();
    QVERIFY(f.Form.Comp.Checked(TCompBox::CBFilename));
    QVERIFY(f.Find<QPushButton>("BtnFilename")->isEnabled());
    QVERIFY(f.Find<QLabel>("lblFilename")->isEnabled());

    f.Find<QCheckBox>("CBContent")->click();
    QVERIFY(!f.Form.Comp.Checked(TCompBox::CBContent));
    QVERIFY(!f.Find<QPushButton>("BtnContent")->isEnabled());
    QVERIFY(!f.Find<QLabel>("lblContent")->isEnabled());
    // A click on the disabled summary opens nothing.
    TDialogDriver driver("FrmAdvContent", [](QDialog&) {});
    // CBContent was just unchecked, so the click on its disabled label must leave driver.Ran
    // false.
    QTest::mouseClick(f.Find<QLabel>("lblContent"), Qt::LeftButton);
    QVERIFY(!driver.Ran);

    // The model's own writes reach the page through its notices.
    TDateCriterion dateRecord = f.Form.Comp.DateCriterion();
    dateRecord.Complete = 0;
    dateRecord.Parts = dpDay | dpYear;
    f.Form.Comp.SetCriterion(dateRecord);
    QCOMPARE(f.Summary("lblDate"), QString::fromUtf8("天 和年 仅"));
  }

  void nameDialogShowsTheRecordAndOkWritesIt() {
    TPageFixture f;
    f.Form.Comp.SetChecked(TCompBox::CBFilename, true);
    // The stored nmLastChars record with N1 = 7 is expected to open on RBFirstLast, with combo
    // index 1, EFirstLast showing "7" and ECharsN1 disabled.
    f.Form.Comp.SetCriterion(NameRecord(nmLastChars, 7, 0, 'q', 1));
    bool shown = false;
    TDialogDriver driver("FrmAdvFilename", [&](QDialog& d) {
      // The dialog exists only while it runs modally, so what it showed is captured inside the
      // script and checked after the click returns.
      shown = In<QRadioButton>(d, "RBFirstLast")->isChecked() && In<QComboBox>(d, "CBFirstLast")->currentIndex() == 1 &&
              In<QLineEdit>(d, "EFirstLast")->text() == "7" && !In<QLineEdit>(d, "ECharsN1")->isEnabled() &&
              In<QCheckBox>(d, "CBIgnoreCase")->isChecked();
      // Switching to RBNToN and typing 3 and 9 should store nmCharsNToN with N1 3 and N2 9. C 'q'
      // and IgnoreCase 1 should be kept, and comparing Serialise output covers every field at
      // once.
      In<QRadioButton>(d, "RBNToN")->click();
      Type(d, "ECharsN1", "3");
      Type(d, "ECharsN2", "9");
      Ok(d);
    });
    // The click returns only after the dialog's exec ends, so every check below sees the closed
    // dialog's result.
    f.Find<QPushButton>("BtnFilename")->click();
    QVERIFY(driver.Ran);
    QVERIFY(shown);
    QCOMPARE(f.Form.Comp.NameCriterion().Serialise(), NameRecord(nmCharsNToN, 3, 9, 'q', 1).Serialise());
    QCOMPARE(f.Summary("lblFilename"), QString::fromUtf8("字符 3 到 9, 忽略大小写"));
  }

  void sizeDialogStepsAndOkWritesTheToleranceInItsUnit() {
    TPageFixture f;
    QString stepped;
    TDialogDriver driver("FrmAdvSize", [&](QDialog& d) {
      In<QRadioButton>(d, "RBTolerant")->click();
      QLineEdit* field = In<QLineEdit>(d, "ETolerance");
      field->setFocus();
      // With the tolerance starting at 4 as the trailing comment says, the Up key makes 5 and the
      // spin box's Up button adds 10, giving 15.
      QTest::keyClick(field, Qt::Key_Up);  // 4 KB + 1
      d.findChild<QWidget*>("SBTolerance")->findChild<QToolButton*>("Up")->click();  // + 10
      stepped = field->text();
      // Unit index 2 stores the tolerance in bytes as 15 << 20 = 15728640, keeps Unit 2 and
      // produces the summary "± 15 MB".
      Choose(d, "CBToleranceUnit", 2);
      Ok(d);
    });
    f.Find<QPushButton>("BtnSize")->click();
    QVERIFY(driver.Ran);
    QCOMPARE(stepped, QString("15"));
    QCOMPARE(f.Form.Comp.SizeCriterion().Tolerant, uint8_t(1));
    QCOMPARE(f.Form.Comp.SizeCriterion().Tolerance, uint64_t(15) << 20);
    QCOMPARE(f.Form.Comp.SizeCriterion().Unit, uint8_t(2));
    QCOMPARE(f.Summary("lblSize"), QString::fromUtf8("± 15 MB"));
  }

  void dateDialogStoresTheChosenParts() {
    TPageFixture f;
    f.Form.Comp.SetChecked(TCompBox::CBDate, true);
    TDialogDriver driver("FrmAdvDate", [](QDialog& d) {
      In<QRadioButton>(d, "RBPartly")->click();
      In<QCheckBox>(d, "CBDay")->click();
      In<QCheckBox>(d, "CBYear")->click();
      Ok(d);
    });
    // The enabled summary opens the dialog as its button does.
    QTest::mouseClick(f.Find<QLabel>("lblDate"), Qt::LeftButton);
    QVERIFY(driver.Ran);
    // RBPartly clears Complete, and the two checkbox clicks set exactly the day and year bits.
    QCOMPARE(f.Form.Comp.DateCriterion().Complete, uint8_t(0));
    QCOMPARE(f.Form.Comp.DateCriterion().Parts, uint8_t(dpDay | dpYear));
    QCOMPARE(f.Summary("lblDate"), QString::fromUtf8("天 和年 仅"));
  }

  void contentDialogStoresTheRangeAndMethods() {
    TPageFixture f;
    TDialogDriver driver("FrmAdvContent", [](QDialog& d) {
      // N1 stays 0, and N2 = 1023 in unit 1 is stored as 1023 << 10 = 1047552. CBBpB adds
      // byte-by-byte comparison to the fingerprint method expected alongside it.
      In<QRadioButton>(d, "RBNToN")->click();
      Type(d, "EBytesN2", "1023");
      In<QCheckBox>(d, "CBBpB")->click();
      Ok(d);
    });
    f.Find<QPushButton>("BtnContent")->click();
    QVERIFY(driver.Ran);
    TContentCriterion want;
    want.Range = crNToN;
    want.Methods = cmFingerprint | cmByteByByte;
    want.N1 = 0;
    want.N2 = 1023 << 10;
    want.Unit = 1;
    QCOMPARE(f.Form.Comp.ContentCriterion().Serialise(), want.Serialise());
    QCOMPARE(f.Summary("lblContent"), QString::fromUtf8("kbytes 0 到 1023, 指纹 (crc), 字节比较"));
  }

  void cancelLeavesTheRecordAndTheSummary() {
    TPageFixture f;
    // Both the serialised record and the summary text are taken before the dialog opens, so any
    // write made by Cancel would show as a difference.
    const auto before = f.Form.Comp.ContentCriterion().Serialise();
    const QString summary = f.Summary("lblContent");
    TDialogDriver driver("FrmAdvContent", [](QDialog& d) {
      In<QRadioButton>(d, "RBFirstLast")->click();
      Type(d, "EFirstLast", "9");
      In<QPushButton>(d, "BtnCancel")->click();
    });
    f.Find<QPushButton>("BtnContent")->click();
    QVERIFY(driver.Ran);
    QCOMPARE(f.Form.Comp.ContentCriterion().Serialise(), before);
    QCOMPARE(f.Summary("lblContent"), summary);
  }

  void badValuesAreRefusedWithTheirMessages() {
    TPageFixture f;
    f.Form.Comp.SetChecked(TCompBox::CBFilename, true);
    const auto before = f.Form.Comp.NameCriterion().Serialise();
    bool stayedOpen = false;
    QString focused;
    TDialogDriver driver("FrmAdvFilename", [&](QDialog& d) {
      In<QRadioButton>(d, "RBNToN")->click();
      // The first OK on 300 shows the out-of-range message, and the queued idCancel declines it,
      // so the dialog stays with focus on ECharsN2. The second OK gets idOK, which accepts the
      // limit of 260 named in the message.
      Type(d, "ECharsN2", "300");
      Ok(d);  // declined: the dialog stays
      stayedOpen = d.isVisible();
      if (d.focusWidget() != nullptr) focused = d.focusWidget()->objectName();
      Type(d, "ECharsN2", "300");
      Ok(d);  // accepted: 260 is taken
    });
    // The queue must be filled before the click, because the click blocks in exec until the dialog
    // ends.
    driver.Queue({idCancel, idOK});
    f.Find<QPushButton>("BtnFilename")->click();
    QVERIFY(driver.Ran);
    QVERIFY(stayedOpen);
    QCOMPARE(focused, QString("ECharsN2"));
    // The expected message is formatted with the typed value 300 and the limit 260. Both refusals
    // must have shown exactly this text.
    const QString outOfRange = MessageText(msgNumberOutOfRange, {300, 260});
    QCOMPARE(driver.Asked, QStringList({outOfRange, outOfRange}));
    QVERIFY(f.Form.Comp.NameCriterion().Serialise() != before);
    QCOMPARE(f.Form.Comp.NameCriterion().Mode, uint8_t(nmCharsNToN));
    QCOMPARE(f.Form.Comp.NameCriterion().N2, 260);

    // The first driver is still alive, but its Ran flag keeps it out of this second dialog.
    // RBPartly with no part checked must be refused with msgNoDatePartsChecked, and Cancel then
    // leaves the date record unchanged.
    f.Form.Comp.SetChecked(TCompBox::CBDate, true);
    const auto dateBefore = f.Form.Comp.DateCriterion().Serialise();
    TDialogDriver noParts("FrmAdvDate", [&](QDialog& d) {
      In<QRadioButton>(d, "RBPartly")->click();
      Ok(d);
      stayedOpen = d.isVisible();
      In<QPushButton>(d, "BtnCancel")->click();
    });
    f.Find<QPushButton>("BtnDate")->click();
    QVERIFY(noParts.Ran);
    QVERIFY(stayedOpen);
    QCOMPARE(noParts.Asked, QStringList({MessageText(msgNoDatePartsChecked, {})}));
    QCOMPARE(f.Form.Comp.DateCriterion().Serialise(), dateBefore);
  }

  // Pictures for people: TWINSIFT_GRAB_DIALOGS=DIR saves each dialog as it opens.
  void grabDialogs() {
    // Without the variable the test is skipped. With it, the four dialogs are built straight from
    // hand-made records, with no window or page involved.
    const QString folder = qEnvironmentVariable("TWINSIFT_GRAB_DIALOGS");
    if (folder.isEmpty()) QSKIP("set TWINSIFT_GRAB_DIALOGS=DIR to save the dialogs' pictures");
    QDir().mkpath(folder);
    TNameCriterion name = NameRecord(nmAfterLast, 2, 4, '-', 1);
    TSizeCriterion size;
    size.Tolerant = 1;
    size.Tolerance = 4096;
    size.Unit = 1;
    TDateCriterion date;
    date.MayDiffer = 1;
    date.ToleranceDays = 2;
    TContentCriterion content;
    content.Range = crNToN;
    content.N2 = 3072;
    content.Unit = 1;
    TAdvFilenameDialog nameDialog(name);
    TAdvSizeDialog sizeDialog(size);
    TAdvDateDialog dateDialog(date);
    TAdvContentDialog contentDialog(content);
    // The array order fixes which file name each dialog's picture is saved under.
    const std::pair<QDialog*, const char*> dialogs[] = {{&nameDialog, "dialog-adv-filename.png"},
                                                        {&sizeDialog, "dialog-adv-size.png"},
                                                        {&dateDialog, "dialog-adv-date.png"},
                                                        {&contentDialog, "dialog-adv-content.png"}};
    for (const auto& [dialog, file] : dialogs) {
      dialog->show();
      // The grab is taken only once the window is exposed. A wait that fails within 60 seconds
      // fails the test.
      QVERIFY(QTest::qWaitForWindowExposed(dialog, 60000));
      QVERIFY(dialog->grab().save(folder + "/" + file));
      dialog->hide();
    }
  }
};

}  // namespace

// QTEST_MAIN creates the QApplication and runs each private slot as a test, with init before it
// and cleanup after it.
QTEST_MAIN(TCompOptionsTest)

#include "comp_options_test.moc"
