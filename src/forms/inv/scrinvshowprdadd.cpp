// The return lines of notes on the line entry screen: `scrinvshowprdadd`
// (sales return, book SCR) and `pcrinvshowprdadd` (purchase return, PCR).
// They share the general screen's make, model, pack and unit chain and its
// price list; what differs -- the rate worked from the tax-paid rate less
// the price row's SCH and RCV less amounts, a discount per piece, the tax
// texts, the purchase return's VAT and CST percentages, the price rows
// shown -- is here, and the save goes through the line pipeline with the
// return rules (programs/lines/return_lines.h).
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <cmath>
#include <memory>

#include "controls/masters.h"
#include "engine/query.h"
#include "engine/text.h"
#include "forms/inv/invshowprdadd.h"
#include "forms/masters/master_list.h"
#include "lib/rows.h"
#include "programs/lines/line_locks.h"
#include "forms/inv/invshowbchadd.h"
#include "forms/inv/scrinvshowretadd.h"
#include "programs/lines/return_bills.h"
#include "programs/lines/return_lines.h"
#include "programs/notes/money_lines.h"

namespace orv::forms::inv {

namespace pl = programs::lines;
namespace pinv = programs::inv;
namespace pn = programs::notes;
using engine::Value;

namespace {

using engine::trimmed;

engine::Table* tableIn(Session& s, const char* alias) { return s.workspace().byAlias(alias); }

Decimal decimalIn(const controls::txt* box) { return Decimal::ofNumber(box->value().asNumber()); }

// A figure box of the return line: `whole` digits, `decimals` places, no
// minus sign (a quantity, rate or discount of a return is never negative:
// the save makes the quantity negative itself).
void shapeBox(controls::txt* box, int whole, int decimals) {
  box->setDecimals(decimals);
  box->setIntegerDigits(whole);
  QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
    if (text.contains('-')) {
      QString clean = text;
      clean.remove('-');
      box->setText(clean);
    }
  });
}

// A percentage box: 0 to 100 with two decimals; a keystroke that would go
// beyond 100 is refused, the box keeping the text it had.
void percentBox(controls::txt* box) {
  shapeBox(box, 3, 2);
  auto kept = std::make_shared<QString>(box->text());
  QObject::connect(box, &QLineEdit::textChanged, box, [box, kept](const QString& text) {
    const std::optional<Decimal> d = Decimal::parse(text.trimmed().toStdString());
    if (d && *d > Decimal::whole(100)) {
      box->setText(*kept);
      return;
    }
    *kept = text;
  });
}

// A stock figure of the model list: `places` decimals, blank for none.
std::string stockShown(const Decimal& qty, int places) {
  if (qty.isZero()) return "";
  const Decimal r = qty.rounded(places);
  std::string t = r.text();
  // Padded to the places asked, as the list's column shows them.
  const std::size_t dot = t.find('.');
  const int have = dot == std::string::npos ? 0 : static_cast<int>(t.size() - dot - 1);
  if (dot == std::string::npos) t += '.';
  if (have < places) t.append(static_cast<std::size_t>(places - have), '0');
  return t;
}

struct Category {
  bool found = false;
  std::string code, name;
  Decimal strate, cst;
};

Category categoryOf(Session& s, const std::string& product) {
  Category c;
  engine::Table* prd = tableIn(s, "prd");
  if (prd == nullptr || !rows::find(*prd, {{"code", product}}, "code")) return c;
  c.code = prd->trimmed("f_mstcat");
  engine::Table* stc = tableIn(s, "stc");
  if (stc == nullptr || c.code.empty() || !rows::find(*stc, {{"code", c.code}}, "code")) return c;
  c.found = true;
  c.name = stc->trimmed("name");
  c.strate = Decimal::ofStored(stc->record().text("strate"));
  if (stc->hasField("cst")) c.cst = Decimal::ofStored(stc->record().text("cst"));
  return c;
}

}  // namespace

bool invshowprdadd::partyReturn() const { return context_.kind == pinv::DocumentKind::SCR; }

void invshowprdadd::createReturn() {
  const bool party = partyReturn();
  setObjectName(QString::fromStdString(pl::returnLineScreen(context_.kind)));
  setWindowTitle(QString::fromStdString(pl::returnLineCaption(context_.kind)));
  // Qty: five whole digits, whole on a party return, three places on a
  // supplier's; rates and the discount seven whole digits and two places.
  shapeBox(txtqty, 5, party ? 0 : 3);
  for (controls::txt* box : {txtrate, txtnetrate, txtdisc}) shapeBox(box, 7, 2);
  txtamt->setReadOnly(true);
  // "Model": the make's products with their stock in the working branch,
  // five places on a party return, three on a supplier's.
  cmbmodel->source = [this, places = party ? 5 : 3](Session& ss) {
    auto c = std::make_unique<engine::Cursor>(
        std::vector<engine::Field>{{"name", 'C', 40, 0}, {"code", 'C', 9, 0}, {"stock", 'C', 16, 0}}, "cprdmodel");
    const std::string make = trimmed(cmbmake->seleval());
    engine::Table* prd = tableIn(ss, "prd");
    if (prd == nullptr || make.empty()) return c;
    auto found = engine::query::orderBy(
        *prd, [](const engine::Record& r) { return r.text("name"); }, false,
        [make](const engine::Record& r) { return r.trimmed("f_mcmpny") == make; }, {"name", "code"});
    engine::Table* branch = tableIn(ss, "tbrstk");
    for (found->goTop(); !found->eof(); found->skip()) {
      const std::string code = found->trimmed("code");
      Decimal qty;
      if (branch && rows::find(*branch, {{"f_mprd", code}, {"f_mbrnch", ss.globals().branchcode}}, "prd"))
        qty = Decimal::ofStored(branch->record().text("qty"));
      c->appendRecord({{"name", found->trimmed("name")}, {"code", code}, {"stock", stockShown(qty, places)}});
    }
    return c;
  };
  txttaxname = new controls::txt(this, "txttaxname");
  txttaxrate = new controls::txt(this, "txttaxrate");
  for (controls::txt* box : {txttaxname, txttaxrate}) {
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
  }
  txttaxrate->setMaximumWidth(110);
  // The supplier's return: the percentages are typed; the category list
  // shows every category, standing on the product's (or the line's).
  if (!party) {
    percentBox(txtvat);
    percentBox(txtcst);
    txtvat->setReadOnly(false);
    txtcst->setReadOnly(false);
    txtvat->lostevent = [this] {
      const pl::ReturnPercents p = pl::vatLeft({decimalIn(txtvat), decimalIn(txtcst)});
      txtcst->setValue(Value(p.cst.toNumber()));
    };
    txtcst->lostevent = [this] {
      const pl::ReturnPercents p = pl::cstLeft({decimalIn(txtvat), decimalIn(txtcst)});
      txtvat->setValue(Value(p.vat.toNumber()));
    };
    cmbtax->source = [](Session& ss) {
      engine::Table* stc = tableIn(ss, "stc");
      if (stc == nullptr) throw engine::UsageError("table stc (mstcat) is not open");
      return engine::query::orderBy(*stc, [](const engine::Record& r) { return r.text("name"); }, false, {},
                                    {"name", "code"});
    };
    cmbtax->setEnabled(false);
  }
}

void invshowprdadd::buildReturn(QGridLayout* grid) {
  const bool party = partyReturn();
  const auto caption = [this](const std::string& name) -> QLabel* {
    auto it = captions_.find(name);
    return it == captions_.end() ? nullptr : it->second;
  };
  const auto hide = [&](QWidget* w, const char* name) {
    w->setVisible(false);
    w->setEnabled(false);
    if (QLabel* l = caption(name)) l->setVisible(false);
  };
  hide(cmbdisctype, "Disc. Type");
  hide(txtsch, "Scheme");
  hide(cmbschtype, "Sch. Type");
  hide(txtmargin, "Etop Margin");
  hide(txtaddcess, "Additional CESS ");
  chkwarranty->setVisible(false);
  chkwarranty->setEnabled(false);
  // The tax texts where the category list stood.
  QLabel* taxCaption = caption("Tax Type");
  grid->removeWidget(cmbtax);
  auto* texts = new QWidget(this);
  auto* row = new QHBoxLayout(texts);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(txttaxname, 1);
  row->addWidget(txttaxrate);
  grid->addWidget(texts, 0, 3);
  if (party) {
    hide(txtcst, "CST %");
    hide(txtvat, "VAT %");
    cmbtax->setVisible(false);
  } else {
    if (taxCaption) taxCaption->setText("Tax");
    auto* label = new QLabel("Tax Category", this);
    label->setBuddy(cmbtax);
    grid->addWidget(label, 8, 0);
    grid->addWidget(cmbtax, 8, 1);
    // VAT first, as the supplier's bill gives it.
    grid->removeWidget(txtvat);
    grid->removeWidget(txtcst);
    if (QLabel* l = caption("VAT %")) {
      grid->removeWidget(l);
      grid->addWidget(l, 7, 0);
    }
    if (QLabel* l = caption("CST %")) {
      grid->removeWidget(l);
      grid->addWidget(l, 7, 2);
    }
    grid->addWidget(txtvat, 7, 1);
    grid->addWidget(txtcst, 7, 3);
    setTabOrder(txtdisc, txtvat);
    setTabOrder(txtvat, txtcst);
  }
}

void invshowprdadd::returnStart() {
  Session& s = shell_.session;
  // The make and model of the line selected in the note's list, else of
  // the note's last line (by key): never another document's.
  std::string make, model;
  if (engine::Table* lines = tableIn(s, context_.invfll.c_str())) {
    const std::string listed = trimmed(call_.listLine);
    if (!listed.empty() && rows::find(*lines, {{"eunq", listed}, {"unq", call_.unq21}}, "eunq")) {
      make = lines->trimmed("f_mcmpny");
      model = lines->trimmed("f_mprd");
    } else {
      std::string last;
      for (std::uint32_t r : rows::findAll(*lines, {{"unq", call_.unq21}}, "unq")) {
        lines->go(r);
        if (lines->trimmed("eunq") > last) {
          last = lines->trimmed("eunq");
          make = lines->trimmed("f_mcmpny");
          model = lines->trimmed("f_mprd");
        }
      }
    }
  }
  cmbmake->setSelevalNew(make);
  makeLeft();
  cmbmodel->setSelevalNew(model);
  modelChanged();
  modelLeft();
  returnUnitLeft();
}

void invshowprdadd::loadEditedReturn() {
  Session& s = shell_.session;
  engine::Table& lines = pl::requireTable(s, context_.invfll);
  if (!rows::find(lines, {{"eunq", call_.eunq21}}, "eunq")) return;
  const engine::Record r = lines.record();
  const Decimal qty = Decimal::ofStored(r.text("qty"));
  txtqty->setValue(Value((qty.negative() ? -qty : qty).toNumber()));
  txtdisc->setValue(Value(pl::discountPerPiece(Amount::ofStored(r.text("damt")), qty).toNumber()));
  schLess_ = partyReturn() ? Decimal::ofStored(r.text("schless")) : Decimal();
  rcvLess_ = partyReturn() ? Decimal::ofStored(r.text("rcvless")) : Decimal();
  returnTaxShown();
}

void invshowprdadd::returnTaxShown() {
  const Category c = categoryOf(shell_.session, priceProduct_);
  const pl::TaxTexts t = pl::returnTaxTexts(c.found, c.code, c.name, c.strate, c.cst);
  txttaxname->setText(QString::fromStdString(t.name));
  txttaxrate->setText(QString::fromStdString(t.rate));
  if (!partyReturn()) {
    cmbtax->setSourcetype(3);
    // Add mode stands on the product's category, edit mode on the line's.
    std::string shown = c.code;
    if (!call_.addmode21 && priceProduct_ == storedProduct_)
      if (engine::Table* lines = tableIn(shell_.session, context_.invfll.c_str());
          lines && rows::find(*lines, {{"eunq", call_.eunq21}}, "eunq"))
        shown = lines->trimmed("f_mstcat");
    cmbtax->setSeleval(shown);
  }
}

void invshowprdadd::returnUnitLeft() {
  if (partyReturn()) return;
  const Category c = categoryOf(shell_.session, priceProduct_);
  const pl::ReturnPercents p =
      pl::percentsOnUnitLeft(call_.addmode21, c.code, c.strate, c.cst, {decimalIn(txtvat), decimalIn(txtcst)});
  txtvat->setValue(Value(p.vat.toNumber()));
  txtcst->setValue(Value(p.cst.toNumber()));
  if (call_.addmode21) returnRateAgain();
}

void invshowprdadd::returnRateAgain() {
  const Category c = categoryOf(shell_.session, priceProduct_);
  const Decimal rate =
      pl::returnRate(decimalIn(txtnetrate), c.code, c.strate, schLess_, rcvLess_, decimalIn(txtrate));
  txtrate->setValue(Value(rate.toNumber()));
  amountAgain();
}

void invshowprdadd::returnPriceApplied(const pl::PriceRow& row) {
  if (partyReturn()) {
    txtnetrate->setValue(Value(row.svatpaid));
    schLess_ = Decimal::ofNumber(row.schless);
    rcvLess_ = Decimal::ofNumber(row.rcvless);
  } else {
    txtnetrate->setValue(Value(row.pvatpaid));
    schLess_ = rcvLess_ = Decimal();
  }
  txtrate->setValue(Value(row.netprice));
  returnRateAgain();
}

std::vector<pl::PriceRow> invshowprdadd::shownPrices() const {
  if ((variant_ == LineVariant::Return || medicalReturn()) && partyReturn())
    return pl::productPriceRows(shell_.session, priceProduct_);
  return pl::priceRows(shell_.session, priceProduct_, pricePack_);
}

bool invshowprdadd::saveReturn() {
  Session& s = shell_.session;
  pl::LineHandOffs handOffs;
  handOffs.totals = pn::storedFooterTotals;
  // The serial list of a serial-kept product, then on a party return the
  // link to the sales bill it returns.
  handOffs.serials = [this](Session&, const pinv::DocumentContext& c, std::string_view unq, std::string_view eunq,
                            int expected) {
    SerialPickCall pick;
    pick.unq21 = std::string(unq);
    pick.eunq21 = std::string(eunq);
    pick.prd21 = priceProduct_;
    pick.nos21 = expected;
    openscrinvshowbchadd(shell_, c, pick);
  };
  handOffs.billLink = [this](Session& ss, const pinv::DocumentContext& c, std::string_view unq, std::string_view eunq,
                             std::string_view product) {
    openscrinvshowretadd(shell_, c,
                         {std::string(unq), std::string(eunq), std::string(product), pl::noteParty(ss, c, unq)});
  };
  const pl::LineMode mode = call_.addmode21 ? pl::LineMode::Add : pl::LineMode::Edit;
  // An edit of a line linked to a bill takes back no more than the bill
  // has left.
  if (partyReturn() && !call_.addmode21) {
    const std::string refusal = pl::linkedReturnRefusal(s, context_, call_.unq21, call_.eunq21, entry());
    if (!refusal.empty()) {
      s.ui().message(refusal, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
      focusOn("Qty");
      return false;
    }
  }
  const pl::LineSaveResult r =
      pl::saveLine(s, context_, call_.unq21, entry(), mode, call_.eunq21, pl::returnLineRules(context_.kind), handOffs);
  if (!r.saved) {
    focusOn(r.focus);
    return false;
  }
  savedEunq_ = r.eunq;
  if (call_.lineSaved) call_.lineSaved(r.eunq);
  if (!call_.addmode21) {
    accept();
    return true;
  }
  // The next line: make and model stay, the figures start again (the
  // supplier's percentages are kept).
  for (controls::txt* box : {txtamt, txtnetrate, txtqty, txtrate, txtdisc}) box->setValue(Value(0.0));
  schLess_ = rcvLess_ = Decimal();
  loadPrices();
  cmbmake->setFocus();
  return true;
}

void openscrinvshowprdadd(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  invshowprdadd screen(shell, context, call, nullptr, LineVariant::Return);
  masters::runModal(shell.session, screen);
}

void openpcrinvshowprdadd(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  invshowprdadd screen(shell, context, call, nullptr, LineVariant::Return);
  masters::runModal(shell.session, screen);
}

void registerReturnLineScreens(DocumentScreens& screens) {
  screens.lineScreens[pl::returnLineScreen(pinv::DocumentKind::SCR)] = &openscrinvshowprdadd;
  screens.lineScreens[pl::returnLineScreen(pinv::DocumentKind::PCR)] = &openpcrinvshowprdadd;
}

}  // namespace orv::forms::inv
