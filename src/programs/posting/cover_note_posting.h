#pragma once
// Insurance cover notes of vehicles (`vins`) and their posting (`fains_pst`):
// the insurer (credit party) issues a cover note charged to the debit party,
// with a premium worked out from the vehicle's price. Every saved note is
// posted at once as two ledger rows under "INS" + its key: the debit party
// debited and the insurer credited with the note's amount.
//
// The save and the delete are each one unit of work under the lock of
// `vins` (then the ledger's, taken by applyPlan): the key is drawn under
// that lock, counting rows marked deleted, so two seats never share a key
// and a deleted note's key is never given again.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "lib/amount.h"
#include "lib/session.h"
#include "programs/posting/posting_plan.h"

namespace orv::programs::posting {

inline constexpr const char* kCoverNoteMenu = "vinsunote";
inline constexpr const char* kCoverNoteZero = "Amount is Zero, Please Check!";
inline constexpr const char* kCoverNoteDeleteQuestion = "Are you sure to Delete this voucher    ";
// The tax percentage a new note starts with.
inline const Decimal kCoverNoteTaxStart = Decimal(1236, 2);

// ROUND(base × pct / 100, 0): reckoned exactly and rounded once, half away
// from zero, at the rupee.
Amount roundedPercent(const Amount& base, const Decimal& pct);

// The premium of a note, each ROUND(…, 0) taken once, exactly, half away
// from zero at the rupee:
//   less = ROUND(price × less % / 100)      total1 = price − less
//   basic = ROUND(total1 × basic % / 100)   total2 = basic + others
//   tax = ROUND(total2 × tax % / 100)       amount = total2 + tax
// A less, basic or tax typed by hand is therefore always replaced by its
// percentage's result; only the others are taken as typed.
struct CoverPremium {
  Amount less, total1, basic, total2, tax, amount;
};
CoverPremium coverPremium(const Amount& price, const Decimal& lessPct, const Decimal& basicPct, const Amount& other,
                          const Decimal& taxPct);

// One cover note as the entry screen edits it and `vins` stores it.
struct CoverNote {
  std::string unq;  // blank for a new note
  std::int64_t slno = 0;
  std::string date;  // yyyymmdd
  std::string coverno;
  std::string debit, credit;  // `f_mas` (charged), `f_mas2` (the insurer)
  std::string make, model, vehicle;  // `f_mcmpny`, `f_mprd`, `f_mbatch`
  std::string pname, padd1, pcity, chessdtl;
  int poltype = 1;  // 1 New, 2 Old, 3 Renew
  Amount price;
  Decimal lesspr;
  Amount less;
  Decimal basicpr;
  Amount basic, other, tax;
  Decimal taxpr;
  Amount amount;
};

// The note's figures with the premium worked out again from its price,
// percentages and others.
CoverNote withPremium(CoverNote note);

// `fains_pst` as a plan: the note's earlier rows (key "INS" + `unq`) removed
// and two rows written, dated with the note, in `branch`: the debit party
// debited with the amount's magnitude (narration: the insurer's name,
// "Cover note: " + number), the insurer credited (narration: the debit
// party's name). A party left blank refuses the plan (refusalOf).
PostingPlan planCoverNote(const CoverNote& note, const std::string& debitName, const std::string& creditName,
                          const std::string& branch);

// What the boxes hold that `vins` cannot take (a serial beyond 7 digits, a
// cover number beyond 15 characters, a percentage or price beyond its field,
// a worked-out figure beyond N10.2), the zero amount, or a date outside the
// open year: the message to show and the box it belongs to ("slno", "date",
// "coverno", "price", "lesspr", "basicpr", "other", "taxpr", "amount", ...);
// an empty message when the note may be saved. The figures are taken as
// withPremium works them out.
struct CoverNoteFault {
  std::string message;
  std::string box;
};
CoverNoteFault coverNoteFault(const CoverNote& note, const data::CompanyGlobals& company);

// Saves `note` (add: a new key drawn; edit: the note `note.unq`) with its
// premium worked out again and posts it, in one unit. The rights of the
// menu item are checked first (add "136", edit "146"; the rights check says
// its own message). Returns the key saved, or the refusal (nothing written);
// `rightsRefused` when the rights check said no.
struct CoverNoteSave {
  std::string unq;
  std::string refusal;
  bool rightsRefused = false;
  bool saved() const { return !unq.empty() && refusal.empty() && !rightsRefused; }
};
CoverNoteSave saveCoverNote(Session& session, const CoverNote& note, bool add);

// Deletes note `unq` and its ledger rows in one unit, after the delete
// right ("1"). False when refused or not found; nothing changed then.
bool deleteCoverNote(Session& session, const std::string& unq);

// The stored note `unq`; nullopt when there is none.
std::optional<CoverNote> readCoverNote(Session& session, const std::string& unq);

// The serial a new note is offered: the `slno` of the last note by date,
// then serial, + 1; 1 for none.
std::int64_t nextCoverSerial(Session& session);

// One row of the browser's list. A party whose account is gone is shown by
// its code, so the note stays in the list with its ledger rows.
struct CoverNoteRow {
  std::string unq, date;  // yyyymmdd
  std::int64_t slno = 0;
  std::string debitName, creditName, coverno;
  Amount amount;
};
// Every note, oldest first by date, then serial, then key.
std::vector<CoverNoteRow> coverNoteList(Session& session);

// Every note as the rebuild posts it: planCoverNote with the names of
// `accountName` and, per note, the branch of its ledger rows found by
// `branchOf` (blank: `fallbackBranch`).
std::vector<PostingPlan> planCoverNotes(Session& session,
                                        const std::function<std::string(const std::string&)>& accountName,
                                        const std::function<std::string(const std::string&)>& branchOf,
                                        const std::string& fallbackBranch);

}  // namespace orv::programs::posting
