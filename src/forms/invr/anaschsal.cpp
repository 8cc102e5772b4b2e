/*
 * Provides the common frame of the bill and party analysis screens and two screens built on it. A
 * derived constructor puts its own lists in grid(), then calls finish(), which adds the dates and
 * the buttons and places the grid in the window; rows added after that land below the dates. On
 * View a screen checks periodOk(), gathers its options from the controls, runs its report on the
 * shared xmlobj_ and shows the result. The open functions each run one screen modally.
 */
#include "forms/invr/anaschsal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/lbl.h"
#include "engine/table_place.h"
#include "forms/invr/register.h"
#include "forms/invr/report_buttons.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"

namespace orv::forms::invr {

namespace pr = programs::registers;
using engine::Field;
using engine::Value;

namespace {

// Every product by name: name, code.
std::unique_ptr<engine::Cursor> productsOf(Session& session, const char* alias) {
  // Pairs compare by name and then by code, so products of the same name come out in code order.
  // Without a "prd" table the list is empty, not null.
  std::vector<std::pair<std::string, std::string>> rows;
  if (engine::Table* t = session.workspace().byAlias("prd")) {
    engine::TablePlace keep(*t);
    t->setOrder("");
    for (t->goTop(); !t->eof(); t->skip()) rows.emplace_back(t->trimmed("name"), t->trimmed("code"));
  }
  std::stable_sort(rows.begin(), rows.end());
  auto out = std::make_unique<engine::Cursor>(std::vector<Field>{{"name", 'C', 40, 0}, {"code", 'C', 6, 0}}, alias);
  for (const auto& [name, code] : rows) out->appendRecord({{"name", Value(name)}, {"code", Value(code)}});
  out->goTop();
  return out;
}

// Both boxes start at today, so an untouched screen reports on the current day.
controls::txt* dateBox(QWidget* parent, const char* name) {
  auto* box = new controls::txt(parent, name, controls::txt::Kind::Date);
  box->setValue(Value::date(Date::today().stored()));
  box->setFixedWidth(110);
  return box;
}

// Goes through Date so that text which is no real date comes back empty; periodOk() relies on that
// to refuse it.
std::string storedDate(const controls::txt* box) { return Date::fromStored(box->value().asText()).stored(); }

}  // namespace

// ---- the frame

AnalysisScreen::AnalysisScreen(Shell& shell, const char* name, const char* caption, bool book)
    : shell_(shell),
      ctx_(shell.session, shell.company, (QString(name).toUpper() + ".SCX").toStdString()),
      xmlobj_(shell.session, shell.company) {
  setObjectName(name);
  ctx_.attach(this);
  setWindowTitle(caption);
  setModal(true);
  // Room below the lists for their open rows.
  setMinimumSize(760, 560);
  // Near the top, so that the lists open downwards with room for their rows.
  box_ = new QVBoxLayout(this);
  box_->addSpacing(40);
  box_->addWidget(heading(this, "lblheading", caption), 0, Qt::AlignHCenter);
  grid_ = new QGridLayout;
  // Without the Book list bkgrpitlst stays null and row 0 is free for the screen's own use. Such a
  // screen must not read the list in its options.
  if (!book) return;
  grid_->addWidget(new controls::lbl(this, "lblbook", "Book"), 0, 0);
  bkgrpitlst = bookList(this, "bkgrpitlst", 'S');
  grid_->addWidget(bkgrpitlst, 0, 1);
}

// Has to be called once by each derived constructor, after its own lists are in the grid: until
// then the grid belongs to no layout and there are no date boxes or buttons. `onView` is what the
// View button runs.
void AnalysisScreen::finish(const std::function<void()>& onView) {
  // The dates go in the first row below those in use. With the Book list alone that is row 1; in
  // the product variant of anamasbnsal, which fills rows 0 to 3, it is row 4.
  const int at = grid_->rowCount();
  auto* dates = new QHBoxLayout;
  dates->addWidget(new controls::lbl(this, "lblfrom", "From"));
  date1 = dateBox(this, "date1");
  dates->addWidget(date1);
  dates->addWidget(new controls::lbl(this, "lblto", "To"));
  date2 = dateBox(this, "date2");
  dates->addWidget(date2);
  dates->addStretch(1);
  grid_->addLayout(dates, at, 1);
  auto* centre = new QHBoxLayout;
  centre->addStretch(1);
  centre->addLayout(grid_);
  centre->addStretch(1);
  box_->addLayout(centre);
  printAndExit(this, box_, cmdview, cmdexit, onView, [this] { leave(); }, "cmdview", "&View");
  // A screen without the Book list has to set its own first focus.
  if (bkgrpitlst != nullptr) bkgrpitlst->setFocus();
}

bool AnalysisScreen::periodOk() {
  // From is tested before To and the first bad box ends the check, so the user gets one message at
  // a time with the cursor where the correction is needed.
  for (controls::txt* box : {date1, date2}) {
    if (!storedDate(box).empty()) continue;
    shell_.session.ui().message(box == date1 ? "Invalid From Date" : "Invalid To Date", "ORV:Error", MsgIcon::Stop);
    box->setFocus();
    return false;
  }
  return true;
}

std::string AnalysisScreen::from() const { return storedDate(date1); }
std::string AnalysisScreen::to() const { return storedDate(date2); }

// ---- scheme distributed in sales

anaschsal::anaschsal(Shell& shell) : AnalysisScreen(shell, "anaschsal", "Sales Scheme Distributed") {
  // Called before the Summary box is made, so that the box lands below the dates: Book is in row
  // 0, the dates in row 1, Summary in row 2.
  finish([this] { view(); });
  isSummary = new QCheckBox("Summary", this);
  isSummary->setObjectName("isSummary");
  grid()->addWidget(isSummary, grid()->rowCount(), 1);
  // Qt's default tab order follows creation, and the box was created after the buttons; these two
  // calls put it between the To date and View, as it appears on screen.
  setTabOrder(date2, isSummary);
  setTabOrder(isSummary, cmdview);
}

pr::SchemeOptions anaschsal::options() {
  pr::SchemeOptions o;
  o.book = bkgrpitlst->seleval();
  o.bookName = bookListName(bkgrpitlst);
  o.from = from();
  o.to = to();
  o.summary = isSummary->isChecked();
  return o;
}

pr::SchemeRun anaschsal::view() {
  // A refused date returns a default run, with nothing printed or shown.
  if (!periodOk()) return {};
  const pr::SchemeRun run = pr::printSchemeSales(shell_.session, xmlobj_, options());
  xmlobj_.xmlshow();
  return run;
}

// ---- party bill-wise sales

anamasbnsal::anamasbnsal(Shell& shell, bool products)
    : AnalysisScreen(shell, products ? "anamasbnsal_prd" : "anamasbnsal",
                     products ? "Party Bill / Product Wise Sales" : "Party Bill Wise Sales"),
      products_(products) {
  grid()->addWidget(new controls::lbl(this, "lblparty", "Party"), 1, 0);
  maslst = partyList(this, "maslst", 3);
  grid()->addWidget(maslst, 1, 1);
  // The plain variant leaves is_prdwise and prdlist null; options() checks products_ before
  // touching them.
  if (products) {
    is_prdwise = new QCheckBox("Product Wise", this);
    is_prdwise->setObjectName("is_prdwise");
    grid()->addWidget(is_prdwise, 2, 1);
    prdlist = new controls::dropdownlst(this, "prdlist");
    // The cursor gets the same name as the list's alias below. The source must be set before
    // prepareNewEntry() is called.
    prdlist->source = [](Session& s) { return productsOf(s, "cprdlist"); };
    prdlist->ialias = "cprdlist";
    prdlist->cols = 1;
    prdlist->colwidth = "350";
    prdlist->setMinimumWidth(360);
    prdlist->setSourcetype(3);
    prdlist->prepareNewEntry();
    grid()->addWidget(prdlist, 3, 1);
  }
  finish([this] { view(); });
}

pr::PartySalesOptions anamasbnsal::options() {
  pr::PartySalesOptions o;
  o.book = bkgrpitlst->seleval();
  o.bookName = bookListName(bkgrpitlst);
  o.party = maslst->seleval();
  o.from = from();
  o.to = to();
  // For the plain variant the product fields keep the defaults of the options struct.
  if (products_) {
    o.productWise = is_prdwise->isChecked();
    o.product = prdlist->seleval();
  }
  return o;
}

pr::PartySalesRun anamasbnsal::view() {
  if (!periodOk()) return {};
  const pr::PartySalesOptions o = options();
  // Both reports take the same options and return the same run type, so only the function differs.
  const pr::PartySalesRun run = products_ ? pr::printPartyProductSales(shell_.session, xmlobj_, o)
                                          : pr::printPartyBillSales(shell_.session, xmlobj_, o);
  xmlobj_.xmlshow();
  return run;
}

void openanaschsal(Shell& shell) {
  anaschsal screen(shell);
  masters::runModal(shell.session, screen);
}

void openanamasbnsal(Shell& shell) {
  anamasbnsal screen(shell, false);
  masters::runModal(shell.session, screen);
}

void openanamasbnsal_prd(Shell& shell) {
  anamasbnsal screen(shell, true);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::invr
