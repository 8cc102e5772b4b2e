#pragma once
// A company with the masters posting reads (parties, special accounts, tax
// categories with their posting accounts, cash, sales and purchase books)
// and helpers that write fixture documents straight into the document
// tables, post them and read back the rows a posting left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "engine/number.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"
#include "programs/posting/farepl.h"
#include "programs/posting/posting_keys.h"
#include "support/test_company.h"

namespace orv::programs::posting::testing {

using Values = std::vector<std::pair<std::string, engine::Value>>;

// Accounts of the fixture company.
inline constexpr const char* kRam = "R10001";    // bill-wise debtor
inline constexpr const char* kShyam = "S10001";  // debtor followed first in, first out
inline constexpr const char* kSupplier = "V10001";  // bill-wise supplier
inline constexpr const char* kFarSupplier = "V10002";  // supplier outside the state
inline constexpr const char* kDiscount = "D00001";
inline constexpr const char* kLabour = "L00001";
inline constexpr const char* kCashSales = "C00001";
inline constexpr const char* kCashPurchase = "C00002";
inline constexpr const char* kFreight = "F00001";
inline constexpr const char* kAdditional = "A00001";
inline constexpr const char* kRoundOff = "R00001";
inline constexpr const char* kInsurance = "I00001";
inline constexpr const char* kRto = "R00002";
inline constexpr const char* kKmt = "K00001";
inline constexpr const char* kEntryTax = "E00001";
inline constexpr const char* kReverseTax = "R00003";
inline constexpr const char* kCess = "G00005";
inline constexpr const char* kContra = "X00001";
inline constexpr const char* kTds = "T00001";
inline constexpr const char* kExchange = "X00002";
inline constexpr const char* kFinancierAc = "H00001";
inline constexpr const char* kRetailDebit = "X00003";

// Posting accounts of a tax category `c`: sales "S" + c, return "R" + c,
// VAT "T" + c, cess "Z" + c, purchase "P" + c, purchase return "Q" + c,
// out-of-state "O" + c, SGST "1" + c, CGST "2" + c, IGST "3" + c (six
// characters: the code padded with zeros).
inline std::string acc(char kind, const std::string& category) {
  std::string code = std::string(1, kind) + category;
  code.resize(6, '0');
  return code;
}

struct Row {
  std::string unq, account, desa, desb, bn, pstunq, book, bndt, cd, idxkey;
  double amt = 0, vn = 0;
};

struct Snapshot {
  std::vector<Row> ledger;  // rows with unq = key or pstunq = key, in record order
  std::vector<Row> cash;    // tcbl rows with pstunq = key
  std::vector<Row> bills;   // olgr rows with unq = key
  bool operator==(const Snapshot& o) const;
};

inline bool sameRow(const Row& a, const Row& b) {
  return a.unq == b.unq && a.account == b.account && a.desa == b.desa && a.desb == b.desb && a.bn == b.bn &&
         a.idxkey == b.idxkey &&
         a.pstunq == b.pstunq && a.book == b.book && a.bndt == b.bndt && a.cd == b.cd && a.amt == b.amt &&
         a.vn == b.vn;
}
inline bool sameRows(const std::vector<Row>& a, const std::vector<Row>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), sameRow);
}
inline bool Snapshot::operator==(const Snapshot& o) const {
  return sameRows(ledger, o.ledger) && sameRows(cash, o.cash) && sameRows(bills, o.bills);
}

// (account, amount, narration) of a ledger row, as tests list them.
struct Expected {
  std::string account;
  double amt;
  std::string desa;
};

// A tax-category summary row of a fixture document: category, value
// (taxable or purchase value), tax, SGST, CGST, IGST, cess.
struct Summary {
  std::string category;
  double value = 0, tax = 0, sgst = 0, cgst = 0, igst = 0, cess = 0;
};

inline std::string describe(const std::vector<Expected>& rows);
// A narration as the ledger stores it: cut at the field's 30 characters.
// (Rows are read back trimmed.)
inline std::string cut(const std::string& desa) {
  std::string out = desa.substr(0, 30);
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}
bool operator==(const Expected& a, const Expected& b);
void PrintTo(const Expected& e, std::ostream* os);

struct CashExpected {
  std::string book, account;
  double amt;
  std::string desa;
};

// One fixture document and the rows its posting must leave: the ledger
// rows in the order written, the cash-book rows, and the bill row's amount
// when one is written.
struct DocCase {
  const char* what;
  std::function<void(data::CompanyGlobals&)> settings;
  Values header;
  std::vector<Summary> summary;
  std::vector<Expected> ledger;
  std::vector<CashExpected> cash;
  std::optional<double> bill;
  std::string book = "S01";
  std::string bk1 = "SLI";
};

inline void noSettings(data::CompanyGlobals&) {}

class PostingCompany : public ::testing::Test {
 public:
  using Summary = testing::Summary;

  void SetUp() override;
  void TearDown() override { session.workspace().closeAll(); }

  engine::Table& table(const char* alias) {
    engine::Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) throw std::runtime_error(std::string("not open: ") + alias);
    return *t;
  }
  void add(const char* alias, const Values& row) { table(alias).appendRecord(row); }
  data::CompanyGlobals& globals() { return data::companyGlobals(session); }

  // A sales-side document of book `book` (twslh / twslh2, or topenh /
  // topnh2 for a challan); `header` overrides or adds to the key, book,
  // date, branch, party, bill number and mode.
  void saleDocument(const std::string& unq, const std::string& book, const Values& header,
                    const std::vector<Summary>& summary, bool challan = false);
  void purchaseDocument(const std::string& unq, const std::string& book, const Values& header,
                        const std::vector<Summary>& summary);
  // Changes fields of a document header already written.
  void changeHeader(const char* alias, const std::string& unq, const Values& fields);

  PostingResult post(const std::string& unq, const std::string& book, const std::string& bk1,
                     bool challan = false);
  Snapshot rowsOf(const std::string& key);
  // Σ ledger amounts − Σ cash-book amounts of the key: zero when balanced.
  double balanceOf(const std::string& key);
  static std::vector<Expected> ledgerOf(const Snapshot& s);

  // Writes each case's document (numbered 000001, 000002, ... in its book),
  // posts it in the GST era (`gst`) or before, and checks its rows, that
  // `cd` follows every amount, that the rows balance and that a second
  // posting leaves the same rows.
  void runCases(const std::vector<DocCase>& cases, bool gst);

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& c : ui.callsOf(ScriptedUi::Kind::Message)) out.push_back(c.text);
    return out;
  }

  // Starts again on a new empty company (for tables of cases that each
  // need one), with the session's globals as a new run has them.
  void freshCompany() {
    TearDown();
    data::companyGlobals(session) = data::CompanyGlobals{};
    company_ = std::make_unique<orv::testing::TestCompany>("orv_post");
    SetUp();
  }

  std::unique_ptr<orv::testing::TestCompany> company_ = std::make_unique<orv::testing::TestCompany>("orv_post");
  ScriptedUi ui;
  Session session{ui};
};


// The menu ids whose rights the writers the tests call check.
inline constexpr const char* kWriterMenus[] = {"cashbk", "bankbk",    "jrnbvc",  "blkentry", "crdrdealer",
                                               "partycrdr", "stkrpt", "salinv", "incombill"};

inline void PostingCompany::SetUp() {
  company_->open(session);
  data::CompanyGlobals& g = globals();
  // The writers check the user's right on their menu id themselves.
  for (const char* menu : kWriterMenus)
    add("udata", {{"ucode", "ADMIN"}, {"fcd", menu}, {"lv", 1}});
  auto account = [&](const char* code, const char* name, Values more = {}) {
    Values row = {{"code", code}, {"name", name}};
    row.insert(row.end(), more.begin(), more.end());
    add("mas", row);
  };
  account(kRam, "RAM TRADERS", {{"outvw", true}});
  account(kShyam, "SHYAM STORES");
  account(kSupplier, "VIJAY SUPPLIERS", {{"outvw", true}});
  account(kFarSupplier, "FAR AWAY MILLS", {{"outvw", true}, {"outofstat", true}});
  account(kDiscount, "DISCOUNT", {{"atype", 3}});
  account(kFreight, "FREIGHT", {{"atype", 6}});
  account(kLabour, "LABOUR", {{"atype", 7}});
  account(kCashSales, "CASH SALES", {{"atype", 11}});
  account(kCashPurchase, "CASH PURCHASE", {{"atype", 12}});
  account(kAdditional, "ADDITIONAL CHARGES", {{"atype", 16}});
  account(kRoundOff, "ROUND OFF", {{"atype", 19}});
  account(kInsurance, "INSURANCE", {{"atype", 20}});
  account(kRto, "RTO", {{"atype", 21}});
  account(kKmt, "KMT", {{"atype", 22}});
  account(kEntryTax, "ENTRY TAX", {{"atype", 23}});
  account(kReverseTax, "REVERSE TAX", {{"atype", 24}});
  account(kCess, "CESS ON GST", {{"gstaxac", 5}});
  account(kContra, "RATE DIFFERENCE");
  account(kTds, "TDS RECEIVABLE");
  account(kExchange, "OLD VEHICLES");
  account(kFinancierAc, "CITY FINANCE");
  account(kRetailDebit, "STORE PURCHASES");
  g.cddisc = kDiscount;
  g.cdfrti = kFreight;
  g.cdlbr = kLabour;
  g.cshsls = kCashSales;
  g.cshpur = kCashPurchase;
  g.cdadd = kAdditional;
  g.cdroff = kRoundOff;
  g.cdinsur = kInsurance;
  g.cdrto = kRto;
  g.cdkmttax = kKmt;
  g.cdenttax = kEntryTax;
  g.cdrevtx = kReverseTax;

  // Tax categories: T05 at 5 %, T12 and T13 at 12 %, F00 tax free.
  for (const auto& [code, rate] : std::vector<std::pair<std::string, double>>{
           {"F00", 0}, {"T05", 5}, {"T12", 12}, {"T13", 12}}) {
    add("stc", {{"code", code}, {"name", "CATEGORY " + code}, {"strate", rate},
                {"f_mass", acc('S', code)}, {"f_masr", acc('R', code)}, {"f_mast", acc('T', code)},
                {"f_mascess", acc('Z', code)}, {"f_masp", acc('P', code)}, {"f_maspr", acc('Q', code)},
                {"f_maspos", acc('O', code)}, {"f_massgst", acc('1', code)}, {"f_mascgst", acc('2', code)},
                {"f_masigst", acc('3', code)}});
  }
  add("bk", {{"code", "C01"}, {"name", "CASH HEAD OFFICE"}, {"f_mbrnch", "000000"}});
  add("bk", {{"code", "C02"}, {"name", "CASH NORTH"}, {"f_mbrnch", "000001"}});
  add("bk", {{"code", "S01"}, {"name", "SALES"}, {"series", "A"}});
  add("bk", {{"code", "S02"}, {"name", "SALES PLAIN"}});
  add("bk", {{"code", "P01"}, {"name", "PURCHASE"}});
  add("bk", {{"code", "P02"}, {"name", "STORE PURCHASE"}, {"retbus", true}});
  add("bk", {{"code", "P03"}, {"name", "REVERSE CHARGE"}, {"gstrev", 1}});
  add("agt", {{"code", "000001"}, {"name", "MOHAN"}, {"shrtnm", "MHN"}});
  add("agt", {{"code", "000002"}, {"name", "SOHAN"}});
  add("hyp", {{"code", "000001"}, {"name", "CITY FINANCE LTD"}, {"f_mas", kFinancierAc}});
  ui.calls.clear();
}

inline void PostingCompany::saleDocument(const std::string& unq, const std::string& book, const Values& header,
                                         const std::vector<Summary>& summary, bool challan) {
  Values h = {{"unq", unq}, {"f_mbook", book}, {"date", "20240610"}, {"f_mbrnch", "000000"},
              {"f_mas", kRam},  {"bn", "        12"}, {"cscr", 1}};
  for (const auto& [field, value] : header) {
    auto it = std::find_if(h.begin(), h.end(), [&](const auto& p) { return p.first == field; });
    if (it != h.end()) it->second = value;
    else h.emplace_back(field, value);
  }
  add(challan ? "topenh" : "twslh", h);
  for (const Summary& s : summary)
    add(challan ? "topnh2" : "twslh2", {{"unq", unq}, {"f_mbook", book}, {"f_mstcat", s.category},
                                        {"tsale", s.value}, {"lstamt", s.tax}, {"sgstamt", s.sgst},
                                        {"cgstamt", s.cgst}, {"igstamt", s.igst}, {"cessamt", s.cess}});
}

inline void PostingCompany::purchaseDocument(const std::string& unq, const std::string& book, const Values& header,
                                             const std::vector<Summary>& summary) {
  Values h = {{"unq", unq}, {"f_mbook", book}, {"date", "20240610"}, {"f_mbrnch", "000000"},
              {"f_mas", kSupplier}, {"bn", "INV55"}, {"slno", 7}, {"cscr", 1},
              {"bdate", engine::Value::date("20240605")}};
  // A supplier note is posted only with "A/c Post" on, as a party note.
  if (book == "PCR") h.emplace_back("acpost", true);
  for (const auto& [field, value] : header) {
    auto it = std::find_if(h.begin(), h.end(), [&](const auto& p) { return p.first == field; });
    if (it != h.end()) it->second = value;
    else h.emplace_back(field, value);
  }
  add("tpurh", h);
  for (const Summary& s : summary)
    add("tpurh2", {{"unq", unq}, {"f_mbook", book}, {"f_mstcat", s.category}, {"tpur", s.value},
                   {"lstamt", s.tax}, {"sgstamt", s.sgst}, {"cgstamt", s.cgst}, {"igstamt", s.igst},
                   {"cessamt", s.cess}});
}

inline void PostingCompany::changeHeader(const char* alias, const std::string& unq, const Values& fields) {
  engine::Table& t = table(alias);
  for (t.goTop(); !t.eof(); t.skip())
    if (t.trimmed("unq") == unq) {
      t.replace(fields);
      return;
    }
  ADD_FAILURE() << "no header " << unq << " in " << alias;
}

inline PostingResult PostingCompany::post(const std::string& unq, const std::string& book, const std::string& bk1,
                                          bool challan) {
  inv::DocumentKind kind = book[0] == 'P' ? inv::DocumentKind::PUR : inv::DocumentKind::SLI;
  if (challan) kind = inv::DocumentKind::SIP;
  const inv::DocumentContext context = inv::routeDocument(session, kind, book);
  return farepl(session, context, unq, bk1);
}

inline Row readRow(const engine::Record& r) {
  Row row;
  auto text = [&](const char* f) { return r.table().hasField(f) ? r.trimmed(f) : std::string(); };
  row.unq = r.text("unq");
  row.account = text("f_mas");
  row.desa = text("desa");
  row.desb = text("desb");
  row.bn = text("bn");
  row.pstunq = text("pstunq");
  row.book = text("f_mbook");
  row.bndt = text("bndt");
  row.cd = text("cd");
  row.amt = r.number("amt");
  row.vn = r.number("vn");
  row.idxkey = text("idxkey");
  return row;
}

inline Snapshot PostingCompany::rowsOf(const std::string& key) {
  Snapshot s;
  auto scan = [&](const char* alias, std::vector<Row>& out, auto keep) {
    engine::Table& t = table(alias);
    const std::string order = t.order();
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (keep(t.record())) out.push_back(readRow(t.record()));
    t.setOrder(order);
  };
  scan("lgr", s.ledger, [&](const engine::Record& r) { return r.text("unq") == key || r.text("pstunq") == key; });
  scan("tcbl", s.cash, [&](const engine::Record& r) { return r.text("pstunq") == key; });
  scan("olgr", s.bills, [&](const engine::Record& r) { return r.text("unq") == key; });
  return s;
}

inline double PostingCompany::balanceOf(const std::string& key) {
  const Snapshot s = rowsOf(key);
  double sum = 0;
  for (const Row& r : s.ledger) sum += r.amt;
  for (const Row& r : s.cash) sum -= r.amt;
  return engine::roundHalfAway(sum, 2);
}

inline std::vector<Expected> PostingCompany::ledgerOf(const Snapshot& s) {
  std::vector<Expected> out;
  for (const Row& r : s.ledger) out.push_back({r.account, r.amt, r.desa});
  return out;
}

inline void PostingCompany::runCases(const std::vector<DocCase>& cases, bool gst) {
  int n = 0;
  for (const DocCase& c : cases) {
    SCOPED_TRACE(c.what);
    data::CompanyGlobals& g = globals();
    const data::CompanyGlobals saved = g;
    g.GSTAPPLY = gst;
    g.GSTDATE = "20170701";
    c.settings(g);
    ++n;
    const std::string unq = std::string(6 - std::to_string(n).size(), '0') + std::to_string(n);
    const bool purchase = c.book[0] == 'P';
    if (purchase) purchaseDocument(unq, c.book, c.header, c.summary);
    else saleDocument(unq, c.book, c.header, c.summary);
    const std::string key = documentKey(c.book, unq);

    ASSERT_TRUE(post(unq, c.book, c.bk1).posted());
    const Snapshot first = rowsOf(key);
    std::vector<Expected> expected = c.ledger;
    for (Expected& e : expected) e.desa = cut(e.desa);
    EXPECT_EQ(ledgerOf(first), expected) << describe(ledgerOf(first));
    EXPECT_EQ(first.cash.size(), c.cash.size());
    for (std::size_t i = 0; i < c.cash.size() && i < first.cash.size(); ++i) {
      EXPECT_EQ(first.cash[i].book, c.cash[i].book);
      EXPECT_EQ(first.cash[i].account, c.cash[i].account);
      EXPECT_DOUBLE_EQ(first.cash[i].amt, c.cash[i].amt);
      EXPECT_EQ(first.cash[i].desa, c.cash[i].desa);
      EXPECT_EQ(first.cash[i].unq, " " + unq.substr(1));
    }
    // The bill's own row (settlements made with it follow it).
    const auto own = std::count_if(first.bills.begin(), first.bills.end(), [](const Row& r) { return r.idxkey.empty(); });
    EXPECT_EQ(own, c.bill ? 1 : 0);
    if (c.bill && !first.bills.empty()) {
      EXPECT_DOUBLE_EQ(first.bills[0].amt, *c.bill);
      std::string date = purchase ? "20240605" : "20240610";
      for (const auto& [field, value] : c.header)
        if (field == "date" && !purchase) date = value.asText();
      EXPECT_EQ(first.bills[0].bndt, date);
      EXPECT_EQ(first.bills[0].cd, *c.bill < 0 ? "D" : "C");
    }
    for (const Row& r : first.ledger) EXPECT_EQ(r.cd, r.amt < 0 ? "D" : "C") << r.account;
    EXPECT_EQ(balanceOf(key), 0) << "the document's rows balance";
    // The dues say what the party's ledger rows say it owes (a note's TDS
    // pair is not carried to its bill row yet).
    bool tds = false;
    for (const auto& [field, value] : c.header) tds = tds || field == "cramt2";
    if (c.bill && !purchase && !tds) {
      std::string party = kRam;
      for (const auto& [field, value] : c.header)
        if (field == "f_mas") party = value.asText();
      double ledger = 0, dues = 0;
      for (const Row& r : first.ledger)
        if (r.account == party) ledger += r.amt;
      for (const Row& r : first.bills) dues += r.amt;
      EXPECT_DOUBLE_EQ(engine::roundHalfAway(dues, 2), engine::roundHalfAway(ledger, 2)) << "open amount of the bill";
    }

    ASSERT_TRUE(post(unq, c.book, c.bk1).posted());
    EXPECT_TRUE(rowsOf(key) == first) << "posting twice leaves the rows of one posting";
    EXPECT_TRUE(messages().empty());
    g = saved;
  }
}

inline std::string describe(const std::vector<Expected>& rows) {
  std::string out;
  for (const Expected& e : rows)
    out += "  " + e.account + " " + std::to_string(e.amt) + " \"" + e.desa + "\"\n";
  return out;
}

inline void PrintTo(const Expected& e, std::ostream* os) {
  *os << e.account << " " << e.amt << " \"" << e.desa << "\"";
}


inline bool operator==(const Expected& a, const Expected& b) {
  return a.account == b.account && engine::roundHalfAway(a.amt - b.amt, 2) == 0 && a.desa == b.desa;
}

}  // namespace orv::programs::posting::testing
