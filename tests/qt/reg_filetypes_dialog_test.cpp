// The file-type dialog: its names and texts, what it shows of the model, what OK and Cancel
// hand back, and where it opens.
#include "qt/reg_filetypes_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "messages/message_catalogue.h"
#include "ui/form1.h"
#include "qt/qt_main_loop.h"
#include "qt/qt_user_interface.h"

namespace tw {

class TRegFiletypesDialogTest : public QObject {
  Q_OBJECT
 private slots:
  // Runs before every slot. It puts the catalogue back to its built-in texts, which the text
  // checks compare against. It also sets the model to 0x07 with the common box checked, the state
  // that cancelChangesNothing expects to find unchanged afterwards.
  void init() {
    TTwCatalogue::Instance().ResetToBuiltIn();
    form_.WindowSettings.RegFiletypes = 0x07;
    form_.Common.SetChecked(TCommonBox::CBRegFiletypes, true);
  }

  // The strings are the catalogue's built-in texts, which init restores. The catalogue box's
  // tooltip is read from strCatFileView rather than written out, so it follows that message.
  void carriesTheNamesAndBuiltInTexts() {
    TFrmRegFiletypes dialog(form_, nullptr);
    QCOMPARE(dialog.windowTitle(), QString("注册文件类型"));
    QCOMPARE(Find<QLabel>(dialog, "lblRegFiletypes")->text(), QString("注册下面的文件类型(&F)"));
    QCOMPARE(Find<QCheckBox>(dialog, "CBResultList")->text(), QString("Twinsift 结果列表 (.twr)"));
    QCOMPARE(Find<QCheckBox>(dialog, "CBCatFile")->text(), QString("Twinsift 分类文件 (.twc)"));
    QCOMPARE(Find<QCheckBox>(dialog, "CBDirectory")->text(), QString("添加到 目录和磁盘 右键菜单"));
    QCOMPARE(Find<QCheckBox>(dialog, "CBCatFile")->toolTip(), QString::fromStdString(Str(strCatFileView)));
    QCOMPARE(Find<QPushButton>(dialog, "btnOK")->text(), QString("确定"));
    QCOMPARE(Find<QPushButton>(dialog, "btnCancel")->text(), QString("取消"));
  }

  // Each row gives a start value, the boxes clicked and the value expected after OK. For example,
  // 0x07 with CBDirectory clicked ends at 0x0F, and 0x07 with both file boxes cleared ends at
  // 0x00.
  void okHandsTheBoxesToTheModel_data() {
    QTest::addColumn<uint>("start");
    QTest::addColumn<QStringList>("toggle");
    QTest::addColumn<uint>("after");
    QTest::newRow("folder command added") << 0x07u << QStringList{"CBDirectory"} << 0x0Fu;
    QTest::newRow("all unchecked switches off") << 0x07u << QStringList{"CBResultList", "CBCatFile"} << 0x00u;
    QTest::newRow("off shows nothing checked; one box turns it on") << 0x06u << QStringList{"CBCatFile"} << 0x05u;
  }
  // The common box is kept in step with the low bit of start, as init does for 0x07. After OK,
  // both the model and that box are compared: 0x0F and 0x05 leave the box checked, and 0x00 clears
  // it.
  void okHandsTheBoxesToTheModel() {
    QFETCH(uint, start);
    QFETCH(QStringList, toggle);
    QFETCH(uint, after);
    form_.WindowSettings.RegFiletypes = start;
    form_.Common.SetChecked(TCommonBox::CBRegFiletypes, (start & 1) != 0);
    TFrmRegFiletypes dialog(form_, nullptr);
    // click() toggles each named box and emits its signals as a real click would, so the dialog
    // sees the change before OK.
    for (const QString& name : toggle) Find<QCheckBox>(dialog, name)->click();
    Find<QPushButton>(dialog, "btnOK")->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(uint(form_.WindowSettings.RegFiletypes), after);
    QCOMPARE(form_.Common.Checked(TCommonBox::CBRegFiletypes), (after & 1) != 0);
  }

  void cancelChangesNothing() {
    bool answered = false;
    // ExecRegFiletypesDialog runs the dialog modally and does not return until it is answered. The
    // answer is therefore queued on a zero timer, which fires inside the modal loop.
    QTimer::singleShot(0, [&answered] {
      QWidget* modal = QApplication::activeModalWidget();
      // If no modal widget is up when the timer fires, nothing is clicked and answered stays
      // false, which fails the check below.
      if (modal == nullptr) return;
      modal->findChild<QCheckBox*>("CBResultList")->click();
      modal->findChild<QPushButton*>("btnCancel")->click();
      answered = true;
    });
    // A cancelled dialog returns false, and the box clicked before Cancel must leave the model at
    // init's 0x07.
    QVERIFY(!ExecRegFiletypesDialog(form_, nullptr));
    QVERIFY(answered);
    QCOMPARE(uint(form_.WindowSettings.RegFiletypes), 0x07u);
  }

  void opensBesideTheButtonInsideTheScreen() {
    QWidget page;
    auto* button = new QPushButton("...", &page);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    page.setGeometry(area.left() + 50, area.top() + 50, 300, 200);
    button->setGeometry(10, 10, 30, 20);
    page.show();
    // There is room beside the button here, so the dialog's top-left is expected at the button's
    // top-right corner in global coordinates.
    TFrmRegFiletypes near(form_, &page);
    near.PlaceBeside(*button);
    QCOMPARE(near.pos(), button->mapToGlobal(QPoint(button->width(), 0)));

    // The page is moved so the button sits near the bottom-right of the available area. A dialog
    // placed beside it would overflow, so only the frame's right and bottom edges are checked
    // against the area.
    page.move(area.right() - 40, area.bottom() - 30);
    TFrmRegFiletypes far(form_, &page);
    far.PlaceBeside(*button);
    QVERIFY(far.frameGeometry().right() <= area.right());
    QVERIFY(far.frameGeometry().bottom() <= area.bottom());
  }

 private:
  // Looks up a child by object name. A missing name aborts the run with qFatal instead of letting
  // a null pointer reach a comparison.
  template <typename T>
  static T* Find(QWidget& dialog, const QString& name) {
    T* widget = dialog.findChild<T*>(name);
    if (widget == nullptr) qFatal("no widget %s", qPrintable(name));
    return widget;
  }

  // Members are built in declaration order: loop_ before ui_, and both before form_, which is
  // given them at construction.
  TQtMainLoop loop_;
  TQtUserInterface ui_{loop_};
  TForm1 form_{loop_, ui_};
};

}  // namespace tw

QTEST_MAIN(tw::TRegFiletypesDialogTest)
#include "reg_filetypes_dialog_test.moc"
