#include "programs/inv/due_challan.h"

#include <algorithm>

#include "engine/table.h"
#include "engine/text.h"
#include "lib/rows.h"

namespace orv::programs::inv {

namespace {

using engine::trimmed;

Decimal decimalOf(engine::Table& t, const char* field) {
  return t.hasField(field) ? Decimal::ofStored(t.record().text(field)) : Decimal();
}

// Rows of `table` of the product and salesman not billed and still due.
template <typename Take>
void dueRows(Session& session, const char* alias, std::string_view product, std::string_view salesman, Take take) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr || trimmed(product).empty()) return;
  const std::string order = t->order();
  for (std::uint32_t r : rows::findAll(*t, {{"f_mprd", trimmed(product)}, {"f_magt", trimmed(salesman)}})) {
    t->go(r);
    if (t->logical("bill")) continue;
    const Decimal pending = decimalOf(*t, "qty") - decimalOf(*t, "sqty");
    if (pending.negative() || pending.isZero()) continue;
    take(*t, pending);
  }
  t->setOrder(order);
}

bool lotwiseProduct(Session& session, std::string_view product, std::string* name) {
  engine::Table* prd = session.workspace().byAlias("prd");
  if (prd == nullptr || !rows::find(*prd, {{"code", trimmed(product)}}, "code")) return false;
  if (name != nullptr) *name = std::string(engine::trim(prd->record().text("name")));
  return prd->logical("lotwise");
}

}  // namespace

DueChallans dueChallans(Session& session, std::string_view product, std::string_view salesman) {
  DueChallans list;
  std::string name;
  list.lotwise = lotwiseProduct(session, product, &name);
  list.caption = "Due Challan List :" + name;
  if (list.lotwise) {
    engine::Table* batches = session.workspace().byAlias("BATCH");
    dueRows(session, "topnld", product, salesman, [&](engine::Table& t, const Decimal& pending) {
      DueChallanRow row{t.trimmed("eunq"), t.trimmed("erunq"), t.trimmed("f_mbatch"), "", "", t.trimmed("date"),
                        t.trimmed("psno"), pending};
      if (batches != nullptr && rows::find(*batches, {{"code", row.batch}}, "code")) {
        row.serial = batches->trimmed("batch");
        row.reference = batches->hasField("rsn") ? batches->trimmed("rsn") : std::string();
      }
      list.rows.push_back(row);
    });
    std::stable_sort(list.rows.begin(), list.rows.end(),
                     [](const DueChallanRow& a, const DueChallanRow& b) { return a.serial < b.serial; });
  } else {
    dueRows(session, "topenl", product, salesman, [&](engine::Table& t, const Decimal& pending) {
      list.rows.push_back({t.trimmed("eunq"), "", t.trimmed("f_mbatch"), "", "", t.trimmed("date"), t.trimmed("psno"),
                           pending});
    });
    std::stable_sort(list.rows.begin(), list.rows.end(),
                     [](const DueChallanRow& a, const DueChallanRow& b) { return a.date < b.date; });
  }
  return list;
}

bool hasDueChallan(Session& session, std::string_view product, std::string_view salesman) {
  bool found = false;
  const char* alias = lotwiseProduct(session, product, nullptr) ? "topnld" : "topenl";
  dueRows(session, alias, product, salesman, [&](engine::Table&, const Decimal&) { found = true; });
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
  if (picks.empty() && !list.lotwise && cursor >= 0 && cursor < static_cast<int>(list.rows.size()))
    picks.push_back(list.rows[static_cast<std::size_t>(cursor)]);
  return picks;
}

std::string pendingText(const Decimal& pending) {
  std::string text = pending.rounded(0) == pending ? pending.rounded(0).text() : pending.rounded(2).text();
  if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
  return text;
}

}  // namespace orv::programs::inv
