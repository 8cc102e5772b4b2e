// Opening screens, the layout of the controls in a screen, the drop-down
// list's open list, the text box's byte limit and the right behind the look
// popups.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "controls/dropdownlst.h"
#include "controls/screen.h"
#include "controls/screen_check.h"
#include "controls/txt.h"
#include "controls_fixture.h"
#include "engine/query.h"
#include "events.h"

namespace orv::controls::testing {
namespace {

using engine::Value;

class ScreenLayoutTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    const std::string file = (folder / "01MCMPNY.DBF").string();
    engine::Table::create(file, data::engineFields(*data::findTable("mcmpny")));
    session.workspace().open(file, "msch", 20);
    for (int i = 0; i < 14; ++i) {
      char code[4];
      std::snprintf(code, sizeof code, "%03d", i + 1);
      schedules().appendRecord(
          {{"code", Value(code)}, {"name", Value(std::string(1, char('A' + i)) + " SCHEDULE")}});
    }
  }
  void TearDown() override {
    dialogs.clear();  // before the look store closes
    ControlsTest::TearDown();
  }
  engine::Table& schedules() { return *session.workspace().byAlias("msch"); }

  // A screen: a dialog with its context and a form of boxes and lists.
  QDialog* makeDialog(const std::string& object = "masaccadd") {
    dialogs.push_back(std::make_unique<QDialog>());
    QDialog* d = dialogs.back().get();
    d->setObjectName(QString::fromStdString(object));
    contexts.push_back(std::make_unique<ScreenContext>(session, company, "MASACCADD.SCX"));
    contexts.back()->attach(d);
    return d;
  }
  dropdownlst* makeList(QWidget* parent, const QString& name) {
    auto* list = new dropdownlst(parent, name);
    list->source = [this](Session&) {
      return engine::query::orderBy(schedules(), [](const engine::Record& r) { return r.text("name"); });
    };
    list->ialias = "c" + name.toStdString();
    list->setSourcetype(3);
    return list;
  }
  void showAt(QDialog* d, QSize size) {
    d->resize(size);
    d->show();
    QApplication::processEvents();
  }
  std::vector<std::unique_ptr<QDialog>> dialogs;
};

TEST_F(ScreenLayoutTest, openScreen_makes_the_window_modal_and_sized_before_it_shows) {
  for (ScreenSize size : {ScreenSize::Maximized, ScreenSize::Fixed}) {
    QDialog* d = makeDialog();
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(new QLineEdit(d));
    struct Seen {
      bool visible = false, modal = false, maximized = false, fixed = false, through = false;
    } seen;
    ScreenObserver before = setScreenObserver([&](QDialog& shown) {
      seen = {shown.isVisible(), shown.windowModality() == Qt::ApplicationModal,
              bool(shown.windowState() & Qt::WindowMaximized),
              shown.minimumSize() == shown.maximumSize(), openedThroughOpenScreen(&shown)};
      shown.done(QDialog::Accepted);
    });
    EXPECT_EQ(openScreen(*d, size), QDialog::Accepted);
    setScreenObserver(before);
    EXPECT_TRUE(seen.visible);
    EXPECT_TRUE(seen.modal);
    EXPECT_TRUE(seen.through);
    EXPECT_EQ(seen.maximized, size == ScreenSize::Maximized);
    EXPECT_EQ(seen.fixed, size == ScreenSize::Fixed);
    const QRect area = d->screen()->availableGeometry();
    EXPECT_LE(d->width(), area.width());
    EXPECT_LE(d->height(), area.height());
  }
}

// The check finds each kind of fault, and none in a sound form.
TEST_F(ScreenLayoutTest, the_layout_check_finds_overlaps_squashed_and_stray_controls) {
  QDialog* good = makeDialog();
  auto* form = new QFormLayout(good);
  form->addRow("Account Name", new txt(good, "txtname"));
  form->addRow("Schedule", makeList(good, "cmbsch"));
  form->addRow("A/c Group", makeList(good, "cmbagm"));
  form->addRow(new QPushButton("Save", good));
  showAt(good, {600, 400});
  EXPECT_EQ(layoutFaults(*good), std::vector<std::string>{});

  QDialog* bad = makeDialog("bad");
  bad->resize(400, 300);
  auto* a = new QLineEdit(bad);
  a->setObjectName("txta");
  a->setGeometry(10, 10, 150, 24);
  auto* b = new QLineEdit(bad);
  b->setObjectName("txtb");
  b->setGeometry(100, 20, 150, 24);  // over txta
  auto* squashed = makeList(bad, "cmbflat");
  squashed->setFixedHeight(16);
  squashed->setGeometry(10, 100, 200, 16);
  auto* stray = new QPushButton("Far", bad);
  stray->setObjectName("cmdfar");
  stray->setGeometry(380, 250, 80, 30);  // past the right edge
  showAt(bad, {400, 300});
  const std::vector<std::string> faults = layoutFaults(*bad);
  auto has = [&](const std::string& a1, const std::string& a2) {
    for (const std::string& f : faults)
      if (f.find(a1) != std::string::npos && f.find(a2) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("txta", "overlap")) << faults.size();
  EXPECT_TRUE(has("cmbflat", "below its minimum"));
  EXPECT_TRUE(has("cmdfar", "outside its window"));
}

// In a form the drop-down keeps its one-line height, does not move when it
// is left, and opens a list of at least eight rows below its box, or above
// it near the bottom; in a window too small for that, over the screen.
TEST_F(ScreenLayoutTest, a_dropdown_keeps_its_place_and_opens_eight_rows) {
  QDialog* d = makeDialog();
  auto* form = new QFormLayout(d);
  auto* name = new txt(d, "txtname");
  form->addRow("Account Name", name);
  dropdownlst* top = makeList(d, "cmbsch");
  form->addRow("Schedule", top);
  for (int i = 0; i < 14; ++i) form->addRow("Line", new QLineEdit(d));
  dropdownlst* low = makeList(d, "cmbagm");
  form->addRow("A/c Group", low);
  showAt(d, {600, 560});
  ASSERT_TRUE(d->isVisible());
  // Less room below the lower list than eight rows take.
  ASSERT_LT(d->height() - low->mapTo(d, QPoint(0, low->height())).y(),
            dropdownlst::kMinRows * low->fontMetrics().height());
  const QRect topPlace = top->geometry(), lowPlace = low->geometry();
  EXPECT_GE(top->height(), top->Text1->sizeHint().height());

  for (dropdownlst* list : {top, low}) {
    list->gotevent();
    QApplication::processEvents();
    EXPECT_TRUE(list->List1->isVisible());
    EXPECT_GE(list->visibleRows(), dropdownlst::kMinRows) << list->objectName().toStdString();
    const QRect box(list->mapTo(d, QPoint(0, 0)), list->size());
    const QRect open(list->List1->mapTo(d, QPoint(0, 0)), list->List1->size());
    EXPECT_FALSE(list->List1->isWindow());
    if (list == top) EXPECT_EQ(open.top(), box.bottom() + 1);  // below
    else EXPECT_EQ(open.bottom() + 1, box.top());              // above, no room below
    EXPECT_EQ(list->height(), (list == top ? topPlace : lowPlace).height());
    list->lostevent();
    QApplication::processEvents();
    EXPECT_FALSE(list->List1->isVisible());
  }
  EXPECT_EQ(top->geometry(), topPlace);
  EXPECT_EQ(low->geometry(), lowPlace);

  // A small fixed screen: the list opens in a window of its own.
  QDialog* small = makeDialog("small");
  auto* row = new QFormLayout(small);
  dropdownlst* only = makeList(small, "cmbmas");
  row->addRow("Account", only);
  showAt(small, {400, 80});
  only->gotevent();
  QApplication::processEvents();
  EXPECT_TRUE(only->List1->isWindow());
  EXPECT_GE(only->visibleRows(), dropdownlst::kMinRows);
  only->lostevent();
  EXPECT_FALSE(only->List1->isVisible());
}

// Esc in a list open in a window of its own (a small screen) is the
// screen's, as Esc in a list on the screen's window is: the screen closes.
TEST_F(ScreenLayoutTest, esc_in_an_open_list_reaches_its_screen) {
  struct Case {
    const char* name;
    QSize size;
    bool ownWindow;
  };
  const Case cases[] = {{"list on the screen's window", {500, 400}, false},
                        {"list in a window of its own", {400, 80}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDialog* d = makeDialog("books");
    auto* row = new QFormLayout(d);
    dropdownlst* books = makeList(d, "cmbbook");
    row->addRow("Book", books);
    showAt(d, c.size);
    d->activateWindow();
    books->Text1->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(books->expanded());
    EXPECT_EQ(books->List1->isWindow(), c.ownWindow);
    books->List1->setFocus();
    QApplication::processEvents();
    key(books->List1, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(d->isVisible()) << "Esc closes the screen";
    EXPECT_EQ(d->result(), QDialog::Rejected);
  }
}

// The check opens each drop-down and counts the rows its list shows: a list
// kept inside a control of 40 pixels shows fewer than eight.
TEST_F(ScreenLayoutTest, the_dropdown_check_counts_the_rows_on_the_screen) {
  QDialog* d = makeDialog();
  auto* form = new QFormLayout(d);
  dropdownlst* fine = makeList(d, "cmbsch");
  dropdownlst* shallow = new dropdownlst(d, "cmbshallow");
  shallow->lostheight = shallow->getheight = 40;  // its list stays inside it
  shallow->source = [this](Session&) {
    return engine::query::orderBy(schedules(), [](const engine::Record& r) { return r.text("name"); });
  };
  shallow->ialias = "cshallow";
  shallow->setSourcetype(3);
  form->addRow("Schedule", fine);
  form->addRow("Group", shallow);
  showAt(d, {500, 400});
  const std::vector<std::string> faults = dropdownFaults(*d);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("cmbshallow"), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("rows of its open list"), std::string::npos) << faults[0];
  EXPECT_FALSE(fine->expanded());
}

// The probe of a running screen: Esc must close it; a screen that keeps
// Esc to itself is reported (and closed by the probe).
TEST_F(ScreenLayoutTest, the_probe_reports_a_screen_that_esc_does_not_close) {
  class Stubborn : public QDialog {
   public:
    void reject() override {}  // Esc does nothing
  };
  for (bool stubborn : {false, true}) {
    std::unique_ptr<QDialog> d(stubborn ? new Stubborn : new QDialog);
    d->setObjectName(stubborn ? "stubborn" : "plain");
    auto* layout = new QVBoxLayout(d.get());
    layout->addWidget(new QLineEdit(d.get()));
    ScreenVerdict verdict;
    ScreenObserver before = setScreenObserver([&](QDialog& shown) {
      ScreenProbe probe;
      verdict = probe.run(shown, shown.objectName().toStdString());
    });
    openScreen(*d, ScreenSize::Fixed);
    setScreenObserver(before);
    EXPECT_FALSE(d->isVisible());
    const bool escFault = std::find(verdict.faults.begin(), verdict.faults.end(),
                                    "Esc does not close the screen") != verdict.faults.end();
    EXPECT_EQ(escFault, stubborn);
  }
}

// Typing a prefix makes the row found current and scrolls it into the open
// list's view.
TEST_F(ScreenLayoutTest, the_prefix_search_shows_the_row_it_found) {
  QDialog* d = makeDialog();
  auto* form = new QFormLayout(d);
  dropdownlst* list = makeList(d, "cmbsch");
  form->addRow("Schedule", list);
  showAt(d, {600, 500});
  list->setSelevalNew("001");
  list->gotevent();
  QApplication::processEvents();
  list->Text1->clear();
  typeText(list->Text1, "M S");
  QApplication::processEvents();
  ASSERT_EQ(list->List1->currentRowIndex(), 12);
  QTreeWidgetItem* item = list->List1->currentItem();
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(list->List1->viewport()->rect().contains(list->List1->visualItemRect(item)));
  EXPECT_EQ(list->Text1->text().toStdString(), "M S");
  key(list->Text1, Qt::Key_Return);
  EXPECT_EQ(list->seleval(), "013");
  EXPECT_EQ(list->Text1->text().toStdString(), "M SCHEDULE");
}

// A list the screen loads but assigns no code to shows, and reads as, the
// last choice on that control, else the first row, once the screen shows;
// a code assigned before showing is kept.
TEST_F(ScreenLayoutTest, a_list_never_assigned_shows_what_it_reads) {
  for (const std::string& last : {std::string(), std::string("004")}) {
    QDialog* d = makeDialog("masacc_list");
    auto* form = new QFormLayout(d);
    dropdownlst* list = makeList(d, "cmbsch");
    dropdownlst* kept = makeList(d, "cmbkept");
    kept->setSeleval("003");
    form->addRow("Schedule", list);
    form->addRow("Other", kept);
    if (!last.empty()) {
      LookRow r = LookStore(session).load(list->key());
      r.lastvalc = last;
      LookStore(session).save(list->key(), r);
    }
    EXPECT_EQ(list->List1->currentRowIndex(), -1);
    showAt(d, {500, 300});
    const std::string want = last.empty() ? "001" : last;
    EXPECT_EQ(list->seleval(), want);
    EXPECT_EQ(list->Text1->text().toStdString(), (last.empty() ? "A" : "D") + std::string(" SCHEDULE"));
    EXPECT_EQ(kept->seleval(), "003");
    dialogs.clear();
  }
}

// A box takes no more than its field's bytes: a Devanagari letter is three
// bytes, so a C(30) field holds ten of them; the keystroke beyond is refused
// with a word.
TEST_F(ScreenLayoutTest, a_text_box_refuses_input_beyond_its_field_bytes) {
  QDialog* d = makeDialog();
  auto* box = new txt(d, "txtname");
  box->setMaxLength(30);
  showAt(d, {400, 100});
  box->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(box->hasFocus());
  const QString name = QString::fromUtf8("गणेश ट्रेडर्स");  // 12 letters, 34 bytes
  typeText(box, name);
  EXPECT_LE(box->text().toUtf8().size(), 30);
  EXPECT_TRUE(name.startsWith(box->text()));
  EXPECT_EQ(box->text().size(), 10);
  ASSERT_FALSE(ui.notices.empty());
  EXPECT_EQ(ui.notices.back(), "Too long: at most 30 bytes");

  // Plain letters: all thirty go in without a word.
  ui.notices.clear();
  box->clear();
  typeText(box, QString(30, 'A'));
  EXPECT_EQ(box->text().size(), 30);
  EXPECT_TRUE(ui.notices.empty());
  typeText(box, "B");
  EXPECT_EQ(box->text().size(), 30);
  EXPECT_EQ(ui.notices.size(), 1u);
}

// Enter leaves a text box for the next control, as Tab does, and never
// presses the screen's default button.
TEST_F(ScreenLayoutTest, enter_in_a_text_box_moves_on_without_pressing_the_default_button) {
  QDialog* d = makeDialog();
  auto* form = new QFormLayout(d);
  auto* first = new txt(d, "txtname");
  auto* second = new txt(d, "txtshort");
  auto* save = new QPushButton("Save", d);
  save->setDefault(true);
  form->addRow("Name", first);
  form->addRow("Short", second);
  form->addRow(save);
  int pressed = 0;
  QObject::connect(save, &QPushButton::clicked, [&] { ++pressed; });
  showAt(d, {400, 200});
  d->activateWindow();
  first->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(first->hasFocus());
  key(first, Qt::Key_Return);
  QApplication::processEvents();
  EXPECT_TRUE(second->hasFocus());
  key(second, Qt::Key_Enter, Qt::KeypadModifier);
  QApplication::processEvents();
  EXPECT_EQ(pressed, 0);
  EXPECT_TRUE(d->isVisible());
}

// The keyboard check: reach by Tab or a key of its own, and an order that
// follows the layout. Each case builds a small screen of four rows.
TEST_F(ScreenLayoutTest, the_keyboard_check_finds_controls_no_key_reaches_and_a_backward_focus) {
  struct Case {
    const char* name;
    // The third of four rows: a line edit, or a button with `caption`.
    bool button;
    const char* caption;
    Qt::FocusPolicy policy;
    bool labelKey;      // the third box has a label "&Remark" as buddy
    bool backwards;     // the tab order runs first, third, fourth, second
    std::vector<std::string> faultsAbout;  // the object names the faults name
  };
  const Case cases[] = {
      {"every control a tab stop", false, "", Qt::StrongFocus, false, false, {}},
      {"a box Tab skips", false, "", Qt::ClickFocus, false, false, {"third"}},
      {"a box Tab skips with a label key", false, "", Qt::ClickFocus, true, false, {}},
      {"a button Tab skips", true, "Print", Qt::NoFocus, false, false, {"third"}},
      {"a button Tab skips with its mnemonic", true, "&Print", Qt::NoFocus, false, false, {}},
      {"an order against the layout", false, "", Qt::StrongFocus, false, true, {"fourth"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDialog* d = makeDialog();
    auto* form = new QFormLayout(d);
    auto* first = new QLineEdit(d);
    first->setObjectName("first");
    auto* second = new QLineEdit(d);
    second->setObjectName("second");
    QWidget* third = c.button ? static_cast<QWidget*>(new QPushButton(c.caption, d)) : new QLineEdit(d);
    third->setObjectName("third");
    third->setFocusPolicy(c.policy);
    form->addRow("First", first);
    form->addRow("Second", second);
    auto* label = new QLabel(c.labelKey ? "&Remark" : "Remark", d);
    if (c.labelKey) label->setBuddy(third);
    form->addRow(label, third);
    auto* fourth = new QLineEdit(d);
    fourth->setObjectName("fourth");
    form->addRow("Fourth", fourth);
    if (c.backwards) {
      // Down two rows, down one, then up to the second: one step against
      // the layout besides the wrap back to the first.
      QWidget::setTabOrder(first, third);
      QWidget::setTabOrder(third, fourth);
      QWidget::setTabOrder(fourth, second);
    }
    showAt(d, {400, 200});
    d->activateWindow();
    first->setFocus();
    QApplication::processEvents();
    const std::vector<std::string> faults = keyboardFaults(*d);
    std::vector<std::string> about;
    for (const std::string& f : faults)
      for (const char* n : {"third", "fourth"})
        if (f.find(n) != std::string::npos) about.push_back(n);
    EXPECT_EQ(about, c.faultsAbout) << ::testing::PrintToString(faults);
    EXPECT_EQ(faults.size(), c.faultsAbout.size()) << ::testing::PrintToString(faults);
    EXPECT_TRUE(first->hasFocus()) << "the focus goes back where it started";
    d->hide();
  }
}

// The popup choices that change every user's screens need the right of the
// look settings; without it they are refused and nothing is written.
TEST_F(ScreenLayoutTest, look_choices_for_every_user_need_the_right) {
  QDialog* d = makeDialog();
  auto* box = new txt(d, "txtname");
  auto* other = new txt(d, "txtother");
  box->setText("SHARMA");
  struct Case {
    const char* prompt;
    bool LookRow::*field;
  };
  const std::vector<Case> cases = {{"Set as Default Value", &LookRow::defavload},
                                   {"Repeat Last Value ", &LookRow::repatval}};
  for (rights().goTop(); !rights().eof(); rights().skip()) rights().replace("lv", Value(5));  // view only
  for (const Case& c : cases) {
    ui.popupAnswers = {c.prompt};
    box->setupPopup();
    EXPECT_FALSE(LookStore(session).load(box->key()).*c.field) << c.prompt;
  }
  ui.popupAnswers = {"Disable"};
  box->setupPopup();
  EXPECT_TRUE(LookStore(session).load(box->key()).objenable);
  LookRow styled = LookStore(session).load(box->key());
  styled.lbackclr = 255;
  LookStore(session).save(box->key(), styled);
  ui.popupAnswers = {"Set Looking For All (This Firm)"};
  box->setupPopup();
  EXPECT_EQ(LookStore(session).load(other->key()).lbackclr, 0);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 4);

  for (rights().goTop(); !rights().eof(); rights().skip()) rights().replace("lv", Value(4));  // edit
  for (const Case& c : cases) {
    ui.popupAnswers = {c.prompt};
    box->setupPopup();
    EXPECT_TRUE(LookStore(session).load(box->key()).*c.field) << c.prompt;
  }
  ui.popupAnswers = {"Set Looking For All (This Firm)"};
  box->setupPopup();
  EXPECT_EQ(LookStore(session).load(other->key()).lbackclr, 255);
  ui.popupAnswers = {"Disable"};
  box->setupPopup();
  EXPECT_FALSE(LookStore(session).load(box->key()).objenable);
  EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), 4);
}

}  // namespace
}  // namespace orv::controls::testing
