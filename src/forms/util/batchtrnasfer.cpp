/*
 * Moves the history of one serial of a product to another serial. The choice narrows from product
 * to pack to the From and To serials, and the pickers' row functions read product_ and pack_ when
 * they run, so both fields must be set before a refresh(). showProduct() rebuilds everything below
 * the product, a new pack refills both serial pickers, and a new From serial refills the history
 * lists. transfer() then passes the product and the two serials to mergeSerials.
 */
#include "forms/util/batchtrnasfer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "controls/lbl.h"
#include "data/rights.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "forms/masters/master_list.h"
#include "forms/util/prdtrnsfer.h"
#include "lib/locks.h"
#include "programs/lines/serial_capture.h"
#include "programs/util/product_merge.h"

namespace orv::forms::util {

namespace pu = programs::util;

namespace {

// The cells must keep the order of the headings in showHistory(): bill number, date, quantity,
// party.
std::vector<std::vector<std::string>> historyRows(const std::vector<pu::SerialHistoryRow>& rows) {
  std::vector<std::vector<std::string>> out;
  for (const pu::SerialHistoryRow& r : rows) out.push_back({r.bn, r.date, r.qty, r.party});
  return out;
}

}  // namespace

batchtrnasfer::batchtrnasfer(Shell& shell) : shell_(shell), ctx_(shell.session, shell.company, "BATCHTRNASFER.SCX") {
  setObjectName("batchtrnasfer");
  ctx_.attach(this);
  setWindowTitle("Serial InterChange or Merge");
  setModal(true);
  auto* box = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  box->addLayout(grid);
  // Offers only products whose lotwise flag is set.
  cmbproduct = rewritePicker(this, "cmbproduct", "cbchtrnprd", 1, "300", [](Session& s) {
    return pickerCursor({"name", "code"}, productsByName(s, [](const engine::Record& r) { return r.logical("lotwise"); }),
                        "cbchtrnprd");
  });
  cmdshow = new controls::btn(this, "cmdshow", "&Show Product Details");
  // Joins the product's mprdp rows to the pack names and sorts by name. A pack code without a name
  // shows the code instead: with P1 named Box and P2 unnamed, rows P2 and P1 become P2/P2 and
  // Box/P1, and are listed as Box, P2. The stable sort keeps packs of equal name in table order.
  cmbpack = rewritePicker(this, "cmbpack", "cbchtrnpack", 1, "250", [this](Session& s) {
    std::map<std::string, std::string> names;
    for (const auto& row : pickerRows(s, "mpack", {"code", "name"}))
      names[row[0]] = row[1];
    std::vector<std::vector<std::string>> rows;
    for (const auto& p : pickerRows(s, "mprdp", {"f_mpack"}, [this](const engine::Record& r) { return r.trimmed("code") == product_; })) {
      const auto n = names.find(p[0]);
      rows.push_back({n == names.end() ? p[0] : n->second, p[0]});
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a[0] < b[0]; });
    return pickerCursor({"name", "code"}, rows, "cbchtrnpack");
  });
  // Builds the row function for one serial picker; From and To differ only in the alias. The
  // returned function outlives this constructor, so it copies the alias pointer, which must
  // therefore point to a string literal or other lasting text.
  auto serials = [this](const char* alias) {
    return [this, alias](Session& s) {
      return pickerCursor({"batch", "rsn", "code"},
                          pickerRows(s, "BATCH", {"batch", "rsn", "code"},
                                 [this](const engine::Record& r) {
                                   // Both must match, so an empty pack_ does not stand for every
                                   // pack; it matches only rows whose pack is blank.
                                   return r.trimmed("f_mprd") == product_ && r.trimmed("f_mpack") == pack_;
                                 }),
                          alias);
    };
  };
  cmbfrom = rewritePicker(this, "cmbfrom", "cbchtrnfrom", 2, "200,200", serials("cbchtrnfrom"), "batch");
  cmbto = rewritePicker(this, "cmbto", "cbchtrnto", 2, "200,200", serials("cbchtrnto"), "batch");
  const QString serialWord = QString::fromStdString(programs::lines::serialWord(shell.session));
  int row = 0;
  grid->addWidget(new controls::lbl(this, "lblproduct", "Product"), row, 0);
  grid->addWidget(cmbproduct, row, 1);
  grid->addWidget(cmdshow, row++, 2);
  grid->addWidget(new controls::lbl(this, "lblpack", "Pack"), row, 0);
  grid->addWidget(cmbpack, row++, 1);
  grid->addWidget(new controls::lbl(this, "lblfrom", serialWord), row, 0);
  grid->addWidget(cmbfrom, row++, 1);
  grid->addWidget(new controls::lbl(this, "lblto", "Transfer To"), row, 0);
  grid->addWidget(cmbto, row++, 1);
  grid->setColumnStretch(1, 1);
  box->addWidget(new controls::lbl(this, "lblhistory", "Record History to transfer"));
  auto* lists = new QHBoxLayout;
  // Captures the constructor's locals by reference, which holds only because it is called within
  // the constructor. The widths must agree with those showHistory() passes later.
  auto history = [&](const char* name, const char* title) {
    auto* l = new controls::clist(this, name);
    l->title = title;
    l->setColnos(4);
    l->setColwdth("65,65,45,300");
    l->setMinimumHeight(160);
    lists->addWidget(l);
    return l;
  };
  lstpurchase = history("lstpurchase", "PURCHASE HISTORY");
  lstsales = history("lstsales", "SALES HISTORY");
  box->addLayout(lists, 1);
  cmdtransfer = new controls::btn(this, "cmdtransfer", "&Transfer Selected");
  cmdexit = new controls::btn(this, "cmdexit", "E&xit");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdtransfer);
  buttons->addWidget(cmdexit);
  box->addLayout(buttons);
  for (controls::btn* b : {cmdshow, cmdtransfer, cmdexit}) b->setAutoDefault(true);

  // Only notes the product; the pickers below it wait for showProduct().
  cmbproduct->interchange = [this] { product_ = cmbproduct->seleval(); };
  connect(cmdshow, &QPushButton::clicked, this, [this] { showProduct(); });
  cmbpack->interchange = [this] {
    const std::string pack = cmbpack->seleval();
    // The same pack reported again is ignored, so the serials already chosen are not reset.
    if (pack == pack_) return;
    pack_ = pack;
    cmbfrom->refresh();
    cmbfrom->setSelevalNew();
    cmbto->refresh();
    cmbto->setSelevalNew();
  };
  cmbfrom->interchange = [this] { showHistory(); };
  connect(cmdtransfer, &QPushButton::clicked, this, [this] { transfer(); });
  connect(cmdexit, &QPushButton::clicked, this, [this] { leave(); });
  setTabOrder(cmbproduct, cmdshow);
  setTabOrder(cmdshow, cmbpack);
  setTabOrder(cmbpack, cmbfrom);
  setTabOrder(cmbfrom, cmbto);
  setTabOrder(cmbto, cmdtransfer);
  setTabOrder(cmdtransfer, cmdexit);
  setMinimumSize(900, 460);
  product_ = "xx";
  cmbproduct->setFocus();
}

// Works strictly downwards, as each refresh filters by the field set just before it: product_ for
// the packs, then pack_ for the serials.
void batchtrnasfer::showProduct() {
  product_ = cmbproduct->seleval();
  pack_.clear();
  cmbpack->refresh();
  cmbpack->setSelevalNew();  // the product's first pack
  // Read back here so that the serial pickers filter by the new pack whether or not
  // setSelevalNew() ran the interchange handler.
  pack_ = cmbpack->seleval();
  cmbfrom->refresh();
  cmbfrom->setSelevalNew();
  cmbto->refresh();
  cmbto->setSelevalNew();
  showHistory();
}

void batchtrnasfer::showHistory() {
  // The pack plays no part in the query: the history is that of the product and the From serial.
  // Both lists come from this one read.
  const pu::SerialHistory h = pu::serialHistory(shell_.session, product_, cmbfrom->seleval());
  controls::fillTextRows(lstpurchase, {"BILL NO", " DATE", "QTY", "PUR.FROM"}, "65,65,45,300", historyRows(h.purchases));
  controls::fillTextRows(lstsales, {"BILL NO", " DATE", "QTY", "SOLD TO"}, "65,65,45,300", historyRows(h.sales));
}

// Checks the right, asks, then merges, so a user without the right never sees the question.
bool batchtrnasfer::transfer() {
  Ui& ui = shell_.session.ui();
  if (!data::getrights(shell_.session, shell_.company.usercd, "spcact", "1")) return false;
  if (!ui.question("Are You Sure", "ORV:Error", false)) return false;
  pu::SerialMergeResult r;
  try {
    r = pu::mergeSerials(shell_.session, product_, cmbfrom->seleval(), cmbto->seleval());
  } catch (const LockCancelled&) {
    return false;
  }
  if (!r.merged()) {
    // This one refusal brings no box from here. The test is on the exact text, so a change of
    // wording in mergeSerials must be made here too.
    if (r.refusal != "You are not authorized") ui.message(r.refusal, "ORV:Error", MsgIcon::Stop);
    return false;
  }
  ui.message("Process Complete", "ORV:Error", MsgIcon::Information);
  return true;
}

void openbatchtrnasfer(Shell& shell) {
  batchtrnasfer screen(shell);
  masters::runModal(shell.session, screen);
}

}  // namespace orv::forms::util
