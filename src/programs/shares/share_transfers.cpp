/*
 * Saves a transfer's header, then brings header and lines into agreement. The save goes through
 * the bill's own header save, which also draws the key. The totals step runs after the header or
 * its lines change: it reads the header, pushes its fields down into the lines while summing them,
 * and writes the sums back up.
 */
#include "programs/shares/share_transfers.h"

#include <cmath>

#include "engine/error.h"
#include "engine/table.h"
#include "engine/unit.h"
#include "lib/date.h"
#include "lib/locks.h"
#include "programs/masters/accounts.h"
#include "programs/masters/master_rows.h"

namespace orv::programs::shares {

namespace pm = programs::masters;
using engine::Value;

namespace {

// Rounds instead of truncating, so a stored 41.9999999 reads as 42, not 41.
std::int64_t wholeOf(double stored) { return static_cast<std::int64_t>(std::llround(stored)); }

}  // namespace

std::optional<TransferSaved> saveTransferHeader(Session& session, std::string_view unq,
                                                const TransferHeaderEntry& e) {
  engine::Table& stph = pm::openMaster(session, "stph");
  ShareHeaderEntry header;
  header.demat = e.demat;
  header.type = e.type;
  header.slno = e.slno;
  header.date = e.date;
  header.broker = e.party;
  header.branch = e.branch;
  header.opening = e.opening;
  const std::string key = pm::trimmed(unq);
  engine::Unit unit(stph);
  // Held across the serial draw, the save and the commit, so two seats adding at once can't both
  // take the same highest serial.
  TableLock lock(session, stph);
  if (key.empty()) {
    // Another seat may have added a transfer of this account and type since
    // the screen showed its serial: the serial is drawn again here.
    header.slno = proposeShareHeader(session, e.demat, e.type, e.date).slno;
  } else {
    // On an edit the stored serial replaces the one the screen sent, and is also what the caller
    // gets back.
    pm::withRow(
        stph, [&](const engine::Record& r) { return r.trimmed("unq") == key; },
        [&](const engine::Record& r) { header.slno = wholeOf(r.number("slno")); });
  }
  const std::optional<std::string> saved = saveShareHeader(session, key, header, {});
  if (!saved) {
    unit.rollback();
    return std::nullopt;
  }
  unit.commit();
  return TransferSaved{*saved, header.slno};
}

TotalsRun transferTotals(Session& session, std::string_view unq) {
  TotalsRun run;
  engine::Table& stph = pm::openMaster(session, "stph");
  engine::Table& stpl = pm::openMaster(session, "stpl");
  const std::string key = pm::trimmed(unq);
  engine::Unit unit(stph);
  const std::uint32_t head = pm::findRow(stph, [&](const engine::Record& r) { return r.trimmed("unq") == key; });
  // Stops before anything is written, so lines are never restamped from a header that wasn't
  // found.
  if (head == 0) throw engine::UsageError("no share document " + key);
  pm::RowValues copies;
  {
    pm::KeepPosition keep(stph);
    stph.go(head);
    const engine::Record r = stph.record();
    copies = {{"f_mas", Value(r.trimmed("f_mas"))},
              {"f_smbook", Value(r.trimmed("f_smbook"))},
              {"type", Value(r.trimmed("type"))},
              {"date", Value(r.trimmed("date"))},
              {"opening", Value(r.logical("opening"))}};
  }
  {
    pm::KeepPosition keep(stpl);
    const std::string order = stpl.order();
    stpl.setOrder("");
    for (stpl.goTop(); !stpl.eof(); stpl.skip()) {
      if (stpl.trimmed("unq") != key) continue;
      // Sums keep the stored signs: lines of -10 and -5 total -15.
      run.totals.shares += wholeOf(stpl.number("qty"));
      run.totals.amount += Amount::ofStored(stpl.text("amt"));
      stpl.replace(copies);
    }
    stpl.setOrder(order);
    stpl.flush();
  }
  // A transfer bears no charges here, so net equals amount.
  run.totals.net = run.totals.amount;
  {
    pm::KeepPosition keep(stph);
    stph.go(head);
    stph.replace({{"amt", Value(run.totals.amount.text())}, {"netamt", Value(run.totals.net.text())}});
    stph.flush();
  }
  unit.commit();
  return run;
}

}  // namespace orv::programs::shares
