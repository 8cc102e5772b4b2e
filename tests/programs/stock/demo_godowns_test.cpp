// The demo firm's godowns and serials: the check list finds nothing to
// mend in its documents, and the godown holds the units received less
// those taken out.
#include "programs/stock/godown_demo.h"

#include <gtest/gtest.h>

#include "data/company_globals.h"
#include "data/installation.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/stock/godown_reports.h"
#include "programs/stock/serial_check.h"
#include "support/temp_dir.h"

namespace orv::programs::stock {
namespace {

// Posts the documents first and the godown entries after them, then reads the result back through
// a new session by three routes: the stock, the registers and the serial check list.
TEST(DemoGodowns, TheGodownHoldsSevenUnitsAndTheSerialsAgreeWithTheirLines) {
  orv::testing::TempDir tmp("orv_demo_godowns");
  data::buildDemo(tmp.dir.string());
  const auto documents = accounts::postDemoDocuments(tmp.dir.string());
  EXPECT_EQ(documents.refusedLines, 0);
  const DemoGodowns made = postDemoGodowns(tmp.dir.string());
  // These are the counts the posting itself reports; the registers read below must give the same
  // ten and three.
  EXPECT_EQ(made.godowns, 2);
  EXPECT_EQ(made.received, 10);
  EXPECT_EQ(made.issued, 3);

  ScriptedUi ui;
  Session session(ui);
  const data::CompanyGlobals& g = accounts::openDemoCompany(session, tmp.dir.string());
  const std::string start = g.dtbegfyr, end = g.dtendfyr;
  // Ten units in less three out leaves seven, all in the first godown, while the second stays
  // empty.
  EXPECT_EQ(godownStock(session, {"G00001", end, "", ""}).size(), 7u);
  EXPECT_TRUE(godownStock(session, {"G00002", end, "", ""}).empty());
  // The inward register still lists all ten, because an issued unit keeps its inward row and only
  // drops out of the stock.
  EXPECT_EQ(godownRegister(session, GodownRegister::Inward, "G00001", start, end).size(), 10u);
  EXPECT_EQ(godownRegister(session, GodownRegister::Outward, "G00001", start, end).size(), 3u);

  // The list holds only lines that disagree with their serials, so agreement means both halves are
  // empty.
  const SerialCheck check = serialCheckList(session);
  EXPECT_TRUE(check.purchase.empty()) << check.purchase.size() << " purchase lines disagree, the first "
                                      << (check.purchase.empty() ? "" : check.purchase[0].bn);
  EXPECT_TRUE(check.sales.empty()) << check.sales.size() << " sales lines disagree, the first "
                                   << (check.sales.empty() ? "" : check.sales[0].bn);
  session.workspace().closeAll();
}

}  // namespace
}  // namespace orv::programs::stock
