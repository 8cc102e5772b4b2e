// Recreate Ledger on a large ledger, against the write floor measured in the
// same run.
//
//   ledger_rebuild_bench [ROWS] [DIR]
//
// Builds the large demo ledger in DIR (a fresh temporary folder when not
// given) as `orv-admin demo --ledger-rows ROWS` does (1,000,000: nine tenths
// bill rows, a tenth cash receipts, each receipt a voucher of the cash
// book), opens the company as the desktop program does and times:
//   floor:   the ledger's rows appended to a new table in one batch and its
//            four tags built once (what any rebuild must at least write);
//   rebuild: recreateLedger (exclusive use of its tables, every voucher
//            planned again, the kept rows copied, the planned rows appended,
//            the tags built, the tables renamed in).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/schema.h"
#include "data/schema_keys.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_ledger.h"
#include "programs/posting/ledger_rebuild.h"
#include "programs/accounts/demo_documents.h"

namespace pa = orv::programs::accounts;
using orv::engine::Table;
using orv::engine::Value;

namespace {

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::stol(argv[1]) : 1000000;
  namespace fs = std::filesystem;
  const bool own = argc <= 2;
  const fs::path dir =
      own ? fs::temp_directory_path() / ("orv_rebuildbench_" + std::to_string(::getpid())) : fs::path(argv[2]);
  const pa::DemoLedger demo = pa::buildDemoLedger(dir.string(), rows - rows / 10, 2000, rows / 10);

  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());

  // The floor: the same rows, appended in one batch to a new table, the
  // four tags built once.
  double floorMs = 0;
  {
    Table& lgr = *session.workspace().byAlias("lgr");
    std::vector<std::vector<std::pair<std::string, Value>>> values;
    values.reserve(lgr.recordCount());
    lgr.setOrder("");
    for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
      std::vector<std::pair<std::string, Value>> v;
      const orv::engine::Record r = lgr.record();
      for (const orv::engine::Field& f : lgr.fields()) v.emplace_back(f.name, r.value(f.name));
      values.push_back(std::move(v));
    }
    const std::string path = (dir / "floor.dbf").string();
    const auto t0 = std::chrono::steady_clock::now();
    {
      auto t = Table::create(path, lgr.fields());
      for (const auto& v : values) t->appendRecord(v);
      t->defineTags(orv::data::engineTags(*orv::data::findTable("zlgr")));  // built from the rows, once
      t->flush();
    }
    floorMs = msSince(t0);
    fs::remove(path);
    fs::remove((dir / "floor.cdx").string());
    fs::remove((dir / "floor.cpg").string());
  }

  const auto t0 = std::chrono::steady_clock::now();
  const auto result = orv::programs::posting::recreateLedger(session, "reclgr");
  const double rebuildMs = msSince(t0);
  std::printf("%ld ledger rows (%ld vouchers planned again, %ld rows written, %ld kept)\n",
              static_cast<long>(session.workspace().byAlias("lgr")->recordCount()), result.counts.vouchers,
              result.counts.ledgerWritten,
              static_cast<long>(session.workspace().byAlias("lgr")->recordCount()) - result.counts.ledgerWritten);
  std::printf("floor (append in one batch, four tags once): %.0f ms\n", floorMs);
  std::printf("rebuild: %.0f ms (%.2f x the floor)%s\n", rebuildMs, rebuildMs / floorMs,
              result.done ? "" : " -- REFUSED");
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return result.done ? 0 : 1;
}
