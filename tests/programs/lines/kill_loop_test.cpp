// Two seats entering, changing, reposting and deleting sales invoices through
// the programs' own calls, each killed (SIGKILL) at a random instant, round
// after round. After every round the company is opened again, as the next
// seat would, and must hold every document whole: its header amounts those
// of its lines, its ledger rows those of its header, the stock that of the
// live lines, no table read-only and no journal left.
//
// Besides the invoices, the seats add, change and delete serial rows of
// phone lines, save cash vouchers (some settling bills bill by bill), write
// bulk entries and journal vouchers, and return chargers on a party note
// against their bill; the next opening finds each whole as well.
//
// The rounds: ORV_KILL_ROUNDS (two kills a round; 12 by default).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <random>
#include <thread>

#include "engine/table.h"
#include "engine/test_hooks.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "lines_fixture.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_delete.h"
#include "programs/inv/document_save.h"
#include "programs/inv/entry_layout.h"
#include "programs/inv/posting_check.h"
#include "programs/inv/smchallan2inv.h"
#include "programs/inv/side_receipts.h"
#include "programs/journal/journal_save.h"
#include "programs/lines/return_lines.h"
#include "programs/notes/money_lines.h"
#include "programs/masters/serials.h"
#include "programs/posting/ledger_rebuild.h"
#include "programs/stock/stock_rebuild.h"
#include "programs/vouchers/bill_settlement.h"
#include "programs/vouchers/bulk_entries.h"
#include "programs/vouchers/voucher_save.h"

namespace orv::programs::lines::testing {
namespace {

namespace fs = std::filesystem;

class KillLoop : public LinesCompany {
 protected:
  void SetUp() override {
    LinesCompany::SetUp();
    postable(session);
    handOffs = posting();
    auto account = [&](const char* code, const char* name, inv::testing::Row more = {}) {
      inv::testing::Row row = {{"code", code}, {"name", name}};
      row.insert(row.end(), more.begin(), more.end());
      add("mas", row);
    };
    account("R10001", "RAM TRADERS", {{"outvw", true}});
    add("agt", {{"code", "000001"}, {"name", "MOHAN"}});
    account("C00009", "CESS ON GST", {{"gstaxac", 5}});
    account("D00009", "DISCOUNT", {{"atype", 3}});
    account("O00009", "ROUND OFF", {{"atype", 19}});
    for (const char* code : {"S00012", "T00012", "G10012", "G20012", "G30012", "Z00012"}) account(code, code);
    // A cash book for the vouchers and bulk entries, and the rebuild's right.
    account("C01BBB", "CASH HEAD OFFICE");
    account("S10001", "SHYAM STORES");
    add("bk", {{"code", "C01"}, {"name", "CASH HEAD OFFICE"}, {"f_mbrnch", "000000"}});
    add("udata", {{"ucode", "ADMIN"}, {"fcd", "reclgr"}, {"lv", 1}});
    // Party notes, challans and their conversion, and the cash book's right.
    add("bk", {{"code", "SCR"}, {"name", "PARTY NOTES"}});
    for (const char* menu : {"crdrdealer", "challan", "chtoinv", "cashbk", "blkentry"})
      add("udata", {{"ucode", "ADMIN"}, {"fcd", menu}, {"lv", 1}});
    engine::Table& stc = tableOf(session, "stc");
    if (rows::find(stc, {{"code", "T12"}}, "code"))
      stc.replace({{"f_mass", "S00012"}, {"f_mast", "T00012"}, {"f_massgst", "G10012"},
                   {"f_mascgst", "G20012"}, {"f_masigst", "G30012"}, {"f_mascess", "Z00012"}});
    stc.flush();
    session.workspace().closeAll();
    reopen(session);
    ui.calls.clear();
  }

  // The settings every seat of the loop works with (kept in memory only).
  static void postable(Session& s) {
    data::CompanyGlobals& g = data::companyGlobals(s);
    g.NEG_STOCK = true;
    g.cddisc = "D00009";
    g.cdroff = "O00009";
  }
  void reopen(Session& s) {
    if (roadInstall.empty()) {
      inv::testing::openDocumentCompany(s, company).usercd = "ADMIN";
    } else {
      // The company reached by another road (a link, a relative path), with
      // the settings the document fixture opens it with.
      data::CompanyGlobals& g = orv::testing::TestCompany::openYear(s, roadInstall, roadData);
      g.GSTAPPLY = true;
      g.GSTDATE = "20170701";
      g.BUSSTYPE = 1;
      s.globals().branchcode = "000001";
      g.usercd = "ADMIN";
    }
    postable(s);
  }
  // The installation and data folder every opening of the loop uses; empty:
  // the company's own paths.
  fs::path roadInstall, roadData;

  static LineHandOffs posting() {
    LineHandOffs h;
    h.totals = [](Session& s, const inv::DocumentContext& c, std::string_view unq) {
      inv::cmdcalc(s, c, unq, inv::loadDocument(s, c, unq).footer, inv::accountsPosting());
    };
    return h;
  }

  // A new invoice header saved as the entry screen saves it.
  static inv::SaveResult newInvoice(Session& s, const inv::DocumentContext& c, long number) {
    inv::HeaderEntry e;
    e.date = "20240610";
    e.party = "R10001";
    e.partyName = e.name = "RAM TRADERS";
    e.agent = "000001";
    e.number = number;
    return inv::cmdsave(s, c, inv::entryLayout(c, data::companyGlobals(s)), "", e, {"salinv", "ADMIN"});
  }

  // The live invoices of book S01, and the live lines of one.
  static std::vector<std::string> invoices(Session& s) {
    engine::Table& h = tableOf(s, "twslh");
    std::vector<std::string> out;
    h.setOrder("");
    for (h.goTop(); !h.eof(); h.skip())
      if (h.trimmed("f_mbook") == "S01") out.push_back(h.trimmed("unq"));
    return out;
  }
  static std::vector<std::pair<std::string, double>> linesOf(Session& s, const std::string& unq,
                                                             const char* product = nullptr) {
    engine::Table& l = tableOf(s, "twsll");
    std::vector<std::pair<std::string, double>> out;
    l.setOrder("");
    for (l.goTop(); !l.eof(); l.skip())
      if ((unq.empty() || l.trimmed("unq") == unq) && (product == nullptr || l.trimmed("f_mprd") == product))
        out.emplace_back(l.trimmed("eunq"), l.number("qty"));
    return out;
  }
  // The serial rows of the sales family's phone lines.
  static std::vector<std::string> serialRowsOf(Session& s) {
    engine::Table& d = tableOf(s, "twsld");
    std::vector<std::string> out;
    d.setOrder("");
    for (d.goTop(); !d.eof(); d.skip())
      if (d.trimmed("f_mbook") == "S01") out.push_back(d.trimmed("erunq"));
    return out;
  }

  // The other writers a seat runs: serial rows, vouchers, bulk entries,
  // journal vouchers, bill-wise receipts, return lines.
  void otherWriter(Session& s, const inv::DocumentContext& c, const LineHandOffs& h, std::mt19937& rng,
                          int who, const std::string& doc) {
    static const char* const kSerials[] = {"000000001", "000000002"};
    switch (rng() % 8) {
      case 6:
        (void)billWiseReceipt(s);
        return;
      case 7:
        (void)returnLine(s, "000031", 1 + rng() % 2);
        return;
      case 0: {
        const LineSaveResult phone = saveLine(s, c, doc, entry(kPhone, 1, 5000), LineMode::Add, "",
                                              generalLineRules(), h);
        if (phone.saved) (void)addSerialRow(s, c, doc, phone.eunq, kSerials[rng() % 2], 1);
        break;
      }
      case 1:
      case 2: {
        const std::vector<std::string> rows = serialRowsOf(s);
        if (rows.empty()) break;
        const std::string row = rows[rng() % rows.size()];
        if (rng() % 2 == 0) (void)changeSerialRow(s, c, row, kSerials[rng() % 2], 1);
        else (void)deleteSerialRow(s, c, row);
        break;
      }
      case 3:
        cashReceipt(s, Amount::rupees(10 + static_cast<std::int64_t>(rng() % 90)));
        break;
      case 4:
        shopRent(s, "20240602", static_cast<unsigned>(rng()));
        break;
      case 5: {
        journal::JournalLine debit, credit;
        debit.account = "S10001";
        debit.amt = -Amount::rupees(75);
        debit.narration[0] = "TRANSFER";
        credit.account = "R10001";
        credit.amt = Amount::rupees(75);
        credit.narration[0] = "TRANSFER";
        (void)journal::replaceMarkedVoucher(s, who == 0 ? "7" : "8", "20240615", "000000", {debit, credit});
        break;
      }
    }
  }

  // One seat's work until it is killed.
  [[noreturn]] void seat(int who, unsigned seed, int ready) {
    ScriptedUi seatUi;
    Session s(seatUi);
    reopen(s);
    const inv::DocumentContext c = inv::routeDocument(s, inv::DocumentKind::SLI, "S01", "salinv");
    const LineHandOffs h = posting();
    std::mt19937 rng(seed);
    auto pick = [&](const auto& v) { return v[rng() % v.size()]; };
    const char go = 'G';
    if (::write(ready, &go, 1) != 1) ::_exit(2);
    for (long n = 0;; ++n) {
      const int op = static_cast<int>(rng() % 100);
      const std::vector<std::string> docs = invoices(s);
      if (docs.empty()) continue;
      const std::string doc = pick(docs);
      const auto lines = linesOf(s, doc, kCharger);
      if (rng() % 3 == 0) {
        otherWriter(s, c, h, rng, who, doc);
      } else if (op < 30 || (op < 60 && lines.empty())) {
        saveLine(s, c, doc, entry(kCharger, 1 + rng() % 3, 100 + rng() % 50), LineMode::Add, "", generalLineRules(),
                 h);
      } else if (op < 45) {
        saveLine(s, c, doc, entry(kCharger, 1 + rng() % 3, 120), LineMode::Edit, pick(lines).first,
                 generalLineRules(), h);
      } else if (op < 60) {
        deleteLine(s, c, pick(lines).first, generalLineRules(), h);
      } else if (op < 75) {
        inv::cmdcalc(s, c, doc, inv::loadDocument(s, c, doc).footer, inv::accountsPosting());
      } else if (op < 85) {
        const inv::SaveResult saved = newInvoice(s, c, (who + 1) * 100000 + static_cast<long>(rng() % 90000));
        if (saved.saved())
          saveLine(s, c, saved.unq, entry(kCharger, 1, 110), LineMode::Add, "", generalLineRules(), h);
      } else if (doc != kInvoice) {
        inv::deleteDocument(s, c, doc);
      }
    }
  }

  // The company as the next seat finds it: no journal left, no table
  // read-only, every document agreeing with its rows, the stock that of the
  // live lines (`perBox` a box's effect on each stock figure from `opening`).
  void expectWhole(const std::vector<double>& opening, const std::vector<double>& perBox) {
    for (int area = 1; area <= engine::Workspace::kMaxArea; ++area)
      if (engine::Table* t = session.workspace().at(area)) {
        ASSERT_TRUE(t->writable()) << t->path() << ": " << t->readOnlyReason(); }
    if (fs::exists(company.dataFolder / "journal")) {
      for (const auto& e : fs::directory_iterator(company.dataFolder / "journal"))
        ASSERT_NE(e.path().extension(), ".jnl") << "a dead seat's journal was left: " << e.path(); }
    const auto mismatches = inv::checkPostings(session);
    for (const auto& m : mismatches) ADD_FAILURE() << m.headerTable << " " << m.unq << ": " << m.problem;
    ASSERT_TRUE(mismatches.empty());
    double boxes = 0;
    for (const auto& [eunq, qty] : linesOf(session, "", kCharger)) boxes += qty;
    // Every stock figure that of the rows, as before the round.
    ASSERT_EQ(serialStock(), openingSerials) << "a stock figure differs from the documents' rows";
    // No box count to check by (returns and challans move the charger the
    // other way or not at all): the recount above holds it.
    if (perBox.empty()) return checkLedgerKeys();
    const std::vector<double> now = chargerStock();
    for (size_t i = 0; i < now.size(); ++i)
      ASSERT_NEAR(now[i], opening[i] + boxes * perBox[i], 1e-6) << "stock table " << i << " with " << boxes
                                                                 << " boxes on live lines";
    checkLedgerKeys();
  }
  // Every document's ledger rows sum to zero.
  void checkLedgerKeys() {
    std::map<std::string, double> byKey;
    engine::Table& lgr = tableOf(session, "lgr");
    lgr.setOrder("");
    for (lgr.goTop(); !lgr.eof(); lgr.skip()) byKey[lgr.trimmed("unq")] += lgr.number("amt");
    // A cash voucher's other side is its book's row in `tcbl` (the check
    // above compares those).
    for (const auto& [key, sum] : byKey)
      if (key[0] != 'C' && key[0] != 'B') { ASSERT_NEAR(sum, 0, 0.005) << "ledger rows of " << key; }
  }

  // Where the running stock differs from a recount of the documents' rows,
  // by how much (the fixture's opening stock has no documents behind it,
  // so what matters is that a round leaves the same gaps).
  std::map<std::string, std::string> serialStock() {
    std::map<std::string, std::string> out;
    for (const stock::StockDifference& x : stock::stockDifferences(session, "")) {
      if (x.field != "qty") continue;
      const Decimal gap = Decimal::ofStored(x.running) - Decimal::ofStored(x.counted);
      if (!gap.isZero()) out[x.table + " " + x.row] = gap.text();
    }
    return out;
  }
  std::map<std::string, std::string> openingSerials;

  // A line saved through the same calls, and the stock a box of it takes.
  std::vector<double> probeLine(const std::vector<double>& opening) {
    const LineSaveResult probe = addLine(sale, kInvoice, entry(kCharger, 1, 100));
    EXPECT_TRUE(probe.saved) << ::testing::PrintToString(messages());
    std::vector<double> perBox = chargerStock();
    for (size_t i = 0; i < perBox.size(); ++i) perBox[i] -= opening[i];
    return perBox;
  }

  // What the stock effects keep of the charger in the working branch.
  std::vector<double> chargerStock() {
    return {number("prd", {{"code", kCharger}}, "qty"), number("mprdp", {{"code", kCharger}}, "qty"),
            number("tbrstk", {{"f_mprd", kCharger}}, "qty"), number("tpkstk", {{"f_mprd", kCharger}}, "qty")};
  }
  // A cash receipt of SHYAM STORES, as a seat saves it.
  static void cashReceipt(Session& s, const Amount& amount) {
    vouchers::VoucherInput in;
    in.book = "C01";
    in.receipt = true;
    in.date = "20240615";
    in.branch = "000000";
    in.account.code = "S10001";
    in.amount = amount;
    in.narration[0] = "BY CASH";
    (void)vouchers::saveVoucher(s, in, vouchers::voucherMenuId(in.book));
  }
  // A receipt of RAM TRADERS settling its first open bill in full, as the
  // voucher screen saves it after the bill-wise adjustment; false when
  // nothing is open or the save refused.
  static bool billWiseReceipt(Session& s) {
    vouchers::BillWorkRequest r;
    r.receipt = true;
    r.account = "R10001";
    r.branch = "000001";
    r.amount = Amount::rupees(1);
    vouchers::BillWork w = vouchers::BillWork::read(s, r);
    for (std::size_t i = 0; i < w.rows().size(); ++i) {
      if (w.rows()[i].onAccount() || w.rows()[i].open.isZero()) continue;
      const Amount open = w.rows()[i].open.magnitude();
      w.setAmount(open);
      if (!w.adjust(i, open, 'C', {}, {}, {}).empty() || !w.exitRefusal().empty()) return false;
      vouchers::VoucherInput in;
      in.book = "C01";
      in.receipt = true;
      in.date = "20240615";
      in.branch = "000001";
      in.account.code = "R10001";
      in.amount = open;
      in.adjustedAmount = open;
      in.settlements = w.settlements();
      in.narration[0] = "BY CASH";
      return vouchers::saveVoucher(s, in, vouchers::voucherMenuId(in.book)).saved();
    }
    return false;
  }
  // A return line of `boxes` chargers on party note `note` against bill 12,
  // named before the save as the return line screen names it.
  static bool returnLine(Session& s, const char* note, double boxes) {
    const inv::DocumentContext ctx = inv::routeDocument(s, inv::DocumentKind::SCR, "SCR", "crdrdealer");
    LineEntry e;
    e.product = kCharger;
    e.pack = kPack;
    e.unit = kBox;
    e.qty = boxes;
    e.rate = 100;
    e.netrate = 112;
    e.amt = boxes * 100;
    e.returnBillNo = "12";
    e.returnBillDate = "20240610";
    LineHandOffs h;
    h.totals = notes::storedFooterTotals;
    return saveLine(s, ctx, note, e, LineMode::Add, "", returnLineRules(ctx.kind), h).saved;
  }
  // A party note of RAM TRADERS for return lines.
  void returnNote(const char* unq) {
    add("twslh", {{"unq", unq}, {"f_mbook", "SCR"}, {"date", "20240620"}, {"f_mbrnch", "000001"},
                  {"f_mas", "R10001"}, {"crdtype", 1}});
  }

  // The shop's rent paid by the bulk entries, a voucher a day from 01/06 to `to`.
  static void shopRent(Session& s, const char* to, unsigned seed) {
    vouchers::BulkEntryInput in;
    in.account = "S10001";
    in.from = "20240601";
    in.to = to;
    in.amount = Amount::rupees(300);
    in.kind = 'P';
    in.book = "C01";
    in.narration1 = "SHOP RENT";
    in.branch = "000000";
    vouchers::BulkDraws draws(seed);
    (void)vouchers::smexprep(s, in, draws, "blkentry");
  }

  // Each writer named in `only` (all when empty) killed at its first write,
  // its last and writes between (every write when `everyWrite`): the next
  // opening finds the document as before the call or as after it, and whole.
  void killEachWriter(bool everyWrite, const std::vector<std::string>& only = {});
};

TEST_F(KillLoop, TwoSeatsKilledAtRandomLeaveEveryDocumentWholeAfterTheNextOpening) {
  const char* env = std::getenv("ORV_KILL_ROUNDS");
  const int rounds = env ? std::max(1, std::atoi(env)) : 12;
  // The stock a box of chargers on a live line takes, from a line saved and
  // deleted through the same calls.
  const std::vector<double> opening = chargerStock();
  openingSerials = serialStock();
  const inv::DocumentContext c = inv::routeDocument(session, inv::DocumentKind::SLI, "S01", "salinv");
  const LineSaveResult probe = addLine(c, kInvoice, entry(kCharger, 1, 100));
  ASSERT_TRUE(probe.saved) << ::testing::PrintToString(messages());
  std::vector<double> perBox = chargerStock();
  for (size_t i = 0; i < perBox.size(); ++i) perBox[i] -= opening[i];
  EXPECT_NE(perBox[0], 0) << "a line moved no stock";
  for (const auto& m : inv::checkPostings(session)) ADD_FAILURE() << m.headerTable << " " << m.unq << ": " << m.problem;
  ASSERT_TRUE(inv::checkPostings(session).empty()) << ::testing::PrintToString(messages());
  const inv::SaveResult saved = newInvoice(session, c, 50);
  ASSERT_TRUE(saved.saved()) << ::testing::PrintToString(messages());
  returnNote("000031");
  EXPECT_FALSE(tableOf(session, "lgr").count() == 0) << "the probe line was not posted";

  std::mt19937 rng(20241227);
  int kills = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    session.workspace().closeAll();
    pid_t seats[2];
    for (int who = 0; who < 2; ++who) {
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      const unsigned seed = rng();
      seats[who] = ::fork();
      if (seats[who] == 0) {
        ::close(ready[0]);
        try {
          seat(who, seed, ready[1]);
        } catch (const std::exception& e) {
          std::fprintf(stderr, "seat %d stopped: %s\n", who, e.what());
          ::_exit(3);
        } catch (...) {
          ::_exit(3);
        }
      }
      ::close(ready[1]);
      char c0 = 0;
      ASSERT_EQ(::read(ready[0], &c0, 1), 1) << "the seat did not open the company";
      ::close(ready[0]);
    }
    // Both at work, then each killed at its own random instant.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    ::kill(seats[0], SIGKILL);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 5000));
    ::kill(seats[1], SIGKILL);
    for (pid_t p : seats) {
      int status = 0;
      ASSERT_EQ(::waitpid(p, &status, 0), p);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "a seat ended on its own: " << status;
      ++kills;
    }

    // The next opening.
    reopen(session);
    expectWhole(opening, perBox);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(kills, 2 * rounds);
  std::printf("[ kill loop ] %d kills over %d rounds, %zu invoices, %zu lines and %zu return lines at the end\n",
              kills, rounds, invoices(session).size(), linesOf(session, "").size(), linesOf(session, "000031").size());
}

void KillLoop::killEachWriter(bool everyWrite, const std::vector<std::string>& only) {
  const std::vector<double> opening = chargerStock();
  openingSerials = serialStock();
  const std::vector<double> perBox = probeLine(opening);
  // A second invoice with two lines, to change and delete.
  add("twslh", {{"unq", "000005"}, {"f_mbook", "S01"}, {"date", "20240611"}, {"f_mbrnch", "000001"},
                {"f_mas", "R10001"}, {"bn", "        13"}});
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(addLine(sale, "000005", entry(kCharger, 2, 100)).saved);
  // A phone line whose serial row is added, changed and deleted.
  const LineSaveResult phone = addLine(sale, "000005", entry(kPhone, 1, 5000));
  ASSERT_TRUE(phone.saved) << ::testing::PrintToString(messages());
  const std::string phoneLine = phone.eunq;
  struct Case {
    const char* name;
    std::function<void(Session&, const inv::DocumentContext&)> write;
    // The number of lines of invoice 000005 before and after the call.
    std::function<bool(size_t before, size_t after)> asBeforeOrAfter;
  };
  const auto h = posting();
  const Case cases[] = {
      {"line added", [&](Session& s, const inv::DocumentContext& c) {
         saveLine(s, c, "000005", entry(kCharger, 3, 90), LineMode::Add, "", generalLineRules(), h);
       }, [](size_t b, size_t a) { return a == b || a == b + 1; }},
      {"line changed", [&](Session& s, const inv::DocumentContext& c) {
         saveLine(s, c, "000005", entry(kCharger, 1, 150), LineMode::Edit, linesOf(s, "000005").front().first,
                  generalLineRules(), h);
       }, [](size_t b, size_t a) { return a == b; }},
      {"line deleted", [&](Session& s, const inv::DocumentContext& c) {
         deleteLine(s, c, linesOf(s, "000005").back().first, generalLineRules(), h);
       }, [](size_t b, size_t a) { return a == b || a + 1 == b; }},
      {"reposted", [&](Session& s, const inv::DocumentContext& c) {
         inv::cmdcalc(s, c, "000005", inv::loadDocument(s, c, "000005").footer, inv::accountsPosting());
       }, [](size_t b, size_t a) { return a == b; }},
      {"serial row added", [&](Session& s, const inv::DocumentContext& c) {
         (void)addSerialRow(s, c, "000005", phoneLine, "000000001", 1);
       }, [](size_t b, size_t a) { return a == b; }},
      // A run killed after its commit has done its work: the next has none.
      {"serial row changed", [&](Session& s, const inv::DocumentContext& c) {
         const std::vector<std::string> rows = serialRowsOf(s);
         if (!rows.empty()) (void)changeSerialRow(s, c, rows.front(), "000000002", 1);
       }, [](size_t b, size_t a) { return a == b; }},
      {"serial row deleted", [&](Session& s, const inv::DocumentContext& c) {
         const std::vector<std::string> rows = serialRowsOf(s);
         if (!rows.empty()) (void)deleteSerialRow(s, c, rows.front());
       }, [](size_t b, size_t a) { return a == b; }},
      {"voucher saved", [&](Session& s, const inv::DocumentContext&) { cashReceipt(s, Amount::rupees(40)); },
       [](size_t b, size_t a) { return a == b; }},
      {"bulk entries", [&](Session& s, const inv::DocumentContext&) { shopRent(s, "20240603", 5); },
       [](size_t b, size_t a) { return a == b; }},
      {"journal voucher", [&](Session& s, const inv::DocumentContext&) {
         journal::JournalLine debit, credit;
         debit.account = "S10001";
         debit.amt = -Amount::rupees(75);
         credit.account = "R10001";
         credit.amt = Amount::rupees(75);
         (void)journal::replaceMarkedVoucher(s, "7", "20240615", "000000", {debit, credit});
       }, [](size_t b, size_t a) { return a == b; }},
      {"document deleted", [&](Session& s, const inv::DocumentContext& c) {
         inv::deleteDocument(s, c, "000005");
       }, [](size_t b, size_t a) { return a == b || a == 0; }},
  };
  for (const Case& c : cases) {
    if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end()) continue;
    SCOPED_TRACE(c.name);
    // How many named write steps the call passes, from one run that is not
    // killed (its changes are then undone by a kill of the same call at its
    // first step in the next loop only when the case is not the last).
    long steps = 0;
    for (long n = 1;; n = everyWrite ? n + 1 : n + std::max(1L, steps / 12)) {
      SCOPED_TRACE("killed at write step " + std::to_string(n));
      const size_t before = linesOf(session, "000005").size();
      const bool existed = rows::find(tableOf(session, "twslh"), {{"unq", "000005"}}, "unq");
      if (!existed) break;
      session.workspace().closeAll();
      int status = 0;
      pid_t pid = ::fork();
      if (pid == 0) {
        ScriptedUi seatUi;
        Session s(seatUi);
        reopen(s);
        const inv::DocumentContext ctx = inv::routeDocument(s, inv::DocumentKind::SLI, "S01", "salinv");
        engine::setCrashAtAnyStep(n);
        c.write(s, ctx);
        ::_exit(0);
      }
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      reopen(session);
      expectWhole(opening, perBox);
      if (HasFatalFailure()) return;
      const size_t after = linesOf(session, "000005").size();
      EXPECT_TRUE(c.asBeforeOrAfter(before, after)) << before << " lines before, " << after << " after";
      if (WIFEXITED(status)) {
        ASSERT_EQ(WEXITSTATUS(status), 0);
        // A writer that ran through before its first kill wrote nothing:
        // the case would test nothing.
        EXPECT_GT(n, 1) << c.name << " wrote nothing to kill";
        std::printf("[ kill steps ] %s: %ld write steps, killed up to step %ld\n", c.name, steps, n - 1);
        break;  // the call ran through: every write step was killed once
      }
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      if (steps == 0) {
        // The first kill tells nothing of the count: measure it once on a
        // throwaway run in a child that counts and is not killed.
        int pipefd[2];
        ASSERT_EQ(::pipe(pipefd), 0);
        session.workspace().closeAll();
        pid_t counter = ::fork();
        if (counter == 0) {
          ScriptedUi seatUi;
          Session s(seatUi);
          reopen(s);
          const inv::DocumentContext ctx = inv::routeDocument(s, inv::DocumentKind::SLI, "S01", "salinv");
          long k = 1;
          // Kills at a step far beyond: the count of steps passed is the
          // count left when the call returns.
          engine::setCrashAtAnyStep(1000000);
          engine::Unit outer(tableOf(s, "twslh"));  // undone at the end: the count run writes nothing
          c.write(s, ctx);
          k = 1000000 - engine::crashStepsLeft();
          outer.rollback();
          if (::write(pipefd[1], &k, sizeof k) != static_cast<ssize_t>(sizeof k)) ::_exit(2);
          ::_exit(0);
        }
        ::close(pipefd[1]);
        ASSERT_EQ(::read(pipefd[0], &steps, sizeof steps), static_cast<ssize_t>(sizeof steps));
        ::close(pipefd[0]);
        int cs = 0;
        ::waitpid(counter, &cs, 0);
        reopen(session);
        ASSERT_GT(steps, 3) << "the call passed almost no write steps";
      }
    }
  }
}

// Each writer killed at its first write, its last and writes between (every
// write with ORV_KILL_EVERY_WRITE=1): the next opening finds the document as
// before the call or as after it, and whole.
TEST_F(KillLoop, EachWriterKilledAtItsWritesLeavesTheDocumentAsBeforeOrAsAfter) {
  killEachWriter(std::getenv("ORV_KILL_EVERY_WRITE") != nullptr);
}

// The company folder reached as a seat may reach it.
struct Road {
  const char* name;
  // Makes the road from the installation folder; returns the installation
  // and data folder to open by. May link folders and change the working one.
  std::function<std::pair<fs::path, fs::path>(const fs::path& install, const fs::path& data)> make;
};

void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

class KillRoads : public KillLoop, public ::testing::WithParamInterface<Road> {
 protected:
  void TearDown() override {
    if (!cwd.empty()) fs::current_path(cwd);
    KillLoop::TearDown();
  }
  fs::path cwd;
};

const Road kRoads[] = {
    {"data folder a link inside the installation",
     [](const fs::path& install, const fs::path& data) {
       const fs::path real = data.parent_path() / "TT2024.real";
       fs::rename(data, real);
       fs::create_directory_symlink(real.filename(), data);
       return std::pair{install, data};
     }},
    {"installation reached through a link",
     [](const fs::path& install, const fs::path& data) {
       const fs::path link = install.parent_path() / (install.filename().string() + ".link");
       fs::create_directory_symlink(install, link);
       return std::pair{link, link / fs::relative(data, install)};
     }},
    {"relative paths",
     [](const fs::path& install, const fs::path& data) {
       // The installation named from the folder the seat started in, its data
       // folder listed relative to the installation, as the company list keeps it.
       fs::current_path(install.parent_path());
       return std::pair{install.filename(), fs::relative(data, install)};
     }},
};

// A line added and a document deleted, each killed at its writes, with the
// company reached by each road: every document is whole after the next
// opening, and no journal is left.
TEST_P(KillRoads, AWriterKilledAtItsWritesLeavesTheDocumentWholeWhateverRoadReachedTheCompany) {
  session.workspace().closeAll();
  cwd = fs::current_path();
  const auto [install, data] = GetParam().make(company.dir, company.dataFolder);
  roadInstall = install;
  roadData = data;
  reopen(session);
  killEachWriter(false, {"line added", "document deleted"});
}

INSTANTIATE_TEST_SUITE_P(Roads, KillRoads, ::testing::ValuesIn(kRoads), [](const ::testing::TestParamInfo<Road>& i) {
  std::string n;
  for (char c : std::string(i.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return n;
});

// Recreate Ledger killed across its writes (at every write with
// ORV_KILL_EVERY_WRITE=1, else at the first, then ever further apart): the
// next opening finds every document whole and the ledger as the saves left
// it.
TEST_F(KillLoop, RecreateLedgerKilledAcrossItsWritesLeavesTheLedgerWhole) {
  const bool everyWrite = std::getenv("ORV_KILL_EVERY_WRITE") != nullptr;
  const std::vector<double> opening = chargerStock();
  openingSerials = serialStock();
  const std::vector<double> perBox = probeLine(opening);
  auto ledger = [&] {
    std::multiset<std::string> rows;
    engine::Table& lgr = tableOf(session, "lgr");
    lgr.setOrder("");
    for (lgr.goTop(); !lgr.eof(); lgr.skip()) rows.insert(lgr.text("unq") + lgr.text("f_mas") + lgr.text("amt"));
    return rows;
  };
  const auto before = ledger();
  ASSERT_FALSE(before.empty());
  int kills = 0;
  for (long n = 1;; n = everyWrite ? n + 1 : n * 2) {
    SCOPED_TRACE("killed at write step " + std::to_string(n));
    session.workspace().closeAll();
    int status = 0;
    pid_t pid = ::fork();
    if (pid == 0) {
      ScriptedUi seatUi;
      Session s(seatUi);
      reopen(s);
      engine::setCrashAtAnyStep(n);
      const posting::RebuildResult r = posting::recreateLedger(s, "reclgr");
      ::_exit(r.done ? 0 : 4);
    }
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    reopen(session);
    expectWhole(opening, perBox);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ledger() == before) << "the ledger is not as the saves left it";
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
      break;
    }
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ++kills;
  }
  EXPECT_GT(kills, 3);
}

// The rows of `alias` a reader sees (deleted ones left out), in record
// order, without the field `drawn` (a key drawn past every row, deleted ones
// included, differs from run to run).
std::string liveRows(Session& s, const std::string& alias, const std::string& drawn = "") {
  engine::Table& t = tableOf(s, alias);
  t.setOrder("");
  std::string out;
  for (t.goTop(); !t.eof(); t.skip()) {
    for (const auto& f : t.fields())
      if (!engine::equalsIgnoreCase(f.name, drawn)) out += t.text(f.name) + "|";
    out += "\n";
  }
  return out;
}

// Writers of one table, killed at each of their write steps: the next
// opening finds the table as before the call or as after it.
TEST_F(KillLoop, ReceiptMarksAndSerialSavesKilledAtEachWriteAreWholeOrNotAtAll) {
  struct Case {
    const char* name;
    const char* alias;
    const char* drawn;  // a key field drawn anew by each try
    std::function<void(Session&)> write;
  };
  const Case cases[] = {
      {"receipt marked", "twslh", "",
       [](Session& s) {
         inv::CashRow row;
         row.unq = kInvoice;
         row.hyprec = 250.5;
         row.hypdate = "20240612";
         inv::storeReceipt(s, "salinv", row);
       }},
      {"serial added", "BATCH", "code",
       [](Session& s) {
         masters::Serial serial;
         serial.product = kPhone;
         serial.pack = kPack;
         serial.batch = "C9";
         masters::saveSerial(s, serial, masters::SerialRules{});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = liveRows(session, c.alias, c.drawn);
    // The table after the call, from a run inside a unit that is then undone.
    std::string after;
    {
      int pipefd[2];
      ASSERT_EQ(::pipe(pipefd), 0);
      session.workspace().closeAll();
      pid_t pid = ::fork();
      if (pid == 0) {
        ScriptedUi seatUi;
        Session s(seatUi);
        reopen(s);
        engine::Unit outer(tableOf(s, c.alias));
        c.write(s);
        const std::string rows = liveRows(s, c.alias, c.drawn);
        outer.rollback();
        if (::write(pipefd[1], rows.data(), rows.size()) != static_cast<ssize_t>(rows.size())) ::_exit(2);
        ::_exit(0);
      }
      ::close(pipefd[1]);
      char buf[4096];
      for (ssize_t n; (n = ::read(pipefd[0], buf, sizeof buf)) > 0;) after.append(buf, static_cast<size_t>(n));
      ::close(pipefd[0]);
      int status = 0;
      ::waitpid(pid, &status, 0);
      reopen(session);
      ASSERT_NE(after, before) << "the call changed nothing";
      ASSERT_EQ(liveRows(session, c.alias, c.drawn), before) << "the measuring run was not undone";
    }
    for (long n = 1;; ++n) {
      SCOPED_TRACE("killed at write step " + std::to_string(n));
      session.workspace().closeAll();
      int status = 0;
      pid_t pid = ::fork();
      if (pid == 0) {
        ScriptedUi seatUi;
        Session s(seatUi);
        reopen(s);
        engine::setCrashAtAnyStep(n);
        c.write(s);
        ::_exit(0);
      }
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      reopen(session);
      const std::string now = liveRows(session, c.alias, c.drawn);
      ASSERT_TRUE(now == before || now == after) << "half written:\n" << now;
      if (WIFEXITED(status) || now == after) {
        EXPECT_EQ(now, after);
        std::printf("[ kill steps ] %s: killed at %ld write steps\n", c.name, n - (WIFEXITED(status) ? 1 : 0));
        break;
      }
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }
  }
}

// A writer of several documents at once, killed at each of its write steps
// (every step with ORV_KILL_EVERY_WRITE=1, else a dozen spread over them
// and the last three),
// the company put back as it was before each kill: the next opening finds
// every document whole, the stock that of the rows, and the tables the
// writer touches as before the call or as after it.
class KillWriters : public KillLoop {
 protected:
  struct Case {
    const char* name;
    // The call, in the seat that is killed; true when it reports its work done.
    std::function<bool(Session&)> write;
    // The tables whose rows are as before the call or as after it.
    std::vector<const char*> tables;
  };

  std::string state(Session& s, const Case& c) {
    std::string out;
    for (const char* alias : c.tables) out += std::string(alias) + ":\n" + liveRows(s, alias);
    return out;
  }
  // The data folder copied aside and put back.
  void keepFolder() {
    session.workspace().closeAll();
    fs::remove_all(kept());
    fs::copy(company.dataFolder, kept(), fs::copy_options::recursive);
  }
  void putFolderBack() {
    session.workspace().closeAll();
    fs::remove_all(company.dataFolder);
    fs::copy(kept(), company.dataFolder, fs::copy_options::recursive);
    reopen(session);
  }
  fs::path kept() const { return company.dir / "kept-data"; }

  // A child seat running `c` (killed at its `n`th write step, never when
  // 0); `report` what it sends back, read in full before the child is reaped.
  int runSeat(const Case& c, long n, std::string* report) {
    session.workspace().closeAll();
    int pipefd[2];
    if (::pipe(pipefd) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(pipefd[0]);
      ScriptedUi seatUi;
      Session s(seatUi);
      reopen(s);
      engine::setCrashAtAnyStep(n == 0 ? 100000000 : n);
      const bool done = c.write(s);
      const long steps = 100000000 - engine::crashStepsLeft();
      const std::string out =
          std::to_string(done ? 1 : 0) + " " + std::to_string(steps) + "\n" + state(s, c);
      for (size_t at = 0; at < out.size();) {
        const ssize_t w = ::write(pipefd[1], out.data() + at, out.size() - at);
        if (w <= 0) ::_exit(2);
        at += static_cast<size_t>(w);
      }
      ::_exit(0);
    }
    ::close(pipefd[1]);
    char buf[8192];
    for (ssize_t k; (k = ::read(pipefd[0], buf, sizeof buf)) > 0;) report->append(buf, static_cast<size_t>(k));
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }

  void killAcross(const Case& c) {
    SCOPED_TRACE(c.name);
    openingSerials = serialStock();
    const std::string before = state(session, c);
    keepFolder();
    // One run through: what the call leaves, and how many write steps it passes.
    std::string report;
    const int status = runSeat(c, 0, &report);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    reopen(session);
    const size_t eol = report.find('\n');
    ASSERT_NE(eol, std::string::npos);
    ASSERT_EQ(report.substr(0, 2), "1 ") << c.name << " refused: " << report.substr(0, eol);
    const long steps = std::atol(report.c_str() + 2);
    const std::string after = report.substr(eol + 1);
    ASSERT_NE(after, before) << "the call changed nothing";
    ASSERT_EQ(state(session, c), after);
    expectWhole({}, {});
    if (HasFatalFailure()) return;
    ASSERT_GT(steps, 3) << "the call passed almost no write steps";
    const bool everyWrite = std::getenv("ORV_KILL_EVERY_WRITE") != nullptr;
    const long stride = everyWrite ? 1 : std::max(1L, steps / 12);
    // The spread and the last steps (the commit of the last unit).
    std::set<long> kills;
    for (long n = 1; n <= steps; n += stride) kills.insert(n);
    for (long n = std::max(1L, steps - 2); n <= steps; ++n) kills.insert(n);
    int asBefore = 0, asAfter = 0;
    for (const long n : kills) {
      SCOPED_TRACE("killed at write step " + std::to_string(n) + " of " + std::to_string(steps));
      putFolderBack();
      std::string ignored;
      const int killed = runSeat(c, n, &ignored);
      ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << "not killed: " << killed;
      reopen(session);
      expectWhole({}, {});
      if (HasFatalFailure()) return;
      const std::string now = state(session, c);
      if (now == before) ++asBefore;
      else if (now == after) ++asAfter;
      else ADD_FAILURE() << "half written:\n" << now << "\nbefore:\n" << before << "\nafter:\n" << after;
    }
    std::printf("[ kill steps ] %s: %ld write steps, %d kills left it as before, %d as after\n", c.name, steps,
                asBefore, asAfter);
    EXPECT_GT(asBefore, 0);
    EXPECT_GT(asAfter, 0) << "no kill came after the commit";
    putFolderBack();
  }
};

// A receipt of the bill-wise party settling its invoice in full: the
// voucher's book, ledger and outstanding rows all or none.
TEST_F(KillWriters, ABillWiseReceiptKilledAtEachWriteSettlesTheBillWholeOrNotAtAll) {
  probeLine(chargerStock());  // the invoice posted, its bill open
  killAcross({"bill-wise receipt", billWiseReceipt, {"tcbl", "lgr", "olgr"}});
}

// Exit of an invoice of a party that keeps no instalments drops the plan
// made for it: the plan's header and its instalments all or none.
TEST_F(KillWriters, AnExitDroppingAnInstalmentPlanKilledAtEachWriteDropsItWholeOrNotAtAll) {
  probeLine(chargerStock());  // the invoice has a line, so Exit keeps it
  const std::string key = std::string("S01") + kInvoice;
  add("twslhi", {{"unq", key}, {"f_mas", "R10001"}});
  for (int n = 1; n <= 3; ++n) add("twshil", {{"unq", key}, {"f_mas", "R10001"}, {"eiunq", "00000000" + std::to_string(n)}});
  auto exit = [](Session& s) {
    const inv::DocumentContext c = inv::routeDocument(s, inv::DocumentKind::SLI, "S01", "salinv");
    return inv::cmdexit(s, c, kInvoice, false).instalmentsDropped;
  };
  killAcross({"instalment plan dropped at exit", exit, {"twslhi", "twshil", "twslh"}});
}

// A party note's return line against the invoice it returns, named before
// the save: the line, its stock, its totals and its posting all or none.
TEST_F(KillWriters, AReturnLineKilledAtEachWriteLeavesTheNoteWholeOrUntouched) {
  probeLine(chargerStock());  // two boxes sold on bill 12
  returnNote("000031");
  auto returned = [](Session& s) { return returnLine(s, "000031", 1); };
  killAcross({"return line", returned, {"twslh", "twsll", "lgr", "prd", "mprdp", "tbrstk", "tpkstk"}});
}

// Challans made into one invoice: the invoice, its lines, the challans'
// billed marks and the posting all or none.
TEST_F(KillWriters, AChallanConversionKilledAtEachWriteMakesTheInvoiceWholeOrNotAtAll) {
  const inv::DocumentContext challan = inv::routeDocument(session, inv::DocumentKind::SIP, "S01", "challan");
  for (const char* unq : {"000041", "000042"}) {
    add("topenh", {{"unq", unq}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000001"},
                   {"f_mas", "R10001"}, {"psno", std::string("        4") + unq[5]}, {"cscr", 1}});
    const LineSaveResult line = addLine(challan, unq, entry(kCharger, 1, 100));
    ASSERT_TRUE(line.saved) << ::testing::PrintToString(messages());
  }
  auto convert = [](Session& s) {
    inv::ConversionRequest r;
    r.book = "S01";
    r.party = "R10001";
    r.challans = {"000041", "000042"};
    r.number = "31";
    r.date = "20240615";
    return inv::smchallan2inv(s, r).converted();
  };
  killAcross({"challans into an invoice", convert, {"twslh", "twsll", "topenh", "topenl", "lgr", "prd", "tbrstk"}});
}

}  // namespace
}  // namespace orv::programs::lines::testing
