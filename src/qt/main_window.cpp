/*
 * Builds the Qt main window on top of the TForm1 model and keeps it in step with that model.
 * Changes in the model arrive in FormChanged as flags and lead to RefreshState, RefreshStrip,
 * RefreshResults or ApplyDisplayOptions, each of which reads the model's control states and copies
 * them into the widgets. User actions go the other way: buttons, keys and menus are forwarded to
 * TResultPage (page_) or to form_, usually followed by RefreshResults. A script tree (root_) runs
 * on the script host (host_) and moves on when a scan finishes. The main loop's poll advances
 * progress, publishes new rows and carries out a close that was put off until the program is idle.
 */
#include "qt/main_window.h"

#include <array>

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

#include "messages/language_file.h"
#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/data_folder.h"
#include "platform/path_names.h"
#include "platform/registry.h"
#include "results/catfile_creator.h"
#include "results/file_actions.h"
#include "results/result_file.h"
#include "results/result_sorter.h"
#include "results/selection.h"
#include "script/tw_scr_parent.h"
#include "script/tw_script_host.h"
#include "script/tw_script_start.h"
#include "ui/close_request.h"
#include "ui/common_options.h"
#include "ui/create_catfile_model.h"
#include "ui/form1.h"
#include "ui/form_check_by_criteria.h"
#include "qt/check_by_criteria_dialog.h"
#include "qt/common_options_page.h"
#include "qt/comp_options_page.h"
#include "qt/create_catfile_dialog.h"
#include "qt/help_pages.h"
#include "qt/option_title_bar.h"
#include "qt/qt_main_loop.h"
#include "qt/qt_texts.h"
#include "qt/qt_user_interface.h"
#include "qt/result_item_model.h"
#include "qt/result_table_view.h"
#include "qt/scan_options_page.h"
#include "qt/scan_log_window.h"
#include "ui/result_page.h"
#include "ui/settings.h"
#include "ui/window_keys.h"

namespace tw {

namespace {

// Turns the UTF-8 built-in captions of this file into QStrings.
QString U8(const char* text) { return QString::fromUtf8(text); }

// Packs the colour with red in the low byte and blue in the third byte. For example, red 0x10,
// green 0x20 and blue 0x30 give 0x302010.
uint32_t BgrOf(const QColor& colour) {
  return static_cast<uint32_t>(colour.red()) | (static_cast<uint32_t>(colour.green()) << 8) |
         (static_cast<uint32_t>(colour.blue()) << 16);
}

// Text-only and horizontally expanding, so each button fills the width of its vertical toolbar.
// Auto-raise draws it flat until the pointer is over it.
QToolButton* ToolButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setText(U8(caption));
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  button->setAutoRaise(true);
  return button;
}

// Radio buttons in their visual order with the tags of the sort keys (0 name .. 5 sets).
struct TGroupRadio {
  const char* Name;
  const char* Caption;
  uint8_t Tag;
};
// The order here is the order shown on screen. groupRadios_ is built in the same order, and
// RefreshState indexes both arrays together.
constexpr TGroupRadio kGroupRadios[] = {
    {"RBDupeSets", "重复集合", rkDupeSet}, {"RBFilename", "文件", rkName}, {"RBPath", "路径", rkPath},
    {"RBSize", "大小", rkSize},           {"RBDate", "日期", rkDate},      {"RBCRC32", "CRC32", rkCrc},
};

// Language file keys of the window's captions and the components they name.
struct TCaptionKey {
  const char* Key;
  const char* Component;
};
// One key can caption several components; lblBtnAdvanced names all four Btn buttons.
constexpr TCaptionKey kCaptionKeys[] = {
    {"lblBtnRun", "ButtonRun"},
    {"lblBtnCancel", "ButtonCancel"},
    {"lblGroupBy", "lblGroupBy"},
    {"lblRBDupeSets", "RBDupeSets"},
    {"lblRBFilename", "RBFilename"},
    {"lblRBPath", "RBPath"},
    {"lblRBSize", "RBSize"},
    {"lblRBDate", "RBDate"},
    {"lblRBCRC32", "RBCRC32"},
    {"lblBtnCheckAll", "ButtonCheckAll"},
    {"lblBtnCheckSel", "ButtonCheckSelected"},
    {"lblBtnCheckFirst", "ButtonCheckFirst"},
    {"lblBtnCheckLast", "ButtonCheckLast"},
    {"lblBtnCheckCriteria", "ButtonCheckByCriteria"},
    {"lblBtnMove", "ButtonMove"},
    {"lblBtnRecycle", "ButtonRecycle"},
    {"lblBtnDelete", "ButtonDelete"},
    {"lblBtnReplace", "ButtonReplace"},
    {"lblCBFilename", "CBFilename"},
    {"lblCBSize", "CBSize"},
    {"lblCBDate", "CBDate"},
    {"lblCBContent", "CBContent"},
    {"lblBtnAdvanced", "BtnFilename"},
    {"lblBtnAdvanced", "BtnSize"},
    {"lblBtnAdvanced", "BtnDate"},
    {"lblBtnAdvanced", "BtnContent"},
};
// These captions are only stored. The popup menu is rebuilt each time it opens, so there are no
// live menu widgets to update.
constexpr TCaptionKey kMenuCaptionKeys[] = {
    {"lblPopLaunchFile", "popLaunchFile"},
    {"lblPopOpenDir", "popOpenDir"},
    {"lblPopOpenDirGroup", "popOpenDirGroup"},
    {"lblPopRename", "popRename"},
    {"lblPopCalcCRC", "popCalcCRC"},
    {"lblPopCopySelected", "popCopySelected"},
    {"lblPopExportSelected", "popExportSelected"},
    {"lblPopExportAll", "popExportAll"},
    {"lblPopImport", "popImport"},
    {"lblPopCreateCatfile", "popCreateCatfile"},
    {"lblPopDisplayOptions", "popDisplayOptions"},
    {"lblCBAltPathShortening", "popAltPathShortening"},
    {"lblCBDisplaySeconds", "popDisplaySecs"},
    {"lblPopHideExtensions", "popHideExtensions"},
    {"lblPopFilesizeUnit", "popFilesizeUnit"},
    {"lblPopBgColors", "popBgColors"},
    {"lblPopResultFont", "popResultFont"},
};
// Entry i captions tab i+1; the result tab at index 0 has no entry.
constexpr const char* kPageCaptionKeys[] = {"lblPageCompOptions", "lblPageScanOptions", "lblPageCommonOptions",
                                             "lblPageHelp", "lblPageAbout"};
// Five captions in the result model's column order, passed as one array.
constexpr const char* kColumnCaptionKeys[] = {"lblResListFilename", "lblResListPath", "lblResListSize",
                                              "lblResListDate", "lblResListCRC32"};

// Qt names the keys of printable characters by their ASCII codes, letters in upper case.
TListKey ListKeyOf(const QKeyEvent& event) {
  TListKey key;
  const Qt::KeyboardModifiers mods = event.modifiers();
  key.Ctrl = (mods & Qt::ControlModifier) != 0;
  key.Shift = (mods & Qt::ShiftModifier) != 0;
  key.Alt = (mods & Qt::AltModifier) != 0;
  key.Keypad = (mods & Qt::KeypadModifier) != 0;
  const int code = event.key();
  if (code >= Qt::Key_Space && code <= Qt::Key_AsciiTilde) {
    key.Name = TListKeyName::Character;
    key.Char = static_cast<char>(code);
    return key;
  }
  switch (code) {
    case Qt::Key_Return:
    // Return and keypad Enter both become Return; the Keypad flag set above tells them apart.
    case Qt::Key_Enter:
      key.Name = TListKeyName::Return;
      break;
    case Qt::Key_Insert:
      key.Name = TListKeyName::Insert;
      break;
    case Qt::Key_Delete:
      key.Name = TListKeyName::Delete;
      break;
    case Qt::Key_Left:
      key.Name = TListKeyName::Left;
      break;
    case Qt::Key_Right:
      key.Name = TListKeyName::Right;
      break;
    case Qt::Key_Up:
      key.Name = TListKeyName::Up;
      break;
    case Qt::Key_Down:
      key.Name = TListKeyName::Down;
      break;
    case Qt::Key_F2:
      key.Name = TListKeyName::F2;
      break;
    case Qt::Key_F11:
      key.Name = TListKeyName::F11;
      break;
    case Qt::Key_Escape:
      key.Name = TListKeyName::Escape;
      break;
    default:
      key.Name = TListKeyName::Other;
      break;
  }
  return key;
}

}  // namespace

void TMainWindow::ApplyCaptions(const TLanguageFile& file) {
  for (const TCaptionKey& c : kCaptionKeys) {
    // A name that matches no widget gives null, and qobject_cast of null is null, so that entry is
    // skipped.
    QWidget* widget = findChild<QWidget*>(c.Component);
    const QString text = FromCatalogue(file.Value(c.Key));
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(text);
    if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(text);
  }
  // The result page keeps its caption.
  for (int page = 1; page <= 5; ++page) pages_->setTabText(page, FromCatalogue(file.Value(kPageCaptionKeys[page - 1])));
  tabControlCheck_->setTabText(0, FromCatalogue(file.Value("lblTabCheck")));
  tabControlCheck_->setTabText(1, FromCatalogue(file.Value("lblTabUncheck")));
  std::array<std::string, 5> columns;
  for (size_t c = 0; c < columns.size(); ++c) columns[c] = file.Value(kColumnCaptionKeys[c]);
  resultModel_->SetColumnCaptions(columns);
  // Kept for MenuCaption, which reads them the next time the popup is built.
  for (const TCaptionKey& c : kMenuCaptionKeys) menuCaptions_[c.Component] = FromCatalogue(file.Value(c.Key));
  for (TScanOptionsPage* page : findChildren<TScanOptionsPage*>()) page->ApplyCaptions(file);
  // The common options pages take their captions through this shared function rather than a page
  // method.
  ApplyCommonPagesCaptions(*this, file);
}

// Without a caption from a language file, the built-in text given by the caller is used.
QString TMainWindow::MenuCaption(const char* name, const char* builtIn) const {
  const auto found = menuCaptions_.find(name);
  return found != menuCaptions_.end() ? found->second : U8(builtIn);
}


TMainWindow::TMainWindow(TForm1& form, TQtMainLoop& loop, TQtUserInterface& ui, QWidget* parent)
    : QMainWindow(parent), form_(form), loop_(loop), ui_(ui) {
  setObjectName("Form1");
  // The host comes first, because page_ takes its file actions and catalogue host and root_ takes
  // a pointer to it.
  host_ = std::make_unique<TForm1ScriptHost>(form_);
  page_ = std::make_unique<TResultPage>(form_, *host_, host_->FileActions(), host_->CatfileHost());
  root_ = std::make_unique<TTwScrParent>(host_.get());
  // The messages singleton learns whenever a script starts or stops running.
  root_->SetOnActiveChange([](bool active) { TTwMessages::Instance().SetScriptActive(active); });

  resultModel_ = new TResultItemModel(form_.ResultList(), this);
  // The view is made without a parent. It gets one when MakeResultPage puts it into a layout, and
  // the destructor deletes it explicitly.
  listView_ = new TResultTableView(*resultModel_);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 4, 4, 4);
  pages_ = new QTabWidget(central);
  pages_->setObjectName("PageControl1");
  // The result page is tab 0; the index of every tab is the page number that the model's
  // ActivePage uses.
  pages_->addTab(MakeResultPage(), "Twinsift");
  pages_->addTab(TCompOptionsPage::Install(MakeOptionPage("TabSheetCompOptions", "PBCompOptions", lblTitleCompOptions), form_), U8("比较选项"));
  auto* scanPage = new TScanOptionsPage(form_);
  // The scan page is registered by hand because it does not come from MakeOptionPage, which
  // registers the others. RefreshState then enables it by the form's state.
  optionPages_.push_back(scanPage);
  pages_->addTab(scanPage, U8("扫描选项"));
  pages_->addTab(TCommonOptionsPage::Fill(form_, MakeOptionPage("TabSheetCommonOptions", "PBCommonOptions", lblTitleCommonOptions), listView_), U8("通用选项"));
  if (auto* common = findChild<TCommonOptionsPage*>()) {
    // Loading a language on the common options page recaptions the whole window.
    common->ApplyLanguage = [this](const TLanguageFile& file) { ApplyCaptions(file); };
  }
  pages_->addTab(MakeHelpPage(), U8("帮助"));
  pages_->addTab(MakeAboutPage(), U8("关于"));
  layout->addWidget(pages_, 1);
  layout->addWidget(MakeBottomStrip());
  setCentralWidget(central);
  resize(688, 454);
  setMinimumSize(180 + 8, 156 + 30);

  // A page the model chose already is no news.
  connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
    // RefreshState moves the tab to the model's page. The check stops that move from being
    // reported back to the model as a new choice.
    if (form_.ScanControl.ActivePage() != index) form_.ScanControl.SetActivePage(index);
  });

  form_.OnScanFinished = [this] {
    // A scan ended while a script was running, so the script goes on to its next step.
    if (root_->Active()) ScriptStep(root_->Execute());
  };
  form_.OnAbortScript = [this] {
    if (!root_->Active()) return;
    root_->Clear();
    // The running script is dropped and the run is marked as failed.
    scriptFailed_ = true;
  };
  ui_.SetOwner(this);
  ui_.OnShowScanLog = [this] { ShowScanLog(); };
  // Long work on the GUI thread lets events run: the widgets show what it changed so far.
  ui_.OnProcessMessages = [this] {
    // Pending form notifications are delivered before the results are refreshed, so the widgets
    // match the model's latest state.
    form_.Notifier().Flush();
    RefreshResults();
  };
  ui_.OnPointAtEntry = [this](int index) {
    pages_->setCurrentIndex(pgTwinsift);
    // Switches to the result tab and gives the row keyboard focus before selecting it.
    listView_->SetFocusedRow(index);
    // Through the selection operations, so the entries' flags follow what the table shows.
    SetSelection(form_.ResultList(), TSelectionMode::SelectNone);
    SelectEntry(form_.ResultList(), index, TSelectMode::Select);
    listView_->MakeRowVisible(index);
  };
  resultModel_->OnChecksChanged = [this] { AfterChecks(); };
  resultModel_->OnRename = [this](int row, const std::string& text) {
    // A rename is refused when there is no file action host.
    return host_->FileActions() != nullptr && RenameEntry(*host_->FileActions(), row, text);
  };
  loop_.SetPollHandler([this] {
    // Each poll advances the progress display, publishes rows found so far, and checks for a close
    // that is waiting.
    form_.ProgressTimerTick();
    RefreshResults();
    CloseWhenIdle();
  });
  loop_.StartPoll();
  // Qt calls event filters in reverse order of installation. This one was installed after the help
  // page's, so it sees each key first.
  qApp->installEventFilter(this);
  // Display options are applied before attaching, so the model's first notification finds the rows
  // already set up.
  ApplyDisplayOptions();
  observer_ = form_.Attach(*this);
  // Comes after MakeResultPage, because the stored column layout is applied to listView_.
  RestoreLayout();
  // No FormChanged has arrived yet, so every refresh runs once here to show the starting state.
  RefreshAll();
}

void TMainWindow::RestoreLayout() {
  const TWindowSettings& stored = form_.WindowSettings;
  // Stored bounds are used only when the settings say a position was restored and both sides are
  // positive. Otherwise the 688 x 454 default set above stays.
  if (stored.PositionRestored && stored.Bounds.Width > 0 && stored.Bounds.Height > 0) {
    move(stored.Bounds.Left, stored.Bounds.Top);
    resize(stored.Bounds.Width, stored.Bounds.Height);
  }
  // Column order and widths are restored only when the option to save them is on and the stored
  // layout differs from a default TColumnLayout.
  if (form_.Common.Checked(TCommonBox::CBSaveResultListColumns) && !(stored.Columns == TColumnLayout{})) {
    listView_->SetColumnLayout(stored.Columns.Order, stored.Columns.Widths);
  }
}

void TMainWindow::StoreLayout() {
  TWindowSettings& stored = form_.WindowSettings;
  // normalGeometry is stored while maximized or minimized, so a later normal show returns to the
  // last normal size. The maximized state is stored separately.
  const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  stored.Bounds = {normal.left(), normal.top(), normal.width(), normal.height()};
  stored.WindowState = isMaximized() ? wsMaximized : isMinimized() ? wsMinimized : wsNormal;
  listView_->GetColumnLayout(stored.Columns.Order, stored.Columns.Widths);
}

void TMainWindow::ShowAsStored() {
  // A stored maximized state is used only when the position was restored too.
  if (form_.WindowSettings.PositionRestored && form_.WindowSettings.WindowState == wsMaximized) {
    showMaximized();
  } else {
    show();
  }
}

void TMainWindow::FormChanged(TFormChanges what) {
  // fcState also triggers RefreshResults below, because a state change can publish or hide rows.
  if (what.Has(fcState) || what.Has(fcPage) || what.Has(fcResultPage)) RefreshState();
  if (what.Has(fcTitle) || what.Has(fcStatus) || what.Has(fcProgress)) RefreshStrip();
  if (what.Has(fcCommon)) ApplyDisplayOptions();
  if (what.Has(fcState)) RefreshResults();
}

TMainWindow::~TMainWindow() {
  // Each callback and filter that points back at this window is removed before its members go: the
  // form observer, the application filter, the poll handler, and the lambdas stored in form_ and
  // ui_.
  observer_.Reset();
  qApp->removeEventFilter(this);
  loop_.SetPollHandler({});
  loop_.StopPoll();
  form_.OnScanFinished = {};
  form_.OnAbortScript = {};
  ui_.OnShowScanLog = {};
  ui_.OnProcessMessages = {};
  ui_.OnPointAtEntry = {};
  ui_.SetOwner(nullptr);
  // The table goes before the model it shows (the model is this window's child, made first).
  delete listView_;
  listView_ = nullptr;
}

// ---------------------------------------------------------------- pages

QWidget* TMainWindow::MakeResultPage() {
  // Made without a parent; addTab in the constructor reparents it into the tab widget.
  auto* page = new QWidget;
  page->setObjectName("TabSheetTwinsift");

  tabControlCheck_ = new QTabBar(page);
  tabControlCheck_->setObjectName("TabControlCheck");
  // Tab 0 means check mode and tab 1 uncheck mode; CheckMode reads the current index.
  tabControlCheck_->addTab(U8("勾选"));
  tabControlCheck_->addTab(U8("不选"));
  tabControlCheck_->setExpanding(true);
  toolBarCheck_ = new QWidget(page);
  toolBarCheck_->setObjectName("ToolBarCheck");
  auto* checkLayout = new QVBoxLayout(toolBarCheck_);
  checkLayout->setContentsMargins(2, 2, 2, 2);
  checkLayout->setSpacing(0);
  const std::pair<const char*, const char*> checkButtons[] = {
      {"ButtonCheckAll", " 所有文件"},
      {"ButtonCheckSelected", " 所选文件"},
      {"ButtonCheckFirst", " 组中第一个文件"},
      {"ButtonCheckLast", " 组中最后一个文件"},
  };
  // Button i passes i to CheckButtonClick, which casts it to TCheckButton. The order must match
  // both that enum and the checks array in RefreshState.
  for (int i = 0; i < 4; ++i) {
    QToolButton* button = ToolButton(toolBarCheck_, checkButtons[i].first, checkButtons[i].second);
    connect(button, &QToolButton::clicked, this, [this, i] { CheckButtonClick(i); });
    checkLayout->addWidget(button);
    checkButtons_.push_back(button);
  }
  buttonCheckByCriteria_ = ToolButton(toolBarCheck_, "ButtonCheckByCriteria", " 使用标准...");
  connect(buttonCheckByCriteria_, &QToolButton::clicked, this, [this] { ButtonCheckByCriteriaClick(); });
  checkLayout->addWidget(buttonCheckByCriteria_);

  toolBarAction_ = new QWidget(page);
  toolBarAction_->setObjectName("ToolBarAction");
  auto* actionLayout = new QVBoxLayout(toolBarAction_);
  actionLayout->setContentsMargins(2, 2, 2, 2);
  actionLayout->setSpacing(0);
  const std::pair<const char*, const char*> actionButtons[] = {
      {"ButtonMove", " 移动勾选的文件..."},
      {"ButtonRecycle", " 移动到回收站"},
      {"ButtonDelete", " 删除勾选的文件"},
      {"ButtonReplace", " 用快捷方式替换"},
  };
  // Button i passes i to ActionButtonClick as a TActionButton, in the same order as the actions
  // array in RefreshState.
  for (int i = 0; i < 4; ++i) {
    QToolButton* button = ToolButton(toolBarAction_, actionButtons[i].first, actionButtons[i].second);
    connect(button, &QToolButton::clicked, this, [this, i] { ActionButtonClick(i); });
    actionLayout->addWidget(button);
    actionButtons_.push_back(button);
  }

  auto* left = new QVBoxLayout;
  left->setSpacing(2);
  left->addWidget(tabControlCheck_);
  left->addWidget(toolBarCheck_);
  left->addStretch(1);
  left->addWidget(toolBarAction_);
  auto* leftPanel = new QWidget(page);
  leftPanel->setLayout(left);
  // As wide as the longest caption needs, so the list gets the rest of the design width.
  leftPanel->setFixedWidth(std::max(140, left->sizeHint().width()));
  left->setContentsMargins(0, 0, 0, 0);

  pnlGroupBy_ = new QWidget(page);
  pnlGroupBy_->setObjectName("pnlGroupBy");
  auto* groupLayout = new QHBoxLayout(pnlGroupBy_);
  groupLayout->setContentsMargins(2, 0, 2, 0);
  lblGroupBy_ = new QLabel(U8("分组方式"), pnlGroupBy_);
  lblGroupBy_->setObjectName("lblGroupBy");
  groupLayout->setSpacing(4);
  groupLayout->addWidget(lblGroupBy_);
  groupLayout->addSpacing(8);
  // The group makes the radio buttons exclusive, so checking one in RefreshState unchecks the
  // others.
  auto* radios = new QButtonGroup(this);
  for (const TGroupRadio& r : kGroupRadios) {
    auto* radio = new QRadioButton(U8(r.Caption), pnlGroupBy_);
    radio->setObjectName(r.Name);
    if (r.Tag == rkDupeSet) {
      QFont bold = radio->font();
      bold.setBold(true);
      radio->setFont(bold);
    }
    // A caption is never cut: the buttons keep their width, the space between them gives way.
    radio->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    radios->addButton(radio);
    const uint8_t tag = r.Tag;
    connect(radio, &QRadioButton::clicked, this, [this, tag] {
      // Shift is read from the keyboard when the click arrives, not from the click itself.
      GroupRadioClick(tag, (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0, false);
    });
    // A right click groups in descending order at once.
    radio->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(radio, &QWidget::customContextMenuRequested, this, [this, tag] { GroupRadioClick(tag, false, true); });
    groupLayout->addWidget(radio);
    groupRadios_.push_back(radio);
  }
  groupLayout->addStretch(1);

  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(2);
  right->addWidget(pnlGroupBy_);
  right->addWidget(listView_, 1);

  auto* pageLayout = new QHBoxLayout(page);
  pageLayout->setContentsMargins(4, 4, 4, 4);
  pageLayout->addWidget(leftPanel);
  pageLayout->addLayout(right, 1);

  // The header also passes the Shift state, read when the click arrives.
  connect(listView_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
    HeaderClick(column, (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
  });
  connect(listView_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
    ShowPopupMenu(p, (QApplication::keyboardModifiers() & Qt::ShiftModifier) != 0);
  });
  // Returns whether the page used the key, so the table can skip its own handling.
  listView_->OnKey = [this](QKeyEvent* event) { return ListView1KeyDown(event); };
  listView_->OnEmptyDoubleClick = [this] {
    // The person has been told of a failure through the reporter; only a script needs the result.
    static_cast<void>(ImportResults(*host_, std::nullopt));
    RefreshResults();
  };
  listView_->OnDropFiles = [this](const QStringList& paths) {
    std::vector<std::string> files;
    // Dropped paths become absolute before they reach the page.
    for (const QString& path : paths) files.push_back(ToUtf8(QFileInfo(path).absoluteFilePath()));
    page_->DropFiles(files);
    RefreshResults();
  };
  listView_->OnBookMarkClick = [this](int row) { ShowCannotCheckHint(row); };
  // The table passes a catalogue key, and the status line shows its text.
  listView_->OnDragStatus = [this](int key) { form_.ShowStatusLine(Str(key)); };
  listView_->OnDragMoved = [this](const std::vector<const TResultEntry*>& moved) {
    // Entries dragged out of the list are removed from the result list.
    RemoveDraggedAway(form_.ResultList(), moved);
  };
  // The checked count is shown again once a drag ends.
  listView_->OnDragEnded = [this] { AfterChecks(); };
  listView_->OnRowActivated = [this](int row) { page_->OpenRow(row); };
  return page;
}

QWidget* TMainWindow::MakeOptionPage(const char* name, const char* titleBar, int titleKey) {
  auto* page = new QWidget;
  page->setObjectName(name);
  // The page gets only a title bar and a stretch here; TCompOptionsPage::Install and
  // TCommonOptionsPage::Fill put in the rest.
  auto* title = MakeOptionTitleBar(FromCatalogue(Str(titleKey)), titleBar, page);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(title);
  layout->addStretch(1);
  optionPages_.push_back(page);
  return page;
}

QWidget* TMainWindow::MakeHelpPage() {
  auto* page = new THelpPage(form_);
  // The button is found by the object name that THelpPage gives it.
  btnHelp_ = page->findChild<QPushButton*>("btnHelp");
  return page;
}

QWidget* TMainWindow::MakeAboutPage() { return new TAboutPage; }

QWidget* TMainWindow::MakeBottomStrip() {
  auto* strip = new QWidget;
  strip->setObjectName("PanelBottom");
  buttonRun_ = new QPushButton(U8("运行"), strip);
  buttonRun_->setObjectName("ButtonRun");
  buttonCancel_ = new QPushButton(U8("取消..."), strip);
  buttonCancel_->setObjectName("ButtonCancel");
  connect(buttonRun_, &QPushButton::clicked, this, [this] { ButtonRunClick(); });
  connect(buttonCancel_, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });

  animate1_ = new QProgressBar(strip);
  animate1_->setObjectName("Animate1");
  animate1_->setTextVisible(false);
  animate1_->setMaximumHeight(8);
  QSizePolicy keep = animate1_->sizePolicy();
  // The busy bar keeps its space while hidden, so the status label does not jump when the
  // animation starts or stops.
  keep.setRetainSizeWhenHidden(true);
  animate1_->setSizePolicy(keep);
  labelStatus_ = new QLabel(strip);
  labelStatus_->setObjectName("LabelStatus");
  labelStatus_->setMinimumWidth(50);
  labelStatus_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // The window's event filter passes mouse presses on this label to the model.
  labelStatus_->installEventFilter(this);
  labelPercent_ = new QLabel("0%", strip);
  labelPercent_->setObjectName("LabelPercent");
  // Wide enough for "100%" plus 4 pixels, so the label does not resize as the percentage grows.
  labelPercent_->setMinimumWidth(labelPercent_->fontMetrics().horizontalAdvance("100%") + 4);
  labelPercent_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  progressBar1_ = new QProgressBar(strip);
  progressBar1_->setObjectName("ProgressBar1");
  progressBar1_->setTextVisible(false);
  progressBar1_->setRange(0, 100);

  auto* buttons = new QVBoxLayout;
  buttons->addWidget(buttonRun_);
  buttons->addWidget(buttonCancel_);
  auto* bar = new QHBoxLayout;
  bar->addWidget(labelPercent_);
  bar->addWidget(progressBar1_, 1);
  auto* status = new QVBoxLayout;
  status->addWidget(animate1_);
  status->addWidget(labelStatus_);
  status->addLayout(bar);
  auto* layout = new QHBoxLayout(strip);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(buttons);
  layout->addLayout(status, 1);
  return strip;
}

// ---------------------------------------------------------------- refresh

void TMainWindow::RefreshState() {
  const TResultPageControls& page = form_.ResultControls;
  listView_->setEnabled(page.Enabled(TResultControl::ListView1));
  listView_->setAcceptDrops(page.AcceptsDrops());
  listView_->viewport()->setAcceptDrops(page.AcceptsDrops());
  listView_->SetEmptyHint(page.ShowEmptyHint() && resultModel_->ShownRows() == 0);
  tabControlCheck_->setEnabled(page.Enabled(TResultControl::TabControlCheck));
  toolBarCheck_->setEnabled(page.Enabled(TResultControl::ToolBarCheck));
  constexpr TResultControl checks[] = {TResultControl::ButtonCheckAll, TResultControl::ButtonCheckSelected,
                                       TResultControl::ButtonCheckFirst, TResultControl::ButtonCheckLast};
  // checkButtons_ and checks share their order, so button i gets the state of checks[i].
  for (size_t i = 0; i < checkButtons_.size(); ++i) checkButtons_[i]->setEnabled(page.Enabled(checks[i]));
  buttonCheckByCriteria_->setEnabled(page.Enabled(TResultControl::ButtonCheckByCriteria));
  toolBarAction_->setEnabled(page.Enabled(TResultControl::ToolBarAction));
  constexpr TResultControl actions[] = {TResultControl::ButtonMove, TResultControl::ButtonRecycle,
                                        TResultControl::ButtonDelete, TResultControl::ButtonReplace};
  for (size_t i = 0; i < actionButtons_.size(); ++i) actionButtons_[i]->setEnabled(page.Enabled(actions[i]));

  lblGroupBy_->setEnabled(page.Enabled(TResultControl::lblGroupBy));
  for (size_t i = 0; i < groupRadios_.size(); ++i) {
    const TResultControl radio = GroupRadioOf(kGroupRadios[i].Tag);
    groupRadios_[i]->setEnabled(page.Enabled(radio));
    // The check is only ever set here, never cleared, so a sort the model refuses leaves the radio
    // buttons as they were.
    if (page.Checked(radio) && !groupRadios_[i]->isChecked()) groupRadios_[i]->setChecked(true);
  }
  // The common options page keeps its display options usable; its controls follow the model.
  for (QWidget* page : optionPages_) page->setEnabled(TScanControl::PageUsable(pages_->indexOf(page), form_.State()));
  const TScanControl& strip = form_.ScanControl;
  buttonRun_->setEnabled(strip.Enabled(TScanButton::ButtonRun));
  buttonCancel_->setEnabled(strip.Enabled(TScanButton::ButtonCancel));
  if (pages_->currentIndex() != strip.ActivePage()) pages_->setCurrentIndex(strip.ActivePage());
}

void TMainWindow::RefreshStrip() {
  const TScanControl& strip = form_.ScanControl;
  QString status = FromCatalogue(strip.LabelStatus());
  // Tabs in the status text are shown as two spaces.
  status.replace('\t', "  ");
  // The text is set only when it differs, so a repeated status causes no new layout.
  if (labelStatus_->text() != status) labelStatus_->setText(status);
  // The maximum is at least 1 and the position is clamped into 0..maximum. So a maximum of 0 with
  // position 5 shows 1 of 1.
  const int maximum = std::max(strip.ProgressBar1Max(), 1);
  progressBar1_->setMaximum(maximum);
  progressBar1_->setValue(std::clamp(strip.ProgressBar1Position(), 0, maximum));
  labelPercent_->setText(FromCatalogue(strip.LabelPercent()));
  const bool animate = strip.AnimationActive();
  animate1_->setVisible(animate);
  // A range of 0..0 turns the progress bar into Qt's busy indicator.
  if (animate) animate1_->setRange(0, 0);
  const QString title = FromCatalogue(strip.Title());
  if (windowTitle() != title) setWindowTitle(title);
}

void TMainWindow::RefreshResults() {
  // Sets a scan added since the last look; the progress timer publishes them as well, but
  // only while it runs, and it stops when the scan does.
  form_.ResultList().PublishAddedRows();
  listView_->SetEmptyHint(form_.ResultControls.ShowEmptyHint() && resultModel_->ShownRows() == 0);
}

void TMainWindow::RefreshAll() {
  RefreshResults();
  RefreshState();
  RefreshStrip();
}

void TMainWindow::ApplyDisplayOptions() {
  // The list's base and text colours are passed to the model in the packed form that BgrOf makes,
  // so row colours can be worked out against them.
  const QPalette palette = listView_->palette();
  TSystemColours system;
  system.Window = BgrOf(palette.color(QPalette::Base));
  system.WindowText = BgrOf(palette.color(QPalette::Text));
  resultModel_->SetDisplay(RowDisplayOptionsOf(form_), system);
  // Columns are fitted again because the display options can change cell widths.
  listView_->FitColumns();
}

void TMainWindow::ShowCannotCheckHint(int row) {
  const QRect cell = listView_->visualRect(resultModel_->index(row, rcName));
  // Just below and left of the book mark, where the eye already is.
  const QPoint at = listView_->viewport()->mapToGlobal(cell.topLeft() + QPoint(-7, 6));
  QToolTip::showText(at, FromCatalogue(TResultRows::CannotCheckHint()), listView_->viewport());
}

// ---------------------------------------------------------------- actions

void TMainWindow::ButtonRunClick() {
  // The model's enabled state is checked again, so a click is ignored whenever the model has Run
  // disabled.
  if (!form_.ScanControl.Enabled(TScanButton::ButtonRun)) return;
  form_.ButtonRunClick();
  RefreshResults();
}

void TMainWindow::ButtonCancelClick() { form_.ButtonCancelClick(); }

// True for the check tab (index 0) and false for the uncheck tab.
bool TMainWindow::CheckMode() const { return tabControlCheck_->currentIndex() == 0; }

void TMainWindow::AfterChecks() { page_->ShowCheckedCount(); }

void TMainWindow::CheckButtonClick(int which) {
  // An index outside the TCheckButton range is ignored instead of being cast.
  if (which < cbAll || which > cbLast) return;
  page_->CheckButtonClick(static_cast<TCheckButton>(which), CheckMode());
}

void TMainWindow::ActionButtonClick(int which) {
  // The rows are refreshed only when the page reports that the action changed something.
  if (which < abMove || which > abReplace) return;
  if (page_->ActionButtonClick(static_cast<TActionButton>(which))) RefreshResults();
}

void TMainWindow::GroupRadioClick(uint8_t tag, bool shift, bool rightClick) {
  page_->GroupRadioClick(tag, shift, rightClick, &ui_);
  // A refused sort leaves the radio buttons as the model has them.
  RefreshState();
}

// The Shift state comes from the header's click handler.
void TMainWindow::HeaderClick(int column, bool shift) { page_->HeaderClick(column, shift, &ui_); }

bool TMainWindow::ListView1KeyDown(QKeyEvent* event) {
  TListKeyContext context;
  context.CheckMode = CheckMode();
  context.ScrollLock = listView_->ScrollLockOn();
  context.ShownRows = resultModel_->ShownRows();
  // The page decides what a key does, given the check mode, the Scroll Lock state and the number
  // of rows shown. The switch below carries out the one widget step the page asks for.
  const TListKeyOutcome outcome = page_->KeyDown(ListKeyOf(*event), context);
  switch (outcome.Next) {
    case TListViewStep::EditName:
      listView_->edit(resultModel_->index(outcome.Row, 0));
      break;
    case TListViewStep::CannotCheckHint:
      ShowCannotCheckHint(outcome.Row);
      break;
    case TListViewStep::ShowCheckTab:
      // outcome.CheckTab true selects the check tab and false selects the uncheck tab.
      tabControlCheck_->setCurrentIndex(outcome.CheckTab ? 0 : 1);
      break;
    case TListViewStep::OpenCheckByCriteria:
      ButtonCheckByCriteriaClick();
      break;
    case TListViewStep::RefreshRows:
      RefreshResults();
      break;
    case TListViewStep::None:
      break;
  }
  // The table skips its own handling only when the page took the key.
  return outcome.Taken;
}

void TMainWindow::ShowPopupMenu(const QPoint& position, bool shiftHeld) {
  if (!form_.ResultControls.PopupMenuEnabled()) return;
  // A click below the last row gives -1, and MenuState decides what the menu can do then.
  const int row = listView_->rowAt(position.y());
  const TResultMenuState state = page_->MenuState(row, shiftHeld);
  TFileActionHost* actions = host_->FileActions();
  QMenu menu(this);
  menu.setObjectName("PopupListView");
  // Every action refreshes the results after it runs, so any change to the list shows at once.
  auto add = [&](const char* name, const char* caption, bool enabled, std::function<void()> run) {
    QAction* action = menu.addAction(MenuCaption(name, caption));
    action->setObjectName(name);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this, [this, run = std::move(run)] {
      run();
      RefreshResults();
    });
    return action;
  };
  add("popLaunchFile", "打开文件(&L)", state.LaunchFile, [actions, row] { LaunchEntry(*actions, row); });
  add("popOpenDir", "打开目录(&D)", state.OpenDir, [actions, row] { OpenEntryFolder(*actions, row); });
  add("popOpenDirGroup", "打开组中所有目录(&G)", state.OpenDirGroup, [actions, row] { OpenGroupFolders(*actions, row); });
  add("popRename", "重命名文件(&R)...", state.Rename, [this, row] { listView_->edit(resultModel_->index(row, 0)); });
  menu.addSeparator();
  QAction* crc = add("popCalcCRC", "计算CRC32校验值(&U)", state.CalcCrc, [this] {
    CalcCrcOfSelected(
        form_.ResultList(), form_.Busy(), [this] { ui_.ProcessMessages(); },
        [](bool wait) {
          // Called with true when the work starts and false when it ends, so each wait cursor set
          // is removed again.
          if (wait) QApplication::setOverrideCursor(Qt::WaitCursor); else QApplication::restoreOverrideCursor();
        });
  });
  // The CRC action is always created but may be hidden, so its place in the menu stays fixed.
  crc->setVisible(state.CalcCrcShown);
  add("popCopySelected", "复制所选的条目(&C)", state.CopySelected, [this] { CopySelectedResults(*host_); });
  add("popExportSelected", "导出所选的条目(&X)...", state.ExportSelected,
      [this] { static_cast<void>(ExportSelectedResults(*host_, std::nullopt)); });
  add("popExportAll", "导出所有的条目(&A)...", state.ExportAll, [this] { static_cast<void>(ExportResults(*host_, std::nullopt, efByName)); });
  add("popImport", "导入条目(&I)...", state.Import, [this] { static_cast<void>(ImportResults(*host_, std::nullopt)); });
  add("popCreateCatfile", "创建分类文件(&F)...", state.CreateCatfile, [this] { PopCreateCatfileClick(); });
  menu.addSeparator();
  QMenu* display = menu.addMenu(MenuCaption("popDisplayOptions", "显示选项(&O)"));
  display->setObjectName("popDisplayOptions");
  QMenu* units = display->addMenu(MenuCaption("popFilesizeUnit", "文件大小单位"));
  units->setObjectName("popFilesizeUnit");
  const char* unitNames[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB"};
  // Entries below kBestFittingUnitIndex use the unit names; the last entry is the catalogue's
  // best-fitting caption. The entry that matches the combo box's item index is checked.
  for (int u = 0; u <= kBestFittingUnitIndex; ++u) {
    QAction* unit = units->addAction(u < kBestFittingUnitIndex ? QString(unitNames[u]) : FromCatalogue(Str(lblBestFittingUnit)));
    unit->setCheckable(true);
    unit->setChecked(form_.Common.Combo(TCommonCombo::CBFilesizeDisplayUnit).ItemIndex == u);
    connect(unit, &QAction::triggered, this, [this, u] { CBFilesizeDisplayUnitChange(form_, u); });
  }
  // Each switch is the page's check box by another way in.
  auto toggle = [&](const char* name, const char* caption, TCommonBox box) {
    QAction* action = display->addAction(MenuCaption(name, caption));
    action->setObjectName(name);
    action->setCheckable(true);
    action->setChecked(form_.Common.Checked(box));
    // The triggered flag is the new checked state and goes to the same setter that the check box
    // uses.
    connect(action, &QAction::triggered, this, [this, box](bool on) { SetCommonCheckBox(form_, box, on); });
  };
  toggle("popAltPathShortening", "显示短路径", TCommonBox::CBAltPathShortening);
  toggle("popDisplaySecs", "文件时间显示秒", TCommonBox::CBDisplaySecs);
  toggle("popHideExtensions", "重命名时隐藏扩展名", TCommonBox::CBHideExtensions);
  // These two lead to the page or a dialog: they run once the menu has closed, so the focus
  // they set is not handed back to the list by the closing menu.
  std::function<void()> afterMenu;
  auto later = [&](const char* name, const char* caption, bool enabled, std::function<void()> run) {
    QAction* action = display->addAction(MenuCaption(name, caption));
    action->setObjectName(name);
    action->setEnabled(enabled);
    // Only the chosen action is kept. afterMenu is captured by reference, which holds up because
    // exec below blocks until the menu closes.
    connect(action, &QAction::triggered, this, [&afterMenu, run = std::move(run)] { afterMenu = run; });
  };
  later("popBgColors", "背景颜色...", form_.Common.Combo(TCommonCombo::CBListLight).Enabled,
        [this] { PopBgColorsClick(); });
  later("popResultFont", "结果列表字体...", form_.Common.ButtonEnabled(TCommonButton::BtnResultFont), [this] {
    if (auto* page = findChild<TCommonOptionsPage*>()) page->PopResultFontClick();
  });
  menu.exec(listView_->viewport()->mapToGlobal(position));
  // Runs after exec returns and the menu has given focus back, so the focus the action sets stays
  // where it put it.
  if (afterMenu) afterMenu();
}

void TMainWindow::PopBgColorsClick() {
  // The model handles the colour choice, including switching pages, and then names the control
  // that should have focus.
  tw::PopBgColorsClick(form_, listView_->FocusedRow());
  auto* box = findChild<QWidget*>(QString::fromStdString(form_.ScanControl.FocusedControl()));
  if (box == nullptr) return;
  // The common options page scrolls, so the named control is first scrolled into view and then
  // given focus.
  if (auto* scroll = findChild<QScrollArea*>("CommonOptionsScroll")) scroll->ensureWidgetVisible(box);
  box->setFocus(Qt::OtherFocusReason);
}

void TMainWindow::ButtonCheckByCriteriaClick() {
  if (!form_.ResultControls.Enabled(TResultControl::ButtonCheckByCriteria) || !buttonCheckByCriteria_->isEnabled()) return;
  // The criteria model and dialog are made at the first use and kept for later uses.
  if (!checkByCriteria_) checkByCriteria_ = std::make_unique<TFormCheckByCriteria>(form_);
  if (!checkByCriteriaDialog_) checkByCriteriaDialog_ = std::make_unique<TFrmCheckByCriteria>(*checkByCriteria_, this);
  checkByCriteria_->Prepare(CheckMode());
  checkByCriteriaDialog_->Load();
  // Prepare runs before Load so the dialog shows the current check mode. Only an accepted dialog
  // applies, while Finish runs either way.
  if (checkByCriteriaDialog_->exec() == QDialog::Accepted) checkByCriteria_->Apply();
  checkByCriteria_->Finish();
  listView_->setFocus();
}

void TMainWindow::PopCreateCatfileClick() {
  TCatfileHost* host = host_->CatfileHost();
  if (host == nullptr || form_.Busy()) return;
  TCreateCatfileModel model(form_.ResultList());
  {
    TFrmCreateCatfile dialog(model, ui_, this);
    // The dialog lives only in this block, so it is closed and gone before the catalogue is
    // written. The model outlives it to provide the options.
    if (dialog.exec() != QDialog::Accepted) return;
  }
  // A catalogue that could not be written has been reported through the host.
  static_cast<void>(CreateCatfile(form_.ResultList(), form_.ResultControls.ScanCriteria(), model.Options(WorkingFolder()), *host));
  RefreshResults();
}

void TMainWindow::ShowScanLog() {
  TFrmScanResults log(ui_, this);
  // A minimized window is shown normally first, so the modal log opens over a visible parent.
  if (isMinimized()) showNormal();
  log.exec();
}

// ---------------------------------------------------------------- script, keys, closing

bool TMainWindow::RunCommandLine(const std::string& commandLine, const std::vector<std::string>& arguments) {
  const TStartupResult start = StartScript(*root_, *host_, commandLine, arguments);
  // A failed import or parse counts as a failed run even when the script itself starts.
  scriptFailed_ = start.ImportFailed || start.ParseFailed;
  ScriptStep(start.ScriptResult);
  return !scriptFailed_;
}

void TMainWindow::ScriptStep(int result) {
  // A failed step marks the run as failed, and a later success does not clear it.
  if (result == srFailed) scriptFailed_ = true;
  RefreshResults();
  // "close" takes effect once the script has nothing left to wait for.
  if (host_->CloseRequested() && !root_->Active()) QTimer::singleShot(0, this, [this] { close(); });
}

void TMainWindow::CloseWhenIdle() {
  if (closeWhenIdle_ && !form_.Busy()) {
    // The flag is cleared before close, so a refusal that answers WhenIdle again sets it fresh.
    closeWhenIdle_ = false;
    close();
  }
}

void TMainWindow::closeEvent(QCloseEvent* event) {
  const TCloseAnswer answer = RequestClose(form_);
  if (answer != TCloseAnswer::Close) {
    // WhenIdle puts the close off: CloseWhenIdle tries again from the poll once the form is no
    // longer busy.
    if (answer == TCloseAnswer::WhenIdle) closeWhenIdle_ = true;
    event->ignore();
    return;
  }
  // The layout is copied into form_.WindowSettings before FormClose runs.
  StoreLayout();
  const uint32_t error = form_.FormClose();
  // A nonzero code from FormClose is reported with the current user's settings file.
  if (error != 0) ShowWriteFailure(msgCreateFileFailed, DefaultHiveFiles().CurrentUser, error);
  closing_ = true;
  event->accept();
}

bool TMainWindow::WindowKey(QKeyEvent* event) {
  // The window-level key handling gets the key and whether the list has focus. ListKey hands the
  // key on to the list's own handling.
  const TWindowKeyOutcome outcome = WindowKeyDown(form_, ListKeyOf(*event), listView_->hasFocus());
  switch (outcome.Next) {
    case TWindowKeyStep::ToggleMaximized:
      if (isMaximized()) showNormal(); else showMaximized();
      break;
    case TWindowKeyStep::RefreshRows:
      RefreshResults();
      break;
    case TWindowKeyStep::ListKey:
      return ListView1KeyDown(event);
    case TWindowKeyStep::None:
      break;
  }
  return outcome.Taken;
}

bool TMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched == labelStatus_) {
    form_.LabelStatusMouseDown();
    // Returns false so the label still gets its normal mouse press.
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Only keys meant for this window, not for a dialog it opened.
  if (widget == nullptr || widget->window() != this || QApplication::activeModalWidget() != nullptr) return false;
  // Keys travel up from the focused widget, so acting only on the focused widget or the window
  // itself handles each key once.
  if (widget != QApplication::focusWidget() && widget != this) return false;
  return WindowKey(static_cast<QKeyEvent*>(event));
}

}  // namespace tw
