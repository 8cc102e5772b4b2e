// No seat is kept waiting on another seat's message: while a message of a
// master's save or delete is on the screen, the tables it works on are free
// to a second process; and a delete keeps the tables it searched locked
// until the row is marked deleted.
#include <map>

#include "company_fixture.h"
#include "programs/masters/books.h"
#include "programs/masters/code_masters.h"
#include "programs/masters/delete_guard.h"
#include "programs/masters/products.h"
#include "support/processes.h"

namespace orv::programs::masters::testing {
namespace {

// Whether a second process can take the table lock of the file at `path`
// right now (it does not wait).
bool freeToAnotherSeat(const std::string& path) {
  const std::vector<int> codes = orv::testing::runTogether(1, [&](int) {
    std::unique_ptr<engine::Table> t = engine::Table::open(path);
    return t->tryLockTable() ? 0 : 1;
  });
  return codes.at(0) == 0;
}

// A ui that, as each message appears, asks a second process which of the
// watched tables it could lock.
class ProbingUi : public ScriptedUi {
 public:
  MsgAnswer message(const std::string& text, const std::string& title, MsgIcon icon, MsgButtons buttons,
                    int defaultButton) override {
    for (const auto& [alias, path] : watched) seen[text][alias] = freeToAnotherSeat(path);
    return ScriptedUi::message(text, title, icon, buttons, defaultButton);
  }
  std::map<std::string, std::string> watched;                 // alias -> file
  std::map<std::string, std::map<std::string, bool>> seen;  // message -> alias -> free
};

class LocksAcrossMessages : public ::testing::Test {
 protected:
  void SetUp() override { openCompany(session, company_.dir, company_.dataFolder); }
  void TearDown() override { session.workspace().closeAll(); }
  engine::Table& table(const char* alias) { return openMaster(session, alias); }
  void watch(std::initializer_list<const char*> aliases) {
    ui.watched.clear();
    for (const char* a : aliases) ui.watched[a] = table(a).path();
  }
  void add(const char* alias, const RowValues& row) {
    table(alias).appendRecord(row);
    table(alias).flush();
  }
  // Every watched table was free while `text` was shown.
  void expectFreeDuring(const std::string& text) {
    ASSERT_TRUE(ui.seen.count(text)) << "no message " << text;
    for (const auto& [alias, free] : ui.seen.at(text)) EXPECT_TRUE(free) << alias << " locked during " << text;
  }

  orv::testing::TestCompany company_{"orv_lk"};
  ProbingUi ui;
  Session session{ui};
};

TEST_F(LocksAcrossMessages, SameNameWarningsOfAccountsCodeMastersAndSchedulesHoldNoLock) {
  AccountEntry account;
  account.fields = {{"name", "RAM TRADERS"}, {"f_msch", "A02"}};
  ASSERT_TRUE(saveAccount(session, account).ok());
  watch({"mas"});
  ASSERT_TRUE(saveAccount(session, account).ok()) << "a warning: the save goes on";
  expectFreeDuring("RAM TRADERS Already Exists");

  ASSERT_TRUE(saveCodeMasterRow(session, kGodowns, "", {{"name", "MAIN GODOWN"}}));
  watch({"mgdwn"});
  EXPECT_FALSE(saveCodeMasterRow(session, kGodowns, "", {{"name", "MAIN GODOWN"}})) << "godown names are unique";
  expectFreeDuring("MAIN GODOWN Already Exists");

  ASSERT_TRUE(saveBook(session, BookEntry{"", 'S', "DAY SALES", {{"bktype", 1}, {"cmnl", 1}}, 0}));
  watch({"bk"});
  EXPECT_FALSE(saveBook(session, BookEntry{"", 'S', "DAY SALES", {{"bktype", 1}, {"cmnl", 1}}, 0}));
  expectFreeDuring("DAY SALES Already Exists, Duplicate Entry Not Aceptable");
}

TEST_F(LocksAcrossMessages, ProductSaveSpeaksWithNoLockHeld) {
  add("mpack", {{"code", "000001"}, {"name", "BOX"}});
  ProductEntry product;
  product.name = "PARACET";
  product.icode = "PC1";
  product.packs = {"000001"};
  ASSERT_TRUE(saveProduct(session, product, 2));
  watch({"prd", "mprdp"});
  product.icode = "PC2";
  ASSERT_TRUE(saveProduct(session, product, 2)) << "a same name is a notice";
  expectFreeDuring("PARACET Already Exists");
  product.icode = "PC1";
  EXPECT_FALSE(saveProduct(session, product, 4)) << "a product code is unique for business type 4";
  expectFreeDuring("PC1 Already Exists");
}

TEST_F(LocksAcrossMessages, DeleteRefusalIsShownAfterTheLocksAreLetGo) {
  add("tpt", {{"code", "001"}, {"name", "FAST ROADWAYS"}});
  add("tpurh", {{"unq", "000001"}, {"f_mtpt", "001"}});
  watch({"tpt", "tpurh", "mas"});
  EXPECT_FALSE(deleteGuarded(session, table("tpt"), "code", "001", transporterSearches("001")));
  expectFreeDuring("This Entry Link with 1 INCOMING INVOICES");
}

TEST_F(LocksAcrossMessages, DeleteHoldsTheSearchedTablesUntilTheRowIsMarkedDeleted) {
  add("tpt", {{"code", "001"}, {"name", "FAST ROADWAYS"}});
  std::map<std::string, bool> freeWhileDeleting;
  const bool deleted = deleteGuarded(session, table("tpt"), "code", "001", transporterSearches("001"), [&] {
    for (const char* alias : {"tpt", "tpurh", "mas", "twslh"}) freeWhileDeleting[alias] = freeToAnotherSeat(table(alias).path());
  });
  EXPECT_TRUE(deleted);
  for (const auto& [alias, free] : freeWhileDeleting)
    EXPECT_FALSE(free) << alias << " could take a row naming the transporter between search and delete";
  EXPECT_TRUE(freeToAnotherSeat(table("tpurh").path())) << "released afterwards";
}

}  // namespace
}  // namespace orv::programs::masters::testing
