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
using line_parts::boxValue;
using line_parts::productCategory;
using line_parts::returnFigureBox;
using line_parts::tableOr;

namespace {

using engine::trimmed;

// A percentage box: 0 to 100 with two decimals; a keystroke that would go
// beyond 100 is refused, the box keeping the text it had.
void percentBox(controls::txt* box) {
  returnFigureBox(box, 3, 2);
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

}  // namespace

bool invshowprdadd::partyReturn() const { return context_.kind == pinv::DocumentKind::SCR; }

void invshowprdadd::createReturn() {
  const bool party = partyReturn();
  setObjectName(QString::fromStdString(pl::returnLineScreen(context_.kind)));
  setWindowTitle(QString::fromStdString(pl::returnLineCaption(context_.kind)));
  // Qty: five whole digits, whole on a party return, three places on a
  // supplier's; rates and the discount seven whole digits and two places.
  returnFigureBox(txtqty, 5, party ? 0 : 3);
  for (controls::txt* box : {txtrate, txtnetrate, txtdisc}) returnFigureBox(box, 7, 2);
  txtamt->setReadOnly(true);
  // "Model": the make's products with their stock in the working branch,
  // five places on a party return, three on a supplier's.
  cmbmodel->source = [this, places = party ? 5 : 3](Session& ss) {
    auto c = std::make_unique<engine::Cursor>(
        std::vector<engine::Field>{{"name", 'C', 40, 0}, {"code", 'C', 9, 0}, {"stock", 'C', 16, 0}}, "cprdmodel");
    const std::string make = trimmed(cmbmake->seleval());
    engine::Table* prd = tableOr(ss, "prd");
    if (prd == nullptr || make.empty()) return c;
    auto found = engine::query::orderBy(
        *prd, [](const engine::Record& r) { return r.text("name"); }, false,
        [make](const engine::Record& r) { return r.trimmed("f_mcmpny") == make; }, {"name", "code"});
    engine::Table* branch = tableOr(ss, "tbrstk");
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
      const pl::ReturnPercents p = pl::vatLeft({boxValue(txtvat), boxValue(txtcst)});
      txtcst->setValue(Value(p.cst.toNumber()));
    };
    txtcst->lostevent = [this] {
      const pl::ReturnPercents p = pl::cstLeft({boxValue(txtvat), boxValue(txtcst)});
      txtvat->setValue(Value(p.vat.toNumber()));
    };
    cmbtax->source = [](Session& ss) {
      engine::Table* stc = tableOr(ss, "stc");
      if (stc == nullptr) throw engine::UsageError("table stc (mstcat) is not open");
      return engine::query::orderBy(*stc, [](const engine::Record& r) { return r.text("name"); }, false, {},
                                    {"name", "code"});
    };
    cmbtax->setEnabled(false);
  }
}

void invshowprdadd::buildReturn(QGridLayout* grid) {
  const bool party = partyReturn();
  hideCaptioned(cmbdisctype, "Disc. Type");
  hideCaptioned(txtsch, "Scheme");
  hideCaptioned(cmbschtype, "Sch. Type");
  hideCaptioned(txtmargin, "Etop Margin");
  hideCaptioned(txtaddcess, "Additional CESS ");
  chkwarranty->setVisible(false);
  chkwarranty->setEnabled(false);
  // The tax texts where the category list stood.
  QLabel* taxCaption = captionOf("Tax Type");
  grid->removeWidget(cmbtax);
  taxTextsOnTop(grid);
  if (party) {
    hideCaptioned(txtcst, "CST %");
    hideCaptioned(txtvat, "VAT %");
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
    if (QLabel* l = captionOf("VAT %")) {
      grid->removeWidget(l);
      grid->addWidget(l, 7, 0);
    }
    if (QLabel* l = captionOf("CST %")) {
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
  const auto [make, model] = listedOrLastLine();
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
  const line_parts::ProductCategory c = productCategory(shell_.session, priceProduct_);
  const pl::TaxTexts t = pl::returnTaxTexts(c.found, c.code, c.name, c.strate, c.cst);
  txttaxname->setText(QString::fromStdString(t.name));
  txttaxrate->setText(QString::fromStdString(t.rate));
  if (!partyReturn()) {
    cmbtax->setSourcetype(3);
    // Add mode stands on the product's category, edit mode on the line's.
    std::string shown = c.code;
    if (!call_.addmode21 && priceProduct_ == storedProduct_)
      if (engine::Table* lines = tableOr(shell_.session, context_.invfll.c_str());
          lines && rows::find(*lines, {{"eunq", call_.eunq21}}, "eunq"))
        shown = lines->trimmed("f_mstcat");
    cmbtax->setSeleval(shown);
  }
}

void invshowprdadd::returnUnitLeft() {
  if (partyReturn()) return;
  const line_parts::ProductCategory c = productCategory(shell_.session, priceProduct_);
  const pl::ReturnPercents p =
      pl::percentsOnUnitLeft(call_.addmode21, c.code, c.strate, c.cst, {boxValue(txtvat), boxValue(txtcst)});
  txtvat->setValue(Value(p.vat.toNumber()));
  txtcst->setValue(Value(p.cst.toNumber()));
  if (call_.addmode21) returnRateAgain();
}

void invshowprdadd::returnRateAgain() {
  const line_parts::ProductCategory c = productCategory(shell_.session, priceProduct_);
  const Decimal rate =
      pl::returnRate(boxValue(txtnetrate), c.code, c.strate, schLess_, rcvLess_, boxValue(txtrate));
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
  pl::LineHandOffs handOffs = returnHandOffs();
  // The serial list of a serial-kept product.
  handOffs.serials = [this](Session&, const pinv::DocumentContext& c, std::string_view unq, std::string_view eunq,
                            int expected) {
    SerialPickCall pick;
    pick.unq21 = std::string(unq);
    pick.eunq21 = std::string(eunq);
    pick.prd21 = priceProduct_;
    pick.nos21 = expected;
    openscrinvshowbchadd(shell_, c, pick);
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
  // The bill returned, chosen before anything is written.
  pl::LineEntry e = entry();
  pickBillBeforeSave(e, handOffs);
  const pl::LineSaveResult r =
      pl::saveLine(s, context_, call_.unq21, e, mode, call_.eunq21, pl::returnLineRules(context_.kind), handOffs);
  if (bool closed = false; !lineSavedHere(r, closed) || closed) return r.saved;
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
