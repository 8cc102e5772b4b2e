#include "forms/masters/masbookadd.h"

#include <QFormLayout>
#include <QVBoxLayout>
#include <cmath>

#include "engine/query.h"
#include "programs/masters/books.h"
#include "programs/masters/master_rows.h"

namespace orv::forms::masters {

namespace pm = programs::masters;
using Kind = controls::txt::Kind;

namespace {

constexpr char kKinds[] = {'C', 'B', 'S', 'P'};
const char* pageName(char kind) {
  switch (kind) {
    case 'C': return "Cash";
    case 'B': return "Bank";
    case 'S': return "Sales";
    default: return "Purchase";
  }
}

struct PageField {
  const char* field;
  const char* label;
  Kind kind;
  bool yesNo;
};

std::vector<PageField> pageFields(char kind) {
  switch (kind) {
    case 'C':
      return {{"name", "Book Name", Kind::Text, false}, {"city", "City", Kind::Text, false},
              {"opbal", "Opening Balance", Kind::Number, false}, {"bktype", "Open Book", Kind::Text, true}};
    case 'B':
      return {{"name", "Book Name", Kind::Text, false}, {"city", "City", Kind::Text, false},
              {"opbal", "Opening Balance", Kind::Number, false},
              {"filename", "Chq. Print File Name", Kind::Text, false}};
    case 'S':
      return {{"name", "Book Name", Kind::Text, false},
              {"series", "Invoice Prefix", Kind::Text, false},
              {"rof", "Round Off", Kind::Text, true},
              {"invtype", "Print Style (1-4)", Kind::Number, false},
              {"cmnl", "Invoice Type (1-3)", Kind::Number, false},
              {"bktype", "Book Type (1-5)", Kind::Number, false},
              {"itemlmt", "Item Limit in Invoice Feeding", Kind::Number, false},
              {"filename", "Inv.Print File Path", Kind::Text, false},
              {"cscr", "Default Mode (1 Credit, 2 Cash)", Kind::Number, false},
              {"gstbook", "GST BOOK", Kind::Text, true}};
    default:
      return {{"name", "Book Name", Kind::Text, false},
              {"cmnl", "Invoice Type (1-3)", Kind::Number, false},
              {"bktype", "Book Type (1-5)", Kind::Number, false},
              {"prdmfg", "Capital Goods", Kind::Text, true},
              {"retbus", "Ask Debit A/c", Kind::Text, true},
              {"entrate", "Entry Tax Rate", Kind::Number, false},
              {"kmtrate", "K.M. Tax Rate", Kind::Number, false},
              {"gstbook", "GST BOOK", Kind::Text, true},
              {"gstrev", "GST REVERSE CHARGE BOOK", Kind::Text, true}};
  }
}

// Number fields that the screen keeps as 0/1 but shows as Y/N.
bool storedAsNumber(const std::string& field) { return field == "bktype" || field == "gstbook" || field == "gstrev"; }

}  // namespace

masbookadd::masbookadd(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "MASBOOKADD.SCX") {
  setObjectName("masbookadd");
  setWindowTitle("Book Master");
  setModal(true);
  ctx_.attach(this);
  const controls::MasterHandover& h = controls::masterHandover(shell.session);
  addmode = h.addmode;
  code = addmode ? std::string() : pm::trimmed(h.code21);
  auto* box = new QVBoxLayout(this);
  pages = new QTabWidget(this);
  box->addWidget(pages);
  for (char kind : kKinds) {
    auto* page = new QWidget(pages);
    page->setObjectName(QString("page%1").arg(kind));
    auto* form = new QFormLayout(page);
    for (const PageField& f : pageFields(kind)) {
      auto* b = new controls::txt(page, QString("txt%1").arg(f.field), f.kind);
      if (f.kind == Kind::Number) b->setDecimals(std::string(f.field) == "opbal" || std::string(f.field).find("rate") != std::string::npos ? 2 : 0);
      if (f.yesNo) b->setMaxLength(1);
      form->addRow(f.label, b);
      boxes_[{kind, f.field}] = b;
      if (std::string(f.field) == "opbal") {
        auto* s = new QComboBox(page);
        s->setObjectName("cmbside");
        s->addItems({"Debit", "Credit"});
        form->addRow("", s);
        side[kind] = s;
      }
    }
    if (kind == 'C' || kind == 'B') {
      auto makeList = [&](const char* name, const char* alias) {
        auto* list = new controls::dropdownlst(page, name);
        const std::string a = alias;
        list->source = [a](Session& s) {
          return engine::query::orderBy(pm::openMaster(s, a), [](const engine::Record& r) { return r.text("name"); },
                                        false, {}, {"name", "code"});
        };
        list->ialias = std::string("cbook") + kind + name;
        list->setSourcetype(3);
        return list;
      };
      schedule[kind] = makeList("cmbsch", "sch");
      branch[kind] = makeList("cmbbranch", "mbrnch");
      form->addRow("Schedule", schedule[kind]);
      form->addRow("Belongs to", branch[kind]);
    }
    pages->addTab(page, pageName(kind));
  }
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  box->addWidget(cmdsave);
  box->addWidget(cmdexit);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  load();
}

controls::txt* masbookadd::box(char kind, const std::string& field) const {
  auto it = boxes_.find({kind, field});
  return it == boxes_.end() ? nullptr : it->second;
}

void masbookadd::setText(char kind, const std::string& field, const std::string& value) {
  if (controls::txt* b = box(kind, field)) b->setText(QString::fromStdString(value));
}

void masbookadd::showPage(char kind) {
  for (int i = 0; i < 4; ++i)
    if (kKinds[i] == kind) pages->setCurrentIndex(i);
}

char masbookadd::kindShown() const { return kKinds[pages->currentIndex() < 0 ? 0 : pages->currentIndex()]; }

void masbookadd::load() {
  if (addmode) {
    controls::prepareNewEntry(this);
    for (char kind : kKinds)
      for (const PageField& f : pageFields(kind)) {
        if (f.kind == Kind::Number) box(kind, f.field)->setValue(engine::Value(0));
        else box(kind, f.field)->setText(f.yesNo ? "N" : "");
      }
    setText('S', "rof", "Y");
    box('S', "invtype")->setValue(engine::Value(1));
    box('S', "cmnl")->setValue(engine::Value(1));
    box('S', "bktype")->setValue(engine::Value(1));
    box('P', "cmnl")->setValue(engine::Value(1));
    box('P', "bktype")->setValue(engine::Value(1));
    // Schedule and branch of the book that sorts last, when it has them.
    engine::Table& books = pm::openMaster(shell_.session, "bk");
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
  const char kind = code.empty() ? 'C' : code[0];
  pm::withRow(books, [&](const engine::Record& r) { return r.trimmed("code") == code; },
              [&](const engine::Record& r) {
                for (const PageField& f : pageFields(kind)) {
                  controls::txt* b = box(kind, f.field);
                  const std::string field = f.field;
                  if (field == "opbal") {
                    b->setValue(engine::Value(std::fabs(r.number("opbal"))));
                    side[kind]->setCurrentIndex(r.number("opbal") > 0 ? 1 : 0);
                  } else if (f.yesNo) {
                    const bool yes = storedAsNumber(field) ? r.number(field) == 1 : r.logical(field);
                    b->setText(yes ? "Y" : "N");
                  } else if (f.kind == Kind::Text) {
                    b->setText(QString::fromStdString(r.trimmed(field)));
                  } else {
                    b->setValue(r.value(field));
                  }
                }
                if (kind == 'C' || kind == 'B') {
                  schedule[kind]->setSeleval(r.trimmed("f_msch"));
                  branch[kind]->setSeleval(r.trimmed("f_mbrnch"));
                }
              });
  for (int i = 0; i < 4; ++i) pages->widget(i)->setEnabled(kKinds[i] == kind);
  showPage(kind);
}

bool masbookadd::save() {
  const char kind = addmode ? kindShown() : code[0];
  pm::BookEntry entry;
  entry.code = addmode ? std::string() : code;
  entry.kind = kind;
  for (const PageField& f : pageFields(kind)) {
    controls::txt* b = box(kind, f.field);
    const std::string field = f.field;
    if (field == "name") {
      entry.name = b->text().toUpper().toStdString();
    } else if (field == "opbal") {
      const double amount = b->value().asNumber();
      entry.opbal = side[kind]->currentIndex() == 0 ? -amount : amount;
    } else if (f.yesNo) {
      const bool yes = b->text().trimmed().toUpper() == "Y";
      if (storedAsNumber(field)) entry.fields.emplace_back(field, yes ? 1 : 0);
      else entry.fields.emplace_back(field, yes);
    } else if (f.kind == Kind::Text) {
      std::string text = b->text().toStdString();
      if (field == "series" || field == "city") text = b->text().toUpper().toStdString();
      if (field == "filename" && kind == 'S') text = pm::trimmed(text);
      entry.fields.emplace_back(field, text);
    } else {
      entry.fields.emplace_back(field, b->value());
    }
  }
  if (kind == 'C' || kind == 'B') {
    entry.fields.emplace_back("f_msch", schedule[kind]->seleval());
    entry.fields.emplace_back("f_mbrnch", branch[kind]->seleval());
  }
  const std::optional<std::string> saved = pm::saveBook(shell_.session, entry);
  if (!saved) return false;
  controls::masterHandover(shell_.session).code21 = *saved;
  accept();
  return true;
}

}  // namespace orv::forms::masters
