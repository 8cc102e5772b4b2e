/*
 * Runs the dialog that adds or edits one amount line of a document, in a plain or a GST layout
 * chosen by gst_. build() makes the same boxes for both layouts and hides those not in use, so the
 * calculations and save() can work on them either way. load() fills them from the first category
 * or the stored line; after that, leaving a box runs categoryChosen(), recalculate() or
 * ratesLeft(), which hand figures on through the text of the boxes. save() passes the result to
 * saveAmountLine and then closes the screen or readies it for the next line.
 */
#include "forms/inv/invshowamtadd.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/query.h"
#include "engine/text.h"
#include "lib/number_format.h"
#include "programs/inv/document_rows.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "forms/inv/invshowprdrevadd.h"

namespace orv::forms::inv {

namespace pinv = programs::inv;

namespace {

using engine::trimmed;
// A blank or unreadable box counts as 0, because atof gives 0 when it finds no number.
double numberOf(const controls::txt* t) { return std::atof(trimmed(t->text().toStdString()).c_str()); }
// Writes the figure with two decimals and without padding, so 45 shows as 45.00. Later steps read
// the box back through numberOf and therefore work on the rounded figure, not on the value passed
// here.
void setNumber(controls::txt* t, double v) {
  t->setText(QString::fromStdString(orv::fixedWidth(v, 12, 2)).trimmed());
}

}  // namespace

// The public constructor gives the plain amount layout; the protected one takes the GST flag,
// which also selects the screen and object names.
invshowamtadd::invshowamtadd(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& handOver,
                             QWidget* parent)
    : invshowamtadd(shell, context, handOver, false, parent) {}

invshowamtadd::invshowamtadd(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& handOver,
                             bool gst, QWidget* parent)
    : QDialog(parent),
      shell_(shell),
      screenctx_(shell.session, shell.company, gst ? "INVSHOWPRDREVADD.SCX" : "INVSHOWAMTADD.SCX"),
      ctx_(context),
      h_(handOver),
      gst_(gst) {
  setObjectName(gst ? "invshowprdrevadd" : "invshowamtadd");
  screenctx_.attach(this);
  setModal(true);
  setWindowTitle("Item Modification Window");
  // No close box and no move: the screen is left with Exit or Esc.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  // Every kind that is not on the sales side is treated as a purchase, which opens the CST and VAT
  // rate boxes for typing and lets a line keep its own rates.
  purchase_ = !pinv::isSalesSide(ctx_.kind);
  // Must be set before load(), which looks the stored line up by this key. When adding it stays
  // empty until the first save.
  if (!h_.addmode21) eunq_ = trimmed(h_.eunq21);
  build();
  load();
}

void invshowamtadd::build() {
  auto label = [this](const char* name, const char* caption) { return new controls::lbl(this, name, caption); };
  auto number = [this](const char* name) {
    auto* t = new controls::txt(this, name, controls::txt::Kind::Number);
    t->setMinimumWidth(100);
    return t;
  };
  const bool gst = gst_;
  cmbtax = new controls::dropdownlst(this, "cmbtax");
  // The flag is captured by value because the list keeps this function and may call it after
  // build() has returned.
  cmbtax->source = [gst](Session& s) {
    engine::Table* stc = s.workspace().byAlias("stc");
    if (stc == nullptr) throw engine::UsageError("table stc is not open");
    // The GST screen offers only the taxable GST categories.
    return engine::query::orderBy(
        *stc, [](const engine::Record& r) { return r.text("name"); }, false,
        [gst](const engine::Record& r) {
          return !gst || (r.trimmed("ftype") == "G" && r.trimmed("code").starts_with("T"));
        },
        {"name", "strate", "code"});
  };
  cmbtax->ialias = gst ? "crevtax" : "camttax";
  cmbtax->cols = 2;
  cmbtax->colwidth = "200,60";
  cmbtax->setMinimumWidth(260);
  cmbtax->setSourcetype(3);
  cmbgroup = new controls::dropdownlst(this, "cmbgroup");
  cmbgroup->source = [](Session& s) {
    engine::Table* grp = s.workspace().byAlias("grp");
    if (grp == nullptr) throw engine::UsageError("table grp is not open");
    return engine::query::orderBy(
        *grp, [](const engine::Record& r) { return r.text("name"); }, false, nullptr,
        {"name", "schname", "schno", "code"});
  };
  cmbgroup->ialias = "camtgrp";
  cmbgroup->cols = 3;
  cmbgroup->colwidth = "180,120,60";
  cmbgroup->setMinimumWidth(260);
  cmbgroup->setSourcetype(3);
  cmbgroup->setEnabled(false);  // never editable

  txtamt = number("txtamt");
  txtdisc = number("txtdisc");
  txtvalue = number("txtvalue");
  // Value is worked out as amount less discount. It cannot be typed into, and Tab passes it by,
  // though a click still reaches it for copying.
  txtvalue->setReadOnly(true);
  txtvalue->setFocusPolicy(Qt::ClickFocus);
  txttaxon = number("txttaxon");
  txttax = number("txttax");
  txtcst = number("txtcst");
  txtcstper = number("txtcstper");
  txtvatper = number("txtvatper");
  txtdesc = new controls::txt(this, "txtdesc");
  txtdesc->setMaxLength(30);
  txtdesc->setMinimumWidth(220);
  txthsn = new controls::txt(this, "txthsn");
  txthsn->setMaxLength(10);
  txthsn->setMinimumWidth(120);
  cmdsave = new controls::btn(this, "cmdsave", "&Save");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { exitScreen(); });

  cmbtax->interchange = [this] { categoryChosen(); };
  txtamt->lostevent = [this] { recalculate(); };
  txtdisc->lostevent = [this] { recalculate(); };
  // The true flag keeps the typed Tax On figure as the base; without it recalculate() would put
  // amount less discount back into the box.
  txttaxon->lostevent = [this] { recalculate(true); };
  // A CST rate clears the VAT rate, and the reverse.
  connect(txtcstper, &QLineEdit::textEdited, this, [this] {
    // Only typing raises textEdited, so clearing the other rate does not set off that box's
    // handler. Typing 0 leaves the other rate alone.
    if (numberOf(txtcstper) != 0) setNumber(txtvatper, 0);
  });
  connect(txtvatper, &QLineEdit::textEdited, this, [this] {
    if (numberOf(txtvatper) != 0) setNumber(txtcstper, 0);
  });
  txtcstper->lostevent = [this] { ratesLeft(); };
  txtvatper->lostevent = [this] { ratesLeft(); };

  auto* g = new QGridLayout;
  // The row number moves on only with the last widget of a row, so pairs such as Amount and
  // Discount share one row.
  int row = 0;
  g->addWidget(label("lbltax", "Tax Type"), row, 0);
  g->addWidget(cmbtax, row++, 1, 1, 3);
  if (gst_) {
    g->addWidget(label("lblamt", "Amount"), row, 0);
    g->addWidget(txtamt, row++, 1);
    g->addWidget(label("lbldesc", "Description"), row, 0);
    g->addWidget(txtdesc, row++, 1, 1, 3);
    g->addWidget(label("lblhsn", "HSN/ SAC CODE"), row, 0);
    g->addWidget(txthsn, row++, 1);
    // These boxes are hidden but still in use: txtvatper holds the category's rate from which
    // recalculate() works out the GST, and save() reads them all.
    for (QWidget* w : {static_cast<QWidget*>(cmbgroup), static_cast<QWidget*>(txtdisc),
                       static_cast<QWidget*>(txtvalue), static_cast<QWidget*>(txttaxon), static_cast<QWidget*>(txttax),
                       static_cast<QWidget*>(txtcst), static_cast<QWidget*>(txtcstper),
                       static_cast<QWidget*>(txtvatper)})
      w->setVisible(false);
  } else {
    g->addWidget(label("lblgrp", "Group/Schedule"), row, 0);
    g->addWidget(cmbgroup, row++, 1, 1, 3);
    g->addWidget(label("lblamt", "Amount"), row, 0);
    g->addWidget(txtamt, row, 1);
    g->addWidget(label("lbldisc", "Discount"), row, 2);
    g->addWidget(txtdisc, row++, 3);
    g->addWidget(label("lblvalue", "Vaule"), row, 0);
    g->addWidget(txtvalue, row, 1);
    g->addWidget(label("lbltaxon", "Tax On"), row, 2);
    g->addWidget(txttaxon, row++, 3);
    g->addWidget(label("lbltaxamt", "Tax/VAT"), row, 0);
    g->addWidget(txttax, row, 1);
    g->addWidget(label("lblcst", "CST Amt"), row, 2);
    g->addWidget(txtcst, row++, 3);
    g->addWidget(label("lblcstper", "CST %"), row, 0);
    g->addWidget(txtcstper, row, 1);
    g->addWidget(label("lblvatper", "VAT %"), row, 2);
    g->addWidget(txtvatper, row++, 3);
    txtdesc->setVisible(false);
    txthsn->setVisible(false);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdsave);
  buttons->addWidget(cmdexit);
  auto* all = new QVBoxLayout(this);
  all->addLayout(g);
  all->addStretch(1);
  all->addLayout(buttons);
  resize(560, gst_ ? 220 : 300);
}

// Reads one figure of the chosen category and leaves stc standing on that category's row. Answers
// 0 when the table is not open or the code is not found, so callers cannot tell these from a rate
// that is really 0.
double invshowamtadd::categoryNumber(const char* field) const {
  engine::Table* stc = pinv::optionalTable(shell_.session, "stc");
  if (stc == nullptr) return 0;
  const auto rows = pinv::findRows(*stc, "code", const_cast<controls::dropdownlst*>(cmbtax)->seleval());
  if (rows.empty()) return 0;
  stc->go(rows.front());
  return stc->number(field);
}

// A category is tax-free when its code begins with F; with nothing chosen the answer is false.
bool invshowamtadd::taxFree() const {
  return trimmed(const_cast<controls::dropdownlst*>(cmbtax)->seleval()).starts_with("F");
}

void invshowamtadd::load() {
  // The lists stand on their first row for a new line, on the line's own
  // category and group when editing.
  auto first = [](controls::dropdownlst* list) {
    // Gives the code of the list's first row, or an empty string when the list has no cursor or no
    // rows.
    engine::Table* c = list->cursor();
    if (c == nullptr) return std::string();
    c->goTop();
    return c->eof() ? std::string() : c->trimmed(list->codevalue);
  };
  for (controls::txt* t : {txtamt, txtdisc, txtvalue, txttaxon, txttax, txtcst, txtcstper, txtvatper}) setNumber(t, 0);
  txtdesc->clear();
  txthsn->clear();
  txtcstper->setEnabled(purchase_);
  txtvatper->setEnabled(purchase_);
  if (h_.addmode21) {
    cmbtax->setSeleval(first(cmbtax));
    cmbgroup->setSeleval(first(cmbgroup));
    // Called directly so that the opening category's rates and locks are in place before the user
    // has touched the list.
    categoryChosen();
    return;
  }
  engine::Table& lines = pinv::requiredTable(shell_.session, ctx_.invfll);
  // The line must match both its own key and the document's key. If none does, the boxes keep the
  // zeros set above.
  for (std::uint32_t r : pinv::findRows(lines, "eunq", eunq_)) {
    lines.go(r);
    if (lines.trimmed("unq") != trimmed(h_.unq21)) continue;
    // Kept as the measure for recalculate(): while amount and discount still equal these, the
    // stored tax is left as it is.
    storedAmt_ = lines.number("amt");
    storedDisc_ = lines.number("tdisc");
    cmbtax->setSeleval(lines.trimmed("f_mstcat"));
    cmbgroup->setSeleval(lines.trimmed("f_mgrp"));
    setNumber(txtamt, storedAmt_);
    setNumber(txtdisc, storedDisc_);
    setNumber(txtvalue, storedAmt_ - storedDisc_);
    setNumber(txttax, lines.number("lstamt"));
    setNumber(txttaxon, lines.number("taxon"));
    // A purchase line shows the CST and VAT rates stored with it, since they may have been typed
    // by hand; on the sales side the rate boxes are closed and only a VAT rate is loaded.
    if (purchase_) {
      setNumber(txtcst, lines.number("cstamt"));
      setNumber(txtcstper, lines.number("pcst"));
      setNumber(txtvatper, lines.number("plst"));
    } else {
      setNumber(txtcstper, 0);
      setNumber(txtvatper, gst_ ? lines.number("plst") : lines.number("strate"));
    }
    if (gst_) {
      txtdesc->setText(QString::fromStdString(lines.trimmed("desa")));
      txthsn->setText(QString::fromStdString(lines.trimmed("hsncode")));
      // On a GST sales line the category's present rate replaces the stored one. A line stored at
      // 12 whose category now stands at 18 shows 18, but its tax changes only once the amount
      // does.
      if (!purchase_) setNumber(txtvatper, categoryNumber("strate"));
    }
  }
}

void invshowamtadd::categoryChosen() {
  // An edited purchase line keeps the rates it was stored with; choosing a category then only
  // renews the tax-free handling below.
  if (h_.addmode21 || !purchase_) {
    if (gst_) {
      setNumber(txtvatper, categoryNumber("strate"));
    } else if (const double cst = categoryNumber("cst"); cst != 0) {
      setNumber(txtcstper, cst);
    } else {
      setNumber(txtvatper, categoryNumber("strate"));
    }
  }
  // The rest clears and locks boxes that the GST layout does not show.
  if (gst_) return;
  const bool free = taxFree();
  if (free) {
    setNumber(txtcstper, 0);
    setNumber(txtvatper, 0);
  }
  // A tax-free category closes the discount and tax boxes too. Another category opens them again,
  // but the rates only on a purchase.
  for (controls::txt* t : {txtdisc, txttaxon, txttax, txtcst}) t->setEnabled(!free);
  txtcstper->setEnabled(purchase_ && !free);
  txtvatper->setEnabled(purchase_ && !free);
}

// Works out the figures that follow from the boxes. With amount 1000, discount 100 and VAT 5,
// Value and Tax On become 900.00 and the tax 45.00. With fromTaxOn, Value and Tax On are left
// alone and only the tax is reworked from the Tax On box.
void invshowamtadd::recalculate(bool fromTaxOn) {
  const double amt = numberOf(txtamt), disc = numberOf(txtdisc);
  if (gst_) {
    // Taking 100 per cent of both amounts compares them after the same rounding as the tax itself.
    // An edited line whose amount is unchanged keeps its stored tax; a new line is worked out each
    // time.
    if (h_.addmode21 || pinv::taxAt(amt, 100) != pinv::taxAt(storedAmt_, 100))
      setNumber(txttax, pinv::taxAt(amt, numberOf(txtvatper)));
    return;
  }
  if (!fromTaxOn) {
    // An edited line whose amount and discount stay keeps its stored tax.
    if (!h_.addmode21 && orv::fixedWidth(amt, 12, 2) == orv::fixedWidth(storedAmt_, 12, 2) &&
        orv::fixedWidth(disc, 12, 2) == orv::fixedWidth(storedDisc_, 12, 2))
      return;
    setNumber(txtvalue, amt - disc);
    setNumber(txttaxon, amt - disc);
  }
  const double base = numberOf(txttaxon);
  // Only one tax is worked out: CST when it has a rate, otherwise VAT, where a rate of 0 brings
  // the tax to 0. The other tax amount is not touched here; on purchases ratesLeft() clears it.
  if (numberOf(txtcstper) != 0)
    setNumber(txtcst, pinv::taxAt(base, numberOf(txtcstper)));
  else
    setNumber(txttax, pinv::taxAt(base, numberOf(txtvatper)));
}

// Leaves open only the tax amount whose rate is in force, and clears and closes the other. With
// CST 2 and VAT 0, CST Amt is open and Tax/VAT is 0.00 and closed; with both rates 0, both are
// closed. The tax itself is not worked out here.
void invshowamtadd::ratesLeft() {
  if (!purchase_ || gst_) return;
  if (taxFree()) {
    setNumber(txtcstper, 0);
    setNumber(txtvatper, 0);
  }
  if (numberOf(txtcstper) != 0) {
    txtcst->setEnabled(true);
    setNumber(txttax, 0);
    txttax->setEnabled(false);
  } else if (numberOf(txtvatper) != 0) {
    txttax->setEnabled(true);
    setNumber(txtcst, 0);
    txtcst->setEnabled(false);
  } else {
    setNumber(txttax, 0);
    setNumber(txtcst, 0);
    txttax->setEnabled(false);
    txtcst->setEnabled(false);
  }
}

bool invshowamtadd::save() {
  // Worked out once more from the boxes as they stand, so that the line does not depend on the
  // last box having been left before Save.
  recalculate();
  pinv::AmountLine l;
  l.gst = gst_;
  l.category = trimmed(cmbtax->seleval());
  l.amt = numberOf(txtamt);
  l.lstamt = numberOf(txttax);
  l.group = trimmed(cmbgroup->seleval());
  l.discount = numberOf(txtdisc);
  l.taxon = numberOf(txttaxon);
  l.cstamt = numberOf(txtcst);
  l.plst = numberOf(txtvatper);
  l.pcst = numberOf(txtcstper);
  l.desa = trimmed(txtdesc->text().toStdString());
  l.hsncode = trimmed(txthsn->text().toStdString());
  // An empty key asks for a new line. The add flag has to decide this, because after the first
  // save eunq_ already holds the line just added and would be passed for the next one.
  const pinv::AmountLineResult r = pinv::saveAmountLine(shell_.session, ctx_, h_.unq21,
                                                        h_.addmode21 ? "" : eunq_, l, h_.invItemLimit21);
  if (r.outcome == pinv::AmountLineOutcome::NoCategory) {
    cmbtax->setFocus();
    return false;
  }
  if (r.outcome == pinv::AmountLineOutcome::ZeroAmount) {
    txtamt->setFocus();
    return false;
  }
  if (r.outcome != pinv::AmountLineOutcome::Saved) return false;
  eunq_ = r.eunq;
  // Called after each stored line, so the caller is up to date while this screen stays open for
  // more.
  if (h_.lineSaved) h_.lineSaved(r.eunq);
  if (!h_.addmode21 || r.itemLimitReached) {
    done(QDialog::Accepted);
    return true;
  }
  // The next line: the amounts clear, the category, group and rates stay.
  for (controls::txt* t : {txtamt, txtdisc, txtvalue, txttaxon, txttax}) setNumber(t, 0);
  cmbtax->setFocus();
  return true;
}

// The result is Rejected even when lines were added during this run; those were already reported
// through lineSaved.
void invshowamtadd::exitScreen() { done(QDialog::Rejected); }

// Enters the openers under the screens' names. Each opening builds a fresh screen that lasts only
// for its modal run, so nothing typed carries over to the next one.
void registerAmountLineScreens(DocumentScreens& screens) {
  screens.lineScreens["invshowamtadd"] = [](Shell& shell, const pinv::DocumentContext& c, const LineHandOver& h) {
    invshowamtadd screen(shell, c, h);
    runScreen(shell.session, screen, controls::ScreenSize::Fixed);
  };
  screens.lineScreens["invshowprdrevadd"] = [](Shell& shell, const pinv::DocumentContext& c,
                                               const LineHandOver& h) {
    invshowprdrevadd screen(shell, c, h);
    runScreen(shell.session, screen, controls::ScreenSize::Fixed);
  };
}

}  // namespace orv::forms::inv
