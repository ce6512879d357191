/*
 * Shows a small fixed-size dialog with three check boxes, preset from the form's current file-type
 * registration choice. The constructor reads RegFiletypesChoice once. OK calls Accept, which
 * passes the three box states to ApplyRegFiletypesChoice and then closes the dialog as accepted.
 * Cancel closes it without touching the form. ExecRegFiletypesDialog parents the dialog to the
 * button's window, places it beside the button and returns whether OK was chosen.
 */
#include "qt/reg_filetypes_dialog.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "messages/message_catalogue.h"
#include "ui/form1.h"
#include "qt/help_pages.h"
#include "qt/qt_texts.h"
#include "ui/reg_filetypes.h"

namespace tw {

namespace {

// Each box's tooltip is the catalogue text of its hint key.
QCheckBox* MakeBox(QWidget* parent, const char* name, const QString& text, int hint, bool checked) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  box->setToolTip(FromCatalogue(Str(hint)));
  box->setChecked(checked);
  return box;
}

}  // namespace

TFrmRegFiletypes::TFrmRegFiletypes(TForm1& form, QWidget* parent) : QDialog(parent), form_(form) {
  setObjectName("FrmRegFiletypes");
  setWindowTitle(CatalogueOr(lblRegFiletypesCpt, "注册文件类型"));
  setProperty(kHelpContextProperty, 251);
  const TRegFiletypesChoice choice = RegFiletypesChoice(form);

  auto* label = new QLabel(CatalogueOr(lblRegFiletypes, "注册下面的文件类型(&F)"), this);
  label->setObjectName("lblRegFiletypes");
  resultList_ = MakeBox(this, "CBResultList", FromCatalogue(Str(strResultListDescr) + " (.twr)"), strResultListLoad,
                        choice.ResultList);
  catFile_ = MakeBox(this, "CBCatFile", FromCatalogue(Str(strCatFileDescr) + " (.twc)"), strCatFileView,
                     choice.CatFile);
  directory_ = MakeBox(this, "CBDirectory", FromCatalogue(Str(strDirectoryDescr)), strDirectoryScan,
                       choice.Directory);
  // The label's mnemonic moves focus to the first box.
  label->setBuddy(resultList_);

  auto* ok = new QPushButton(FromCatalogue(Str(lblOK)), this);
  ok->setObjectName("btnOK");
  ok->setDefault(true);
  auto* cancel = new QPushButton(FromCatalogue(Str(lblCancel)), this);
  cancel->setObjectName("btnCancel");
  connect(ok, &QPushButton::clicked, this, [this] { Accept(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* boxes = new QVBoxLayout;
  boxes->setContentsMargins(16, 0, 0, 0);
  for (QCheckBox* box : {resultList_, catFile_, directory_}) boxes->addWidget(box);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addLayout(boxes);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // SetFixedSize holds the dialog at its layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFrmRegFiletypes::Accept() {
  ApplyRegFiletypesChoice(form_, {resultList_->isChecked(), catFile_->isChecked(), directory_->isChecked()});
  accept();
}

void TFrmRegFiletypes::PlaceBeside(const QWidget& button) {
  // adjustSize runs first so that frameGeometry already has the final size when the corner is
  // clamped.
  adjustSize();
  QPoint corner = button.mapToGlobal(QPoint(button.width(), 0));
  const QScreen* screen = button.screen();
  if (screen != nullptr) {
    const QRect area = screen->availableGeometry();
    const QSize size = frameGeometry().size();
    // The corner is clamped so the whole frame fits. With a work area from 0 to 1919 and a
    // 300-pixel-wide frame, x is at most 1620. A frame wider than the area is pinned to the area's
    // left edge by max.
    corner.setX(std::max(area.left(), std::min(corner.x(), area.right() + 1 - size.width())));
    corner.setY(std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - size.height())));
  }
  move(corner);
}

bool ExecRegFiletypesDialog(TForm1& form, QWidget* button) {
  // A null button gives a parentless dialog left at Qt's default position.
  TFrmRegFiletypes dialog(form, button != nullptr ? button->window() : nullptr);
  if (button != nullptr) dialog.PlaceBeside(*button);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace tw
