// The medical and weight variants of the line entry (invshowprdadd.h): the
// controls they add to the shared lists and figures, and what they do when
// the lists are left, a line is opened, saved or cleared.
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <cmath>

#include "controls/masters.h"
#include "engine/query.h"
#include "engine/text.h"
#include "forms/inv/invshowprdadd.h"
#include "programs/lines/medical_returns.h"
#include "programs/lines/return_lines.h"
#include "forms/masters/master_list.h"
#include "lib/rows.h"
#include "programs/inv/due_challan.h"
#include "programs/lines/line_history.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/line_prices.h"
#include "programs/lines/line_trades.h"

namespace orv::forms::inv {

namespace pl = programs::lines;
namespace pinv = programs::inv;
using engine::trimmed;
using engine::Value;

namespace {

// The result can be null; the callers here test it before use.
engine::Table* tableAt(Session& s, const char* alias) { return s.workspace().byAlias(alias); }

double numberOf(const controls::txt* box) { return box->value().asNumber(); }

// A figure right-aligned in `width` with `decimals` places, as the lists show it.
std::string column(double value, int width, int decimals) {
  // The text is padded on the left and not cut when it is longer: 12.5 in width 12 with 4 places
  // becomes five blanks and "12.5000".
  QString text = QString::number(value, 'f', decimals);
  return text.rightJustified(width, ' ').toStdString();
}

controls::txt* figureBox(QWidget* parent, const char* name, int decimals, int wholeDigits) {
  auto* box = new controls::txt(parent, name, controls::txt::Kind::Number);
  box->setDecimals(decimals);
  box->setIntegerDigits(wholeDigits);
  box->setValue(Value(0.0));
  // Quantities and weights are never negative: a minus is refused as typed.
  QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
    // textEdited fires for typing but not for setText(), so writing the cleaned text back does not
    // call this handler again.
    if (text.contains('-')) {
      QString clean = text;
      clean.remove('-');
      box->setText(clean);
    }
  });
  return box;
}

// The grid's figure of one cell: its text read as a number that fits the
// field (`whole` digits before the point), never negative; 0 otherwise.
Decimal cellFigure(const QTableWidgetItem* item, int whole) {
  // A missing cell, text that is no number, a negative figure and one that is too large all count
  // as 0, so the totals never meet an invalid value.
  if (item == nullptr) return Decimal();
  const std::optional<Decimal> d = Decimal::parse(item->text().toStdString());
  if (!d || d->negative()) return Decimal();
  // The limit is ten to the power of `whole`. With 7 digits, 9999999.99 passes and 10000000 is
  // refused.
  Decimal limit = Decimal::whole(1);
  for (int i = 0; i < whole; ++i) limit = limit * Decimal::whole(10);
  return *d < limit ? *d : Decimal();
}

constexpr int kGridRows = 100;

}  // namespace

// The general rules stand after the switch, so they also serve as the result for a value that no
// case handles.
pl::LineVariantRules invshowprdadd::rules() const {
  switch (variant_) {
    case LineVariant::Medical: return pl::medicalLineRules();
    case LineVariant::Weight: return pl::weightLineRules(context_);
    case LineVariant::Return: return pl::returnLineRules(context_.kind);
    case LineVariant::MedicalReturn: return pl::medicalReturnLineRules(context_.kind);
    case LineVariant::General: break;
  }
  return pl::generalLineRules();
}

// Returns an empty string when the table, the field or the header record is missing;
// challanCheck() relies on this to treat the document as having no salesman.
std::string invshowprdadd::headerField(const char* field) const {
  engine::Table* header = tableAt(shell_.session, context_.invflh.c_str());
  if (header == nullptr || !header->hasField(field) || !rows::find(*header, {{"unq", call_.unq21}}, "unq")) return "";
  return header->trimmed(field);
}

// Each read of the source collects the batches of the product and pack currently selected, adds
// the prices of each batch's rate record, and numbers the rows after sorting them. The list must
// therefore be read again whenever either selection changes.
void invshowprdadd::createBatchList() {
  cmbbatch = new controls::dropdownlst(this, "cmbbatch");
  cmbbatch->source = [this](Session& ss) {
    auto c = std::make_unique<engine::Cursor>(
        std::vector<engine::Field>{{"batch", 'C', 30, 0}, {"stock", 'C', 12, 0}, {"expiry", 'C', 7, 0},
                                   {"mrp", 'C', 12, 0}, {"pvr", 'C', 12, 0}, {"sprice", 'C', 12, 0},
                                   {"sprice2", 'C', 12, 0}, {"code", 'C', 9, 0}, {"order", 'C', 60, 0}},
        "cprdbatch");
    const std::string product = trimmed(cmbmodel->seleval()), pack = trimmed(cmbpack->seleval());
    // Leaves the pack in the session for the batch master, which can be opened from this list.
    controls::masterHandover(ss).pkcode21 = pack;
    engine::Table* batches = tableAt(ss, "BATCH");
    engine::Table* prices = tableAt(ss, "rate");
    // Without a product the list is simply empty.
    if (batches == nullptr || product.empty()) return c;
    struct Row {
      double stock;
      std::string batch;
      std::vector<std::pair<std::string, Value>> values;
    };
    std::vector<Row> found;
    for (std::uint32_t r : rows::findAll(*batches, {{"f_mprd", product}, {"f_mpack", pack}})) {
      batches->go(r);
      const double stock = batches->number("qty");
      double mrp = 0, pvr = 0, sprice = 0, sprice2 = 0;
      // A batch that names no rate record, or one that is not found, is still listed, with zero
      // prices.
      if (prices && !batches->trimmed("f_mrate").empty() &&
          rows::find(*prices, {{"code", batches->trimmed("f_mrate")}}, "code")) {
        mrp = prices->number("mrp");
        pvr = prices->number("pvr");
        sprice = prices->number("sprice");
        sprice2 = prices->hasField("sprice2") ? prices->number("sprice2") : 0;
      }
      const std::string expiry = batches->trimmed("expiry");
      // An eight-character date gives month and year: "20270331" becomes "03/2027". Any other
      // length shows a blank.
      const std::string month = expiry.size() == 8 ? expiry.substr(4, 2) + "/" + expiry.substr(0, 4) : "";
      const std::string text = std::string(engine::trim(batches->record().text("batch")));
      found.push_back({stock, text,
                       {{"batch", text}, {"stock", column(stock, 12, 5)}, {"expiry", month},
                        {"mrp", column(mrp, 12, 4)}, {"pvr", column(pvr, 12, 4)}, {"sprice", column(sprice, 12, 4)},
                        {"sprice2", column(sprice2, 12, 4)}, {"code", batches->trimmed("code")}}});
    }
    // The largest stock first, then by batch text.
    std::stable_sort(found.begin(), found.end(), [](const Row& a, const Row& b) {
      // Stock is compared first and the batch text decides ties: stocks 5, 20 and 5 with texts B,
      // C and A come out as C, A, B.
      return a.stock != b.stock ? a.stock > b.stock : a.batch < b.batch;
    });
    int n = 0;
    for (Row& r : found) {
      char order[16];
      // The list sorts on this field as text, so the position is padded with zeros; "000009" then
      // stays before "000010", which plain digits would reverse.
      std::snprintf(order, sizeof order, "%06d", n++);
      r.values.push_back({"order", std::string(order)});
      c->appendRecord(r.values);
    }
    return c;
  };
  cmbbatch->ialias = "cprdbatch";
  cmbbatch->iorder = "order";
  cmbbatch->dispvalue = "batch";
  // The seven fields up to "sprice2" are the columns; "code" and "order" come after them and serve
  // selection and sorting.
  cmbbatch->cols = 7;
  cmbbatch->colwidth = "140,90,60,80,80,80,80";
  cmbbatch->setMinimumWidth(260);
}

// Creates the extra controls before buildVariant() places them. The medical branch returns early,
// and what follows it belongs to the weight screen.
void invshowprdadd::createVariant() {
  txtqty->setIntegerDigits(6);
  connect(txtqty, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (text.contains('-')) {
      QString clean = text;
      clean.remove('-');
      txtqty->setText(clean);
    }
  });
  if (variant_ == LineVariant::Medical) {
    setObjectName("invshowprdaddmd");
    // The free goods box (made after "Qty"): six whole digits, never negative.
    txtqtyf->setIntegerDigits(6);
    connect(txtqtyf, &QLineEdit::textEdited, this, [this](const QString& text) {
      if (text.contains('-')) {
        QString clean = text;
        clean.remove('-');
        txtqtyf->setText(clean);
      }
    });
    txtmrp = figureBox(this, "txtmrp", 4, 10);
    // The figure comes from the batch's rate record or the stored line and is not typed, so the
    // box is kept out of the focus order too.
    txtmrp->setReadOnly(true);
    txtmrp->setFocusPolicy(Qt::NoFocus);
    lblolddetails = new QLabel(this);
    lblolddetails->setObjectName("lblOldDetails");
    // Stays hidden until variantPackLeft() has a text for it.
    lblolddetails->setVisible(false);
    leaving_.push_back({cmbbatch, [this] { batchLeft(); }});
    // F2/F3 in the list: the batch master entry.
    cmbbatch->Text1->installEventFilter(this);
    return;
  }

  setObjectName("invshowprdaddwt");
  txtunitwt = figureBox(this, "txtunitwt", 3, 4);
  txtweight = figureBox(this, "txtweight", 3, 6);
  lbllastcost = new QLabel(this);
  lbllastcost->setObjectName("LASTCOST");
  // Leaving any of the three boxes works out the weight again before the amount, because quantity
  // and unit weight both feed it.
  for (controls::txt* b : {txtqty, txtunitwt, txtweight}) b->lostevent = [this] { weightAgain(); };
  wtdtl = new QTableWidget(kGridRows, 2, this);
  wtdtl->setObjectName("wtdtl");
  wtdtl->setHorizontalHeaderLabels({"Weight", "Pcs"});
  wtdtl->verticalHeader()->setDefaultSectionSize(22);
  wtdtl->setColumnWidth(0, 90);
  wtdtl->setColumnWidth(1, 70);
  wtdtl->setFixedWidth(210);
  wtdtl->setTabKeyNavigation(false);
  // The grid exists on every weight line but is hidden on other kinds of document. piecesAgain()
  // and variantEntry() test that hidden state, so it also decides whether pieces take part in the
  // line.
  const bool shown = context_.kind == pinv::DocumentKind::SLI || context_.kind == pinv::DocumentKind::PUR;
  wtdtl->setVisible(shown);
  wtdtl->setEnabled(shown);
  setPieces({});
  // Moving to another cell is the moment an entered figure reaches the quantity and weight boxes.
  connect(wtdtl, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { piecesAgain(); });
  connect(wtdtl, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    // A figure outside its field or negative is refused at the cell.
    const int whole = item->column() == 0 ? 9 : 7;
    const Decimal d = cellFigure(item, whole);
    const QString shownText = QString::fromStdString(d.rounded(item->column() == 0 ? 3 : 2).text());
    // The text is rewritten only when it does not parse to the accepted figure: "-5" and "abc"
    // become zero, while "2.5" is left as typed.
    if (Decimal::parse(item->text().toStdString()) != std::optional<Decimal>(d)) {
      // Without the block, setText() would raise itemChanged again from within its own handler.
      QSignalBlocker block(wtdtl);
      item->setText(shownText);
    }
  });
  // Ctrl+W: into the grid, and from it back to "Qty".
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this, [this] {
    if (wtdtl->isHidden()) return;
    // While a cell is being edited the focus belongs to an editor inside the table, so the
    // children have to be tested as well as the table itself.
    if (wtdtl->hasFocus() || wtdtl->isAncestorOf(QApplication::focusWidget())) {
      // The last figures are totalled before the focus moves, so the quantity box already shows
      // the sum when the user arrives there.
      piecesAgain();
      txtqty->setFocus(Qt::ShortcutFocusReason);
    } else {
      wtdtl->setFocus(Qt::ShortcutFocusReason);
      if (wtdtl->currentRow() < 0) wtdtl->setCurrentCell(0, 0);
    }
  });
}

// Rearranges captions and boxes that the shared screen has already created, hiding those the
// variant does not use. `row` is the first free row for the weight controls; the medical branch
// uses fixed rows instead.
void invshowprdadd::buildVariant(QGridLayout* grid, int row, QVBoxLayout*) {
  if (QLabel* l = captionOf("Model")) l->setText("Product");
  hideCaptioned(txtmargin, "Etop Margin");
  hideCaptioned(txtaddcess, "Additional CESS ");
  chkwarranty->setVisible(false);
  chkwarranty->setEnabled(false);

  if (variant_ == LineVariant::Medical) {
    hideCaptioned(txtnetrate, "Vat Paid Rate");
    // The batch and its MRP under the pack, the free goods beside the
    // quantity, the figures below them.
    const std::string word = trimmed(shell_.company.LBL_SERIAL).empty() ? "Batch" : trimmed(shell_.company.LBL_SERIAL);
    // The caption may be the company's own word, so the same variable is needed to find the label
    // again on the next line.
    placeCaptioned(grid, word, cmbbatch, 3, 0);
    captionOf(word)->setObjectName("lblSerial");
    placeCaptioned(grid, "MRP", txtmrp, 3, 2);
    placeCaptioned(grid, "Qty", txtqty, 4, 0);
    placeCaptioned(grid, "Free Goods", txtqtyf, 4, 2);
    placeCaptioned(grid, "Rate", txtrate, 5, 0);
    placeCaptioned(grid, "Amount", txtamt, 5, 2);
    placeCaptioned(grid, "Disc.", txtdisc, 6, 0);
    placeCaptioned(grid, "Disc. Type", cmbdisctype, 6, 2);
    placeCaptioned(grid, "Scheme", txtsch, 7, 0);
    placeCaptioned(grid, "Sch. Type", cmbschtype, 7, 2);
    placeCaptioned(grid, "CST %", txtcst, 8, 0);
    placeCaptioned(grid, "VAT %", txtvat, 8, 2);
    grid->addWidget(lblolddetails, 9, 0, 1, 4);
    return;
  }

  if (QLabel* l = captionOf("Vat Paid Rate")) l->setText("GST Paid Rate");
  hideCaptioned(txtcst, "CST %");
  hideCaptioned(txtvat, "VAT %");
  placeCaptioned(grid, "Unit.Wt", txtunitwt, row, 0);
  placeCaptioned(grid, "Weight", txtweight, row, 2);
  grid->addWidget(lbllastcost, row + 1, 0, 1, 4);
  // The span covers the two rows added here as well: with row 8 the weights stand in row 8, the
  // last cost in row 9, and the grid reaches from row 0 to 9.
  grid->addWidget(wtdtl, 0, 4, row + 2, 1);
}

// Returns one entry for each grid row, blank ones included. The entry holds pieces first and
// weight second, the reverse of the column order.
std::vector<pl::PieceWeight> invshowprdadd::pieces() const {
  std::vector<pl::PieceWeight> out;
  if (wtdtl == nullptr) return out;
  for (int r = 0; r < wtdtl->rowCount(); ++r)
    out.push_back({cellFigure(wtdtl->item(r, 1), 7), cellFigure(wtdtl->item(r, 0), 9)});
  return out;
}

void invshowprdadd::setPieces(const std::vector<pl::PieceWeight>& rows) {
  if (wtdtl == nullptr) return;
  // Filling the cells must not run the cell check or the totals, which would overwrite quantity
  // and weight halfway through.
  QSignalBlocker block(wtdtl);
  // A new line: 100 blank rows; a stored one: its rows, then blank ones up
  // to row 101 (none past 100 stored rows).
  wtdtl->setRowCount(rows.empty() ? kGridRows : std::max<int>(kGridRows + 1, static_cast<int>(rows.size())));
  for (int r = 0; r < wtdtl->rowCount(); ++r) {
    const bool stored = r < static_cast<int>(rows.size());
    // A blank row carries 1 piece and no weight, so typing just a weight describes a single piece.
    const pl::PieceWeight p = stored ? rows[static_cast<std::size_t>(r)] : pl::PieceWeight{Decimal::whole(1), Decimal()};
    // The table owns its items; putting in a new one deletes the one it replaces, so a refill
    // needs no clearing first.
    wtdtl->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(p.weight.rounded(3).text())));
    wtdtl->setItem(r, 1, new QTableWidgetItem(QString::fromStdString(p.pcs.rounded(2).text())));
    wtdtl->item(r, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    wtdtl->item(r, 1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
}

// Carries the grid's totals into the quantity and weight boxes. It goes straight to amountAgain()
// and not through weightAgain(), which would derive the weight again from the unit weight.
void invshowprdadd::piecesAgain() {
  if (wtdtl == nullptr || wtdtl->isHidden()) return;
  const pl::PieceTotals t = pl::pieceTotals(pieces());
  if (t.weight.isZero() && t.qty.isZero()) return;  // an empty grid leaves the boxes as typed
  txtqty->setValue(Value(t.qty.toNumber()));
  txtweight->setValue(Value(t.weight.toNumber()));
  amountAgain();
}

// The weight now in the box is passed along with the quantity and unit weight, so lineWeight() can
// take it into account. The quantity goes in without its sign.
void invshowprdadd::weightAgain() {
  if (txtweight != nullptr)
    txtweight->setValue(Value(pl::lineWeight(Decimal::ofNumber(std::fabs(numberOf(txtqty))),
                                             Decimal::ofNumber(numberOf(txtunitwt)), Decimal::ofNumber(numberOf(txtweight)))
                                  .toNumber()));
  amountAgain();
}

// The batch list is filled for the selected product and pack, so those must already hold the
// stored line's values when this runs.
void invshowprdadd::loadEditedVariant() {
  Session& s = shell_.session;
  engine::Table& lines = pl::requireTable(s, context_.invfll);
  if (!rows::find(lines, {{"eunq", call_.eunq21}}, "eunq")) return;
  if (variant_ == LineVariant::Medical) {
    storedBatch_ = lines.trimmed("f_mbatch");
    txtqtyf->setValue(Value(std::fabs(lines.number("qtyf"))));
    txtmrp->setValue(Value(std::fabs(lines.number("mrp"))));
    cmbbatch->setSourcetype(3);
    cmbbatch->setSeleval(storedBatch_);
    // If the batch record is gone, the label repeats the stock figure held from before.
    if (engine::Table* b = tableAt(s, "BATCH"); b && rows::find(*b, {{"code", storedBatch_}}, "code"))
      stockFigure_ = b->number("qty");
    lblstock->setText(QString::fromStdString("Stock : " + QString::number(stockFigure_, 'f', 2).toStdString()));
    return;
  }
  // The stored unit weight, not the product's: leaving "Qty" must not
  // change the weight and amount of a line opened only to look at it.
  txtunitwt->setValue(Value(lines.number("unitwt")));
  txtweight->setValue(Value(lines.number("weight")));
  // An empty table name means this kind of document stores no pieces, and the grid keeps its blank
  // rows.
  const std::string table = pl::weightLineRules(context_).pieceWeightTable;
  if (!table.empty()) setPieces(pl::linePieces(s, table, call_.unq21, call_.eunq21));
}

void invshowprdadd::variantModelLeft() {
  Session& s = shell_.session;
  if (variant_ == LineVariant::Medical) {
    // Asked only for a new invoice line that is not yet tied to a challan, so the question does
    // not come back while a picked challan is being billed.
    if (call_.addmode21 && context_.kind == pinv::DocumentKind::SLI && challanLine_.empty()) challanCheck();
    return;
  }
  engine::Table* prd = tableAt(s, "prd");
  if (prd == nullptr || !rows::find(*prd, {{"code", priceProduct_}}, "code")) return;
  // A stored line keeps its own unit weight (0 too: its weight came from
  // the grid) while its product stays; a new line or product takes the
  // product's.
  if (call_.addmode21 || priceProduct_ != storedProduct_) txtunitwt->setValue(Value(prd->number("dozwght")));
  // The document's own date is passed, so the text refers to that date and not to today's.
  lbllastcost->setText(QString::fromStdString(
      pl::lastPurchaseText(pl::lastPurchase(s, priceProduct_, headerField("date")))));
}

// Offers to bill goods already issued on a challan. Answering anything but Yes leaves the line as
// it stands.
void invshowprdadd::challanCheck() {
  Session& s = shell_.session;
  // Only an invoice with a salesman has challans issued to him.
  const std::string agent = headerField("f_magt");
  if (priceProduct_.empty() || agent.empty() || !pinv::hasDueChallan(s, priceProduct_, agent)) return;
  if (s.ui().message("Challan Issued to Sales Man, Convert into Bill", "ORV:Report", MsgIcon::Question,
                     MsgButtons::YesNo) != MsgAnswer::Yes)
    return;
  takeChallanPicks(openduechallan(shell_, priceProduct_, agent));
}

// Fills the line from the first pick and keeps the rest in challanQueue_ for the lines after it.
// An empty list just drops the link to any earlier challan, which is how variantCleared() ends a
// series.
void invshowprdadd::takeChallanPicks(const std::vector<pinv::DueChallanRow>& picks) {
  challanQueue_ = picks;
  challanLine_.clear();
  challanSerials_.clear();
  if (challanQueue_.empty()) return;
  // Held as a copy because the queue is cleared or shortened below while the fields are still
  // needed.
  const pinv::DueChallanRow first = challanQueue_.front();
  // The first pick decides for all of them: with a serial there, every pick joins this one line.
  if (!first.erunq.empty()) {
    // Serial rows: one line of them all, a piece each, its batch the first
    // serial's.
    Decimal qty;
    for (const pinv::DueChallanRow& p : challanQueue_) {
      challanSerials_.push_back(p.erunq);
      // Three serials with 1 pending each make a quantity of 3.
      qty = qty + p.pending;
    }
    // All picks are used up by this line, so none may be left for the next one.
    challanQueue_.clear();
    challanLine_ = first.eunq;
    txtqty->setValue(Value(qty.toNumber()));
    if (cmbbatch != nullptr && !first.batch.empty()) {
      cmbbatch->setSourcetype(3);
      cmbbatch->setSeleval(first.batch);
    }
    amountAgain();
    return;
  }
  challanQueue_.erase(challanQueue_.begin());
  challanLine_ = first.eunq;
  // The challan's charged and free goods billed together: its free goods
  // left unbilled would come back into stock.
  txtqty->setValue(Value((first.pending - first.free).toNumber()));
  if (txtqtyf != nullptr) txtqtyf->setValue(Value(first.free.toNumber()));
  if (cmbbatch != nullptr && !first.batch.empty()) {
    // The batch list is read again first, since it may still hold the batches of another product
    // or pack.
    cmbbatch->setSourcetype(3);
    cmbbatch->setSeleval(first.batch);
  }
  amountAgain();
}

void invshowprdadd::variantPackLeft() {
  Session& s = shell_.session;
  if (variant_ != LineVariant::Medical) return;
  // A new line, or one moved to another product, takes the rates of the last deal, or zero when
  // there is none. A stored line on its own product keeps its rates.
  if (call_.addmode21 || priceProduct_ != storedProduct_) {
    pl::LastDeal deal = pl::lastDeal(s, context_.bkcode21, headerField("f_mas"), priceProduct_, pricePack_);
    lblolddetails->setText(QString::fromStdString(pl::lastDealText(deal)));
    lblolddetails->setVisible(true);
    txtnetrate->setValue(Value(deal.found ? deal.netrate.toNumber() : 0.0));
    txtrate->setValue(Value(deal.found ? deal.rate.toNumber() : 0.0));
  }
  // Remembered before the list is read again, so that a batch set by takeChallanPicks() can be
  // selected once more below.
  const std::string keep = trimmed(cmbbatch->seleval());
  cmbbatch->setSourcetype(3);
  if (!call_.addmode21 && priceProduct_ == storedProduct_)
    cmbbatch->setSeleval(storedBatch_);
  else if (!challanLine_.empty() && !keep.empty())
    cmbbatch->setSeleval(keep);
  else
    cmbbatch->setSelevalNew("");
  amountAgain();
}

// Brings stock, MRP and rate over from the chosen batch. Without a valid batch only the price list
// is refreshed and the other figures stay.
void invshowprdadd::batchLeft() {
  if (medicalReturn()) {
    medicalReturnBatchLeft();
    return;
  }
  Session& s = shell_.session;
  loadPrices();
  const std::string code = trimmed(cmbbatch->seleval());
  engine::Table* batches = tableAt(s, "BATCH");
  if (batches == nullptr || code.empty() || !rows::find(*batches, {{"code", code}}, "code")) return;
  stockFigure_ = batches->number("qty");
  lblstock->setText(QString::fromStdString("Stock : " + QString::number(stockFigure_, 'f', 2).toStdString()));
  double mrp = 0, sprice = 0, pvr = 0;
  if (engine::Table* prices = tableAt(s, "rate");
      prices && !batches->trimmed("f_mrate").empty() && rows::find(*prices, {{"code", batches->trimmed("f_mrate")}}, "code")) {
    mrp = prices->number("mrp");
    sprice = prices->number("sprice");
    pvr = prices->number("pvr");
  }
  txtmrp->setValue(Value(mrp));
  // On an edited line the MRP is refreshed but the stored rate is kept.
  if (call_.addmode21) {
    const pl::UnitFactor f = pl::unitFactorOf(s, priceProduct_, pricePack_, trimmed(cmbunit->seleval()));
    // A factor of 0 counts as 1, which avoids a division by zero and leaves the rate unchanged.
    const double factor = f.factor == 0 ? 1 : f.factor;
    const double rate = pl::isSalesBook(context_.bkcode21) ? sprice : pvr;
    // Mode 2 multiplies and other modes divide: a rate of 120 with factor 10 becomes 1200 or 12.
    txtrate->setValue(Value(f.mode == 2 ? rate * factor : rate / factor));
  }
  amountAgain();
}

// Adds the variant's own figures to an entry the shared code has begun. The challan line and
// serials travel with it, so the save knows which issued goods are being billed.
void invshowprdadd::variantEntry(pl::LineEntry& e) const {
  if (variant_ == LineVariant::Medical) {
    e.qtyf = Decimal::ofNumber(numberOf(txtqtyf));
    e.batch = trimmed(cmbbatch->seleval());
    e.mrp = Decimal::ofNumber(numberOf(txtmrp));
    e.challanLine = challanLine_;
    e.challanSerials = challanSerials_;
    return;
  }
  e.weight = Decimal::ofNumber(numberOf(txtweight));
  e.unitwt = Decimal::ofNumber(numberOf(txtunitwt));
  // A hidden grid is left out, so its blank rows of 1 piece are not handed over as real ones.
  if (wtdtl != nullptr && !wtdtl->isHidden()) e.pieces = pieces();
}

// Prepares the boxes for the next line. The free goods are zeroed before the next pick is taken,
// because that pick may fill them again.
void invshowprdadd::variantCleared() {
  if (variant_ == LineVariant::Medical) {
    txtqtyf->setValue(Value(0.0));
    lblolddetails->clear();
    lblolddetails->setVisible(false);
    // The next ticked challan row, if the due list handed back several.
    std::vector<pinv::DueChallanRow> rest = challanQueue_;
    // Passes a copy, since the function assigns its argument to challanQueue_ and then changes
    // that queue. With nothing left in it, the call clears the challan link, so the next line is
    // not tied to the previous challan.
    takeChallanPicks(rest);
    return;
  }
  txtweight->setValue(Value(0.0));
  // An empty list puts the grid back to its blank rows, so the pieces of the saved line are not
  // counted again.
  setPieces({});
}

// The screen is a local object, so anything the caller needs has to come through the hand-over
// before the modal run returns.
void openinvshowprdaddmd(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  invshowprdadd screen(shell, context, call, nullptr, LineVariant::Medical);
  masters::runModal(shell.session, screen);
}

void openinvshowprdaddwt(Shell& shell, const pinv::DocumentContext& context, const LineHandOver& call) {
  invshowprdadd screen(shell, context, call, nullptr, LineVariant::Weight);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::inv
