// Two seats entering, changing, reposting and deleting sales invoices through
// the programs' own calls, each killed (SIGKILL) at a random instant, round
// after round. After every round the company is opened again, as the next
// seat would, and must hold every document whole: its header amounts those
// of its lines, its ledger rows those of its header, the stock that of the
// live lines, no table read-only and no journal left.
//
// The rounds: ORV_KILL_ROUNDS (two kills a round; 12 by default).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "engine/table.h"
#include "engine/workspace.h"
#include "lines_fixture.h"
#include "programs/inv/cmdcalc.h"
#include "programs/inv/document_delete.h"
#include "programs/inv/posting_check.h"

namespace orv::programs::lines::testing {
namespace {

namespace fs = std::filesystem;

class KillLoop : public LinesCompany {
 protected:
  void SetUp() override {
    LinesCompany::SetUp();
    postable(session);
    auto account = [&](const char* code, const char* name, inv::testing::Row more = {}) {
      inv::testing::Row row = {{"code", code}, {"name", name}};
      row.insert(row.end(), more.begin(), more.end());
      add("mas", row);
    };
    account("R10001", "RAM TRADERS", {{"outvw", true}});
    account("C00009", "CESS ON GST", {{"gstaxac", 5}});
    account("D00009", "DISCOUNT", {{"atype", 3}});
    account("O00009", "ROUND OFF", {{"atype", 19}});
    for (const char* code : {"S00012", "T00012", "G10012", "G20012", "G30012", "Z00012"}) account(code, code);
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
    inv::testing::openDocumentCompany(s, company).usercd = "ADMIN";
    postable(s);
  }

  static LineHandOffs posting() {
    LineHandOffs h;
    h.totals = [](Session& s, const inv::DocumentContext& c, std::string_view unq) {
      inv::cmdcalc(s, c, unq, inv::loadDocument(s, c, unq).footer, inv::accountsPosting());
    };
    return h;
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
  static std::vector<std::pair<std::string, double>> linesOf(Session& s, const std::string& unq) {
    engine::Table& l = tableOf(s, "twsll");
    std::vector<std::pair<std::string, double>> out;
    l.setOrder("");
    for (l.goTop(); !l.eof(); l.skip())
      if (unq.empty() || l.trimmed("unq") == unq) out.emplace_back(l.trimmed("eunq"), l.number("qty"));
    return out;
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
      const auto lines = linesOf(s, doc);
      if (op < 30 || (op < 60 && lines.empty())) {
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
        const std::string unq = std::to_string((who + 1) * 100000 + static_cast<int>(rng() % 90000));
        if (rows::find(tableOf(s, "twslh"), {{"unq", unq}}, "unq")) continue;
        addRow(s, "twslh", {{"unq", unq}, {"f_mbook", "S01"}, {"date", "20240610"}, {"f_mbrnch", "000001"},
                            {"f_mas", "R10001"}, {"bn", "    " + unq}});
        saveLine(s, c, unq, entry(kCharger, 1, 110), LineMode::Add, "", generalLineRules(), h);
      } else if (doc != kInvoice) {
        inv::deleteDocument(s, c, doc);
      }
    }
  }

  // What the stock effects keep of the charger in the working branch.
  std::vector<double> chargerStock() {
    return {number("prd", {{"code", kCharger}}, "qty"), number("mprdp", {{"code", kCharger}}, "qty"),
            number("tbrstk", {{"f_mprd", kCharger}}, "qty"), number("tpkstk", {{"f_mprd", kCharger}}, "qty")};
  }
};

TEST_F(KillLoop, TwoSeatsKilledAtRandomLeaveEveryDocumentWholeAfterTheNextOpening) {
  const char* env = std::getenv("ORV_KILL_ROUNDS");
  const int rounds = env ? std::max(1, std::atoi(env)) : 12;
  // The stock a box of chargers on a live line takes, from a line saved and
  // deleted through the same calls.
  const std::vector<double> opening = chargerStock();
  const inv::DocumentContext c = inv::routeDocument(session, inv::DocumentKind::SLI, "S01", "salinv");
  const LineSaveResult probe = addLine(c, kInvoice, entry(kCharger, 1, 100));
  ASSERT_TRUE(probe.saved) << ::testing::PrintToString(messages());
  std::vector<double> perBox = chargerStock();
  for (size_t i = 0; i < perBox.size(); ++i) perBox[i] -= opening[i];
  EXPECT_NE(perBox[0], 0) << "a line moved no stock";
  ASSERT_TRUE(inv::checkPostings(session).empty());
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
    for (int area = 1; area <= engine::Workspace::kMaxArea; ++area)
      if (engine::Table* t = session.workspace().at(area))
        ASSERT_TRUE(t->writable()) << t->path() << ": " << t->readOnlyReason();
    if (fs::exists(company.dataFolder / "journal"))
      for (const auto& e : fs::directory_iterator(company.dataFolder / "journal"))
        ASSERT_NE(e.path().extension(), ".jnl") << "a dead seat's journal was left: " << e.path();
    const auto mismatches = inv::checkPostings(session);
    for (const auto& m : mismatches) ADD_FAILURE() << m.headerTable << " " << m.unq << ": " << m.problem;
    ASSERT_TRUE(mismatches.empty());
    double boxes = 0;
    for (const auto& [eunq, qty] : linesOf(session, "")) boxes += qty;
    const std::vector<double> now = chargerStock();
    for (size_t i = 0; i < now.size(); ++i)
      ASSERT_NEAR(now[i], opening[i] + boxes * perBox[i], 1e-6) << "stock table " << i << " with " << boxes
                                                                 << " boxes on live lines";
    // Every document's ledger rows sum to zero.
    std::map<std::string, double> byKey;
    engine::Table& lgr = tableOf(session, "lgr");
    lgr.setOrder("");
    for (lgr.goTop(); !lgr.eof(); lgr.skip()) byKey[lgr.trimmed("unq")] += lgr.number("amt");
    for (const auto& [key, sum] : byKey) ASSERT_NEAR(sum, 0, 0.005) << "ledger rows of " << key;
  }
  EXPECT_EQ(kills, 2 * rounds);
  std::printf("[ kill loop ] %d kills over %d rounds, %zu invoices and %zu lines at the end\n", kills, rounds,
              invoices(session).size(), linesOf(session, "").size());
}

}  // namespace
}  // namespace orv::programs::lines::testing
