#include "forms/mainmenu.h"

#include "controls/screen_check.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/flc.h"
#include "controls/screen.h"
#include "controls/streeview.h"
#include "data/fileload.h"
#include "engine/error.h"
#include "engine/text.h"
#include "forms/util/utilvrfdbf.h"
#include "forms/util/yearend.h"
#include "programs/posting/ledger_rebuild.h"

namespace orv::forms {
namespace {

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

enum Column { kName, kMenuid, kCode, kUnder, kDesc };

}  // namespace

mainmenu::mainmenu(Shell& shell, const programs::MenuPages& pages, bool showPages, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      list_(new QTreeWidget(this)),
      search_(new QLineEdit(this)),
      notFound_(new QLabel(this)),
      working_(new controls::flc(this, "working")),
      exit_(new QPushButton("E&xit", this)) {
  setObjectName("mainmenu");
  setWindowTitle("Main Menu");

  if (showPages) {
    menuPage_ = new controls::streeview(QString::fromStdString(pages.menuPage.string()), this);
    menuPage_->setObjectName("Streeview1");
    messagePage_ = new controls::streeview(QString::fromStdString(pages.messagePage.string()), this);
    messagePage_->setObjectName("msg_ie");
    messagePage_->setFocusProxy(menuPage_);
    messagePage_->setFixedHeight(84);
    // The message lines stand still: a moving banner keeps the page's
    // renderer drawing without pause.
    messagePage_->addStyleSheet(
        ".run span { animation: none !important; padding-left: 0 !important; }");
    connect(menuPage_, &controls::streeview::menuChosen, this,
            [this](const QString& id) { choose(id.toStdString()); });
  }

  list_->setObjectName("mnulist");
  list_->setColumnCount(5);
  list_->setHeaderLabels({"Option", "Id", "code", "under", "desc"});
  list_->setColumnWidth(kName, 300);
  list_->setColumnWidth(kMenuid, 50);
  for (int c : {kCode, kUnder, kDesc}) list_->setColumnHidden(c, true);
  list_->setRootIsDecorated(false);
  list_->setAllColumnsShowFocus(true);
  list_->setMinimumWidth(400);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int) {
    search_->setText(item->text(kName));
    choose(item->text(kMenuid).toStdString());
  });
  connect(search_, &QLineEdit::textEdited, this, &mainmenu::search);
  notFound_->setStyleSheet("color: red");

  auto* label = new QLabel("Option Choosed", this);
  label->setObjectName("Label2");
  label->setBuddy(search_);
  working_->curstatred->setText("Working Please Wait...................");
  working_->refresh();
  working_->setMinimumHeight(24);
  exit_->setObjectName("cmdexit");
  connect(exit_, &QPushButton::clicked, this, &mainmenu::exitMenu);

  auto* logo = new QLabel(this);
  logo->setObjectName("logo");
  const QString logoFile = QString::fromStdString(shell_.session.globals().installFolder + "/logo.jpg");
  if (QFileInfo::exists(logoFile)) {
    logo->setPixmap(QPixmap(logoFile));
    logo->setScaledContents(true);
    logo->setFixedSize(400, 150);
  }

  auto* side = new QVBoxLayout;
  side->addWidget(logo);
  side->addWidget(label);
  side->addWidget(search_);
  side->addWidget(notFound_);
  side->addWidget(list_, 1);
  side->addWidget(working_);
  side->addWidget(exit_, 0, Qt::AlignRight);
  auto* pagesColumn = new QVBoxLayout;
  if (menuPage_) {
    pagesColumn->addWidget(messagePage_);
    pagesColumn->addWidget(menuPage_, 1);
  }
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(pagesColumn, 3);
  layout->addLayout(side, 2);
  // Left only through Exit (or a utility that ends with it): no title bar
  // and no window controls, Esc and a close request do nothing, and Enter
  // never presses Exit.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  exit_->setAutoDefault(false);
  exit_->setDefault(false);
  search_->installEventFilter(this);
  list_->installEventFilter(this);
  // Up and Down in "Option Choosed" work the list.
  controls::giveOwnKey(list_, QKeySequence(Qt::Key_Down));
  if (QScreen* screen = QGuiApplication::primaryScreen()) resize(screen->availableGeometry().size());

  runVerification = [this](Session&) {
    utilvrfdbf screen(shell_, this);
    controls::openScreen(screen);
  };
  refresh();
}

mainmenu::~mainmenu() = default;

void mainmenu::chooseCurrent() {
  QTreeWidgetItem* item = list_->currentItem();
  if (!item) return;
  search_->setText(item->text(kName));
  choose(item->text(kMenuid).toStdString());
}

bool mainmenu::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == search_ || watched == list_) && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
      chooseCurrent();
      return true;
    }
    // Up and Down in the box move through the list.
    if (watched == search_ && (k->key() == Qt::Key_Down || k->key() == Qt::Key_Up)) {
      QApplication::sendEvent(list_, event);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void mainmenu::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape) {
    e->accept();  // the main menu is not left by Esc
    return;
  }
  QDialog::keyPressEvent(e);
}

void mainmenu::reject() {
  // Esc and the window manager's close end here: only Exit leaves.
  if (exited_) QDialog::reject();
}

void mainmenu::closeEvent(QCloseEvent* e) {
  if (exited_) QDialog::closeEvent(e);
  else e->ignore();
}

void mainmenu::refresh() {
  if (menuPage_) menuPage_->Refresh();
  if (messagePage_) messagePage_->Refresh();
  fillList();
  // The keyboard starts in "Option Choosed": the page takes Tab for its own
  // links, so a focus started there never reaches the box.
  search_->setFocus();
}

// Every item of the working menu table (top menus excepted), by caption in
// capitals, in character-code order.
void mainmenu::fillList() {
  list_->clear();
  engine::Table* mnu = shell_.session.workspace().at(programs::kMenuArea);
  if (!mnu) return;
  struct Row {
    std::string name, menuid, code, under, desc;
  };
  std::vector<Row> rows;
  for (mnu->goTop(); !mnu->eof(); mnu->skip()) {
    if (mnu->number("under") == 0) continue;
    rows.push_back({engine::upperAscii(mnu->trimmed("name")), mnu->trimmed("menuid"),
                    mnu->value("code").asText(), mnu->value("under").asText(), mnu->trimmed("desc")});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.name < b.name; });
  for (const Row& r : rows)
    list_->addTopLevelItem(new QTreeWidgetItem(
        {QString::fromStdString(r.name), QString::fromStdString(r.menuid), QString::fromStdString(r.code),
         QString::fromStdString(r.under), QString::fromStdString(r.desc)}));
}

void mainmenu::search(const QString& text) {
  const QString wanted = text.toUpper();
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    if (list_->topLevelItem(i)->text(kName).startsWith(wanted)) {
      list_->setCurrentItem(list_->topLevelItem(i));
      notFound_->clear();
      return;
    }
  }
  notFound_->setText("Not Found");
}

void mainmenu::selectInList(const std::string& menuid) {
  for (int i = 0; i < list_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list_->topLevelItem(i);
    if (item->text(kMenuid).toStdString() == menuid) {
      list_->setCurrentItem(item);
      return;
    }
  }
}

void mainmenu::choose(const std::string& value) {
  const std::string chosen(engine::trim(value));
  // 1-2. The item in the working menu table, and the list moved to it.
  if (engine::Table* mnu = shell_.session.workspace().at(programs::kMenuArea)) {
    for (mnu->goTop(); !mnu->eof(); mnu->skip()) {
      if (engine::equalsIgnoreCase(mnu->trimmed("menuid"), chosen)) {
        selectInList(mnu->trimmed("menuid"));
        break;
      }
    }
  }
  // 3. Every screen opened from the menu starts under exact comparison.
  shell_.session.workspace().setCompareMode(engine::CompareMode::Exact);
  last_ = dispatch(shell_, lowerAscii(chosen), opener);
  if (last_.result == DispatchResult::Utility) runUtility(*last_.entry);
}

void mainmenu::showWorking(bool on) {
  if (on) working_->run();
  else working_->stop();
  QApplication::processEvents();
}

void mainmenu::runUtility(const DispatchEntry& entry) {
  Session& session = shell_.session;
  const std::string id = entry.menuid;
  auto reopen = [&] {
    try {
      data::fileload(session, shell_.company, true, true);
    } catch (const engine::EngineError& e) {
      session.ui().message(e.what(), "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    }
  };
  if (id == "reindex") {
    list_->clear();
    session.workspace().closeRange(2, 225);
    showWorking(true);
    reopen();
    showWorking(false);
  } else if (id == "vfiles") {
    list_->clear();
    session.workspace().closeRange(2, 225);
    showWorking(true);
    runVerification(session);
    showWorking(false);
    session.workspace().closeRange(2, 225);
    showWorking(true);
    reopen();
    showWorking(false);
  } else if (id == "reclgr") {
    // The list stays as it is until the job has been done: a refusal leaves
    // the menu as it was (Exit empties it).
    showWorking(true);
    const programs::posting::RebuildResult rebuilt = programs::posting::recreateLedger(session, id);
    showWorking(false);
    if (!rebuilt.done) return;  // refused: nothing was changed, the menu stays
  } else if (id == "yend") {
    if (!util::openyearend(shell_)) return;  // refused or left: nothing was changed, the menu stays
  } else {
    session.ui().message(kNotAvailable, "ORV", MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  exitMenu();
}

void mainmenu::exitMenu() {
  list_->clear();
  shell_.session.workspace().closeRange(2, engine::Workspace::kMaxArea);
  exited_ = true;
  done(QDialog::Accepted);
}

}  // namespace orv::forms
