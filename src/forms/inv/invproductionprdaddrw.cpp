/*
 * Runs the raw-row dialog on top of the shared line screen: the constructor fills the controls,
 * productLeft proposes amounts, and save hands input() to saveRawRow. The finished line's key is
 * fixed for the life of the dialog. The stored row's key goes back to the entry screen through its
 * public invseunq, so the entry's refresh can select that row.
 */
#include "forms/inv/invproductionprdaddrw.h"

#include "engine/text.h"
#include "forms/inv/invproductionshowadd.h"
#include "forms/inv/line_screen_parts.h"
#include "lib/rows.h"

namespace orv::forms::inv {

namespace pp = programs::production;
using engine::trimmed;

namespace {

// Gives 0 for a blank product, an unknown one or a missing prd table, so 0 means that no pack is
// known.
long packOf(Session& s, const std::string& product) {
  engine::Table* prd = line_parts::tableOr(s, "prd");
  if (prd == nullptr || product.empty()) return 0;
  rows::orderBy(*prd, "code");
  return rows::find(*prd, {{"code", product}}, "code") ? static_cast<long>(prd->number("strppk")) : 0;
}

}  // namespace

invproductionprdaddrw::invproductionprdaddrw(Shell& shell, invproductionshowadd& entry, const std::string& eunq21,
                                             const std::string& seunq21, bool addmode21, QWidget* parent)
    : ProductionLineScreen(shell, entry, "INVPRODUCTIONPRDADDRW.SCX", false, parent),
      eunq_(eunq21),
      seunq_(addmode21 ? std::string() : seunq21),
      addmode_(addmode21) {
  setObjectName("invproductionprdaddrw");
  connect(cmdsave, &QPushButton::clicked, this, [this] { save(); });
  Session& s = shell.session;
  if (addmode_) {
    // The product of the raw row added last, of any receipt.
    std::string last, lastKey;
    if (engine::Table* raw = line_parts::tableOr(s, "tsopl")) {
      const std::string order = raw->order();
      raw->setOrder("");
      // The greatest seunq, compared as text, wins whatever order the rows come in; a blank key
      // never beats the blank starting value.
      for (raw->goTop(); !raw->eof(); raw->skip())
        if (raw->trimmed("seunq") > lastKey) {
          lastKey = raw->trimmed("seunq");
          last = raw->trimmed("f_mprd");
        }
      raw->setOrder(order);
    }
    cmbproduct->setSelevalNew(last);
    productChanged();
  } else {
    for (const pp::RawRow& r : pp::rawRows(s, entry.unq(), eunq_))
      if (r.seunq == seunq_) showStored(r.product, r.batchCode, r.pack, r.unit, r.pqty, r.pqtyf);
  }
  cmbproduct->setFocus();
}

void invproductionprdaddrw::productLeft() {
  if (!addmode_) return;
  Session& s = shell_.session;
  for (const pp::FinishedLine& l : pp::finishedLines(s, entry_.unq()))
    if (l.eunq == eunq_) {
      line_parts::putFigure(txtqty, l.pqty);
      line_parts::putFigure(txtloose, pp::proposedLoose(l.pqtyf, packOf(s, l.product),
                                                        packOf(s, trimmed(cmbproduct->seleval()))));
    }
}

bool invproductionprdaddrw::save() {
  Session& s = shell_.session;
  const pp::LineSave saved = pp::saveRawRow(s, entry_.context(), entry_.unq(), eunq_, seunq_, input());
  if (saved.outcome != pp::Outcome::Done) {
    focusOn(saved.field);
    return false;
  }
  // The key must be set before refreshRaw, which looks it up to choose the selected row. In add
  // mode seunq_ itself stays blank, so the next save makes another new row.
  entry_.invseunq = saved.key;
  entry_.refreshRaw();
  entry_.cmdCalc();
  if (!addmode_) {
    accept();
    return true;
  }
  // Ready for the next material of the same line.
  line_parts::putFigure(txtqty, Decimal());
  line_parts::putFigure(txtloose, Decimal());
  cmbproduct->refresh();
  cmbproduct->setFocus();
  return true;
}

}  // namespace orv::forms::inv
