// The check of stored sources against their rows, on the demo company with
// its documents, notes, vouchers and journal: clean as the saves leave it,
// and each kind of source found out when one of its stored figures or rows
// is changed by hand.
#include "programs/inv/posting_check.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/accounts/demo_openings.h"
#include "programs/journal/demo_journal.h"
#include "programs/vouchers/demo_vouchers.h"
#include "support/temp_dir.h"

namespace orv::programs::inv {
namespace {

namespace fs = std::filesystem;
using engine::Table;
using engine::Value;

// Runs checkPostings over a demo company whose documents, openings, vouchers and journal have been
// posted. The demo is built once for a suite, and a test opens its own copy, so a row changed in
// one test is not seen in the next. The untouched copy must give no findings. In the other tests
// change writes a Tamper's values into one row, and the check must then report that row's unq
// under the expected table.
class PostingCheck : public ::testing::Test {
 public:
  // GoogleTest calls this once per suite. PostingCheckFinds inherits it and is a suite of its own,
  // so the demo is built again for it.
  static void SetUpTestSuite() {
    demo_ = new orv::testing::TempDir("orv_check_demo");
    const std::string dir = demo_->str();
    data::buildDemo(dir);
    (void)accounts::postDemoDocuments(dir);
    (void)accounts::postDemoOpenings(dir);
    (void)vouchers::postDemoVouchers(dir);
    (void)journal::postDemoJournal(dir);
  }
  static void TearDownTestSuite() {
    delete demo_;
    demo_ = nullptr;
  }
  void SetUp() override {
    fs::copy(demo_->dir, tmp_.dir / "demo", fs::copy_options::recursive);
    // The copy is opened and not the shared demo, because change writes to the tables on disk.
    accounts::openDemoCompany(session, (tmp_.dir / "demo").string());
  }
  void TearDown() override { session.workspace().closeAll(); }

  Table& table(const char* alias) { return *session.workspace().byAlias(alias); }
  // Changes the first row of `alias` that `pick` chooses; returns its `unq`.
  std::string change(const char* alias, const std::function<bool(Table&)>& pick,
                     const std::vector<std::pair<std::string, Value>>& values) {
    Table& t = table(alias);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (pick(t)) {
        // The key is read before the write, so the caller gets the key the row was found with; the
        // flush comes before the check runs.
        const std::string unq = t.trimmed("unq");
        t.replace(values);
        t.flush();
        return unq;
      }
    // An empty key tells the test that no row matched. The test stops there, since a check of
    // unchanged data would prove nothing.
    return "";
  }

  static orv::testing::TempDir* demo_;
  // Declared before the session, so it is destroyed after it: the directory outlives the tables
  // opened in it.
  orv::testing::TempDir tmp_{"orv_check"};
  ScriptedUi ui;
  Session session{ui};
};
orv::testing::TempDir* PostingCheck::demo_ = nullptr;

std::string listed(const std::vector<PostingMismatch>& found) {
  std::string out;
  for (const PostingMismatch& m : found) out += "\n  " + m.headerTable + " " + m.book + " " + m.unq + ": " + m.problem;
  return out;
}

TEST_F(PostingCheck, TheDemoAsTheSavesLeaveItIsClean) {
  const std::vector<PostingMismatch> found = checkPostings(session);
  EXPECT_TRUE(found.empty()) << listed(found);
}

struct Tamper {
  const char* name;
  const char* alias;
  std::function<bool(Table&)> pick;
  std::vector<std::pair<std::string, Value>> values;
  const char* reportedIn;  // the source table the finding names
};
// GoogleTest finds this overload by its argument's type and prints the case's name; without it a
// failure would show the parameter as raw bytes.
void PrintTo(const Tamper& t, std::ostream* os) { *os << t.name; }

class PostingCheckFinds : public PostingCheck, public ::testing::WithParamInterface<Tamper> {};

TEST_P(PostingCheckFinds, ASourceWhoseStoredFiguresDiffer) {
  const Tamper& t = GetParam();
  const std::string unq = change(t.alias, t.pick, t.values);
  ASSERT_FALSE(unq.empty()) << "no row to change";
  const std::vector<PostingMismatch> found = checkPostings(session);
  bool named = false;
  // Table and key must match in the same finding. Further findings are allowed, because one
  // changed row may disturb more than one source.
  for (const PostingMismatch& m : found) named = named || (m.headerTable == t.reportedIn && m.unq == unq);
  EXPECT_TRUE(named) << unq << listed(found);
}

bool book(Table& t, const char* code) { return t.trimmed("f_mbook") == code; }
// Accepts a row with no pstunq, a key that does not start with a blank, and an account not ending
// in BBB. The key is read untrimmed so that its first character is the stored one; the test for
// empty comes first because unq[0] is then read.
bool voucherRow(Table& t) {
  const std::string unq = t.text("unq");
  return t.trimmed("pstunq").empty() && !unq.empty() && unq[0] != ' ' && !t.trimmed("f_mas").ends_with("BBB");
}

INSTANTIATE_TEST_SUITE_P(
    EveryKindOfSource, PostingCheckFinds,
    ::testing::Values(
        Tamper{"a party note's net amount", "twslh", [](Table& t) { return book(t, "SCR"); },
               {{"netamt", Value(std::string("9999.00"))}}, "twslh"},
        Tamper{"a supplier note's amount", "tpurh", [](Table& t) { return book(t, "PCR"); },
               {{"amt", Value(std::string("9999.00"))}}, "tpurh"},
        Tamper{"a cash voucher's amount", "tcbl", voucherRow, {{"amt", Value(std::string("4321.00"))}}, "tcbl"},
        Tamper{"a journal line's account", "tjll", [](Table&) { return true; }, {{"f_mas", Value("Z99999")}},
               "tjll"},
        Tamper{"a challan marked billed by no invoice", "topenh", [](Table&) { return true; },
               {{"bunq", Value("999999")}}, "topenh"}),
    [](const ::testing::TestParamInfo<Tamper>& info) {
      // Test names may hold only letters, digits and underscores, so "a party note's net amount"
      // becomes a_party_note_s_net_amount. The cast is needed because isalnum is undefined for
      // negative character values.
      std::string n;
      for (const char* c = info.param.name; *c; ++c) n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      return n;
    });

}  // namespace
}  // namespace orv::programs::inv
