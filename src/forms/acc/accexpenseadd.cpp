/*
 * Builds a modal dialog that gathers an account, a book, an amount, narration and a date range,
 * and hands them to smexprep, which does the posting. The constructor creates the controls, wires
 * their handlers and ends with refreshForm, which sets the starting values. save checks the user's
 * right and the amount, copies the controls into a BulkEntryInput and acts on the result: a
 * refusal keeps the dialog open on the field it names, while success closes it.
 */
#include "forms/acc/accexpenseadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>

#include "controls/lbl.h"
#include "forms/acc/account_lists.h"
#include "data/rights.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "engine/workspace.h"
#include "forms/masters/master_list.h"
#include "lib/date.h"
#include "programs/vouchers/bulk_entries.h"
#include "programs/vouchers/voucher_fields.h"

namespace orv::forms::acc {

namespace pv = programs::vouchers;
using engine::Field;
using engine::Value;

namespace {

// Returns an owned copy, so a caller can pass a temporary such as the result of asText() and keep
// the text after it is gone.
std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }

}  // namespace

accexpenseadd::accexpenseadd(Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), ctx_(shell.session, shell.company, "ACCEXPENSEADD.SCX") {
  setObjectName("accexpenseadd");
  ctx_.attach(this);
  setWindowTitle("Bulk Entries");
  setModal(true);
  // Taken once per dialog from the clock's tick count. save makes a new BulkDraws from it on each
  // try, so a second try after a refusal starts from the same seed.
  seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());

  auto* box = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  auto label = [&](const char* name, const char* caption, int r, int c) {
    auto* l = new controls::lbl(this, name, caption);
    grid->addWidget(l, r, c);
    return l;
  };
  auto dateBox = [&](const char* name) {
    auto* t = new controls::txt(this, name, controls::txt::Kind::Date);
    t->setMaximumWidth(110);
    return t;
  };

  label("lblaccount", "Account", row, 0);
  acmaslst = new controls::dropdownlst(this, "acmaslst");
  acmaslst->source = [](Session& s) { return accountsByName(s, "", true, "cbulkaccounts"); };
  acmaslst->ialias = "cbulkaccount";
  acmaslst->cols = 3;
  acmaslst->colwidth = "250,150,100";
  acmaslst->invokemaster = true;
  acmaslst->invokealias = "acc";
  acmaslst->setMinimumWidth(420);
  acmaslst->setSourcetype(3);
  grid->addWidget(acmaslst, row, 1, 1, 3);
  ++row;

  label("lblnar", "Naration", row, 0);
  desa = new controls::txt(this, "desa");
  desa->setMaxLength(30);
  desb = new controls::txt(this, "desb");
  desb->setMaxLength(30);
  grid->addWidget(desa, row, 1, 1, 3);
  grid->addWidget(desb, row + 1, 1, 1, 3);
  // The two narration boxes each take a grid row, so the counter moves by two.
  row += 2;

  label("lblamt", "Amount", row, 0);
  amt = new controls::txt(this, "amt");
  amt->setMaxLength(13);
  amt->setMaximumWidth(140);
  amt->setAlignment(Qt::AlignRight);
  grid->addWidget(amt, row, 1);
  ++row;

  label("lblbook", "A/c Book", row, 0);
  masAcBkList = new controls::dropdownlst(this, "masAcBkList");
  // Offers the books of table bk by name, limited to codes that start with C or B. The table has
  // to be open in the workspace already; if it is not, this throws instead of showing an empty
  // list.
  masAcBkList->source = [](Session& s) {
    engine::Table* books = s.workspace().byAlias("bk");
    if (books == nullptr) throw engine::UsageError("table bk (mbook) is not open");
    return engine::query::orderBy(
        *books, [](const engine::Record& r) { return r.text("name"); }, false,
        [](const engine::Record& r) {
          const std::string code = r.trimmed("code");
          return code.starts_with("C") || code.starts_with("B");
        },
        {"name", "code"});
  };
  masAcBkList->ialias = "cbulkbook";
  masAcBkList->cols = 1;
  masAcBkList->colwidth = "300";
  masAcBkList->setMinimumWidth(320);
  masAcBkList->setSourcetype(3);
  grid->addWidget(masAcBkList, row, 1, 1, 3);
  ++row;

  label("lblfrom", "From Date", row, 0);
  frmDate = dateBox("frmDate");
  grid->addWidget(frmDate, row, 1);
  label("lblto", "To Date", row, 2);
  toDate = dateBox("toDate");
  grid->addWidget(toDate, row, 3);
  ++row;

  label("lblposttype", "Posting Type", row, 0);
  postType = new QComboBox(this);
  postType->setObjectName("postType");
  postType->addItems({"Day Wise", "Monthly"});
  grid->addWidget(postType, row, 1);
  label("lblpayrec", "Rec/Pay", row, 2);
  payRecSel = new QComboBox(this);
  payRecSel->setObjectName("payRecSel");
  payRecSel->addItems({"PAYMENT", "RECEIPT"});
  grid->addWidget(payRecSel, row, 3);
  ++row;

  auto* range = new controls::lbl(this, "lblrange", "Date Range for the first month (for Month Type)");
  grid->addWidget(range, row, 0, 1, 4);
  ++row;
  minDate = dateBox("minDate");
  maxDate = dateBox("maxDate");
  grid->addWidget(minDate, row, 1);
  grid->addWidget(maxDate, row, 3);
  ++row;

  label("lblamttype", "Amt Type", row, 0);
  amtType = new QComboBox(this);
  amtType->setObjectName("amtType");
  amtType->addItems({"FIX AMOUNT", "VARIABLE AMT"});
  grid->addWidget(amtType, row, 1);
  ++row;
  grid->setColumnStretch(4, 1);
  box->addLayout(grid);

  auto* buttons = new QHBoxLayout;
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  buttons->addStretch();
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { reject(); });
  connect(postType, &QComboBox::currentIndexChanged, this, [this] { monthlyChanged(); });

  // An empty date takes today's (From, To) or the From date (the first
  // month's) when it gets the focus.
  auto fillToday = [](controls::txt* t) {
    // Captures the pointer by value, because the handler runs long after fillToday and its
    // parameter are gone.
    return [t] {
      if (trimmed(t->value().asText()).empty()) t->setValue(Value::date(Date::today().stored()));
    };
  };
  frmDate->gotevent = fillToday(frmDate);
  toDate->gotevent = fillToday(toDate);
  auto fillFrom = [this](controls::txt* t) {
    return [this, t] {
      // Reads frmDate at the moment of focus, so a From date changed since the dialog opened is
      // the one copied. A date already entered stays.
      if (trimmed(t->value().asText()).empty()) t->setValue(frmDate->value());
    };
  };
  minDate->gotevent = fillFrom(minDate);
  maxDate->gotevent = fillFrom(maxDate);
  // The choice lists open on Alt+Down or F4 and change on the arrow keys;
  // Enter moves on, as in every other field.

  QWidget* order[] = {acmaslst, desa, desb, amt, masAcBkList, frmDate, toDate, postType,
                      payRecSel, minDate, maxDate, amtType, cmdsave, cmdexit};
  // setTabOrder links two widgets at a time, so the chain is built from neighbours: 14 entries
  // give 13 links, and the i + 1 test keeps the last access inside the array.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  // Has to follow the creation of the controls, since it writes to them without a null check.
  refreshForm();
  resize(640, 420);
  acmaslst->setFocus();
}

void accexpenseadd::monthlyChanged() {
  // Index 1 is "Monthly" by the order given to addItems. save depends on the same order, so moving
  // the items would change what is posted.
  const bool monthly = postType->currentIndex() == 1;
  minDate->setEnabled(monthly);
  maxDate->setEnabled(monthly);
}

// Puts the form in its starting state: no account or book, amount 0, the company's own dates as
// the range and the first entry of each choice.
void accexpenseadd::refreshForm() {
  acmaslst->setSelevalNew("");
  masAcBkList->setSelevalNew("");
  desa->clear();
  desb->clear();
  amt->setText("0");
  // Because From and To start with the company's dates, the rule that fills in today acts only on
  // a box that has been emptied.
  frmDate->setValue(Value::date(shell_.company.dtbegfyr));
  toDate->setValue(Value::date(shell_.company.dtendfyr));
  // Left empty on purpose: the focus handlers copy the From date only into an empty box.
  minDate->setValue(Value::date(""));
  maxDate->setValue(Value::date(""));
  postType->setCurrentIndex(0);
  payRecSel->setCurrentIndex(0);
  amtType->setCurrentIndex(0);
  // Called directly because setCurrentIndex emits no signal when the index is already 0, as it is
  // on the first run; the two first-month boxes would otherwise stay enabled.
  monthlyChanged();
}

// Returns true only after smexprep has accepted the input and the dialog is closing. Each failed
// check returns false and leaves the entries in place for another try.
bool accexpenseadd::save() {
  Session& session = shell_.session;
  // Generating vouchers adds to the books: the add right of the menu item.
  if (!data::getrights(session, shell_.company.usercd, "blkentry", "136")) return false;
  const auto amount = pv::amountField(amt->text().toStdString());
  if (!amount) {
    session.ui().message(pv::kAmountRefusal, "ORV::Error", MsgIcon::Stop);
    amt->setFocus();
    return false;
  }
  pv::BulkEntryInput in;
  in.account = acmaslst->seleval();
  in.from = trimmed(frmDate->value().asText());
  in.to = trimmed(toDate->value().asText());
  // Here and for kind and amountType, only index 1 selects the second code. Any other index,
  // including Qt's -1 for no selection, falls back to 'D', 'P' or 'F'.
  in.postingType = postType->currentIndex() == 1 ? 'M' : 'D';
  // Read for both posting types: disabling the boxes does not clear them, so with 'D' they can
  // still hold dates entered while "Monthly" was chosen.
  in.firstMonthFrom = trimmed(minDate->value().asText());
  in.firstMonthTo = trimmed(maxDate->value().asText());
  // Only the size of the amount is passed on; whether it is a payment or a receipt is carried by
  // kind.
  in.amount = amount->magnitude();
  in.kind = payRecSel->currentIndex() == 1 ? 'R' : 'P';
  in.amountType = amtType->currentIndex() == 1 ? 'V' : 'F';
  in.book = trimmed(masAcBkList->seleval());
  in.narration1 = desa->text().toStdString();
  in.narration2 = desb->text().toStdString();
  in.branch = session.globals().branchcode;
  pv::BulkDraws draws(seed);
  const pv::BulkEntryResult r = pv::smexprep(session, in, draws, "blkentry");
  if (!r.refusal.empty()) {
    // r.focus names the field at fault. It decides how the message looks, with "from" shown as a
    // notice and the others as errors, and which control gets the focus below. A name outside the
    // four moves no focus.
    const bool lockDate = r.focus == "from";
    session.ui().message(r.refusal, lockDate ? "ORV::Info" : (r.focus == "amount" ? "ORV:Error" : "ORV::Error"),
                         lockDate ? MsgIcon::Exclamation : MsgIcon::Stop);
    if (r.focus == "from") frmDate->setFocus();
    else if (r.focus == "amount") amt->setFocus();
    else if (r.focus == "account") acmaslst->setFocus();
    else if (r.focus == "book") masAcBkList->setFocus();
    return false;
  }
  session.ui().message("Posting Completed...", "ORV", MsgIcon::Information);
  accept();
  return true;
}

void accexpenseadd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

// The dialog is a local object, so it and its child controls are destroyed when this returns. The
// caller is not told whether anything was posted.
void openaccexpenseadd(Shell& shell) {
  accexpenseadd screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::acc
