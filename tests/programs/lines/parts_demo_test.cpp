// The spare-parts demo of both business types: the parts documents saved
// and posted without a refusal, the lines carrying what their trade keeps,
// the ledger balanced and the changed rate in the rate change log.
#include "programs/lines/parts_demo.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/money.h"
#include "programs/lines/line_locks.h"
#include "programs/lines/trade_demo.h"
#include "programs/stock/stock_rebuild.h"
#include "support/temp_dir.h"

namespace orv::programs::lines {
namespace {

std::string stored(const engine::Table& t, const char* field) { return std::string(engine::trim(t.record().text(field))); }

TEST(PartsDemo, BothTradesSaveAndPostTheirPartsAndLogTheChangedRate) {
  struct Case {
    const char* name;
    int busstype;
    int rateLogRows;  // the dealer's 5 % discount differs from its price too
    bool tradesFirst;  // the medical and weight books made before, as `orv-admin demo` makes them
  } cases[] = {{"service centre", 5, 1, false},
               {"automobile dealer", 4, 2, false},
               {"service centre after the trades' books", 5, 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orv::testing::TempDir tmp("orv_parts_demo");
    const std::string dir = (tmp.dir / "demo").string();
    data::buildDemo(dir);
    const accounts::DemoDocuments documents = accounts::postDemoDocuments(dir);
    ASSERT_EQ(documents.refusedLines, 0);
    if (c.tradesFirst) {
      ASSERT_EQ(postDemoTrades(dir).refusal, "");
    }
    const PartsDemo made = addPartsDemo(dir, c.busstype);
    EXPECT_EQ(made.refusedLines, 0);
    EXPECT_EQ(made.messages, 0) << made.firstMessage;
    EXPECT_EQ(made.bills, 1);
    EXPECT_EQ(made.invoices, 3);
    EXPECT_EQ(made.lines, 8);
    EXPECT_EQ(made.rateLogRows, c.rateLogRows);

    ScriptedUi ui;
    Session session(ui);
    const data::CompanyGlobals& g = accounts::openDemoCompany(session, dir);
    EXPECT_EQ(g.BUSSTYPE, c.busstype);
    // The parts invoice lines: a service call, or gross rate and discount.
    engine::Table& lines = accounts::companyTable(session, "twsll");
    int partsLines = 0;
    for (lines.goTop(); !lines.eof(); lines.skip()) {
      if (stored(lines, "f_mbook") != made.salesBook) continue;
      ++partsLines;
      if (c.busstype == 5) {
        EXPECT_TRUE(stored(lines, "callno").starts_with("CALL-"));
        EXPECT_EQ(stored(lines, "calldate").size(), 8u);
      } else {
        EXPECT_NE(stored(lines, "lrate"), "0.00");
        EXPECT_EQ(stored(lines, "callno"), "");
      }
    }
    EXPECT_EQ(partsLines, 5);
    // The sale below its price, as the log keeps it.
    {
      PieceTableOpen open(session, "trtlog");
      engine::Table& log = accounts::companyTable(session, "trtlog");
      bool below = false;
      for (log.goTop(); !log.eof(); log.skip())
        below = below || (stored(log, "bn") == "3" && stored(log, "bksubtype") == "SLI" &&
                          stored(log, "newrate") == (c.busstype == 4 ? "900.00" : "1750.00"));
      EXPECT_TRUE(below);
    }
    // Posted: the parts documents' ledger rows balance; the running stock agrees with the documents.
    engine::Table& lgr = accounts::companyTable(session, "lgr");
    Amount parts;
    for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
      if (stored(lgr, "f_mbook") == made.salesBook || stored(lgr, "f_mbook") == made.purchaseBook)
        parts += Amount::ofStored(lgr.text("amt"));
    }
    EXPECT_EQ(parts, Amount()) << "the parts documents balance";
    EXPECT_TRUE(stock::stockDifferences(session, "").empty());
    // Every book keeps a code of its own.
    {
      engine::Table& books = accounts::companyTable(session, "bk");
      std::set<std::string> codes;
      for (books.goTop(); !books.eof(); books.skip())
        EXPECT_TRUE(codes.insert(stored(books, "code")).second) << "two books with code " << stored(books, "code");
      EXPECT_EQ(made.salesBook, "S05");
    }
    session.workspace().closeAll();
  }
}

TEST(PartsDemo, OnlyTheTwoPartsTradesAreBuilt) {
  for (const int other : {0, 1, 3, 6}) EXPECT_THROW(addPartsDemo("/nonexistent/never", other), std::invalid_argument);
}

}  // namespace
}  // namespace orv::programs::lines
