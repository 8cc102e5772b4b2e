// Chassis transfers: the save's checks (every refusal names its field and
// writes nothing), the vehicles the entry offers from a godown, the
// register's rows, the proposed serial number and the delete.
#include "programs/stock/chassis_transfer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "../inv/document_fixture.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "support/test_company.h"

namespace orv::programs::stock {
namespace {

using inv::testing::addRow;
using inv::testing::tableOf;

// The three vehicles are all of this first model. The second has no vehicle, so it serves as the
// wrong model in an entry and as a model with nothing to offer.
constexpr const char* kBike = "V00001";
constexpr const char* kScooter = "V00002";
// Their PDI numbers are 5, 3 and 9 in this order, so a list by PDI number puts Y before X and
// differs from the order of the codes.
constexpr const char* kX = "000000001";  // PDI in A on 1 June
constexpr const char* kY = "000000002";  // PDI in A, no PDI date
constexpr const char* kZ = "000000003";  // PDI in B

// A vehicle's place is worked out from its BATCH row, which gives the godown and date of its PDI,
// and from the transfers saved up to the date asked. The fixture sets up only the first part; the
// tests add transfers and look at what that changes.
class ChassisTransfers : public ::testing::Test {
 protected:
  void SetUp() override {
    company.open(session);
    // Level 1 allows adding, editing and deleting. It must be there before a test saves, as the
    // save asks the user's level.
    right(1);
    addRow(session, "mgdwn", {{"code", "A"}, {"name", "GODOWN A"}});
    addRow(session, "mgdwn", {{"code", "B"}, {"name", "GODOWN B"}});
    addRow(session, "mgdwn", {{"code", "C"}, {"name", "GODOWN C"}});
    addRow(session, "cmp", {{"code", "010"}, {"name", "HERO"}});
    addRow(session, "prd", {{"code", kBike}, {"name", "SPLENDOR"}, {"f_mcmpny", "010"}});
    addRow(session, "prd", {{"code", kScooter}, {"name", "PLEASURE"}, {"f_mcmpny", "010"}});
    vehicle(kX, "CH-X", 5, "20240601", "A");
    vehicle(kY, "CH-Y", 3, "", "A");
    vehicle(kZ, "CH-Z", 9, "20240601", "B");
  }
  void TearDown() override { session.workspace().closeAll(); }

  void right(int level) { addRow(session, "udata", {{"ucode", "ADMIN"}, {"fcd", kTransferMenu}, {"lv", level}}); }
  void vehicle(const char* code, const char* chassis, int pdino, const char* date, const char* godown,
               const char* product = kBike) {
    addRow(session, "BATCH", {{"code", code}, {"batch", chassis}, {"rsn", std::string("EN-") + chassis},
                              {"make", "RED"}, {"f_mprd", product}, {"pdino", pdino}, {"pdidate", date},
                              {"f_mgdwn", godown}, {"qty", 1}});
  }
  // Make and model stay empty, since the save takes them from the vehicle. A test with several
  // transfers passes its own serial number; otherwise it is 1.
  TransferEntry move(const char* vehicle, const char* from, const char* to, const char* date, long long slno = 1) {
    TransferEntry e;
    e.slno = slno;
    e.date = date;
    e.from = from;
    e.to = to;
    e.vehicle = vehicle;
    return e;
  }
  // An empty edit key saves a new transfer, and a given one writes over that transfer. A refusal
  // fails the test with the message shown, but the test goes on, so the key returned is of use
  // only after a successful save.
  std::string saved(const TransferEntry& e, const std::string& edit = {}) {
    const TransferSave r = saveTransfer(session, e, edit);
    EXPECT_TRUE(r.saved) << lastMessage();
    return r.unq;
  }
  std::vector<std::string> offered(const char* from, const char* date, const std::string& edit = {},
                                   const char* model = kBike) {
    std::vector<std::string> out;
    for (const OfferedChassis& c : offeredChassis(session, model, from, date, edit)) out.push_back(c.code);
    return out;
  }
  // Title and text are joined by a colon and a blank, so a title "ORV::Error" reads "ORV::Error:
  // Error in PDI List". Without a message the result is empty.
  std::string lastMessage() const {
    const auto m = ui.callsOf(ScriptedUi::Kind::Message);
    return m.empty() ? std::string() : m.back().title + ": " + m.back().text;
  }
  std::size_t transfers() { return tableOf(session, "tgdtrn").count(); }

  // The session refers to the ui and is destroyed first because it is declared last.
  orv::testing::TestCompany company{"orv_transfers"};
  ScriptedUi ui;
  Session session{ui};
};

// The proposal is one more than the number of the last transfer by date, not one more than the
// highest: with 7 on 3 June and 1 on 5 June it is 2 and not 8.
TEST_F(ChassisTransfers, AnEmptyTableProposesOneAndTheFirstKey) {
  EXPECT_EQ(proposedTransferNo(session), 1);
  EXPECT_EQ(saved(move(kX, "A", "B", "20240605")), "000001");
  saved(move(kY, "A", "B", "20240603", 7));  // earlier date, higher number
  EXPECT_EQ(proposedTransferNo(session), 2) << "the last in order of date, then number, is 1";
}

// The entry's own make and model are wrong on purpose. The save goes from the vehicle to its
// product and from there to the company, so V00001 and 010 are stored without a refusal.
TEST_F(ChassisTransfers, MakeAndModelFollowTheVehicle) {
  TransferEntry e = move(kX, "A", "B", "20240605");
  e.make = "999";
  e.model = kScooter;
  const std::string unq = saved(e);
  const auto stored = loadTransfer(session, unq);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->model, kBike);
  EXPECT_EQ(stored->make, "010");
  EXPECT_EQ(stored->from, "A");
  EXPECT_EQ(stored->to, "B");
}

struct Refusal {
  const char* name;
  TransferEntry entry;
  std::string message;
  TransferField field;
};
// GoogleTest finds this by the type's namespace and prints the case's name in place of the raw
// bytes, so it must stay beside the struct.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// Each case gets a fresh fixture, so a transfer written by one refusal cannot hide in the count of
// the next.
class TransferRefusals : public ChassisTransfers, public ::testing::WithParamInterface<Refusal> {};

TEST_P(TransferRefusals, StopsNamingTheFieldAndWritesNothing) {
  const Refusal& r = GetParam();
  const TransferSave result = saveTransfer(session, r.entry);
  EXPECT_FALSE(result.saved);
  EXPECT_EQ(result.focus, r.field);
  EXPECT_EQ(lastMessage(), "ORV::Error: " + r.message);
  EXPECT_EQ(transfers(), 0u);
}

// The parameter list below is built outside any fixture object, where the member move cannot be
// called, so the entries come from a free function.
TransferEntry entry(long long slno, const char* date, const char* from, const char* to, const char* vehicle) {
  TransferEntry e;
  e.slno = slno;
  e.date = date;
  e.from = from;
  e.to = to;
  e.vehicle = vehicle;
  return e;
}

// Each case spoils one thing in an otherwise good entry, so the message and the field can come
// from one check only. Two lie close to their limit: 1 April 2025 is the day after the year's end,
// and 12345678 has one digit too many. When From equals To, the field named is To.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferRefusals,
    ::testing::Values(
        Refusal{"no vehicle", entry(1, "20240605", "A", "B", ""), "Error in PDI List", TransferField::Vehicle},
        Refusal{"no From", entry(1, "20240605", "", "B", kX), "Error in From Godown List", TransferField::From},
        Refusal{"no To", entry(1, "20240605", "A", "", kX), "Error in To Godown List", TransferField::To},
        Refusal{"a godown not in the master", entry(1, "20240605", "A", "Q", kX), "Error in To Godown List",
                TransferField::To},
        Refusal{"From equal to To", entry(1, "20240605", "A", "A", kX), "From and To Godown cannot be same",
                TransferField::To},
        Refusal{"eight digits", entry(12345678, "20240605", "A", "B", kX), "Serial No. allowed upto 7 digits",
                TransferField::SerialNo},
        Refusal{"a date outside the year", entry(1, "20250401", "A", "B", kX),
                "Date is out of Financial year 01/04/2024 To 31/03/2025", TransferField::Date},
        Refusal{"a vehicle not standing in From", entry(1, "20240605", "A", "C", kZ),
                "Vehicle not in From Godown on this Date", TransferField::Vehicle},
        Refusal{"before its PDI", entry(1, "20240520", "A", "B", kX), "Vehicle not in From Godown on this Date",
                TransferField::Vehicle},
        Refusal{"a vehicle not in the master", entry(1, "20240605", "A", "B", "000000077"), "Error in PDI List",
                TransferField::Vehicle}));

TEST_F(ChassisTransfers, TheEntryOffersTheVehiclesStandingInFromAtTheDate) {
  EXPECT_EQ(offered("A", "20240605"), (std::vector<std::string>{kY, kX})) << "by PDI number: 3, then 5";
  EXPECT_EQ(offered("A", "20240531"), std::vector<std::string>{kY}) << "X's PDI is on 1 June";
  // A transfer counts from its own day: dated 5 June, it leaves X in A on the 4th and shows it in
  // B on the 5th.
  const std::string first = saved(move(kX, "A", "B", "20240605"));
  EXPECT_EQ(offered("A", "20240604"), (std::vector<std::string>{kY, kX})) << "a transfer after the date";
  EXPECT_EQ(offered("A", "20240605"), std::vector<std::string>{kY});
  EXPECT_EQ(offered("B", "20240605"), (std::vector<std::string>{kX, kZ}));
  // The last transfer up to the date decides, so the return on 10 June brings X back to A although
  // the earlier one is still stored.
  saved(move(kX, "B", "A", "20240610", 2));
  EXPECT_EQ(offered("A", "20240610"), (std::vector<std::string>{kY, kX})) << "A to B, then B to A";
  EXPECT_TRUE(offered("A", "20240610", {}, kScooter).empty());
  // The edited transfer's own vehicle, although it has left A.
  EXPECT_EQ(offered("A", "20240612", first), (std::vector<std::string>{kY, kX}));
  // X leaves A again on 12 June. It is offered there only while this very transfer is being
  // edited, as otherwise the entry could not show its own vehicle.
  const std::string third = saved(move(kX, "A", "C", "20240612", 3));
  EXPECT_EQ(offered("A", "20240612", third), (std::vector<std::string>{kY, kX}));
  TransferEntry edited = move(kX, "A", "B", "20240612", 3);
  EXPECT_EQ(saved(edited, third), third) << "its own vehicle is saved again";
  EXPECT_EQ(transfers(), 3u);
  // The exception covers only the vehicle stored in the edited transfer. Z has never been in A, so
  // it is refused even with the key of a transfer from A.
  const TransferSave other = saveTransfer(session, move(kZ, "A", "C", "20240612"), third);
  EXPECT_FALSE(other.saved) << "another vehicle not in A";
}

TEST_F(ChassisTransfers, TheRegisterListsByDateThenNumberAndSkipsRowsWithoutTheirMasters) {
  saved(move(kX, "A", "B", "20240610", 4));
  saved(move(kY, "A", "C", "20240605", 9));
  saved(move(kZ, "B", "A", "20240610", 2));
  // The row is put straight into the table because a save would refuse godown Q. Its date of 1
  // June would make it the first row of the register if it were not skipped.
  addRow(session, "tgdtrn", {{"unq", "000009"}, {"slno", 1}, {"date", "20240601"}, {"f_mgdwn", "A"},
                             {"f_mgdwn2", "Q"}, {"f_mcmpny", "010"}, {"f_mprd", kBike}, {"f_mbatch", kX}});
  const std::vector<TransferRow> rows = transferRows(session);
  ASSERT_EQ(rows.size(), 3u) << "the godown Q is not in the master";
  // The 5 June transfer leads with the highest number, 9; the two of 10 June follow as 2 and 4,
  // the reverse of the order they were saved in.
  EXPECT_EQ(rows[0].slno, "9");
  EXPECT_EQ(rows[1].slno, "2");
  EXPECT_EQ(rows[2].slno, "4");
  EXPECT_EQ(rows[0].date, "05/06/2024");
  EXPECT_EQ(rows[0].from, "GODOWN A");
  EXPECT_EQ(rows[0].to, "GODOWN C");
  EXPECT_EQ(rows[0].make, "HERO");
  EXPECT_EQ(rows[0].model, "SPLENDOR");
  EXPECT_EQ(rows[0].pdiNo, "3");
  // A vehicle without a PDI date shows an empty text, not a formatted blank date.
  EXPECT_EQ(rows[0].pdiDate, "");
  EXPECT_EQ(rows[2].pdiDate, "01/06/2024");
  EXPECT_EQ(chassisDetails(session, kX),
            std::make_pair(std::string("5,  DATE:01/06/2024"), std::string("Chessis:CH-X,   Engine:EN-CH-X,   Colour:RED")));
}

TEST_F(ChassisTransfers, DeleteAsksAndRemovesOnlyOnYes) {
  const std::string unq = saved(move(kX, "A", "B", "20240605"));
  // The answer is laid in before the call, since the question is asked and answered inside it.
  ui.messageAnswers = {MsgAnswer::No};
  EXPECT_FALSE(deleteTransfer(session, unq));
  EXPECT_EQ(transfers(), 1u);
  ui.messageAnswers = {MsgAnswer::Yes};
  EXPECT_TRUE(deleteTransfer(session, unq));
  EXPECT_EQ(transfers(), 0u);
  // The place is worked out from the transfers still stored, so removing the row is enough to
  // return X to A.
  EXPECT_EQ(offered("A", "20240605"), (std::vector<std::string>{kY, kX})) << "back where its PDI put it";
}

struct RightCase {
  const char* name;
  int level;
  bool add, edit, del;
};
void PrintTo(const RightCase& c, std::ostream* os) { *os << c.name; }
class TransferRights : public ChassisTransfers, public ::testing::WithParamInterface<RightCase> {};

TEST_P(TransferRights, EachWriteAsksItsLevel) {
  const RightCase& c = GetParam();
  // This first save is made at level 1 and gives the edit and the delete a transfer to work on.
  // The level is lowered only afterwards.
  const std::string unq = saved(move(kX, "A", "B", "20240605"));
  // The replacement acts on the current record, so the top row must be the one that right added.
  tableOf(session, "udata").goTop();
  tableOf(session, "udata").replace("lv", engine::Value(c.level));
  tableOf(session, "udata").flush();
  EXPECT_EQ(saveTransfer(session, move(kY, "A", "B", "20240605", 2)).saved, c.add);
  EXPECT_EQ(saveTransfer(session, move(kX, "A", "C", "20240605"), unq).saved, c.edit);
  ui.messageAnswers = {MsgAnswer::Yes};
  EXPECT_EQ(deleteTransfer(session, unq), c.del);
  // The flags add up to the refusals expected, one message for each: levels 3 and 4 refuse two of
  // the three writes, and level 5 refuses all three.
  if (!c.add || !c.edit || !c.del) { EXPECT_EQ(ui.count(ScriptedUi::Kind::Message, "You are not authorized"), (!c.add) + (!c.edit) + (!c.del)); }
}

INSTANTIATE_TEST_SUITE_P(Levels, TransferRights,
                         ::testing::Values(RightCase{"all", 1, true, true, true}, RightCase{"add", 3, true, false, false},
                                           RightCase{"edit", 4, false, true, false},
                                           RightCase{"view", 5, false, false, false}));

// With the table closed, the save ends in a message that tells the user what to run, and the
// register comes back empty.
TEST_F(ChassisTransfers, AMissingTransferTableIsReportedNotACrash) {
  session.workspace().close("tgdtrn");
  EXPECT_FALSE(saveTransfer(session, move(kX, "A", "B", "20240605")).saved);
  EXPECT_EQ(lastMessage(), "ORV: Run Verify File from Utility, then Run this Option");
  EXPECT_TRUE(transferRows(session).empty());
}

}  // namespace
}  // namespace orv::programs::stock
