/*
 * Deletes one memo with what hangs on it as a single unit of work: the delete right is checked,
 * the tables are locked, the header is looked up, and then lines, serial rows, header and ledger
 * rows go in that order. serviceLineEffect is called with -1 for each line while its rows are
 * still stored. The returns before the first delete leave the tables unwritten, and the commit
 * comes after the last one.
 */
#include "programs/service/memo_delete.h"

#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/rights.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "programs/inv/document_rows.h"
#include "programs/service/memo_stock.h"

namespace orv::programs::service {

using engine::Table;
using inv::deleteRows;
using inv::findRows;
using inv::optionalTable;
using inv::requiredTable;

MemoDeleteResult deleteMemo(Session& session, const inv::DocumentContext& context, std::string_view unqIn) {
  const std::string unq(engine::trim(unqIn));
  if (!data::getrights(session, data::companyGlobals(session).usercd, context.menuid1, "1"))
    return MemoDeleteResult::NotAuthorized;
  if (unq.empty()) return MemoDeleteResult::NotFound;
  Table& header = requiredTable(session, context.invflh);
  Table& lines = requiredTable(session, context.invfll);
  Table* details = optionalTable(session, context.invflld);

  engine::Unit unit(header);
  // Kept in a vector, the locks last until the function returns, past the commit.
  std::vector<TableLock> locks;
  try {
    // The family, then stock (the library's order), then the ledger side.
    for (Table* t : {&header, &lines, details, optionalTable(session, "prd"), optionalTable(session, "BATCH"),
                     optionalTable(session, "tbrstk"), optionalTable(session, "mprdp"),
                     optionalTable(session, "tpkstk"), optionalTable(session, "lgr"), optionalTable(session, "olgr")})
      if (t != nullptr) locks.emplace_back(session, *t);
  } catch (const LockCancelled&) {
    return MemoDeleteResult::Cancelled;
  }

  const auto headers = findRows(header, "unq", unq);
  if (headers.empty()) return MemoDeleteResult::NotFound;
  header.go(headers.front());
  // The book is read now because the header row is gone by the time the ledger rows are deleted.
  // With book "AB" and memo key "123" they are found under "AB123".
  const std::string stored = header.trimmed("f_mbook");
  const std::string key = (stored.empty() ? context.bkcode21 : stored) + unq;

  // The keys are collected first, so the deletes below do not run while record numbers found in
  // the same table are still being walked.
  std::vector<std::string> lineKeys;
  for (std::uint32_t r : findRows(lines, "unq", unq)) {
    lines.go(r);
    lineKeys.push_back(lines.trimmed("eunq"));
  }
  for (const std::string& eunq : lineKeys) {
    serviceLineEffect(session, context, eunq, -1);
    if (details != nullptr) deleteRows(*details, "eunq", eunq);
    deleteRows(lines, "eunq", eunq);
  }
  // Serial rows whose line is gone already still name the memo.
  if (details != nullptr) deleteRows(*details, "unq", unq);
  deleteRows(header, "unq", unq);
  if (Table* ledger = optionalTable(session, "lgr")) deleteRows(*ledger, "unq", key);
  if (Table* bills = optionalTable(session, "olgr")) deleteRows(*bills, "unq", key);
  unit.commit();
  return MemoDeleteResult::Deleted;
}

}  // namespace orv::programs::service
