/*
 * Finds the rows filed under one bill in `olgr` and reduces them to one signed figure: openAmount
 * fetches them through billLines, passes each through billRowOpen and adds up the results.
 */
#include "programs/posting/outstanding.h"

#include "lib/amount.h"

#include "engine/number.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/workspace.h"

namespace orv::programs::posting {

std::vector<BillLine> billLines(Session& session, std::string_view account, std::string_view bndt,
                                std::string_view bn) {
  engine::Table* olgr = session.workspace().byAlias("olgr");
  if (olgr == nullptr) throw engine::UsageError("table olgr is not open");
  // The work area belongs to the whole session, so its order and record are noted here and put
  // back after the scan.
  const std::string order = olgr->order();
  const std::uint32_t recno = olgr->recno();
  // The tag's key is account (6) + bill date (8) + bill number (10, as
  // stored): the prefix of one bill.
  const std::string prefix = engine::fitText(engine::trim(account), 6) + engine::fitText(engine::trim(bndt), 8) +
                             engine::fitText(engine::trimRight(bn), 10);
  std::vector<BillLine> out;
  olgr->setOrder("date");
  if (olgr->seek(prefix, engine::CompareMode::Prefix))
    for (; !olgr->eof() && olgr->currentKey().compare(0, prefix.size(), prefix) == 0; olgr->skip()) {
      const engine::Record r = olgr->record();
      out.push_back({r.text("unq"), r.trimmed("idxkey"), r.trimmed("date"), Amount::ofStored(r.text("amt")),
                     Amount::ofStored(r.text("disc")), Amount::ofStored(r.text("intr")),
                     Amount::ofStored(r.text("tds")), Amount::ofStored(r.text("bcomm"))});
    }
  // The order goes back before the record is restored. A saved number of 0 or beyond the last
  // record is not gone to.
  olgr->setOrder(order);
  if (recno >= 1 && recno <= olgr->recordCount()) olgr->go(recno);
  return out;
}

Amount billRowOpen(const Amount& amt, const Amount& disc, const Amount& intr, const Amount& tds,
                   const Amount& bcomm) {
  // A sales bill of −1000.00 settled by 900.00 cash, 60.00 discount and 40.00 TDS gives −1000.00
  // and +1000.00, so nothing stays open.
  return amt + disc - intr + tds + bcomm;
}

double openAmount(Session& session, std::string_view account, std::string_view bndt, std::string_view bn) {
  Amount open;
  for (const BillLine& l : billLines(session, account, bndt, bn))
    open += billRowOpen(l.amt, l.disc, l.intr, l.tds, l.bcomm);
  // The sum stays an Amount until here, so converting to double happens once, not per row.
  return open.toNumber();
}

}  // namespace orv::programs::posting
