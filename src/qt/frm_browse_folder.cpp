/*
 * Shows the add-folder dialog and hands every decision to TBrowseFolderModel. The tree and the
 * edit field both feed the model: a tree click goes through TreeChosen, which sets base_ and
 * writes the path into the field, and every text change goes through FolderChanged, which passes
 * the text and base_ to the model and then shows its caption and validity. The radio groups write
 * the list and the state straight into the model. selectingInTree_ lets the constructor pick a
 * tree folder without overwriting the field text.
 */
#include "qt/frm_browse_folder.h"

#include <QButtonGroup>
#include <QCompleter>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "messages/message_catalogue.h"
#include "qt/folder_state_icons.h"
#include "qt/help_pages.h"
#include "qt/qt_texts.h"

namespace tw {

namespace {

// Lists only folders and drives, hidden ones included, and leaves out the "." and ".." entries.
// The model is read-only, so the view cannot rename or delete anything, and setRootPath starts it
// loading from the file system root.
QFileSystemModel* FolderModel(QObject* parent) {
  auto* model = new QFileSystemModel(parent);
  model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives);
  model->setReadOnly(true);
  model->setRootPath("/");
  return model;
}

}  // namespace

TFrmBrowseFolder::TFrmBrowseFolder(const QString& caption, const TFolderChoice& preset, QWidget* parent)
    : QDialog(parent), model_(preset) {
  setObjectName("FrmBrowseFolder");
  setProperty(kHelpContextProperty, 241);
  setWindowTitle(caption);
  setMinimumSize(200, 320);
  resize(440, 540);

  folders_ = FolderModel(this);
  tree_ = new QTreeView(this);
  tree_->setObjectName("ShellTree");
  tree_->setModel(folders_);
  // Only the name column stays visible; the size, type and date columns are hidden.
  for (int column = 1; column < folders_->columnCount(); ++column) tree_->hideColumn(column);
  tree_->header()->hide();
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The tree lists folders in the background: the chosen one is brought into view again
  // once the folders on its way are known.
  connect(folders_, &QFileSystemModel::directoryLoaded, this, [this] {
    if (tree_->currentIndex().isValid()) tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
  });
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& index) { TreeChosen(index); });

  folder_ = new QLineEdit(this);
  folder_->setObjectName("EFolder");
  // The completer has its own model instance, so it fills itself independently of the tree.
  auto* completer = new QCompleter(FolderModel(this), this);
  completer->setCompletionMode(QCompleter::PopupCompletion);
  folder_->setCompleter(completer);
  folder_->installEventFilter(this);
  connect(folder_, &QLineEdit::textChanged, this, [this](const QString& text) { FolderChanged(text); });

  dir_ = new QLabel(this);
  dir_->setObjectName("lblDir");
  dir_->setTextFormat(Qt::PlainText);
  dir_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

  auto* type = new QGroupBox(this);
  type->setObjectName("RBType");
  types_ = new QButtonGroup(this);
  auto* typeLayout = new QVBoxLayout(type);
  const QString typeCaptions[] = {CatalogueOr(lblDirFresh, "'新鲜'"), CatalogueOr(lblDirLibrary, "'库存'")};
  for (int list = 0; list < 2; ++list) {
    auto* radio = new QRadioButton(typeCaptions[list], type);
    radio->setObjectName(list == 0 ? "RBTypeFresh" : "RBTypeLibrary");
    types_->addButton(radio, list);
    typeLayout->addWidget(radio);
  }
  typeLayout->addStretch(1);
  // The model's list number is the radio button's id: 0 checks the first button, 1 the second.
  types_->button(model_.List())->setChecked(true);
  connect(types_, &QButtonGroup::idClicked, this, [this](int list) { model_.SetList(list); });

  auto* state = new QGroupBox(CatalogueOr(lblDirScanOptions, " 针对所选目录的扫描选项 "), this);
  state->setObjectName("RBCbfState");
  states_ = new QButtonGroup(this);
  auto* stateLayout = new QVBoxLayout(state);
  const QString stateCaptions[] = {
      CatalogueOr(lblDirSimple, "     扫描目录不包含子目录"), CatalogueOr(lblDirRecursive, "     扫描目录包含所有子目录"),
      CatalogueOr(lblDirExclude, "     扫描时排除此目录"), CatalogueOr(lblDirIgnore, "     不激活 (相当于没有添加)")};
  for (int s = 0; s < 4; ++s) {
    // The leading spaces made room for a picture drawn beside the caption; the button
    // carries its icon itself.
    auto* radio = new QRadioButton(stateCaptions[s].trimmed(), state);
    radio->setObjectName(QString("RBCbfState%1").arg(s));
    radio->setIcon(FolderStateIcon(s));
    states_->addButton(radio, s);
    stateLayout->addWidget(radio);
  }
  // The button whose id equals the model's state starts checked. Clicking a button writes its id
  // back with SetState.
  states_->button(model_.State())->setChecked(true);
  connect(states_, &QButtonGroup::idClicked, this, [this](int s) { model_.SetState(s); });

  ok_ = new QPushButton(FromCatalogue(Str(lblOK)), this);
  ok_->setObjectName("BtnOK");
  ok_->setDefault(true);
  cancel_ = new QPushButton(FromCatalogue(Str(lblCancel)), this);
  cancel_->setObjectName("BtnCancel");
  connect(ok_, &QPushButton::clicked, this, [this] {
    // Returns without closing when the model rejects the folder, even if OK was pressed with
    // Enter.
    if (model_.Valid()) accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  auto* choices = new QHBoxLayout;
  choices->addWidget(type);
  choices->addWidget(state, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tree_, 1);
  layout->addWidget(folder_);
  layout->addWidget(dir_);
  layout->addLayout(choices);
  layout->addLayout(buttons);
  // Longer state captions than the built-in ones (a loaded language) widen the dialog
  // rather than being cut off.
  resize(sizeHint().expandedTo(size()));

  // With a folder to start from the tree shows it and the field holds it; without one the
  // tree opens at home and the field invites a choice.
  if (model_.Valid()) {
    SelectInTree(model_.FullPath());
  } else {
    // base_ is set directly because SelectInTree may find no index for the home folder, in which
    // case no TreeChosen call follows.
    base_ = HomeFolder();
    // The flag lets TreeChosen still record base_ while keeping the tree's path out of the field,
    // which gets the prompt text next.
    selectingInTree_ = true;
    SelectInTree(base_);
    selectingInTree_ = false;
    folder_->setText(FromCatalogue(Str(lblSelectOrEnter)));
    folder_->selectAll();
  }
  // Called directly because setText emits textChanged only when the text actually changes; this
  // makes the label and OK state match the starting text in every case.
  FolderChanged(folder_->text());
  folder_->setFocus();
}

void TFrmBrowseFolder::SelectInTree(const std::string& path) {
  // An unknown path gives an invalid index, and then the tree is left as it is.
  const QModelIndex index = folders_->index(FromCatalogue(path));
  if (!index.isValid()) return;
  tree_->setCurrentIndex(index);
  tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TFrmBrowseFolder::TreeChosen(const QModelIndex& index) {
  if (!index.isValid()) return;
  // base_ follows every tree change, including ones the code makes itself, so relative text always
  // resolves against the folder shown.
  base_ = ToUtf8(folders_->filePath(index));
  if (selectingInTree_) return;
  folder_->setText(FromCatalogue(base_));
}

void TFrmBrowseFolder::FolderChanged(const QString& text) {
  // The model reads the text relative to base_, so a tree click changes how the same text is
  // resolved.
  model_.SetFolderText(ToUtf8(text), base_);
  dir_->setText(FromCatalogue(model_.DirCaption()));
  // OK is enabled only while the model holds a valid folder; the click handler checks again.
  ok_->setEnabled(model_.Valid());
}

bool TFrmBrowseFolder::eventFilter(QObject* watched, QEvent* event) {
  if (watched != folder_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)) {
    return QDialog::eventFilter(watched, event);
  }
  // Only key presses and releases aimed at the field get this far; all other events go through the
  // normal QDialog handling.
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return QDialog::eventFilter(watched, event);
  // Enter and Esc in the field never close the dialog: they hand over to the buttons and
  // show a valid folder in the tree.
  if (event->type() == QEvent::KeyRelease) {
    // The press is swallowed, and the follow-up work is done on the release, so the default OK
    // button never sees Enter. Focus moves to Cancel, where a second Enter or Esc works as usual.
    cancel_->setFocus();
    if (model_.Valid()) SelectInTree(model_.FullPath());
  }
  return true;
}

}  // namespace tw
