/*
 * Builds and runs the six VAT annexure and summary screens from one dialog class. The report
 * chosen at opening decides which option groups, check boxes and selectors the constructor
 * creates; those that do not apply stay null. print() reads the same report value again, packs the
 * controls' state into that report's choice and calls its print function. A control created for a
 * report in the constructor and its use in print() must therefore change together.
 */
#include "forms/invr/vatannex.h"
#include "forms/invr/report_buttons.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QVBoxLayout>

#include "controls/lbl.h"
#include "forms/masters/master_list.h"

namespace orv::forms::invr {

namespace pv = programs::vat;
using engine::Field;
using engine::Value;

// The table is built on the first call and kept until the program ends, so references into it stay
// valid. Two rows share the title "VAT 07-A"; only the report value and the name tell them apart.
const std::vector<VatAnnexureScreen>& vatAnnexureScreens() {
  static const std::vector<VatAnnexureScreen> screens = {
      {VatAnnexure::Vat07a, "vat07a", "VAT 07-A"},
      {VatAnnexure::Vat07New, "vat07new", "VAT 07 NEW"},
      {VatAnnexure::Vat07a140714, "vat07a_140714", "VAT 07-A"},
      {VatAnnexure::Vat08a, "vat08a", "VAT 08 - A"},
      {VatAnnexure::Vat07Summary, "vat07summ", "VAT 07 (SUMMARY)"},
      {VatAnnexure::Vat08Summary, "vat08summ", "VAT 08  Summary"},
  };
  return screens;
}

namespace {

const VatAnnexureScreen& screenOf(VatAnnexure r) {
  // Linear search by report. A value without a row falls back to the first row, so a new report
  // needs its own row or it shows under the VAT 07-A name and title.
  for (const VatAnnexureScreen& s : vatAnnexureScreens())
    if (s.report == r) return s;
  return vatAnnexureScreens().front();
}

// The sales books by name for the Book Wise list: name, code.
std::unique_ptr<engine::Cursor> salesBooks(Session& session) {
  auto out = std::make_unique<engine::Cursor>(std::vector<Field>{{"name", 'C', 30, 0}, {"code", 'C', 6, 0}},
                                              "cbkgrpitlst");
  // The book list yields code first and name second, while the cursor puts the name first.
  for (const auto& [code, name] : pv::salesBookList(session))
    out->appendRecord({{"name", Value(name)}, {"code", Value(code)}});
  // Appending leaves the cursor on the last record, so it is moved back to the first before being
  // handed over.
  out->goTop();
  return out;
}

}  // namespace

// Makes a titled box of radio buttons numbered from 1 in the order of items, and ticks the one
// whose number is start. print() casts these numbers straight to the program's enums, so the order
// of the captions must follow the enum values. The group is a child of its box, so the box owns it
// and can be reached through parent().
QButtonGroup* vatannexrpt::options(QWidget* parent, const char* name, const char* caption,
                                   const std::vector<const char*>& items, int start) {
  auto* box = new QGroupBox(caption, parent);
  box->setObjectName(name);
  auto* l = new QHBoxLayout(box);
  auto* group = new QButtonGroup(box);
  group->setObjectName(name);
  int id = 1;
  for (const char* item : items) {
    auto* b = new QRadioButton(item, box);
    // The group's name plus the number: the second button of "capgoods" is "capgoods2".
    b->setObjectName(QString(name) + QString::number(id));
    group->addButton(b, id);
    l->addWidget(b);
    if (id == start) b->setChecked(true);
    ++id;
  }
  return group;
}

vatannexrpt::vatannexrpt(Shell& shell, VatAnnexure report)
    : shell_(shell),
      ctx_(shell.session, shell.company, "VATANNEX.SCX"),
      xmlobj_(shell.session, shell.company),
      report_(report) {
  const VatAnnexureScreen& s = screenOf(report);
  setObjectName(s.name);
  ctx_.attach(this);
  setWindowTitle(s.title);
  setModal(true);
  setWindowFlag(Qt::FramelessWindowHint);
  setWindowState(Qt::WindowMaximized);
  auto* box = new QVBoxLayout(this);
  box->addStretch(1);
  lbltitle = new controls::lbl(this, "lbltitle", s.title);
  QFont big = lbltitle->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  lbltitle->setFont(big);
  box->addWidget(lbltitle, 0, Qt::AlignHCenter);
  if (report == VatAnnexure::Vat07a140714) box->addWidget(new controls::lbl(this, "lbleff", "eff from 01-04-2014"), 0, Qt::AlignHCenter);

  // A QButtonGroup is not a widget and cannot be laid out, so its parent box is placed instead.
  // The group is handed back so that the call can be assigned to the member.
  auto add = [&](QButtonGroup* g) {
    box->addWidget(qobject_cast<QWidget*>(g->parent()), 0, Qt::AlignHCenter);
    return g;
  };
  // The three purchase-side reports, which get both the goods and the purchase type choices. The
  // VAT 07 summary gets only the goods choice, hence its separate test below.
  const bool purchase = report == VatAnnexure::Vat07a || report == VatAnnexure::Vat07New ||
                        report == VatAnnexure::Vat07a140714;
  if (report == VatAnnexure::Vat08a || report == VatAnnexure::Vat08Summary)
    vatdlr = add(options(this, "vatdlr", report == VatAnnexure::Vat08a ? "Sales Within State" : "",
                         {"Vat Dealers", "Other Than Vat Dealers", "All Dealers"}, 1));
  date = new controls::date(this, "date");
  date->setFixedSize(date->size());
  date->setFrom(Date::today());
  date->setTo(Date::today());
  box->addWidget(date, 0, Qt::AlignHCenter);
  if (purchase || report == VatAnnexure::Vat07Summary) {
    // Only this report offers "All" as a third choice, and it starts there; the others offer two
    // and start on 1.
    if (report == VatAnnexure::Vat07a140714)
      capgoods = add(options(this, "capgoods", "", {"Other than Cap.Goods", "Capital Goods", "All"}, 3));
    else
      capgoods = add(options(this, "capgoods", "", {"Other than Cap.Goods", "Capital Goods"}, 1));
  }
  // Without a selector, branch() finds a null pointer and answers with no branch.
  if (report != VatAnnexure::Vat07Summary) {
    branchselect = new controls::branchselect(this, "branchselect");
    branchselect->setMinimumSize(branchselect->size());
    branchselect->refresh();
    box->addWidget(branchselect, 0, Qt::AlignHCenter);
  }
  if (purchase)
    purchaseType = add(options(this, "purchaseType", "",
                               {"Within State Purchase", "Out Of State Purchase", "All Purchase"}, 1));
  if (report == VatAnnexure::Vat07a140714)
    inputCredit = add(options(this, "inputCredit", "", {"Input Credt Allowed", "Credt Not Allowed"}, 1));
  if (report == VatAnnexure::Vat07a || report == VatAnnexure::Vat07a140714 || report == VatAnnexure::Vat08a) {
    inclExempted = new QCheckBox("Include Exempted", this);
    inclExempted->setObjectName("inclExempted");
    // Starts ticked, which agrees with what print() assumes on the reports that lack this box.
    inclExempted->setChecked(true);
    box->addWidget(inclExempted, 0, Qt::AlignHCenter);
  }
  if (report == VatAnnexure::Vat07New) {
    printSchedule = new QCheckBox("Print Schedule No", this);
    printSchedule->setObjectName("printSchedule");
    box->addWidget(printSchedule, 0, Qt::AlignHCenter);
  }
  if (report == VatAnnexure::Vat08Summary) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    isbookwise = new QCheckBox("Book Wise", this);
    isbookwise->setObjectName("isbookwise");
    row->addWidget(isbookwise);
    bkgrpitlst = new controls::dropdownlst(this, "bkgrpitlst");
    // The list gets its rows from a function taking the session rather than from a fixed table,
    // and ialias below repeats the name given to the cursor in salesBooks().
    bkgrpitlst->source = [](Session& session) { return salesBooks(session); };
    bkgrpitlst->ialias = "cbkgrpitlst";
    bkgrpitlst->cols = 1;
    bkgrpitlst->colwidth = "250";
    bkgrpitlst->setMinimumWidth(300);
    bkgrpitlst->setSourcetype(3);
    // The list starts on its first book: it never yields an empty code
    // while it holds books.
    if (const auto books = pv::salesBookList(shell.session); !books.empty())
      bkgrpitlst->setSeleval(books.front().first);
    row->addWidget(bkgrpitlst);
    row->addStretch(1);
    box->addLayout(row);
  }
  printAndExit(this, box, cmdprint, cmdexit, [this] { print(); }, [this] { leave(); });
  // Focus goes to the first control on the screen: the dealer choice where there is one, otherwise
  // the from date. checkedButton() is not null here because the dealer group is created with
  // button 1 ticked.
  if (vatdlr) vatdlr->checkedButton()->setFocus();
  else date->Date1->setFocus();
}

// No value means no single branch was chosen, either because the screen has no selector or because
// it does not stand on 1. The null test must come first, since the VAT 07 summary has no selector.
std::optional<std::string> vatannexrpt::branch() {
  if (branchselect == nullptr || branchselect->branchValue() != 1) return std::nullopt;
  return branchselect->getbranchcode();
}

// Both dates are checked before anything is written; a refused one gets a message and the focus,
// and the workbook is left alone. After that the result is true, even when notes are shown.
bool vatannexrpt::print() {
  Ui& ui = shell_.session.ui();
  const Date from = date->from(), to = date->to();
  if (from.empty()) {
    ui.message("Invalid From Date", "ORV:Error", MsgIcon::Stop);
    date->Date1->setFocus();
    return false;
  }
  if (to.empty()) {
    ui.message("Invalid To Date", "ORV:Error", MsgIcon::Stop);
    date->date2->setFocus();
    return false;
  }
  const std::string f = from.stored(), t = to.stored();
  Session& session = shell_.session;
  // A group the report lacks counts as choice 1, which avoids a call through a null pointer.
  // Example: with "Out Of State Purchase" ticked, checkedId() is 2 and the cast below gives the
  // PurchaseType whose value is 2.
  auto id = [](QButtonGroup* g) { return g ? g->checkedId() : 1; };
  const bool exempted = inclExempted == nullptr || inclExempted->isChecked();
  // Stays empty for VAT 07 NEW and the VAT 07 summary, whose cases do not collect notes.
  pv::RunNotes notes;
  // Each case may use only the controls the constructor made for that report. There is no default
  // branch, so a new report without a case would print nothing and still reach xmlshow().
  switch (report_) {
    case VatAnnexure::Vat07a: {
      pv::Vat07aChoice c{f, t, static_cast<pv::GoodsKind>(id(capgoods)), static_cast<pv::PurchaseType>(id(purchaseType)),
                         branch(), exempted};
      notes = pv::printVat07a(session, xmlobj_, c).notes;
      break;
    }
    case VatAnnexure::Vat07New: {
      // printSchedule is used without a null test, because the constructor always makes it for
      // this report.
      pv::Vat07NewChoice c{f, t, static_cast<pv::GoodsKind>(id(capgoods)),
                           static_cast<pv::PurchaseType>(id(purchaseType)), branch(), printSchedule->isChecked()};
      pv::printVat07new(session, xmlobj_, c);
      break;
    }
    case VatAnnexure::Vat07a140714: {
      pv::Vat07a140714Choice c{f, t, static_cast<pv::GoodsKind>(id(capgoods)),
                               static_cast<pv::PurchaseType>(id(purchaseType)),
                               static_cast<pv::InputCredit>(id(inputCredit)), branch(), exempted};
      notes = pv::printVat07a140714(session, xmlobj_, c).notes;
      break;
    }
    case VatAnnexure::Vat08a: {
      pv::Vat08aChoice c{f, t, static_cast<pv::DealerChoice>(id(vatdlr)), branch(), exempted};
      notes = pv::printVat08a(session, xmlobj_, c).notes;
      break;
    }
    case VatAnnexure::Vat07Summary: {
      pv::printVat07Summary(session, xmlobj_, {f, t, static_cast<pv::GoodsKind>(id(capgoods))});
      break;
    }
    case VatAnnexure::Vat08Summary: {
      // Stays without a value unless Book Wise is ticked, so the book selected in the list is
      // ignored while the box is off.
      std::optional<std::string> book;
      // The list offers only the book master's books; nothing is typed.
      if (isbookwise->isChecked()) book = bkgrpitlst->seleval();
      pv::Vat08SummaryChoice c{f, t, static_cast<pv::DealerChoice>(id(vatdlr)), branch(), book};
      notes = pv::printVat08Summary(session, xmlobj_, c).notes;
      break;
    }
  }
  // The workbook is opened before the notes are shown, so the message comes up after the report it
  // speaks of.
  xmlobj_.xmlshow();
  const std::string text = pv::runNotesText(notes);
  if (!text.empty()) ui.message(text, "ORV:Info", MsgIcon::Information);
  return true;
}

void openvatannex(Shell& shell, VatAnnexure report) {
  vatannexrpt screen(shell, report);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
