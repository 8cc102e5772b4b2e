// The godown register's saves and deletes: an outward row takes its inward
// unit and gives it back when deleted or moved to another unit, an issued
// unit is locked against edit and delete, each refusal writes nothing, and
// two seats cannot take one unit.
#include "programs/stock/godown_register.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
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

constexpr const char* kPhone = "S00001";
constexpr const char* kBasic = "M00001";

// Gives each test a new company with two godowns, one make and two models. The helpers work
// through the register's own saves and lists, except `inward`, which reads the table itself to see
// what a save really wrote.
class GodownRegisterSaves : public ::testing::Test {
 protected:
  void SetUp() override {
    company.open(session);
    // The menu codes are the ones the tests hand to the saves, edits and deletes, each entered
    // here for the user ADMIN.
    for (const char* menu : {"gdwnin", "gdwnout"}) addRow(session, "udata", {{"ucode", "ADMIN"}, {"fcd", menu}, {"lv", 1}});
    addRow(session, "mgdwn", {{"code", "G00001"}, {"name", "MAIN GODOWN"}});
    addRow(session, "mgdwn", {{"code", "G00002"}, {"name", "CITY GODOWN"}});
    addRow(session, "cmp", {{"code", "001"}, {"name", "DEMO"}});
    // Register rows refer to their model by code, and the browser leaves out a row whose model has
    // no master, so both models are entered before any unit.
    addRow(session, "prd", {{"code", kPhone}, {"name", "SMART PHONE"}, {"f_mcmpny", "001"}});
    addRow(session, "prd", {{"code", kBasic}, {"name", "BASIC PHONE"}, {"f_mcmpny", "001"}});
  }
  void TearDown() override { session.workspace().closeAll(); }

  // The one text fills both `serial` and `unit`: an inward save needs the serial, an outward save
  // the unit. The quantity is left at the entry's default, and the person is in lower case so that
  // a test can see it stored in capitals.
  GodownEntry unit(const char* date, const char* model, const char* serialOrUnit, const char* color = "BLACK") {
    GodownEntry e;
    e.date = date;
    e.make = "001";
    e.model = model;
    e.serial = serialOrUnit;
    e.unit = serialOrUnit;
    e.color = color;
    e.person = "ramesh";
    return e;
  }
  // Returns the new row's key, which is what an outward row names as its unit. A refused save
  // fails the test with the message the user would have seen, but does not stop it.
  std::string in(const char* date, const char* model, const char* serial, const char* godown = "G00001") {
    const GodownSave r = saveGodownEntry(session, GodownKind::Inward, godown, "gdwnin", unit(date, model, serial));
    EXPECT_TRUE(r.saved) << lastMessage();
    return r.unq;
  }
  // Here `inward` is the key of an inward row, not a serial. The serial goes in blank, as the save
  // copies it from the unit. An empty `edit` makes a new row; otherwise it is the key of the
  // outward row being changed.
  GodownSave out(const char* date, const std::string& inward, const std::string& edit = {}, const char* model = kPhone) {
    GodownEntry e = unit(date, model, "");
    e.unit = inward;
    return saveGodownEntry(session, GodownKind::Outward, "G00001", "gdwnout", e, edit);
  }
  // The three columns an outward save fills in on its inward row, and that its delete or move must
  // clear again.
  struct Inward {
    std::string qtyOut, outunq, outdate;
  };
  Inward inward(const std::string& unq) {
    engine::Table& t = tableOf(session, "tgdin");
    for (t.setOrder(""), t.goTop(); !t.eof(); t.skip())
      if (t.trimmed("unq") == unq) return {Decimal::ofStored(t.text("qty_out")).text(), t.trimmed("outunq"), t.trimmed("outdate")};
    // The blank result lets the caller run on to its own checks, while the test is already marked
    // as failed.
    ADD_FAILURE() << "no inward row " << unq;
    return {};
  }
  std::string mark(GodownKind kind, const std::string& unq) {
    for (const GodownRow& r : godownRows(session, kind, "G00001"))
      if (r.unq == unq) return r.mark;
    // The word cannot be taken for either real mark, "$" or a blank, so a missing row never looks
    // like a free unit.
    return "none";
  }
  std::vector<std::string> offered(const char* model, const std::string& edit = {}) {
    std::vector<std::string> serials;
    for (const OfferedUnit& u : offeredUnits(session, "G00001", model, edit)) serials.push_back(u.batch);
    return serials;
  }
  // Gives the latest message as title and text, or an empty string if there was none. An earlier
  // message stays the latest until another is shown, so read it straight after the call it belongs
  // to.
  std::string lastMessage() const {
    const auto m = ui.callsOf(ScriptedUi::Kind::Message);
    return m.empty() ? std::string() : m.back().title + ": " + m.back().text;
  }

  // The company is declared first and so destroyed last, after the session that works in it.
  orv::testing::TestCompany company{"orv_godown_register"};
  ScriptedUi ui;
  Session session{ui};
};

TEST_F(GodownRegisterSaves, AnIssuedUnitIsLockedUntilItsOutwardRowIsDeleted) {
  const std::string first = in("20240405", kPhone, "imei01");
  // Keys are nine digits with leading zeros, counted from 1.
  EXPECT_EQ(first, "000000001");
  const GodownSave taken = out("20240410", first);
  ASSERT_TRUE(taken.saved) << lastMessage();
  // Both sides of an issue show "$": the inward row because its unit is taken, and the outward row
  // that took it.
  EXPECT_EQ(mark(GodownKind::Inward, first), "$");
  EXPECT_EQ(mark(GodownKind::Outward, taken.unq), "$");
  const Inward issued = inward(first);
  EXPECT_EQ(Decimal::ofStored(issued.qtyOut), Decimal::whole(1));
  EXPECT_EQ(issued.outunq, taken.unq);
  EXPECT_EQ(issued.outdate, "20240410");

  EXPECT_FALSE(mayEditGodownEntry(session, GodownKind::Inward, "gdwnin", first));
  EXPECT_EQ(lastMessage(), "ORV: Item Issued for this entry, Cant edit");
  EXPECT_FALSE(saveGodownEntry(session, GodownKind::Inward, "G00001", "gdwnin", unit("20240405", kPhone, "IMEI09"), first).saved)
      << "the save checks it again";
  EXPECT_FALSE(deleteGodownEntry(session, GodownKind::Inward, "gdwnin", first));
  EXPECT_EQ(lastMessage(), "ORV: Item Issued for this entry, Cant delete");

  // The delete asks before it removes the row, so a Yes is queued ahead of each one that should go
  // through.
  ui.messageAnswers = {MsgAnswer::Yes};
  EXPECT_TRUE(deleteGodownEntry(session, GodownKind::Outward, "gdwnout", taken.unq));
  // Deleting the outward row must undo all three columns. If any stayed behind, the unit would be
  // free by one reading and issued by another.
  const Inward back = inward(first);
  EXPECT_TRUE(Decimal::ofStored(back.qtyOut).isZero());
  EXPECT_EQ(back.outunq, "");
  EXPECT_EQ(back.outdate, "");
  EXPECT_EQ(mark(GodownKind::Inward, first), " ");
  EXPECT_TRUE(mayEditGodownEntry(session, GodownKind::Inward, "gdwnin", first));
  ui.messageAnswers = {MsgAnswer::Yes};
  EXPECT_TRUE(deleteGodownEntry(session, GodownKind::Inward, "gdwnin", first));
}

TEST_F(GodownRegisterSaves, AnOutwardRowMovedToAnotherUnitFreesTheFirst) {
  const std::string a = in("20240405", kPhone, "IMEI01"), b = in("20240405", kPhone, "IMEI02");
  const GodownSave taken = out("20240410", a);
  ASSERT_TRUE(taken.saved);
  // The taken unit is withheld from new rows, but an edit must still be able to show and keep the
  // unit it already holds.
  EXPECT_EQ(offered(kPhone), std::vector<std::string>{"IMEI02"}) << "a taken unit is not offered to a new row";
  EXPECT_EQ(offered(kPhone, taken.unq), (std::vector<std::string>{"IMEI01", "IMEI02"})) << "but to its own row";
  // Saving the row again with its own unit must not count its earlier taking against it, or the
  // balance would be 1 - 1 = 0 and the edit refused.
  EXPECT_TRUE(out("20240411", a, taken.unq).saved) << "its own unit again: " << lastMessage();
  ASSERT_TRUE(out("20240412", b, taken.unq).saved) << lastMessage();
  // The move has two halves: the first unit is released and the second now names the same outward
  // row, with the new date.
  EXPECT_TRUE(Decimal::ofStored(inward(a).qtyOut).isZero());
  EXPECT_EQ(inward(a).outunq, "");
  EXPECT_EQ(inward(b).outunq, taken.unq);
  EXPECT_EQ(inward(b).outdate, "20240412");
  const auto stored = loadGodownEntry(session, GodownKind::Outward, taken.unq);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->unit, b);
  EXPECT_EQ(stored->serial, "IMEI02") << "the unit's serial is copied";
  // Both edits rewrote the one row; neither added another.
  EXPECT_EQ(tableOf(session, "tgdout").count(), 1u);
}

TEST_F(GodownRegisterSaves, ASecondOutwardRowForATakenUnitIsRefused) {
  const std::string a = in("20240405", kPhone, "IMEI01");
  ASSERT_TRUE(out("20240410", a).saved);
  const GodownSave second = out("20240411", a);
  EXPECT_FALSE(second.saved);
  EXPECT_EQ(second.focus, GodownField::Unit);
  // The message gives what is left of the unit: one received less one issued is 0.
  EXPECT_EQ(lastMessage(), "ORV::Error: Maximum Qty Allowed : 0");
  EXPECT_EQ(tableOf(session, "tgdout").count(), 1u);
}

TEST_F(GodownRegisterSaves, TheUnitListHoldsTheGodownsAndModelsUnitsOnly) {
  // The higher serial is saved first, so the list can only come out right if it is sorted by
  // serial and not by key.
  in("20240405", kPhone, "IMEI03");
  in("20240405", kPhone, "IMEI01");
  in("20240405", kBasic, "BASIC1");
  // Keys run on across models and godowns, so this fourth save gets 000000004 and the basic
  // handset before it has 000000003.
  in("20240405", kPhone, "IMEI02", "G00002");
  EXPECT_EQ(offered(kPhone), (std::vector<std::string>{"IMEI01", "IMEI03"})) << "by serial";
  EXPECT_EQ(offered(kBasic), std::vector<std::string>{"BASIC1"});
  const std::vector<OfferedUnit> units = offeredUnits(session, "G00001", kPhone);
  EXPECT_EQ(units[0].balanceText, "1.00");
  EXPECT_EQ(units[0].color, "BLACK");
  // A unit of another godown or model is refused by the save as well.
  const std::string elsewhere = "000000004";  // IMEI02, of the city godown
  // `out` always saves for G00001, so this key is a real, free unit that merely lies in the wrong
  // godown.
  EXPECT_FALSE(out("20240410", elsewhere).saved);
  EXPECT_EQ(lastMessage(), "ORV::Error: Error in Batch List");
  EXPECT_FALSE(out("20240410", "000000003", {}, kPhone).saved) << "the basic handset for a smart phone";
}

TEST_F(GodownRegisterSaves, ARepeatedSerialAndAnEarlierOutwardDateAreAccepted) {
  const std::string a = in("20240405", kPhone, "IMEI01");
  // The register does not insist on unique serials: the second row gets a key of its own.
  EXPECT_FALSE(in("20240406", kPhone, "IMEI01").empty());
  // The outward date, 1 April, lies before the unit's inward date of 5 April, and the save takes
  // it.
  EXPECT_TRUE(out("20240401", a).saved) << lastMessage();
  const auto stored = loadGodownEntry(session, GodownKind::Inward, a);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->person, "RAMESH") << "stored upper case";
}

TEST_F(GodownRegisterSaves, TheBrowserListsByDateThenKeyWithoutRowsMissingTheirMasters) {
  // The rows are saved out of date order. Dates come first, which puts A on top, and B stands
  // before C on the same day because its key is lower.
  in("20240407", kPhone, "B");
  in("20240405", kPhone, "A");
  in("20240407", kBasic, "C");
  // Written straight to the table under a model code with no master. Its date is the earliest, so
  // it would head the list if it were shown.
  addRow(session, "tgdin", {{"unq", "000000009"}, {"date", "20240401"}, {"f_mgdwn", "G00001"}, {"f_mprd", "ZZZZZZ"},
                            {"batch", "GONE"}, {"qty", 1}});
  const std::vector<GodownRow> rows = godownRows(session, GodownKind::Inward, "G00001");
  std::vector<std::string> serials;
  for (const GodownRow& r : rows) serials.push_back(r.batch);
  EXPECT_EQ(serials, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(rows[0].date, "05/04/2024");
  EXPECT_EQ(rows[0].make, "DEMO");
  EXPECT_EQ(rows[0].model, "SMART PHONE");
  EXPECT_EQ(rows[0].qty, "1.0");
  // The answer is a position counted from 0: A is at 0, and B is the first of the two rows of 7
  // April. A date without rows gives -1, not the nearest row.
  EXPECT_EQ(firstRowOfDate(rows, "20240407"), 1);
  EXPECT_EQ(firstRowOfDate(rows, "20240406"), -1);
}

TEST_F(GodownRegisterSaves, ADeletedHighestKeyIsNotGivenAgain) {
  in("20240405", kPhone, "A");
  const std::string second = in("20240405", kPhone, "B");
  ui.messageAnswers = {MsgAnswer::Yes};
  ASSERT_TRUE(deleteGodownEntry(session, GodownKind::Inward, "gdwnin", second));
  // After keys 1 and 2, with 2 deleted, the next is 3, so a key once given never comes to mean
  // another unit.
  EXPECT_EQ(in("20240405", kPhone, "C"), "000000003") << "keys are drawn counting deleted rows";
}

// One refused entry: `change` spoils a single field of an entry that would otherwise save, and the
// test expects that field in focus and the message after "ORV::Error: ".
struct Refusal {
  const char* name;
  GodownKind kind;
  std::function<void(GodownEntry&)> change;
  std::string message;
  GodownField field;
};
// GoogleTest finds this by its name and argument type and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }
class GodownRefusals : public GodownRegisterSaves, public ::testing::WithParamInterface<Refusal> {};

TEST_P(GodownRefusals, StopAtTheFieldAndWriteNothing) {
  const Refusal& r = GetParam();
  const std::string a = in("20240405", kPhone, "IMEI01");
  // The entry suits either kind before it is spoiled: it has a new serial for an inward save and a
  // free unit for an outward one. Any refusal therefore comes from the change alone.
  GodownEntry e = unit("20240410", kPhone, "IMEI02");
  e.unit = a;
  r.change(e);
  // Counted after the unit above is saved, so the count must stay the same whichever kind is
  // refused.
  const std::size_t ins = tableOf(session, "tgdin").count();
  const GodownSave s = saveGodownEntry(session, r.kind, "G00001", r.kind == GodownKind::Inward ? "gdwnin" : "gdwnout", e);
  EXPECT_FALSE(s.saved);
  EXPECT_EQ(s.focus, r.field);
  EXPECT_EQ(lastMessage(), "ORV::Error: " + r.message);
  EXPECT_EQ(tableOf(session, "tgdin").count(), ins);
  EXPECT_EQ(tableOf(session, "tgdout").count(), 0u);
  // A refused outward save must also leave the unit free, which the row counts alone would not
  // show.
  EXPECT_TRUE(Decimal::ofStored(inward(a).qtyOut).isZero());
}

// The length cases are each one character over the limit: 17 for 16, 16 for 15 and 31 for 30. The
// date is the first day after the year's end, and a serial of one blank counts as none.
INSTANTIATE_TEST_SUITE_P(
    Cases, GodownRefusals,
    ::testing::Values(
        Refusal{"no make", GodownKind::Inward, [](GodownEntry& e) { e.make = ""; }, "Error in Make List", GodownField::Make},
        Refusal{"no model", GodownKind::Outward, [](GodownEntry& e) { e.model = ""; }, "Error in Model List",
                GodownField::Model},
        Refusal{"quantity zero", GodownKind::Inward, [](GodownEntry& e) { e.qty = "0"; }, "Qty cant be zero", GodownField::Qty},
        Refusal{"quantity two", GodownKind::Outward, [](GodownEntry& e) { e.qty = "-2"; }, "Qty allowed = 1 ", GodownField::Qty},
        Refusal{"inward without a serial", GodownKind::Inward, [](GodownEntry& e) { e.serial = " "; },
                "Enter Model Serial No", GodownField::Serial},
        Refusal{"outward without a unit", GodownKind::Outward, [](GodownEntry& e) { e.unit = ""; }, "Error in Batch List",
                GodownField::Unit},
        Refusal{"a serial of 17 characters", GodownKind::Inward, [](GodownEntry& e) { e.serial = "12345678901234567"; },
                "Serial No allowed upto 16 characters", GodownField::Serial},
        Refusal{"a colour of 16 characters", GodownKind::Inward, [](GodownEntry& e) { e.color = "ABCDEFGHIJKLMNOP"; },
                "Color allowed upto 15 characters", GodownField::Color},
        Refusal{"a mobile of 31 characters", GodownKind::Inward, [](GodownEntry& e) { e.mobile = std::string(31, '9'); },
                "Allowed upto 30 characters", GodownField::Mobile},
        Refusal{"a date after the year", GodownKind::Outward, [](GodownEntry& e) { e.date = "20250401"; },
                "Date is out of Financial year 01/04/2024 To 31/03/2025", GodownField::Date}));

TEST_F(GodownRegisterSaves, AMissingRegisterTableIsReportedNotACrash) {
  // Only the outward table is closed, yet the inward save is refused too: either save needs both
  // tables.
  session.workspace().close("tgdout");
  EXPECT_FALSE(saveGodownEntry(session, GodownKind::Inward, "G00001", "gdwnin", unit("20240405", kPhone, "X")).saved);
  EXPECT_EQ(lastMessage(), "ORV: Run Verify File from Utility, then Run this Option");
  EXPECT_FALSE(godownTablesPresent(session));
}

// Two seats take the same unit at the same moment, each in a process of
// its own: one outward row is saved, the other refused.
TEST_F(GodownRegisterSaves, TwoSeatsTakingOneUnitAtOnceOneWins) {
  const std::string a = in("20240405", kPhone, "IMEI01");
  // Closed before the fork, so that the seats do not inherit this process's open tables and each
  // opens the company for itself.
  session.workspace().closeAll();
  // The pipe is the starting gate. Each seat opens the company and then waits in `read`, and the
  // parent's two bytes, one for each seat, let them go together.
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  std::vector<pid_t> seats;
  for (int seat = 0; seat < 2; ++seat) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The exit code is the seat's only report: 0 for saved, 1 for refused, 97 if no start byte
      // came and 98 for an exception. The child leaves by `_exit`, so it never runs the rest of
      // the test or the fixture's destructors.
      int code = 3;
      try {
        ScriptedUi seatUi;
        Session seatSession{seatUi};
        company.open(seatSession);
        char c;
        if (::read(go[0], &c, 1) != 1) ::_exit(97);
        GodownEntry e = unit("20240410", kPhone, "");
        e.unit = a;
        code = saveGodownEntry(seatSession, GodownKind::Outward, "G00001", "gdwnout", e).saved ? 0 : 1;
        seatSession.workspace().closeAll();
      } catch (...) {
        // An exception must not leave the child's block, or the child would carry on as a second
        // copy of the test program.
        code = 98;
      }
      ::_exit(code);
    }
    seats.push_back(pid);
  }
  (void)!::write(go[1], "xx", 2);
  // Codes 97 and 98 are counted in neither total, so a seat that broke down cannot pass for one
  // that was refused.
  int saved = 0, refused = 0;
  for (pid_t pid : seats) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 0) ++saved;
    if (WEXITSTATUS(status) == 1) ++refused;
  }
  ::close(go[0]);
  ::close(go[1]);
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(refused, 1);
  // The parent closed its tables before the fork and opens them again to read what the seats left
  // on disk.
  company.open(session);
  EXPECT_EQ(tableOf(session, "tgdout").count(), 1u);
  EXPECT_EQ(Decimal::ofStored(inward(a).qtyOut), Decimal::whole(1));
}

}  // namespace
}  // namespace orv::programs::stock
