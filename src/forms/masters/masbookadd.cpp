/*
 * Builds four pages of controls from field tables, fills them from a row of `bk` or with defaults,
 * and gathers one page back into a BookEntry for saveBook(). The constructor makes the controls
 * and files them in `controls_` under page letter and field name; load(), save(), chosen() and
 * choose() walk the same tables to find and convert them. Mode and code come in through the master
 * handover, and a successful save puts the book's code back there.
 */
#include "forms/masters/masbookadd.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>

#include "engine/query.h"
#include "forms/masters/code_master_entry.h"
#include "programs/masters/books.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;
using Kind = controls::txt::Kind;

namespace {

// Also the order of the tabs: showPage(), kindShown() and load() use a position here as a tab
// index, so the pages must be added in this order.
constexpr char kKinds[] = {'C', 'B', 'S', 'P'};
const char* pageName(char kind) {
  switch (kind) {
    case 'C': return "Cash";
    case 'B': return "Bank";
    case 'S': return "Sales";
    default: return "Purchase";
  }
}

// Decides both the control made for a field and the type it is stored as: Tick and YesNo go to a
// logical field, TickNumber, List and Options to a whole number.
enum class Shown {
  Text,
  Number,
  Tick,        // a logical field
  TickNumber,  // a number field holding 1 or 0
  YesNo,       // a logical field as the list "Yes", "No"
  List,        // a number as a list of captions, the first worth 1; none chosen is 0
  Options,     // a number as option buttons, the first worth 1
};

// `field` is at once the field name in `bk`, the key into `controls_` and the tail of the
// control's object name. Captions are given only for List and Options.
struct PageField {
  const char* field;
  const char* label;
  Shown shown;
  std::vector<std::string> captions = {};
};

// Here and in the next list a caption's place is its stored value, counted from 1: "Only Amount"
// is 3. Putting a caption in the middle would change the meaning of books already saved.
const std::vector<std::string> kInvoiceTypes = {"Computer Generated", "Manual to Computer", "Only Amount"};
const std::vector<std::string> kBookTypes = {"Mobile/IT", "FMCG", "Medical (Batch Wise)", "Vehicles", "Spare Parts"};

// The one description of each page. A field added here is made, loaded and saved with no further
// code, as long as its Shown value fits its type in `bk`. Order here is order on screen, and a
// letter other than C, B or S gets the Purchase page.
std::vector<PageField> pageFields(char kind) {
  switch (kind) {
    case 'C':
      return {{"name", "Book Name", Shown::Text}, {"city", "City", Shown::Text},
              {"opbal", "Opening Balance", Shown::Number}, {"bktype", "Open Book", Shown::TickNumber}};
    case 'B':
      return {{"name", "Book Name", Shown::Text}, {"city", "City", Shown::Text},
              {"opbal", "Opening Balance", Shown::Number}, {"filename", "Chq. Print File Name", Shown::Text}};
    case 'S':
      return {{"name", "Book Name", Shown::Text},
              {"series", "Invoice Prefix", Shown::Text},
              {"rof", "Round Off", Shown::YesNo},
              {"invtype", "Print Style", Shown::List, {"Style 1", "Style 2", "Style 3", "Style 4"}},
              {"cmnl", "Invoice Type", Shown::Options, kInvoiceTypes},
              {"bktype", "Book Type", Shown::Options, kBookTypes},
              {"itemlmt", "Item Limit in Invoice Feeding", Shown::Number},
              {"filename", "Inv.Print File Path", Shown::Text},
              {"cscr", "Default Mode", Shown::List, {"Credit", "Cash"}},
              {"gstbook", "GST BOOK", Shown::TickNumber}};
    default:
      return {{"name", "Book Name", Shown::Text},
              {"cmnl", "Invoice Type", Shown::Options, kInvoiceTypes},
              {"bktype", "Book Type", Shown::Options, kBookTypes},
              {"prdmfg", "Capital Goods", Shown::Tick},
              {"retbus", "Ask Debit A/c", Shown::Tick},
              {"entrate", "Entry Tax Rate", Shown::Number},
              {"kmtrate", "K.M. Tax Rate", Shown::Number},
              {"gstbook", "GST BOOK", Shown::TickNumber},
              {"gstrev", "GST REVERSE CHARGE BOOK", Shown::TickNumber}};
  }
}

}  // namespace

masbookadd::masbookadd(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "MASBOOKADD.SCX") {
  setObjectName("masbookadd");
  setWindowTitle("Book Master");
  setModal(true);
  ctx_.attach(this);
  const controls::MasterHandover& h = controls::masterHandover(shell.session);
  addmode = h.addmode;
  // An add ignores whatever code the caller left in the handover.
  code = addmode ? std::string() : pm::trimmed(h.code21);
  auto* top = new QVBoxLayout(this);
  pages = new QTabWidget(this);
  top->addWidget(pages);
  for (char kind : kKinds) {
    auto* page = new QWidget(pages);
    page->setObjectName(QString("page%1").arg(kind));
    auto* form = new QFormLayout(page);
    for (const PageField& f : pageFields(kind)) {
      const std::string field = f.field;
      QWidget* made = nullptr;
      switch (f.shown) {
        case Shown::Text:
        case Shown::Number: {
          auto* b = new controls::txt(page, QString("txt%1").arg(f.field), f.shown == Shown::Number ? Kind::Number : Kind::Text);
          // Two decimals for the opening balance and for names holding "rate" (`entrate`,
          // `kmtrate`); `itemlmt` is a whole number.
          if (f.shown == Shown::Number) b->setDecimals(field == "opbal" || field.find("rate") != std::string::npos ? 2 : 0);
          if (field == "series") b->setMaxLength(12);
          made = b;
          if (field == "filename") {
            // The path box with its "File Load" button.
            auto* row = new QHBoxLayout;
            row->addWidget(b, 1);
            auto* load = new controls::btn(page, "cmdfileload", "File Load");
            row->addWidget(load);
            connect(load, &QPushButton::clicked, this, [this, kind] { fileLoad(kind); });
            cmdfileload[kind] = load;
            form->addRow(f.label, row);
            // With click focus the Tab key passes these two by on the Sales page; they are reached
            // with the mouse.
            if (kind == 'S') {
              b->setFocusPolicy(Qt::ClickFocus);
              load->setFocusPolicy(Qt::ClickFocus);
            }
            // The box already stands in its row beside the button, so the `continue` skips the
            // shared code below, which would add it to the form a second time.
            controls_[{kind, field}] = b;
            continue;
          }
          break;
        }
        case Shown::Tick:
        case Shown::TickNumber: {
          auto* t = new QCheckBox(f.label, page);
          t->setObjectName(QString("chk%1").arg(f.field));
          if (kind == 'S' && field == "gstbook") t->setFocusPolicy(Qt::ClickFocus);
          controls_[{kind, field}] = t;
          // A check box carries its own caption, so the label column stays empty and the shared
          // code below is skipped.
          form->addRow("", t);
          continue;
        }
        case Shown::YesNo:
        case Shown::List: {
          auto* c = new QComboBox(page);
          c->setObjectName(QString("cmb%1").arg(f.field));
          if (f.shown == Shown::YesNo) c->addItems({"Yes", "No"});
          for (const std::string& caption : f.captions) c->addItem(QString::fromStdString(caption));
          made = c;
          break;
        }
        case Shown::Options: {
          auto* holder = new QWidget(page);
          holder->setObjectName(QString("opt%1").arg(f.field));
          auto* grid = new QGridLayout(holder);
          grid->setContentsMargins(0, 0, 0, 0);
          auto* group = new QButtonGroup(holder);
          // Button ids start at 1 so that checkedId() is the stored value itself. The buttons
          // stand three to a row: value 4 gives row 3 / 3 = 1, column 3 % 3 = 0.
          int value = 1;
          for (const std::string& caption : f.captions) {
            auto* option = new QRadioButton(QString::fromStdString(caption), holder);
            group->addButton(option, value);
            grid->addWidget(option, (value - 1) / 3, (value - 1) % 3);
            ++value;
          }
          made = holder;
          break;
        }
      }
      controls_[{kind, field}] = made;
      form->addRow(f.label, made);
      // The amount is shown without its sign; this second list holds the sign as Debit or Credit.
      if (field == "opbal") {
        auto* s = new QComboBox(page);
        s->setObjectName("cmbside");
        s->addItems({"Debit", "Credit"});
        form->addRow("", s);
        side[kind] = s;
      }
    }
    if (kind == 'C' || kind == 'B') {
      // Makes a list of one master's rows in name order. An empty `invoke` leaves the list without
      // a master to call, as for the branches. The lists stand outside pageFields(), so load() and
      // save() handle them by hand.
      auto makeList = [&](const char* name, const char* alias, const char* invoke) {
        auto* list = new controls::dropdownlst(page, name);
        const std::string a = alias;
        list->source = [a](Session& s) {
          return engine::query::orderBy(pm::openMaster(s, a), [](const engine::Record& r) { return r.text("name"); },
                                        false, {}, {"name", "code"});
        };
        // Page letter and list name keep the aliases apart: "cbookCcmbsch" on the Cash page,
        // "cbookBcmbsch" on the Bank page.
        list->ialias = std::string("cbook") + kind + name;
        if (*invoke != 0) {
          list->invokemaster = true;
          list->invokealias = invoke;
        }
        list->setSourcetype(3);
        return list;
      };
      schedule[kind] = makeList("cmbsch", "sch", "sch");
      branch[kind] = makeList("cmbbranch", "mbrnch", "");
      form->addRow("Schedule", schedule[kind]);
      form->addRow("Belongs to", branch[kind]);
    }
    pages->addTab(page, pageName(kind));
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  top->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  enterMovesOn(this);
  // Comes last because load() reaches into the controls, side lists and tabs made above.
  load();
}

// Null when the page has no such field or shows it by another kind of control; tick() and
// picklist() answer the same way.
controls::txt* masbookadd::box(char kind, const std::string& field) const {
  auto it = controls_.find({kind, field});
  return it == controls_.end() ? nullptr : dynamic_cast<controls::txt*>(it->second);
}

QCheckBox* masbookadd::tick(char kind, const std::string& field) const {
  auto it = controls_.find({kind, field});
  return it == controls_.end() ? nullptr : qobject_cast<QCheckBox*>(it->second);
}

QComboBox* masbookadd::picklist(char kind, const std::string& field) const {
  auto it = controls_.find({kind, field});
  return it == controls_.end() ? nullptr : qobject_cast<QComboBox*>(it->second);
}

// `controls_` keeps the holder widget for an option field; the button group is found as its child.
QButtonGroup* masbookadd::options(char kind, const std::string& field) const {
  auto it = controls_.find({kind, field});
  return it == controls_.end() ? nullptr : it->second->findChild<QButtonGroup*>();
}

// Turns a control's state into the stored number. Text and number boxes, and fields not on the
// page, give 0.
int masbookadd::chosen(char kind, const std::string& field) const {
  for (const PageField& f : pageFields(kind)) {
    if (field != f.field) continue;
    switch (f.shown) {
      case Shown::Tick:
      case Shown::TickNumber: return tick(kind, field)->isChecked() ? 1 : 0;
      case Shown::YesNo: return picklist(kind, field)->currentIndex() == 0 ? 1 : 0;
      case Shown::List: return picklist(kind, field)->currentIndex() + 1;  // none chosen: 0
      // checkedId() is -1 when no button is chosen, which becomes 0.
      case Shown::Options: return std::max(0, options(kind, field)->checkedId());
      default: return 0;
    }
  }
  return 0;
}

// The reverse of chosen(): a List value of 2 selects index 1, and 0 gives index -1, which shows
// nothing chosen. Text and number boxes are left alone.
void masbookadd::choose(char kind, const std::string& field, int value) {
  for (const PageField& f : pageFields(kind)) {
    if (field != f.field) continue;
    switch (f.shown) {
      case Shown::Tick:
      case Shown::TickNumber: tick(kind, field)->setChecked(value == 1); break;
      case Shown::YesNo: picklist(kind, field)->setCurrentIndex(value != 0 ? 0 : 1); break;
      case Shown::List: picklist(kind, field)->setCurrentIndex(value - 1); break;
      case Shown::Options: {
        QButtonGroup* group = options(kind, field);
        if (QAbstractButton* b = group->button(value)) {
          b->setChecked(true);
        } else if (QAbstractButton* on = group->checkedButton()) {
          // A stored value outside the options: none is shown chosen.
          group->setExclusive(false);
          on->setChecked(false);
          group->setExclusive(true);
        }
        break;
      }
      default: break;
    }
  }
}

// Without a text box for the field, the value is turned into a number for choose(): "Y" gives 1,
// "N" gives 0, "3" gives 3, and text without leading digits gives 0.
void masbookadd::setText(char kind, const std::string& field, const std::string& value) {
  if (controls::txt* b = box(kind, field)) {
    b->setText(QString::fromStdString(value));
    return;
  }
  choose(kind, field, value == "Y" || value == "y" ? 1 : value == "N" || value == "n" ? 0 : std::atoi(value.c_str()));
}

void masbookadd::showPage(char kind) {
  for (int i = 0; i < 4; ++i)
    if (kKinds[i] == kind) pages->setCurrentIndex(i);
}

char masbookadd::kindShown() const { return kKinds[pages->currentIndex() < 0 ? 0 : pages->currentIndex()]; }

// The Cash and Purchase pages have no file box, so for them no file dialog opens.
void masbookadd::fileLoad(char kind) {
  controls::txt* file = box(kind, "filename");
  if (file == nullptr) return;
  FileChoice choice;
  choice.title = "Pre Designed Excel File";
  choice.extensions = {"xls"};
  const std::optional<std::string> path = shell_.session.ui().chooseFile(choice);
  if (!path || path->empty()) return;  // cancelled: nothing changes
  // Kept as chosen: a path's letters are not turned to capitals.
  file->setText(QString::fromStdString(*path));
}

void masbookadd::load() {
  if (addmode) {
    controls::prepareNewEntry(this);
    for (char kind : kKinds)
      for (const PageField& f : pageFields(kind)) {
        // All four pages are cleared, as the user may still turn to another one before saving. A 0
        // leaves lists and option groups with nothing chosen and sets "Round Off" to No; the lines
        // after the loop then put in the defaults that differ.
        if (f.shown == Shown::Number) box(kind, f.field)->setValue(engine::Value(0));
        else if (f.shown == Shown::Text) box(kind, f.field)->setText("");
        else choose(kind, f.field, 0);
      }
    choose('S', "rof", 1);
    choose('S', "invtype", 1);
    for (char kind : {'S', 'P'}) {
      choose(kind, "cmnl", 1);
      choose(kind, "bktype", 1);
    }
    // Schedule and branch of the book that sorts last, when it has them.
    engine::Table& books = pm::openMaster(shell_.session, "bk");
    // `last` starts empty, so the first row with a code is taken. Codes compare as text: one
    // starting with S outranks those starting with B or C, whatever follows.
    std::string last, sch, brn;
    pm::eachRow(books, [&](const engine::Record& r) {
      if (r.trimmed("code") > last) {
        last = r.trimmed("code");
        sch = r.trimmed("f_msch");
        brn = r.trimmed("f_mbrnch");
      }
    });
    for (char kind : {'C', 'B'}) {
      schedule[kind]->setSelevalNew(sch);
      branch[kind]->setSelevalNew(brn);
    }
    showPage('C');
    return;
  }
  engine::Table& books = pm::openMaster(shell_.session, "bk");
  // The first letter of a book's code names its page, which is why an edit cannot move a book to
  // another kind.
  const char kind = code.empty() ? 'C' : code[0];
  pm::withRow(books, [&](const engine::Record& r) { return r.trimmed("code") == code; },
              [&](const engine::Record& r) {
                for (const PageField& f : pageFields(kind)) {
                  const std::string field = f.field;
                  if (field == "opbal") {
                    // Credit is stored positive and debit negative: 750 shows as 750 Credit, -200
                    // as 200 Debit. Zero shows as Debit.
                    box(kind, field)->setValue(engine::Value(std::fabs(r.number("opbal"))));
                    side[kind]->setCurrentIndex(r.number("opbal") > 0 ? 1 : 0);
                  } else if (f.shown == Shown::Text) {
                    box(kind, field)->setText(QString::fromStdString(r.trimmed(field)));
                  } else if (f.shown == Shown::Number) {
                    box(kind, field)->setValue(r.value(field));
                  } else if (f.shown == Shown::Tick || f.shown == Shown::YesNo) {
                    choose(kind, field, r.logical(field) ? 1 : 0);
                  } else {
                    choose(kind, field, static_cast<int>(r.number(field)));
                  }
                }
                if (kind == 'C' || kind == 'B') {
                  schedule[kind]->setSeleval(r.trimmed("f_msch"));
                  branch[kind]->setSeleval(r.trimmed("f_mbrnch"));
                }
              });
  // save() takes an edited book's kind from its code, not from the tab, so the other three pages
  // are shut to entry.
  for (int i = 0; i < 4; ++i) pages->widget(i)->setEnabled(kKinds[i] == kind);
  showPage(kind);
}

bool masbookadd::save() {
  // Only the page of this kind is read; anything typed on the other pages of an add is dropped.
  const char kind = addmode ? kindShown() : code[0];
  pm::BookEntry entry;
  entry.code = addmode ? std::string() : code;
  entry.kind = kind;
  for (const PageField& f : pageFields(kind)) {
    const std::string field = f.field;
    // `name` and `opbal` are tested before the general cases because they have members of their
    // own in the entry and must not go into `fields` as well.
    if (field == "name") {
      entry.name = box(kind, field)->text().toUpper().toStdString();
    } else if (field == "opbal") {
      const double amount = box(kind, field)->value().asNumber();
      // Puts back the sign that load() took off: 750 with Debit chosen becomes -750.
      entry.opbal = side[kind]->currentIndex() == 0 ? -amount : amount;
    } else if (f.shown == Shown::Text) {
      std::string text = box(kind, field)->text().toStdString();
      // Prefix and city go to capitals, while a file path keeps its letters as typed.
      if (field == "series" || field == "city") text = box(kind, field)->text().toUpper().toStdString();
      if (field == "filename" && kind == 'S') text = pm::trimmed(text);
      entry.fields.emplace_back(field, text);
    } else if (f.shown == Shown::Number) {
      entry.fields.emplace_back(field, box(kind, field)->value());
    } else if (f.shown == Shown::Tick || f.shown == Shown::YesNo) {
      // The comparison makes a bool for a logical field; the branch below passes the number
      // itself.
      entry.fields.emplace_back(field, chosen(kind, field) == 1);
    } else {
      entry.fields.emplace_back(field, chosen(kind, field));
    }
  }
  if (kind == 'C' || kind == 'B') {
    entry.fields.emplace_back("f_msch", schedule[kind]->seleval());
    entry.fields.emplace_back("f_mbrnch", branch[kind]->seleval());
  }
  const std::optional<std::string> saved = pm::saveBook(shell_.session, entry);
  // On a refusal the dialog stays open with its entries, and `code21` is untouched.
  if (!saved) return false;
  controls::masterHandover(shell_.session).code21 = *saved;
  accept();
  return true;
}

}  // namespace orv::forms::masters
