/*
 * Builds the instalment view by scanning four tables in turn and joining them in memory. The
 * allocations are summed first, because each instalment's stored receipt must have this voucher's
 * part taken off to show the position before it. The instalments that pass the filter then decide
 * which bill heads are picked up. Nothing is written, and a missing instalment table gives an
 * empty view, while a missing cash book only leaves the receipt amount unset.
 */
#include "programs/vouchers/instalment_view.h"

#include <algorithm>
#include <map>
#include <set>

#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/workspace.h"
#include "programs/accounts/money.h"

namespace orv::programs::vouchers {

InstalmentView instalmentView(Session& session, const std::string& account, const std::string& voucherKey) {
  InstalmentView v;
  engine::Table* heads = session.workspace().byAlias("twslhi");
  engine::Table* lines = session.workspace().byAlias("twshil");
  engine::Table* allocations = session.workspace().byAlias("twslhr");
  if (heads == nullptr || lines == nullptr || allocations == nullptr) return v;
  std::map<std::string, Amount> own;  // by instalment key
  {
    engine::TablePlace keep(*allocations);
    allocations->setOrder("");
    for (allocations->goTop(); !allocations->eof(); allocations->skip()) {
      const engine::Record r = allocations->record();
      // Several allocations of the voucher to one instalment add up here.
      if (r.trimmed("cbjunq") == voucherKey) own[r.trimmed("eiunq")] += accounts::paiseOf(r.text("recamt"));
    }
  }
  struct Keyed {
    std::string eiunq;
    InstalmentLine line;
  };
  std::vector<Keyed> found;
  std::set<std::string> bills;
  {
    engine::TablePlace keep(*lines);
    lines->setOrder("");
    for (lines->goTop(); !lines->eof(); lines->skip()) {
      const engine::Record r = lines->record();
      if (r.trimmed("f_mas") != account) continue;
      const std::string key = r.trimmed("eiunq");
      InstalmentLine l;
      l.date = r.trimmed("instdate");
      l.bn = r.trimmed("bn");
      l.amount = accounts::paiseOf(r.text("instamt"));
      l.received = own.count(key) ? own[key] : Amount();
      // The stored recamt is taken to include this voucher already, so the view must be read after
      // the save. With instamt 1000, recamt 700 and 300 allocated here, paid is 400 and due is
      // 600.
      l.paid = accounts::paiseOf(r.text("recamt")) - l.received;
      l.due = l.amount - l.paid;
      l.lpdays = static_cast<int>(r.number("lpdays"));
      // An instalment this voucher cleared still has a due and stays; an overpaid one, with a
      // negative due, stays too.
      if (l.due.isZero()) continue;  // paid before this voucher
      found.push_back({key, l});
      bills.insert(r.trimmed("unq"));
    }
  }
  // Dates are yyyymmdd, so comparing them as text gives calendar order.
  std::stable_sort(found.begin(), found.end(), [](const Keyed& a, const Keyed& b) {
    return a.line.date != b.line.date ? a.line.date < b.line.date : a.eiunq < b.eiunq;
  });
  for (const Keyed& k : found) {
    v.lines.push_back(k.line);
    v.totalAmount += k.line.amount;
    v.totalPaid += k.line.paid;
    v.totalDue += k.line.due;
    v.totalReceived += k.line.received;
  }
  // The voucher's amount as its book row holds it (book code + key).
  if (engine::Table* book = session.workspace().byAlias("tcbl"); book != nullptr && voucherKey.size() > 3) {
    engine::TablePlace keepBook(*book);
    book->setOrder("");
    for (book->goTop(); !book->eof(); book->skip()) {
      const engine::Record r = book->record();
      // The account is matched as well, since vouchers can share a key.
      if (r.trimmed("f_mbook") == voucherKey.substr(0, 3) && r.trimmed("unq") == voucherKey.substr(3) &&
          r.trimmed("f_mas") == account) {
        // Payments are stored negative; the view shows the size only.
        v.receipt = accounts::paiseOf(r.text("amt")).magnitude();
        break;
      }
    }
  }
  // Bills come in the order of this scan, with their figures as stored.
  engine::TablePlace keep(*heads);
  heads->setOrder("");
  for (heads->goTop(); !heads->eof(); heads->skip()) {
    const engine::Record r = heads->record();
    if (!bills.count(r.trimmed("unq"))) continue;
    InstalmentBill b;
    b.bn = r.trimmed("bn");
    b.date = r.trimmed("bndt");
    b.amount = accounts::paiseOf(r.text("netamt"));
    b.downPayment = accounts::paiseOf(r.text("downpay"));
    b.instalment = accounts::paiseOf(r.text("instamt"));
    b.lateFee = accounts::paiseOf(r.text("latefee"));
    b.received = accounts::paiseOf(r.text("recamt"));
    b.due = accounts::paiseOf(r.text("netdue"));
    b.product = r.trimmed("desa");
    v.bills.push_back(b);
  }
  return v;
}

}  // namespace orv::programs::vouchers
