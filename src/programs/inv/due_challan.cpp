/*
 * Works out what a salesman still has to bill of one product, and turns the rows chosen from that
 * list into picks for the invoice. dueRows is the one walk over the challan tables: dueChallans
 * builds display rows from it and hasDueChallan only asks whether it yields any, so both apply the
 * same filters. challanDue does the arithmetic for each row. Ticks are kept apart from the list
 * and meet it again only in challanPicks, through tickKey.
 */
#include "programs/inv/due_challan.h"

#include <algorithm>

#include "engine/table.h"
#include "engine/text.h"
#include "lib/rows.h"

namespace orv::programs::inv {

namespace {

using engine::trimmed;

// A table without the column counts as zero, so dueRows can treat topenl and topnld alike.
Decimal decimalOf(engine::Table& t, const char* field) {
  return t.hasField(field) ? Decimal::ofStored(t.record().text(field)) : Decimal();
}

// Rows of `table` of the product and salesman, of the working branch, not
// billed and still due.
template <typename Take>
void dueRows(Session& session, const char* alias, std::string_view product, std::string_view salesman, Take take) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr || trimmed(product).empty()) return;
  const bool byBranch = t->hasField("f_mbrnch");
  const std::string order = t->order();
  // The matching record numbers are gathered before the table is moved from row to row; the order
  // saved above is put back after the walk.
  for (std::uint32_t r : rows::findAll(*t, {{"f_mprd", trimmed(product)}, {"f_magt", trimmed(salesman)}})) {
    t->go(r);
    if (t->logical("bill")) continue;
    if (byBranch && !billedAtWorkingBranch(session, t->record().text("f_mbrnch"))) continue;
    const ChallanDue due = challanDue(decimalOf(*t, "qty"), decimalOf(*t, "qtyf"), decimalOf(*t, "sqty"));
    // A row billed in full drops out here: 10 charged and 2 free with 12 billed leaves 0 and 0.
    if (due.total().isZero()) continue;
    take(*t, due);
  }
  t->setOrder(order);
}

bool lotwiseProduct(Session& session, std::string_view product, std::string* name) {
  engine::Table* prd = session.workspace().byAlias("prd");
  // An unknown product counts as not lotwise and leaves the name untouched, so dueChallans then
  // reads topenl and its caption ends at the colon.
  if (prd == nullptr || !rows::find(*prd, {{"code", trimmed(product)}}, "code")) return false;
  if (name != nullptr) *name = std::string(engine::trim(prd->record().text("name")));
  return prd->logical("lotwise");
}

}  // namespace

ChallanDue challanDue(const Decimal& qty, const Decimal& qtyf, const Decimal& sqty) {
  auto atLeastZero = [](const Decimal& d) { return d.negative() ? Decimal() : d; };
  const Decimal charged = atLeastZero(qty), free = atLeastZero(qtyf);
  const Decimal billed = atLeastZero(sqty);
  ChallanDue due;
  due.charged = atLeastZero(charged - billed);
  // Only what was billed beyond the charged goods reduces the free goods. With qty 10 and qtyf 2,
  // sqty 4 leaves 6 and 2, sqty 11 leaves 0 and 1, and sqty 15 would give -3 free, which is held
  // at zero.
  due.free = atLeastZero(free - atLeastZero(billed - charged));
  return due;
}

bool billedAtWorkingBranch(Session& session, std::string_view storedBranch) {
  const std::string branch = trimmed(storedBranch);
  return branch.empty() || branch == trimmed(session.globals().branchcode);
}

DueChallans dueChallans(Session& session, std::string_view product, std::string_view salesman) {
  DueChallans list;
  std::string name;
  list.lotwise = lotwiseProduct(session, product, &name);
  list.caption = "Due Challan List :" + name;
  if (list.lotwise) {
    engine::Table* batches = session.workspace().byAlias("BATCH");
    dueRows(session, "topnld", product, salesman, [&](engine::Table& t, const ChallanDue& due) {
      DueChallanRow row{t.trimmed("eunq"), t.trimmed("erunq"), t.trimmed("f_mbatch"), "", "", t.trimmed("date"),
                        t.trimmed("psno"), due.total(), due.free};
      // A row whose batch is not found stays in the list with a blank serial, which the sort below
      // puts first.
      if (batches != nullptr && rows::find(*batches, {{"code", row.batch}}, "code")) {
        row.serial = batches->trimmed("batch");
        row.reference = batches->hasField("rsn") ? batches->trimmed("rsn") : std::string();
      }
      list.rows.push_back(row);
    });
    std::stable_sort(list.rows.begin(), list.rows.end(),
                     [](const DueChallanRow& a, const DueChallanRow& b) { return a.serial < b.serial; });
  } else {
    dueRows(session, "topenl", product, salesman, [&](engine::Table& t, const ChallanDue& due) {
      list.rows.push_back({t.trimmed("eunq"), "", t.trimmed("f_mbatch"), "", "", t.trimmed("date"), t.trimmed("psno"),
                           due.total(), due.free});
    });
    // Stored yyyymmdd text sorts in date order; rows of the same date keep the order in which they
    // were found.
    std::stable_sort(list.rows.begin(), list.rows.end(),
                     [](const DueChallanRow& a, const DueChallanRow& b) { return a.date < b.date; });
  }
  return list;
}

bool hasDueChallan(Session& session, std::string_view product, std::string_view salesman) {
  bool found = false;
  const char* alias = lotwiseProduct(session, product, nullptr) ? "topnld" : "topenl";
  dueRows(session, alias, product, salesman, [&](engine::Table&, const ChallanDue&) { found = true; });
  return found;
}

void ChallanTicks::toggle(const std::string& key) {
  if (!keys_.erase(key)) keys_.insert(key);
}

std::string tickKey(const DueChallans& list, const DueChallanRow& row) { return list.lotwise ? row.erunq : row.eunq; }

std::vector<DueChallanRow> challanPicks(const DueChallans& list, const ChallanTicks& ticks, int cursor) {
  std::vector<DueChallanRow> picks;
  for (const DueChallanRow& row : list.rows)
    if (ticks.ticked(tickKey(list, row))) picks.push_back(row);
  // The range test covers both a cursor of -1 and an empty list.
  if (picks.empty() && !list.lotwise && cursor >= 0 && cursor < static_cast<int>(list.rows.size()))
    picks.push_back(list.rows[static_cast<std::size_t>(cursor)]);
  return picks;
}

std::string pendingText(const Decimal& pending) {
  std::string text = pending.rounded(0) == pending ? pending.rounded(0).text() : pending.rounded(2).text();
  // Longer figures are left uncut; the size test also keeps the unsigned subtraction from wrapping
  // round.
  if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
  return text;
}

}  // namespace orv::programs::inv
