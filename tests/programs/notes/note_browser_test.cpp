// The note browser's rules without the screen: the kind a note shows, the
// number find on part of a note's number, the item panels of the kinds,
// the header list of the working branch, and the delete of a whole note of
// each kind (stock moved back by its return lines only, every row on the
// note removed, the running stock agreeing with a rebuild afterwards).
#include "programs/notes/note_browser.h"

#include <gtest/gtest.h>

#include "../lines/lines_fixture.h"
#include "data/company_globals.h"
#include "lib/stock_effect.h"
#include "programs/inv/browser_actions.h"
#include "programs/inv/document_delete.h"
#include "programs/notes/note_entry.h"
#include "programs/notes/note_kinds.h"
#include "programs/stock/stock_rebuild.h"

namespace orv::programs::notes {
namespace {

using inv::DocumentKind;
using inv::testing::rowsWhere;
using inv::testing::tableOf;
using lines::testing::kBox;
using lines::testing::kCharger;
using lines::testing::kNote;
using lines::testing::kPack;
using lines::testing::kPhone;

// Kinds 1 to 5 pass through unchanged. 0, 6 and -1 all come back as 1, so a header whose stored
// kind is out of range still resolves to a panel that exists.
TEST(NoteBrowserKinds, AStoredKindOutsideOneToFiveShowsAsAReturn) {
  const struct {
    int stored, shown;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 1}, {-1, 1}};
  for (const auto& c : cases) EXPECT_EQ(shownKind(c.stored), c.shown) << c.stored;
}

TEST(NoteBrowserFinds, ANoteIsFoundByPartOfItsNumberTheInvoicesByTheWhole) {
  // Only the number is filled in and the other fields keep their defaults, so each find below is
  // decided by the number text, the book's kind and the typed text alone.
  auto listOf = [](std::vector<const char*> numbers) {
    std::vector<inv::ListedDocument> list;
    for (const char* n : numbers) {
      inv::ListedDocument d;
      d.number = n;
      list.push_back(d);
    }
    return list;
  };
  // Party notes keep their number right-aligned; supplier notes the
  // supplier's reference as typed.
  const auto party = listOf({"         7", "       112", "       120"});
  const auto supplier = listOf({"CN/77", "REF-120"});
  // The found value is a zero-based position and the first hit in list order wins: "12" is inside
  // both "112" and "120", so position 1 is expected. Two blanks need a rule of their own, because
  // the empty text left after trimming is part of every number and would otherwise hit the first
  // row.
  const struct {
    const char* name;
    const std::vector<inv::ListedDocument>* list;
    DocumentKind kind;
    const char* typed;
    std::optional<std::size_t> found;
  } cases[] = {
      {"12 is in 112 before 120", &party, DocumentKind::SCR, "12", 1},
      {"21 is in no number", &party, DocumentKind::SCR, "21", std::nullopt},
      {"blanks around the text are dropped", &party, DocumentKind::SCR, " 120 ", 2},
      {"a whole number", &party, DocumentKind::SCR, "7", 0},
      {"an empty text finds nothing", &party, DocumentKind::SCR, "  ", std::nullopt},
      {"part of the supplier's reference", &supplier, DocumentKind::PCR, "77", 0},
      {"the reference's tail", &supplier, DocumentKind::PCR, "120", 1},
      {"an invoice book still wants the whole number", &party, DocumentKind::SLI, "12", std::nullopt},
  };
  // Comparing the optionals keeps a hit at position 0 apart from no hit at all, which a plain
  // number could not do.
  for (const auto& c : cases) EXPECT_EQ(inv::findByNumber(*c.list, c.kind, c.typed), c.found) << c.name;
}

// The lines company (working branch 000001, supplier note kNote) after a
// rebuild, so its running stock is what its documents count, with the
// rights of both note books.
class NoteBrowserRules : public lines::testing::LinesCompany {
 protected:
  // The order matters: the base class prepares the session first, the rights and party names go in
  // next, then the two books are routed and the stock is rebuilt. A fatal failure here makes the
  // test framework skip the test body, so no test runs on a stock baseline that was not rebuilt.
  void SetUp() override {
    LinesCompany::SetUp();
    for (const char* m : {"crdrdealer", "partycrdr", "stkrpt"}) add("udata", {{"ucode", "ADMIN"}, {"fcd", m}, {"lv", 1}});
    add("mas", {{"code", "V10001"}, {"name", "VIJAY SUPPLIERS"}, {"add1", "MG ROAD"}, {"city", "PUNE"}});
    add("mas", {{"code", "R10001"}, {"name", "RAM TRADERS"}});
    supplier = inv::routeDocument(session, DocumentKind::PCR, "");
    party = inv::routeDocument(session, DocumentKind::SCR, "");
    ASSERT_TRUE(stock::stprdupd(session, "", "stkrpt").rebuilt);
    // Drops whatever the setup put on the scripted screen, so messages() reports only what the
    // test itself caused.
    ui.calls.clear();
  }

  // Writes the header row only, straight into the book's header table; no line, ledger row or
  // stock comes with it. The book decides the party: R10001 for a party note, V10001 for a
  // supplier note.
  void note(const inv::DocumentContext& c, const std::string& unq, int kind, const char* date = "20240607",
            const char* branch = "000001", inv::testing::Row more = {}) {
    inv::testing::Row h = {{"unq", unq},       {"f_mbook", c.bkcode21}, {"date", date}, {"f_mbrnch", branch},
                           {"f_mas", c.kind == DocumentKind::SCR ? "R10001" : "V10001"}, {"crdtype", kind}};
    // The extra fields are appended after the common ones. The callers pass only names that are
    // not set above, so no field occurs twice in the row.
    h.insert(h.end(), more.begin(), more.end());
    add(c.invflh, h);
  }
  // A line as the note's line screen leaves it: a return line (or a line
  // without a type on a return note) with its stock applied.
  void noteLine(const inv::DocumentContext& c, const std::string& unq, const std::string& eunq, const char* product,
                const char* ttype, double qty, const char* serial = nullptr) {
    // The quantity keeps its sign while the amount is made positive: a return of -2 at rate 10 is
    // stored with amount 20.
    add(c.invfll, {{"unq", unq},         {"eunq", eunq},     {"f_mbook", c.bkcode21}, {"f_mprd", product},
                   {"f_mcmpny", "010"}, {"f_mpack", kPack}, {"f_ucmas", kBox},      {"f_mstcat", "T12"},
                   {"ttype", ttype},    {"qty", qty},       {"rate", 10},           {"amt", 10 * (qty < 0 ? -qty : qty)},
                   {"f_mbrnch", "000001"}, {"date", "20240607"}});
    // A line with a serial also gets a detail row. Its own key is ten digits, built from the last
    // three of the line key: 000000104 gives 0000000104.
    if (serial != nullptr)
      add(c.invflld, {{"unq", unq},       {"eunq", eunq},     {"erunq", "0000000" + eunq.substr(6)},
                      {"f_mbook", c.bkcode21}, {"f_mprd", product}, {"f_mbatch", serial},
                      {"qty", qty},       {"f_mbrnch", "000001"}, {"date", "20240607"}});
    // The kind is read back from the stored header, so note() must run before noteLine(). The line
    // and its detail are already written here, because estkeff receives only the line's key. Type
    // "O" on a kind 2 note posts nothing, while a blank type on kind 0 counts as a return and
    // does.
    if (isReturnLine(ttype, static_cast<int>(kindOf(c, unq)))) {
      inv::StockFamilyScope family(session, c);
      estkeff(session, eunq, 1);
    }
  }
  double kindOf(const inv::DocumentContext& c, const std::string& unq) {
    return number(c.invflh.c_str(), {{"unq", unq}}, "crdtype");
  }
  // The rows a note's totals and posting leave besides its lines.
  void postedRows(const inv::DocumentContext& c, const std::string& unq) {
    // Ledger and outstanding rows are keyed by book code and note number together, for example
    // PCR000201, so the two books can use the same note number without sharing rows. The two
    // ledger amounts, -30 and 30, balance.
    const std::string key = noteLedgerKey(c.kind, unq);
    add("lgr", {{"unq", key}, {"f_mas", "V10001"}, {"amt", -30}, {"f_mbrnch", "000001"}});
    add("lgr", {{"unq", key}, {"f_mas", "X00001"}, {"amt", 30}, {"f_mbrnch", "000001"}});
    add("olgr", {{"unq", key}, {"f_mas", "V10001"}, {"amt", -30}});
    add(c.invflh2, {{"unq", unq}, {"f_mstcat", "T12"}});
  }
  std::size_t rowsOf(const std::string& alias, const char* field, const std::string& value) {
    return rowsWhere(session, alias, field, value, {field}).size();
  }
  // Each difference becomes one line of text with the running and the counted value, so a failed
  // comparison prints what disagrees. An empty list means the running stock matches the documents.
  std::vector<std::string> stockCheck() {
    std::vector<std::string> seen;
    for (const stock::StockDifference& d : stock::stockDifferences(session, ""))
      seen.push_back(d.table + " " + d.row + " " + d.field + " " + d.running + " -> " + d.counted);
    return seen;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }

  inv::DocumentContext supplier, party;
};

// Each case takes a stock snapshot, writes a note with one line and its posted rows, then deletes
// the note and expects the snapshot back. Since every case has to end where it began, all six can
// share one company without a reset.
TEST_F(NoteBrowserRules, DeletingANoteMovesBackOnlyWhatItsReturnLinesMoved) {
  const struct {
    const char* name;
    bool partyBook;
    int kind;
    const char* product;
    const char* ttype;
    double qty;
    const char* serial;
    bool movesStock;
  } cases[] = {
      {"supplier discount note", false, 2, kCharger, "O", 3, nullptr, false},
      {"supplier rate difference note", false, 3, kCharger, "O", 2, nullptr, false},
      {"party discount note", true, 2, kCharger, "O", 4, nullptr, false},
      {"supplier return of a serial phone", false, 1, kPhone, "R", -1, "000000001", true},
      {"party sales return of chargers", true, 1, kCharger, "R", -2, nullptr, true},
      {"supplier note stored as kind 0, line without a type", false, 0, kCharger, "", -2, nullptr, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const inv::DocumentContext& ctx = c.partyBook ? party : supplier;
    const std::string unq = "00010" + std::to_string(++n);
    const std::string eunq = "000000" + std::to_string(100 + n);
    // Taken before the header and line exist, because this is the state the delete has to restore.
    const auto before = stockState();
    note(ctx, unq, c.kind);
    noteLine(ctx, unq, eunq, c.product, c.ttype, c.qty, c.serial);
    postedRows(ctx, unq);
    // Proves that the return lines really moved stock and the money lines did not. Without it, a
    // return that posted nothing would pass the comparison after the delete just as well.
    EXPECT_EQ(stockState() != before, c.movesStock) << "the line screen's stock effect";
    EXPECT_EQ(stockCheck(), std::vector<std::string>{}) << "with the note";

    // A fatal check, since the row counts below mean nothing if the note was not deleted; it ends
    // the whole test, including the cases still to come.
    ASSERT_EQ(inv::deleteDocument(session, ctx, unq), inv::DeleteResult::Deleted);
    EXPECT_EQ(stockState(), before) << "product, serial, branch and pack stock as before the note";
    EXPECT_EQ(stockCheck(), std::vector<std::string>{}) << "after the delete";
    EXPECT_EQ(rowsOf(ctx.invflh, "unq", unq), 0u);
    EXPECT_EQ(rowsOf(ctx.invfll, "unq", unq), 0u);
    EXPECT_EQ(rowsOf(ctx.invflld, "unq", unq), 0u) << "the line details go";
    EXPECT_EQ(rowsOf(ctx.invflh2, "unq", unq), 0u) << "the summary rows go";
    EXPECT_EQ(rowsOf("lgr", "unq", noteLedgerKey(ctx.kind, unq)), 0u);
    EXPECT_EQ(rowsOf("olgr", "unq", noteLedgerKey(ctx.kind, unq)), 0u);
    // Exactly one record is expected: the delete takes the note's detail row for the serial but
    // leaves the serial's own master row.
    if (c.serial != nullptr) { EXPECT_EQ(rowsOf("BATCH", "code", c.serial), 1u) << "the serial record stays"; }
  }
  EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
}

// With no line to walk, the delete must still reach the header, both ledgers and the summary by
// the note's own keys, and must leave the fixture's note in the same table alone.
TEST_F(NoteBrowserRules, ANoteWithoutLinesIsDeletedWithItsRows) {
  // A header a crash left behind: saved and posted, its line never written.
  note(supplier, "000201", 2);
  postedRows(supplier, "000201");
  ASSERT_EQ(inv::deleteDocument(session, supplier, "000201"), inv::DeleteResult::Deleted);
  EXPECT_EQ(rowsOf("tpurh", "unq", "000201"), 0u);
  EXPECT_EQ(rowsOf("lgr", "unq", "PCR000201"), 0u);
  EXPECT_EQ(rowsOf("olgr", "unq", "PCR000201"), 0u);
  EXPECT_EQ(rowsOf("tpurh2", "unq", "000201"), 0u);
  EXPECT_EQ(rowsOf("tpurh", "unq", kNote), 1u) << "another note stays";
}

// The lock date itself is locked: with the lock at 20240531 a note of that day is refused, and one
// of 20240601 is deleted.
TEST_F(NoteBrowserRules, ANoteUnderTheLockDateSaysCantEditAndStays) {
  note(party, "000301", 1, "20240531");
  noteLine(party, "000301", "000000301", kCharger, "R", -2);
  postedRows(party, "000301");
  // The snapshots come after the return line has posted, so "unchanged" below means the note's two
  // chargers are still counted as returned.
  const auto stockBefore = stockState();
  const auto lines = inv::testing::wholeTable(session, "twsll");
  // Set only once the note is complete. It stays in force for the rest of the test, so the later
  // note is also checked against it.
  data::companyGlobals(session).INVTLOCKDT = "20240531";
  EXPECT_EQ(inv::deleteDocument(session, party, "000301"), inv::DeleteResult::LockDate);
  EXPECT_EQ(messages(), std::vector<std::string>{inv::kCantEdit});
  EXPECT_EQ(rowsOf("twslh", "unq", "000301"), 1u);
  EXPECT_EQ(inv::testing::wholeTable(session, "twsll"), lines);
  EXPECT_EQ(rowsOf("lgr", "unq", "SCR000301"), 2u);
  EXPECT_EQ(stockState(), stockBefore);
  // The day after the lock date deletes.
  note(party, "000302", 2, "20240601");
  EXPECT_EQ(inv::deleteDocument(session, party, "000302"), inv::DeleteResult::Deleted);
}

// One set of lines is read through the panel of each kind. The kind is an argument of notePanel,
// so the header's stored kind 1 does not stop the same note from being shown as kinds 2 to 5.
TEST_F(NoteBrowserRules, ThePanelsListTheLinesOfTheirKind) {
  add("cmp", {{"code", "020"}, {"name", "ZETA"}});
  tableOf(session, "prd").setOrder("");
  {
    // Gives the charger an HSN code in the product master. The return panel prints it after the
    // name, as "CHARGER X 85044030"; the discount and rate difference panels show the name alone.
    engine::Table& prd = tableOf(session, "prd");
    for (prd.goTop(); !prd.eof(); prd.skip())
      if (prd.trimmed("code") == kCharger) prd.replace("hsncode", engine::Value(std::string("85044030")));
    prd.flush();
  }
  note(party, "000401", 1);
  // Two lines of the charger (quantities stored negative), one of the
  // phone under a make that is not in the master.
  add("twsll", {{"unq", "000401"}, {"eunq", "000000412"}, {"f_mprd", kCharger}, {"f_mcmpny", "010"},
                {"f_mstcat", "T12"}, {"ttype", "R"}, {"qty", -2.4}, {"rate", 10}, {"damt", 1.5}, {"amt", 24},
                {"desa", "FREIGHT"}, {"shsncode", "9965"}, {"hsncode", "85"}, {"discon", "%"}, {"oldrate", 12}});
  add("twsll", {{"unq", "000401"}, {"eunq", "000000411"}, {"f_mprd", kCharger}, {"f_mcmpny", "010"},
                {"f_mstcat", "T12"}, {"ttype", "R"}, {"qty", -3.6}, {"rate", 10}, {"amt", 36}});
  // The unknown make 099 drops this line from the panels of kinds 1 to 3. Kinds 4 and 5 show no
  // make, so there it stays with blank texts and its 50.00.
  add("twsll", {{"unq", "000401"}, {"eunq", "000000413"}, {"f_mprd", kPhone}, {"f_mcmpny", "099"},
                {"f_mstcat", "T12"}, {"ttype", "R"}, {"qty", -1}, {"rate", 50}, {"amt", 50}});
  // Belongs to another note number, so neither its quantity of 9 nor its amount of 90 may turn up
  // in a panel or a total.
  add("twsll", {{"unq", "000402"}, {"eunq", "000000421"}, {"f_mprd", kCharger}, {"f_mcmpny", "010"},
                {"f_mstcat", "T12"}, {"qty", -9}, {"amt", 90}});
  using Rows = std::vector<std::vector<std::string>>;
  // Quantities lose their sign and decimals here: -3.6 shows as 4 and -2.4 as 2, which totals 6.
  // The old rate 12 follows the "%" for kind 2 but stands before the new rate for kind 3. Kinds 4
  // and 5 take the code from shsncode (9965, not 85) and show no quantity, so their total is 0.
  const struct {
    int kind;
    const char* title;
    std::size_t columns;
    Rows rows;
    std::vector<std::string> keys;
    const char* total;
  } cases[] = {
      {1, "Item Details", 7,
       {{"ACME", "CHARGER X 85044030", "4", "10.00", "0.00", "36.00", "GST 12%"},
        {"ACME", "CHARGER X 85044030", "2", "10.00", "1.50", "24.00", "GST 12%"}},
       {"000000411", "000000412"}, "6"},
      {2, "Discount Credit Note", 7,
       {{"ACME", "CHARGER X", "4", "10.00", "", "0.00", "36.00"}, {"ACME", "CHARGER X", "2", "10.00", "%", "12.00", "24.00"}},
       {"000000411", "000000412"}, "6"},
      {3, "Rate Difference Amount", 6,
       {{"ACME", "CHARGER X", "4", "0.00", "10.00", "36.00"}, {"ACME", "CHARGER X", "2", "12.00", "10.00", "24.00"}},
       {"000000411", "000000412"}, "6"},
      {4, "Other Credit Notes Details", 3,
       {{"", "", "36.00"}, {"FREIGHT", "9965", "24.00"}, {"", "", "50.00"}},
       {"000000411", "000000412", "000000413"}, "0"},
      {5, "Other Credit Notes Details", 3,
       {{"", "", "36.00"}, {"FREIGHT", "9965", "24.00"}, {"", "", "50.00"}},
       {"000000411", "000000412", "000000413"}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    // The argument after the kind is the trade: 1 here, 3 for the medical panel further down.
    const NotePanelView v = notePanel(session, party, "000401", c.kind, 1, 2);
    EXPECT_EQ(v.title, c.title);
    EXPECT_EQ(v.headings.size(), c.columns);
    EXPECT_EQ(v.rows, c.rows);
    // The keys run parallel to the rows, one line key for each row in the same order.
    EXPECT_EQ(v.keys, c.keys);
    EXPECT_EQ(v.total.text(), c.total) << "the quantities as shown, summed";
  }
  // The supplier book joins the line's HSN code to the particular.
  note(supplier, "000403", 4);
  add("tpurl", {{"unq", "000403"}, {"eunq", "000000431"}, {"desa", "LATE DELIVERY"}, {"hsncode", "9971"}, {"amt", 15}});
  const NotePanelView other = notePanel(session, supplier, "000403", 4, 1, 2);
  // Two columns against three in the party book, because the code has no column of its own here.
  EXPECT_EQ(other.headings, (std::vector<std::string>{"Particular", "Amount"}));
  EXPECT_EQ(other.rows, (Rows{{"LATE DELIVERY 9971", "15.00"}}));
  // The medical trade's return panel: pack, unit and the quantity's decimals.
  const NotePanelView medical = notePanel(session, party, "000401", 0, 3, 2);
  // Kind 0 is passed and still yields the return panel. The headings are there even when no line
  // qualifies.
  EXPECT_EQ(medical.headings.size(), 11u);
  ASSERT_EQ(medical.rows.size(), 0u) << "no line of this note names its unit";
  {
    engine::Table& l = tableOf(session, "twsll");
    for (l.goTop(); !l.eof(); l.skip())
      if (l.trimmed("eunq") == "000000412")
        l.replace({{"f_mpack", engine::Value(std::string(kPack))}, {"f_ucmas", engine::Value(std::string(kBox))},
                   {"batch", engine::Value(std::string("B-2024-0001-XYZ"))}});
    l.flush();
  }
  const NotePanelView medical2 = notePanel(session, party, "000401", 0, 3, 2);
  ASSERT_EQ(medical2.rows.size(), 1u);
  EXPECT_EQ(medical2.rows[0][2], "B-2024-0001-") << "the batch's first 12 characters";
  // The same stored -2.4 that the ordinary return panel rounds to 2 keeps two decimals here.
  EXPECT_EQ(medical2.rows[0][3], "2.40");
  EXPECT_EQ(medical2.total.text(), "2.40");
  EXPECT_TRUE(notePanel(session, party, "", 1, 1, 2).rows.empty()) << "no note, no rows";
}

// Five party-book headers go in and two come out. The others fail one condition each: a different
// branch, a party without a master row, and an invoice book code in the same table.
TEST_F(NoteBrowserRules, TheHeaderListHoldsTheBooksNotesOfTheWorkingBranch) {
  note(party, "000501", 1, "20240610", "000001", {{"bn", "       112"}, {"netamt", 112}, {"acpost", true}});
  note(party, "000502", 1, "20240609", "000001", {{"bn", "       120"}, {"netamt", 50.5}});
  note(party, "000503", 1, "20240609", "000002", {{"bn", "         9"}});  // another branch
  add("twslh", {{"unq", "000504"}, {"f_mbook", "SCR"}, {"date", "20240601"}, {"f_mbrnch", "000001"},
                {"f_mas", "ZZ0001"}});  // a party not in the master
  // Written with add() because note() always fills in the book code of its context and a party
  // that is in the master.
  add("twslh", {{"unq", "000505"}, {"f_mbook", "S01"}, {"date", "20240601"}, {"f_mbrnch", "000001"},
                {"f_mas", "R10001"}});  // an invoice
  const auto vouchers = noteVouchers(session, party);
  ASSERT_EQ(vouchers.size(), 2u);
  EXPECT_EQ(vouchers[0].unq, "000502") << "by date first";
  // The line joins the date, the number without its leading blanks, the party name and the net
  // amount padded to twelve characters. Note 000502 comes first through its earlier date, although
  // 000501 was entered before it.
  EXPECT_EQ(vouchers[0].shown(), "09/06/2024 120 RAM TRADERS        50.50");
  EXPECT_FALSE(vouchers[0].posted);
  EXPECT_EQ(vouchers[1].unq, "000501");
  // The posted mark comes from the header's acpost, which was set for this note and left out for
  // the other.
  EXPECT_TRUE(vouchers[1].posted);

  // Serial 10 is entered before serial 9 on the same date. The list must put 9 first, which a
  // comparison of unpadded text would get wrong.
  note(supplier, "000511", 2, "20240607", "000001",
       {{"slno", 10}, {"bn", "REF-9"}, {"bdate", engine::Value::date("20240601")}, {"billamt", 75}});
  note(supplier, "000512", 2, "20240607", "000001", {{"slno", 9}, {"bn", "REF-8"}});
  const auto supplierNotes = noteVouchers(session, supplier);
  ASSERT_EQ(supplierNotes.size(), 3u) << "with the fixture's note";
  EXPECT_EQ(supplierNotes[0].unq, kNote) << "serial 0 of the same date first";
  EXPECT_EQ(supplierNotes[1].unq, "000512") << "serial 9 before serial 10";
  // The supplier's cells show the reference date 01/06/2024, not the note's own 07/06/2024, and
  // the amount comes from billamt.
  EXPECT_EQ(supplierNotes[2].cells,
            (std::vector<std::string>{"  10", "01/06/2024", "REF-9", "VIJAY SUPPLIERS", "       75.00"}));
}

// Checks the fixed texts and switches that set the two books apart, and that a document kind that
// is neither note book is refused with an exception.
TEST(NoteBrowserLayouts, TheBooksDifferAsTheirScreensShowThem) {
  const NoteBrowserLayout scr = noteBrowserLayout(DocumentKind::SCR);
  const NoteBrowserLayout pcr = noteBrowserLayout(DocumentKind::PCR);
  EXPECT_EQ(scr.heading, "CREDIT NOTE TO PARTY");
  EXPECT_EQ(pcr.heading, "CREDIT NOTE FROM SUPPLIER");
  EXPECT_EQ(scr.numberCaption, "C.M. No.");
  EXPECT_EQ(pcr.numberCaption, "C.N. No.");
  // The captions count from zero while kinds count from one: index 0 is the return and index 4 is
  // kind 5.
  EXPECT_EQ(scr.kindCaptions[0], "Sales Return (CR)");
  EXPECT_EQ(pcr.kindCaptions[0], "Purchase Ret. (CR)");
  EXPECT_EQ(pcr.kindCaptions[4], "Dr.Note");
  EXPECT_TRUE(scr.printable);
  EXPECT_FALSE(pcr.printable);
  // The party book shows the stored number without its blanks and ignores the serial 3. The
  // supplier book does the reverse: it shows the serial, padded to five characters, and ignores
  // the reference.
  EXPECT_EQ(shownNoteNumber(DocumentKind::SCR, "       112", Decimal::whole(3)), "112");
  EXPECT_EQ(shownNoteNumber(DocumentKind::PCR, "REF", Decimal::whole(7)), "    7");
  EXPECT_THROW(noteBrowserLayout(DocumentKind::SLI), std::invalid_argument);
}

}  // namespace
}  // namespace orv::programs::notes
