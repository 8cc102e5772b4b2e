// The delete of a document with everything that hangs on it: stock given
// back, ledger, bill, cash-book, summary and HSN rows gone, the challans an
// invoice was made from released, and refusals that leave every table as
// it was.
#include "programs/inv/document_delete.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/fileload.h"
#include "lib/stock_effect.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_fixture.h"
#include "programs/posting/posting_fixture.h"

namespace orv::programs::inv {
namespace {

namespace pt = posting::testing;
using testing::wholeTable;

// A company ready for posting, with three products that behave differently on a delete: one
// counted by quantity, one kept by serial, and a service product. Tests build documents row by row
// with line and serial, move the stock with applyStock, and compare snapshots from before and
// after deleteDocument.
class DocumentDelete : public pt::PostingCompany {
 protected:
  void SetUp() override {
    PostingCompany::SetUp();
    globals().GSTAPPLY = true;
    globals().GSTDATE = "20170701";
    add("prd", {{"code", "000001"}, {"name", "SOAP"}, {"qty", 100}, {"hsncode", "34011190"}});
    add("prd", {{"code", "000002"}, {"name", "PHONE"}, {"qty", 10}, {"lotwise", true}, {"hsncode", "85171290"}});
    add("prd", {{"code", "000003"}, {"name", "REPAIR"}, {"servprd", true}, {"etop", true}});
    // Four serials of the phone with one piece each, keyed 000000001 to 000000004. The tests refer
    // to them by these codes.
    for (int i = 1; i <= 4; ++i)
      add("BATCH", {{"code", "00000000" + std::to_string(i)}, {"batch", "IMEI" + std::to_string(i)},
                    {"f_mprd", "000002"}, {"qty", 1}});
  }

  // The menu id is the same for every kind routed here; tests that need another one call
  // routeDocument themselves.
  DocumentContext context(DocumentKind kind, const char* book = "S01") {
    return routeDocument(session, kind, book, "salinv");
  }
  // A line of `alias` for document `unq`, its stock applied as line entry
  // applies it.
  void line(const DocumentContext& c, const std::string& unq, const std::string& eunq, const char* product,
            double qty, pt::Values more = {}) {
    // Stores the row and moves nothing by itself; the stock changes when the test passes the
    // line's key to applyStock. The amount is 100 a piece, and extra fields are added through
    // more.
    pt::Values row = {{"unq", unq}, {"eunq", eunq}, {"f_mbook", c.bkcode21}, {"f_mprd", product},
                      {"f_mstcat", "T12"}, {"f_mpack", "000001"}, {"f_ucmas", "000001"},
                      {"qty", qty}, {"amt", qty * 100}};
    row.insert(row.end(), more.begin(), more.end());
    add(c.invfll.c_str(), row);
  }
  // One serial of a line: eunq ties it to the line and erunq is its own key. The quantity is fixed
  // at 1, so a line of 2 needs two of these rows.
  void serial(const DocumentContext& c, const std::string& unq, const std::string& eunq, const std::string& erunq,
              const std::string& batch, pt::Values more = {}) {
    pt::Values row = {{"unq", unq}, {"eunq", eunq}, {"erunq", erunq}, {"f_mbook", c.bkcode21},
                      {"f_mprd", "000002"}, {"f_mbatch", batch}, {"qty", 1}};
    row.insert(row.end(), more.begin(), more.end());
    add(c.invflld.c_str(), row);
  }
  // estkeff is given just the key of a line, so the globals must first name the line and detail
  // tables to look in. The line and its serials have to be stored before this is called.
  void applyStock(const DocumentContext& c, const std::vector<std::string>& eunqs) {
    session.globals().invfll = c.invfll;
    session.globals().invflld = c.invflld;
    for (const auto& e : eunqs) estkeff(session, e, 1);
  }
  // A code that is not found is recorded as a failure and 0 is returned, so the test runs on but
  // cannot pass by accident.
  double qty(const char* alias, const std::string& code) {
    engine::Table& t = table(alias);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("code") == code) return t.number("qty");
    ADD_FAILURE() << "no " << code << " in " << alias;
    return 0;
  }
  std::size_t count(const char* alias, const char* field, const std::string& value) {
    return testing::rowsWhere(session, alias, field, value, {field}).size();
  }
  // A snapshot of the product, serial and branch stock for comparing before and after. The first
  // two tables go in complete, so any changed field in them counts, not just the quantity.
  std::vector<std::string> stock() {
    std::vector<std::string> out;
    for (const char* alias : {"prd", "BATCH"}) {
      auto t = wholeTable(session, alias);
      out.insert(out.end(), t.begin(), t.end());
    }
    // Branch stock rows are made on a product's first movement: a row that
    // came back to zero counts as none.
    engine::Table& b = table("tbrstk");
    for (b.goTop(); !b.eof(); b.skip())
      if (b.number("qty") != 0) out.push_back(b.trimmed("f_mprd") + " " + b.text("qty"));
    return out;
  }
};

TEST_F(DocumentDelete, InvoiceDeleteGivesBackStockAndRemovesEveryRowOfTheDocument) {
  const DocumentContext c = context(DocumentKind::SLI);
  // Taken before any movement, so that the comparison after the delete covers the whole way out
  // and back.
  const auto stockBefore = stock();
  add("twslh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                {"f_mas", pt::kRam}, {"bn", "         1"}, {"cscr", 1}});
  line(c, "000001", "000000001", "000001", 5);
  line(c, "000001", "000000002", "000002", 2);
  serial(c, "000001", "000000002", "0000000001", "000000001");
  serial(c, "000001", "000000002", "0000000002", "000000002");
  line(c, "000001", "000000003", "000003", 1);
  applyStock(c, {"000000001", "000000002"});  // a service line moves no stock
  // Shows that the stock really moved before the delete is tried: 10 - 2 = 8 phones, 100 - 5 = 95
  // soaps, and the first serial 1 - 1 = 0. Without this a delete that gives nothing back could
  // pass.
  ASSERT_DOUBLE_EQ(qty("prd", "000002"), 8);
  ASSERT_DOUBLE_EQ(qty("prd", "000001"), 95);
  ASSERT_DOUBLE_EQ(qty("BATCH", "000000001"), 0);
  // Totals the invoice with the real posting, which creates the summary, HSN, ledger and bill rows
  // the delete has to find. The checks below make sure that they exist first.
  cmdcalc(session, c, "000001", loadDocument(session, c, "000001").footer, accountsPosting());
  const std::string key = posting::documentKey("S01", "000001");
  ASSERT_FALSE(rowsOf(key).ledger.empty()) << ::testing::PrintToString(messages());
  ASSERT_EQ(rowsOf(key).bills.size(), 1u);
  ASSERT_GT(count("twslh2", "unq", "000001"), 0u);
  ASSERT_GT(count("twslhh", "unq", "000001"), 0u);
  // The consignee row hangs on the plain document key, the next two on the posting key made of
  // book and document. The delete has to use the right form for each table.
  add("twslht", {{"unq", "000001"}, {"f_mbook", "S01"}, {"dlr_name", "CONSIGNEE"}});
  add("twslhi", {{"unq", key}});
  add("twshil", {{"unq", key}});
  // Another invoice's rows stay.
  add("twslh", {{"unq", "000002"}, {"f_mbook", "S01"}, {"date", "20240611"}, {"f_mbrnch", "000000"},
                {"f_mas", pt::kRam}, {"bn", "         2"}});
  // Rows that must survive: a ledger row of the neighbouring invoice under its own posting key,
  // and a cash-book row whose pstunq is empty.
  add("lgr", {{"unq", posting::documentKey("S01", "000002")}, {"f_mas", pt::kRam}, {"amt", -5}});
  add("tcbl", {{"unq", "000009"}, {"pstunq", ""}, {"amt", 7}});

  EXPECT_EQ(deleteDocument(session, c, "000001"), DeleteResult::Deleted);
  EXPECT_EQ(stock(), stockBefore) << "product, serial and branch stock as before the invoice";
  EXPECT_TRUE(rowsOf(key) == pt::Snapshot{});
  for (const char* alias : {"twslh", "twsll", "twsld", "twslh2", "twslhh", "twslht"})
    EXPECT_EQ(count(alias, "unq", "000001"), 0u) << alias;
  EXPECT_EQ(count("twslhi", "unq", key), 0u);
  EXPECT_EQ(count("twshil", "unq", key), 0u);
  EXPECT_EQ(count("twslh", "unq", "000002"), 1u);
  EXPECT_EQ(count("lgr", "unq", posting::documentKey("S01", "000002")), 1u);
  EXPECT_EQ(count("tcbl", "unq", "000009"), 1u) << "a row with an empty pstunq is never touched";
  EXPECT_TRUE(messages().empty());
}

// A medical book's invoice whose batch-kept line is of a product that moves
// no stock: its save moved neither the product nor the batch, so its delete
// gives back neither; the goods line beside it gives back its batch.
TEST_F(DocumentDelete, AMedicalInvoiceDeleteMovesTheBatchOnlyOfLinesThatMoveStock) {
  struct Case {
    const char* name;
    bool service, etop;
  };
  const Case cases[] = {{"a service product", true, false}, {"an e-top product", false, true},
                        {"a service e-top product", true, true}};
  add("bk", {{"code", "S07"}, {"name", "MEDICAL SALES"}, {"bktype", 3}});
  const DocumentContext c = context(DocumentKind::SLI, "S07");
  // The test relies on the medical handling of batches, so it stops if the book is not routed to
  // that type.
  ASSERT_EQ(c.bkType, static_cast<int>(BookType::Medical));
  add("prd", {{"code", "000006"}, {"name", "SYRUP"}, {"qty", 50}});
  add("BATCH", {{"code", "000000016"}, {"batch", "SY1"}, {"f_mprd", "000006"}, {"f_mpack", "000001"}, {"qty", 50}});
  int n = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The cases run in the same company one after another, so document, product and batch keys are
    // numbered to keep them apart.
    const std::string unq = "00002" + std::to_string(++n), product = "00001" + std::to_string(n),
                      batch = "00000002" + std::to_string(n);
    add("prd", {{"code", product}, {"name", k.name}, {"servprd", k.service}, {"etop", k.etop}});
    add("BATCH", {{"code", batch}, {"batch", "B" + std::to_string(n)}, {"f_mprd", product}, {"f_mpack", "000001"},
                  {"qty", 5}});
    const auto stockBefore = stock();
    add("twslh", {{"unq", unq}, {"f_mbook", "S07"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                  {"f_mas", pt::kRam}, {"bn", "        2" + std::to_string(n)}});
    const std::string goods = "00000003" + std::to_string(n), other = "00000004" + std::to_string(n);
    line(c, unq, goods, "000006", 2, {{"f_mbatch", "000000016"}});
    line(c, unq, other, product.c_str(), 1, {{"f_mbatch", batch}});
    // As the line save leaves them: the goods line moved its product and
    // batch, the other line nothing.
    applyStock(c, {goods});
    estkeffBch(session, goods, 1);
    // 50 - 2 = 48 holds in each round only because the delete of the round before brought the
    // batch back to 50.
    ASSERT_DOUBLE_EQ(qty("BATCH", "000000016"), 48);
    EXPECT_EQ(deleteDocument(session, c, unq), DeleteResult::Deleted) << ::testing::PrintToString(messages());
    EXPECT_DOUBLE_EQ(qty("BATCH", batch), 5) << "the batch of a line that moved no stock";
    EXPECT_EQ(stock(), stockBefore);
  }
}

TEST_F(DocumentDelete, DocumentWithoutLinesIsDeletedWithItsHeaderSide) {
  const DocumentContext c = context(DocumentKind::SLI);
  // Stores a header and a summary row without any lines, so the delete has no stock to reverse and
  // must still clear the header side and the posted rows.
  saleDocument("000001", "S01", {{"cscr", 2}, {"f_mas", pt::kCashSales}, {"netamt", 112}}, {{"T12", 100, 12, 6, 6}});
  ASSERT_TRUE(post("000001", "S01", "SLI").posted());
  const std::string key = posting::documentKey("S01", "000001");
  ASSERT_FALSE(rowsOf(key).cash.empty()) << "a cash sale posts its cash-book row";
  EXPECT_EQ(deleteDocument(session, c, "000001"), DeleteResult::Deleted);
  EXPECT_EQ(count("twslh", "unq", "000001"), 0u);
  EXPECT_EQ(count("twslh2", "unq", "000001"), 0u);
  EXPECT_TRUE(rowsOf(key) == pt::Snapshot{}) << "ledger and cash-book rows by key and pstunq";
}

// Each refusal has to be decided before the first write. The challans are set up with one obstacle
// apiece, and the tables are compared whole around every attempt.
TEST_F(DocumentDelete, RefusalsLeaveEveryTableAsItWas) {
  const DocumentContext challans = context(DocumentKind::SIP);
  add("topenh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"}});
  line(challans, "000001", "000000001", "000001", 3, {{"bill", true}});
  add("topenh", {{"unq", "000002"}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"}});
  line(challans, "000002", "000000002", "000002", 1);
  // Here the line itself is unbilled and only its serial carries the mark, so the serials have to
  // be checked as well as the lines.
  serial(challans, "000002", "000000002", "0000000001", "000000001", {{"bill", true}});
  add("topenh", {{"unq", "000003"}, {"f_mbook", "S01"}, {"date", "20240531"}, {"f_mbrnch", "000000"}});
  line(challans, "000003", "000000003", "000001", 1);
  // The lock date equals the date of the third challan, which is still refused, so the locked
  // period includes that day. The other two challans are dated later and fail for their billed
  // rows.
  globals().INVTLOCKDT = "20240531";

  struct Case {
    const char* unq;
    DeleteResult result;
    const char* message;
  } cases[] = {
      {"000001", DeleteResult::LinkedChallan, kLinkedChallan},
      {"000002", DeleteResult::LinkedChallan, kLinkedChallan},
      {"000003", DeleteResult::LockDate, kCantDelete},
      {"000099", DeleteResult::NotFound, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.unq);
    std::vector<std::vector<std::string>> before;
    for (const char* alias : {"topenh", "topenl", "topnld", "prd", "BATCH", "lgr"})
      before.push_back(wholeTable(session, alias));
    // The calls of the case before are dropped, so the message compared below belongs to this
    // attempt. A document that does not exist is refused without a message.
    ui.calls.clear();
    EXPECT_EQ(deleteDocument(session, challans, k.unq), k.result);
    std::vector<std::vector<std::string>> after;
    for (const char* alias : {"topenh", "topenl", "topnld", "prd", "BATCH", "lgr"})
      after.push_back(wholeTable(session, alias));
    EXPECT_EQ(after, before);
    if (k.message != nullptr) EXPECT_EQ(messages(), std::vector<std::string>{k.message});
    else EXPECT_TRUE(messages().empty());
  }
  EXPECT_EQ(std::string(kCantDelete), "Cant Delete" + std::string(10, ' '));
}

// An invoice made from challans points back at them through bnunq: its lines hold the eunq of a
// challan line, its serials the erunq of a challan serial. The delete follows these links to clear
// the billed marks and the invoice number in the challan headers.
TEST_F(DocumentDelete, InvoiceFromTwoChallansReleasesBothAndTouchesNoJobCard) {
  const DocumentContext inv = context(DocumentKind::SLI);
  const DocumentContext ch = context(DocumentKind::SIP);
  const DocumentContext jc = context(DocumentKind::SJC);
  // Challan A: a soap line of 4; challan B: a phone line of two serials.
  for (const char* u : {"000001", "000002"})
    add("topenh", {{"unq", u}, {"f_mbook", "S01"}, {"date", "20240601"}, {"f_mbrnch", "000000"},
                   {"bunq", "000007"}, {"bn", "         7"}});
  line(ch, "000001", "000000011", "000001", 4, {{"bill", true}, {"sqty", 4}, {"bn", "7"}});
  line(ch, "000002", "000000012", "000002", 2, {{"bill", true}, {"sqty", 2}, {"bn", "7"}});
  serial(ch, "000002", "000000012", "0000000011", "000000003", {{"bill", true}, {"sqty", 1}});
  serial(ch, "000002", "000000012", "0000000012", "000000004", {{"bill", true}, {"sqty", 1}});
  // A job card with the same keys, billed by another invoice.
  add("tjobh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20240601"}, {"bunq", "000007"}});
  line(jc, "000001", "000000011", "000001", 4, {{"bill", true}, {"sqty", 4}});
  const auto jobCards = wholeTable(session, "tjobl");
  const auto jobHeaders = wholeTable(session, "tjobh");

  add("twslh", {{"unq", "000007"}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                {"f_mas", pt::kRam}, {"bn", "         7"}, {"psno", "1,2"}});
  line(inv, "000007", "000000071", "000001", 4, {{"bnunq", "000000011"}});
  line(inv, "000007", "000000072", "000002", 2, {{"bnunq", "000000012"}});
  serial(inv, "000007", "000000072", "0000000071", "000000003", {{"bnunq", "0000000011"}});
  serial(inv, "000007", "000000072", "0000000072", "000000004", {{"bnunq", "0000000012"}});
  // No stock is applied for the invoice lines, because goods sold from a challan left the stock
  // with the challan. Giving them back on this delete would count them twice.
  const auto stockBefore = stock();

  EXPECT_EQ(deleteDocument(session, inv, "000007"), DeleteResult::Deleted);
  EXPECT_EQ(stock(), stockBefore) << "the challans carried the stock movement";
  for (const char* u : {"000001", "000002"}) {
    const auto h = testing::onlyRow(session, "topenh", "unq", u, {"bunq", "bn"});
    EXPECT_EQ(h[0].asText(), "") << u;
    EXPECT_EQ(h[1].asText(), "") << u;
  }
  for (const char* alias : {"topenl", "topnld"}) {
    engine::Table& t = table(alias);
    for (t.goTop(); !t.eof(); t.skip()) {
      EXPECT_FALSE(t.logical("bill")) << alias << " " << t.trimmed("eunq");
      // The billed quantity is taken off again by the release and must not go below zero, as it
      // would if a quantity were taken off twice.
      EXPECT_GE(t.number("sqty"), 0) << alias;
    }
  }
  // The serial was billed with 1, and 1 - 1 = 0.
  EXPECT_DOUBLE_EQ(testing::onlyRow(session, "topnld", "erunq", "0000000011", {"sqty"})[0].asNumber(), 0);
  EXPECT_EQ(wholeTable(session, "tjobl"), jobCards);
  EXPECT_EQ(wholeTable(session, "tjobh"), jobHeaders);
  EXPECT_EQ(count("twsll", "unq", "000007"), 0u);
  EXPECT_EQ(count("twsld", "unq", "000007"), 0u);

  // The released challans can now be deleted, their stock given back.
  EXPECT_EQ(deleteDocument(session, ch, "000002"), DeleteResult::Deleted);
  // This setup stored the challan's serial without applying its movement, so the serial still
  // stands at 1, and the delete adds its piece: 1 + 1 = 2.
  EXPECT_DOUBLE_EQ(qty("BATCH", "000000003"), 2) << "the challan's serial given back";
}

// Invoice S01/000001 and challan S01/000001 share their `unq`; each posts
// under its own key form, and deleting one of them (or a job card of the
// same `unq`) leaves every row the other's posting wrote.
TEST_F(DocumentDelete, DeletingOneOfTwoDocumentsWithTheSameUnqLeavesTheOthersPosting) {
  struct Case {
    const char* what;
    bool pstchallan;
    DocumentKind deleted;
  } cases[] = {
      {"challan, pending challans not posted", false, DocumentKind::SIP},
      {"challan, pending challans posted", true, DocumentKind::SIP},
      {"invoice, pending challans not posted", false, DocumentKind::SLI},
      {"invoice, pending challans posted", true, DocumentKind::SLI},
      {"job card, pending challans posted", true, DocumentKind::SJC},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A new company for each case, since the delete in the case before has changed the rows. The
    // settings belong to the company and have to be set again after this call.
    freshCompany();
    globals().GSTAPPLY = true;
    globals().GSTDATE = "20170701";
    globals().PSTCHALLAN = k.pstchallan;
    // The 200 received with the invoice gives it a cash-book row, so the check covers rows found
    // by pstunq besides those found by the posting key.
    saleDocument("000001", "S01", {{"netamt", 1120}, {"cashrec", 200}, {"recno", 3}},
                 {{"T12", 1000, 120, 60, 60}});
    saleDocument("000001", "S01", {{"netamt", 560}, {"psno", "4"}}, {{"T12", 500, 60, 30, 30}}, true);
    add("tjobh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"}});
    ASSERT_TRUE(post("000001", "S01", "SLI").posted()) << ::testing::PrintToString(messages());
    ASSERT_TRUE(post("000001", "S01", "SLI", true).posted()) << ::testing::PrintToString(messages());
    const std::string invoiceKey = posting::documentKey("S01", "000001");
    const std::string challanKey = posting::challanKey("000001");
    // Both snapshots are taken after both postings. The asserts that follow make sure that there
    // is something to lose on either side.
    const pt::Snapshot invoiceRows = rowsOf(invoiceKey), challanRows = rowsOf(challanKey);
    ASSERT_FALSE(invoiceRows.ledger.empty());
    ASSERT_EQ(invoiceRows.bills.size(), 1u);
    ASSERT_FALSE(invoiceRows.cash.empty()) << "the cash received with the invoice, by pstunq";
    ASSERT_FALSE(challanRows.ledger.empty());
    ASSERT_EQ(challanRows.bills.size(), 1u);

    EXPECT_EQ(deleteDocument(session, context(k.deleted), "000001"), DeleteResult::Deleted);
    // For the job card both flags are false, so the invoice and the challan must keep all their
    // posted rows even though they have the same document key.
    const bool invoiceGone = k.deleted == DocumentKind::SLI, challanGone = k.deleted == DocumentKind::SIP;
    EXPECT_TRUE(rowsOf(invoiceKey) == (invoiceGone ? pt::Snapshot{} : invoiceRows))
        << "invoice rows left: " << rowsOf(invoiceKey).ledger.size();
    EXPECT_TRUE(rowsOf(challanKey) == (challanGone ? pt::Snapshot{} : challanRows))
        << "challan rows left: " << rowsOf(challanKey).ledger.size();
    EXPECT_EQ(count("twslh", "unq", "000001"), invoiceGone ? 0u : 1u);
    EXPECT_EQ(count("topenh", "unq", "000001"), challanGone ? 0u : 1u);
    EXPECT_EQ(count("tjobh", "unq", "000001"), k.deleted == DocumentKind::SJC ? 0u : 1u);
  }
}

// The context of a job card has no names for the HSN and consignee tables. Rows with the same key
// wait in the tables of the sales and challan families, so a delete that used the names of another
// family would lose them.
TEST_F(DocumentDelete, JobCardDeleteLeavesTheHsnAndConsigneeRowsOfOtherFamilies) {
  const DocumentContext jc = context(DocumentKind::SJC);
  ASSERT_FALSE(jc.hasHsnSummary());
  add("tjobh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20240601"}});
  line(jc, "000001", "000000001", "000001", 1);
  add("twslhh", {{"unq", "000001"}, {"hsncode", "3401"}});
  add("topnhh", {{"unq", "000001"}, {"hsncode", "3401"}});
  add("twslht", {{"unq", "000001"}});
  add("topnht", {{"unq", "000001"}});
  EXPECT_EQ(deleteDocument(session, jc, "000001"), DeleteResult::Deleted);
  EXPECT_EQ(count("tjobh", "unq", "000001"), 0u);
  EXPECT_EQ(count("tjobl", "unq", "000001"), 0u);
  for (const char* alias : {"twslhh", "topnhh", "twslht", "topnht"})
    EXPECT_EQ(count(alias, "unq", "000001"), 1u) << alias;
}

// A purchase adds stock, so its delete takes it away. The serials are found through the detail
// rows, which is why their quantities have to be reversed while those rows are still there.
TEST_F(DocumentDelete, SerialPurchaseDeleteReversesEachSerialBeforeItGoes) {
  const DocumentContext p = routeDocument(session, DocumentKind::PUR, "P01", "incombill");
  add("tpurh", {{"unq", "000001"}, {"f_mbook", "P01"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                {"f_mas", pt::kSupplier}, {"slno", 1}});
  line(p, "000001", "000000001", "000002", 2);
  serial(p, "000001", "000000001", "0000000001", "000000001");
  serial(p, "000001", "000000001", "0000000002", "000000002");
  const auto stockBefore = stock();
  applyStock(p, {"000000001"});
  // Buying raises the first serial from 1 to 2 and the phone from 10 to 12; the delete must bring
  // both back to the snapshot.
  ASSERT_DOUBLE_EQ(qty("BATCH", "000000001"), 2);
  ASSERT_DOUBLE_EQ(qty("prd", "000002"), 12);
  EXPECT_EQ(deleteDocument(session, p, "000001"), DeleteResult::Deleted);
  EXPECT_EQ(stock(), stockBefore);
  EXPECT_EQ(count("tpurld", "unq", "000001"), 0u);
}

// Covers the gap between looking at the challan and getting its lock. The lines are unbilled when
// the delete starts and billed by the time the lock is granted, so a decision based on the first
// look would be wrong.
TEST_F(DocumentDelete, AChallanBilledByAnotherSeatWhileTheDeleteWaitsIsNotDeleted) {
  const DocumentContext ch = context(DocumentKind::SIP);
  add("topenh", {{"unq", "000001"}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000000"}});
  line(ch, "000001", "000000001", "000001", 3);
  // Written out so that the second handle opened on the same file sees the line.
  table("topenl").flush();
  const auto stockBefore = stock();
  // Another seat holds the challan lines while it bills them.
  auto other = engine::Table::open(table("topenl").path());
  ASSERT_TRUE(other->tryLockTable());
  // Runs while the delete is waiting for the lock: it marks the line as billed, writes it out and
  // then lets go, in that order, so the mark is there before the delete can go on. The check at
  // the top makes later waits do nothing once the lock is released.
  ui.onWait = [&](const std::string&) {
    if (!other->holdsTableLock()) return;
    other->goTop();
    other->replace("bill", engine::Value(true));
    other->flush();
    other->unlockTable();
  };
  EXPECT_EQ(deleteDocument(session, ch, "000001"), DeleteResult::LinkedChallan)
      << "the lines are read again once their lock is granted";
  // At least one wait must have been shown; otherwise the delete never met the lock and the test
  // would prove nothing about reading again.
  EXPECT_GE(ui.count(ScriptedUi::Kind::Wait, "Please Wait File Locking"), 1);
  EXPECT_EQ(count("topenh", "unq", "000001"), 1u);
  EXPECT_EQ(count("topenl", "unq", "000001"), 1u);
  EXPECT_EQ(stock(), stockBefore);
  EXPECT_EQ(messages(), std::vector<std::string>{kLinkedChallan});
}

// The piece-weight rows live in a table that is not open in the session, so the delete has to open
// it, remove the rows of this document and close it again.
TEST_F(DocumentDelete, WeightTradeInvoiceTakesItsPieceWeightRowsWithIt) {
  add("bk", {{"code", "S05"}, {"name", "WEIGHT SALES"}, {"bktype", 2}});
  const DocumentContext c = routeDocument(session, DocumentKind::SLI, "S05", "salinv");
  ASSERT_EQ(c.bkType, 2);
  add("twslh", {{"unq", "000001"}, {"f_mbook", "S05"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                {"f_mas", pt::kRam}});
  // The piece-weight table is not among the tables the company opening opens.
  ASSERT_EQ(session.workspace().byAlias("twsl1"), nullptr);
  {
    // The handle lives in a block of its own, so it is gone before the delete opens the table. Two
    // rows belong to the deleted invoice and one to another, which must be the one that stays.
    auto pieces = engine::Table::open(data::companyTableFile(globals(), "twsl1"));
    for (const char* u : {"000001", "000001", "000002"})
      pieces->appendRecord({{"unq", u}, {"eunq", std::string(u) + "001"}, {"pcs", 1}, {"weight", 2.5}});
    pieces->flush();
  }
  EXPECT_EQ(deleteDocument(session, c, "000001"), DeleteResult::Deleted);
  // Opened afresh after the delete, so the rows are read from the file and not from a handle that
  // was open before.
  auto pieces = engine::Table::open(data::companyTableFile(globals(), "twsl1"));
  std::vector<std::string> left;
  for (pieces->goTop(); !pieces->eof(); pieces->skip()) left.push_back(pieces->trimmed("unq"));
  EXPECT_EQ(left, std::vector<std::string>{"000002"});
  EXPECT_EQ(session.workspace().byAlias("twsl1"), nullptr) << "closed again after the delete";
}

}  // namespace
}  // namespace orv::programs::inv
