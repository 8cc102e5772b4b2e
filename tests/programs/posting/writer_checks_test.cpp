// The writers of vouchers, journal lines, notes' money lines, documents and
// the running stock check the user's right and their input themselves,
// whoever calls them: a refused call writes nothing, and a line is never
// saved into a document or voucher another seat has deleted.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "posting_fixture.h"
#include "programs/inv/document_delete.h"
#include "programs/journal/journal_save.h"
#include "programs/notes/money_lines.h"
#include "programs/notes/notecalc.h"
#include "programs/stock/stock_rebuild.h"
#include "programs/vouchers/bulk_entries.h"
#include "programs/vouchers/voucher_save.h"

namespace orv::programs::posting::testing {
namespace {

namespace pv = vouchers;
namespace pj = journal;
using inv::DocumentKind;

// Whole rupees; the cases that need an exact paise limit call Amount::fromPaise instead.
Amount rs(std::int64_t rupees) { return Amount::rupees(rupees); }

// Gives the tests a valid input for each kind of entry and a text snapshot of the tables. A test
// spoils one thing in a good input, or takes away the user's right, and then compares stored()
// with the snapshot taken before the call, so a refusal can be traced to that one change.
class WriterChecks : public PostingCompany {
 public:
  // The base goes first, because the rows added here belong to the company it sets up.
  void SetUp() override {
    PostingCompany::SetUp();
    // The same branch as on the note, the voucher and the settlement rows below, so that no input
    // differs from the session in its branch.
    session.globals().branchcode = "000000";
    // Puts a stock figure of 40 into prd, one of the tables stored() compares, so a stock rebuild
    // that ran in spite of a refusal has a figure it could change.
    add("prd", {{"code", "000001"}, {"name", "CHARGER"}, {"qty", 40}});
    // A party note with no lines.
    add("twslh", {{"unq", "000001"}, {"f_mbook", "SCR"}, {"date", "20240610"}, {"f_mbrnch", "000000"},
                  {"f_mas", kShyam}, {"bn", "        31"}, {"crdtype", 4}, {"drcode", kContra}, {"cscr", 1},
                  {"f_magt", "000001"}});
    // A user who may only view every writer's menu.
    for (const char* menu : kWriterMenus) add("udata", {{"ucode", "VIEWER"}, {"fcd", menu}, {"lv", 5}});
    // Some tests compare the whole list of messages, so whatever the setup has shown must not stay
    // in it.
    ui.calls.clear();
  }

  // Must stay acceptable as it stands: a receipt in book C01 on a date inside the financial year
  // 01/04/2024 to 31/03/2025. The refusal cases change a field or two of a fresh copy, and a
  // default that was itself refused would hide what they test.
  pv::VoucherInput voucher(std::int64_t rupees = 500) {
    pv::VoucherInput in;
    in.book = "C01";
    in.receipt = true;
    in.date = "20240615";
    in.branch = "000000";
    in.account.code = kShyam;
    in.amount = rs(rupees);
    in.narration[0] = "BY CASH";
    return in;
  }
  // With the default key the save starts a voucher and returns the key it drew; with the key of an
  // earlier save the line is meant for that voucher. Key and date are parameters because they are
  // what the refusal cases vary.
  static pj::JournalEntry journalLine(const std::string& key = pj::kNewVoucher, const std::string& date = "20240615") {
    pj::JournalEntry e;
    e.voucherKey = key;
    e.date = date;
    e.dvn = 1;
    e.account = kShyam;
    e.amount = rs(100);
    e.credit = true;
    e.narration[0] = "ADJUSTMENT";
    return e;
  }
  // The parse result is dereferenced unchecked, which holds only as long as the literal is a valid
  // decimal.
  static notes::MoneyLine otherLine() {
    notes::MoneyLine l;
    l.kind = notes::MoneyLineKind::Other;
    l.particular = "FREIGHT";
    l.amount = *Decimal::parse("25");
    return l;
  }
  // Routed anew on each call, so no test carries a context over from before a delete or a change
  // of user. The note it is used with is 000001 from SetUp.
  inv::DocumentContext note() { return inv::routeDocument(session, DocumentKind::SCR, ""); }

  // Every row of the tables the writers change, as stored.
  std::string stored() {
    std::string out;
    // A writer that comes to change another table needs its alias in this list, or the comparisons
    // will not see that change. The walk also moves the current record of each table, so callers
    // must not count on a position they had before.
    for (const char* alias : {"tcbl", "lgr", "olgr", "tjll", "twslh", "twsll", "prd"}) {
      engine::Table& t = table(alias);
      out += std::string(alias) + ":\n";
      t.setOrder("");
      for (t.goTop(); !t.eof(); t.skip()) {
        // The bar keeps neighbouring fields apart: 1 and 23 give 1|23| while 12 and 3 give 12|3|,
        // which would be the same text without it.
        for (const auto& f : t.fields()) out += t.text(f.name) + "|";
        out += "\n";
      }
    }
    return out;
  }
};

// The writers report a refusal in different ways: a text in the result, a bare text, an enum value
// or a flag. Each case turns its own into one bool, so a single loop can check them all.
struct WriterCase {
  const char* name;
  // Calls the writer as user VIEWER; true when it says it refused.
  std::function<bool(WriterChecks&)> refused;
};

// Lets the test library print a case by its name. The loops below name their cases with
// SCOPED_TRACE, so nothing may call this, and the attribute keeps the compiler from warning about
// it.
[[maybe_unused]] void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.name; }

TEST_F(WriterChecks, AViewOnlyUserIsRefusedByEveryWriterAndNothingIsWritten) {
  // A voucher and a journal voucher to delete, saved by ADMIN.
  const pv::VoucherSave cash = pv::saveVoucher(session, voucher(), "cashbk");
  ASSERT_TRUE(cash.saved()) << cash.refusal;
  const pj::JournalSave journal = pj::saveJournalLine(session, journalLine(), "jrnbvc");
  ASSERT_TRUE(journal.saved()) << journal.refusal;
  // Built after the two saves because the deleteJournalVoucher case holds a reference to the saved
  // key. The notecalc case also loads the note as VIEWER, and the message check in the loop
  // requires that load to be silent.
  const WriterCase cases[] = {
      {"saveVoucher", [](WriterChecks& t) { return pv::saveVoucher(t.session, t.voucher(), "cashbk").refusal == pv::kNotAuthorized; }},
      {"deleteVoucher", [](WriterChecks& t) { return pv::deleteVoucher(t.session, "C01", "000001", "cashbk").refusal == pv::kNotAuthorized; }},
      {"saveJournalLine", [](WriterChecks& t) { return pj::saveJournalLine(t.session, journalLine(), "jrnbvc").refusal == pj::kNotAuthorized; }},
      {"deleteJournalVoucher", [&](WriterChecks& t) { return pj::deleteJournalVoucher(t.session, journal.key, "jrnbvc") == pj::kNotAuthorized; }},
      {"smexprep", [](WriterChecks& t) {
         pv::BulkEntryInput in;
         in.account = kShyam;
         in.from = in.to = "20240615";
         in.postingType = 'D';
         in.amount = rs(500);
         in.kind = 'P';
         in.book = "C01";
         in.branch = "000000";
         pv::BulkDraws draws(1);
         return pv::smexprep(t.session, in, draws, "blkentry").refusal == "You are not authorized";
       }},
      {"saveMoneyLine", [](WriterChecks& t) {
         return notes::saveMoneyLine(t.session, t.note(), "000001", "..", otherLine()).outcome ==
                notes::MoneyLineOutcome::NotAuthorized;
       }},
      {"notecalc", [](WriterChecks& t) {
         return notes::notecalc(t.session, t.note(), "000001", notes::loadNote(t.session, t.note(), "000001").footer,
                                inv::accountsPosting())
                    .postingRefusal == notes::kNotAuthorized;
       }},
      {"deleteDocument", [](WriterChecks& t) {
         return inv::deleteDocument(t.session, t.note(), "000001") == inv::DeleteResult::NotAuthorized;
       }},
      {"stprdupd", [](WriterChecks& t) { return stock::stprdupd(t.session, "", "stkrpt").refused; }},
  };
  // Taken after ADMIN's two saves, so their rows belong to the expected state and a delete that
  // went through would show as a difference.
  const std::string before = stored();
  for (const WriterCase& c : cases) {
    SCOPED_TRACE(c.name);
    globals().usercd = "VIEWER";
    ui.calls.clear();
    EXPECT_TRUE(c.refused(*this));
    // The whole list is compared, so a refusal that is shown twice fails as well as one that is
    // never shown.
    EXPECT_EQ(messages(), std::vector<std::string>{"You are not authorized"});
    globals().usercd = "ADMIN";
    EXPECT_EQ(stored(), before) << "a refused call wrote";
  }
}

// The change is applied to a fresh voucher(), and refusal is the exact text expected, not a part
// of it.
struct VoucherInputCase {
  const char* name;
  std::function<void(pv::VoucherInput&)> change;
  std::string refusal;
};

[[maybe_unused]] void PrintTo(const VoucherInputCase& c, std::ostream* os) { *os << c.name; }

TEST_F(WriterChecks, AVoucherWithAnImpossibleFieldIsRefusedWithAMessageAndNothingWritten) {
  // A bill of 566.00 of the bill-wise party, open.
  add("olgr", {{"unq", "S01000001"}, {"f_mas", kRam}, {"bndt", "20240601"}, {"bn", "        12"},
               {"date", "20240601"}, {"amt", -566}, {"cd", "D"}, {"f_mbrnch", "000000"}});
  // Amount, adjusted amount and settlement row all get the same figure, so the voucher agrees with
  // itself and only the bill can be the reason to refuse. The inner lambda captures by copy
  // because it runs after settle has returned.
  auto settle = [](const char* bn, std::int64_t rupees, bool withOpen) {
    return [=](pv::VoucherInput& in) {
      in.account.code = kRam;
      in.amount = rs(rupees);
      in.adjustedAmount = rs(rupees);
      SettlementRow s;
      s.account = kRam;
      s.bndt = "20240601";
      s.bn = bn;
      s.amt = rs(rupees);
      s.branch = "000000";
      // Negative like the bill's stored amt, while the amount that settles it is positive. The row
      // for a bill that does not exist leaves this unset.
      if (withOpen) s.openBefore = rs(-566);
      in.settlements = {s};
    };
  };
  const std::string outside = "Date is out of Financial year 01/04/2024 To 31/03/2025";
  // As plain digits 20241399 and 20250230 lie between 20240401 and 20250331, so comparing with the
  // year's ends would let them pass; only a calendar check gives Invalid Date. The next two dates
  // are the days just outside the year. The oversized amounts are 10000000000 paise, that is
  // 100,000,000.00 rupees.
  const VoucherInputCase cases[] = {
      {"a month 13", [](pv::VoucherInput& in) { in.date = "20241399"; }, "Invalid Date"},
      {"30 February", [](pv::VoucherInput& in) { in.date = "20250230"; }, "Invalid Date"},
      {"letters for a date", [](pv::VoucherInput& in) { in.date = "abcdefgh"; }, "Invalid Date"},
      {"a blank date", [](pv::VoucherInput& in) { in.date = ""; }, "Invalid Date"},
      {"a day before the year", [](pv::VoucherInput& in) { in.date = "20240331"; }, outside},
      {"a day after the year", [](pv::VoucherInput& in) { in.date = "20250401"; }, outside},
      {"a book that does not exist", [](pv::VoucherInput& in) { in.book = "C09"; }, pv::kNoBook},
      {"an eight-digit voucher number", [](pv::VoucherInput& in) { in.number = 12345678; }, pv::kNumberRefusal},
      {"an amount beyond the field", [](pv::VoucherInput& in) { in.amount = Amount::fromPaise(10000000000); },
       pv::kAmountTooLarge},
      {"a discount beyond the field", [](pv::VoucherInput& in) { in.discount = Amount::fromPaise(10000000000); },
       pv::kAmountTooLarge},
      {"a settlement beyond the bill's open amount", settle("        12", 900000, true),
       "Bill 12 settled beyond its open amount, adjust again"},
      {"a settlement of a bill that does not exist", settle("        77", 100, false),
       "Bill 77 not found, adjust again"},
  };
  const std::string before = stored();
  for (const VoucherInputCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new voucher each round, so one case's change cannot leak into the next.
    pv::VoucherInput in = voucher();
    c.change(in);
    EXPECT_EQ(pv::saveVoucher(session, in, "cashbk").refusal, c.refusal);
    EXPECT_EQ(stored(), before) << "a refused voucher wrote";
  }
  // Within the bill, the same settlement is saved.
  pv::VoucherInput in = voucher();
  // Settles 566 against an open 566, so the limit itself is allowed. It also shows that the party
  // and the shape of the settlement were not what the cases above were refused for.
  settle("        12", 566, true)(in);
  const pv::VoucherSave fits = pv::saveVoucher(session, in, "cashbk");
  EXPECT_TRUE(fits.saved()) << fits.refusal;
}

// Holds a finished entry rather than a change to one, since journalLine() already takes both
// fields under test.
struct JournalInputCase {
  const char* name;
  pj::JournalEntry entry;
  std::string refusal;
};

[[maybe_unused]] void PrintTo(const JournalInputCase& c, std::ostream* os) { *os << c.name; }

TEST_F(WriterChecks, AJournalLineWithAnImpossibleDateOrKeyIsRefusedAndNothingWritten) {
  const std::string outside = "Date is out of Financial year 01/04/2024 To 31/03/2025";
  // 999999 is well formed but belongs to no voucher, and 12AB is not a key at all; both must get
  // the same answer as a deleted voucher, not start a new one.
  const JournalInputCase cases[] = {
      {"a month 13", journalLine(pj::kNewVoucher, "20241399"), "Invalid Date"},
      {"30 February", journalLine(pj::kNewVoucher, "20250230"), "Invalid Date"},
      {"letters for a date", journalLine(pj::kNewVoucher, "abcdefgh"), "Invalid Date"},
      {"a blank date", journalLine(pj::kNewVoucher, ""), "Invalid Date"},
      {"a day before the year", journalLine(pj::kNewVoucher, "20240331"), outside},
      {"a day after the year", journalLine(pj::kNewVoucher, "20250401"), outside},
      {"a key never drawn", journalLine("999999"), pj::kVoucherDeleted},
      {"a key that is not six digits", journalLine("12AB"), pj::kVoucherDeleted},
  };
  const std::string before = stored();
  for (const JournalInputCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pj::saveJournalLine(session, c.entry, "jrnbvc").refusal, c.refusal);
    EXPECT_EQ(stored(), before) << "a refused line wrote";
  }
  // The key space is as before: a new voucher still draws the first key.
  const pj::JournalSave fresh = pj::saveJournalLine(session, journalLine(), "jrnbvc");
  ASSERT_TRUE(fresh.saved()) << fresh.refusal;
  // Had one of the eight refused saves drawn a key before failing, this voucher would get a later
  // one.
  EXPECT_EQ(fresh.key, "000001");
}

// Another seat deletes the voucher or the note while this one has it open:
// the line this seat then saves is refused, and no orphan row is written.
TEST_F(WriterChecks, ALineSavedIntoADocumentAnotherSeatDeletedIsRefused) {
  // One session plays both seats: it saves and deletes, then goes on with the key it still holds,
  // as a screen left open would.
  const pj::JournalSave first = pj::saveJournalLine(session, journalLine(), "jrnbvc");
  ASSERT_TRUE(first.saved()) << first.refusal;
  ASSERT_EQ(pj::deleteJournalVoucher(session, first.key, "jrnbvc"), "");
  ASSERT_TRUE(inv::deleteDocument(session, note(), "000001") == inv::DeleteResult::Deleted);
  // Taken after both deletes, so the expected state is the one without the voucher's line and
  // without the note.
  const std::string before = stored();
  pj::JournalEntry again = journalLine(first.key);
  // A debit of 100 to another party, the natural counterpart of the first credit of 100, so the
  // line has no fault but its voucher.
  again.account = kRam;
  again.credit = false;
  EXPECT_EQ(pj::saveJournalLine(session, again, "jrnbvc").refusal, pj::kVoucherDeleted);
  // Drops whatever the journal refusal showed, as the check below is for the money line's message
  // alone.
  ui.calls.clear();
  EXPECT_EQ(notes::saveMoneyLine(session, note(), "000001", "..", otherLine()).outcome,
            notes::MoneyLineOutcome::Deleted);
  EXPECT_EQ(messages(), std::vector<std::string>{inv::kDocumentDeleted});
  EXPECT_EQ(stored(), before) << "an orphan row was written";
}

}  // namespace
}  // namespace orv::programs::posting::testing
