#pragma once
// The figures a posting works from: the document's header and tax-category
// summary as saved, and what the posting reads of the masters, the settings
// and the special accounts. Read from the company's tables by
// readPostingInput; the planners (posting_kinds.h) take nothing else, so
// they can be run and tested on figures made in memory.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/amount.h"
#include "engine/table.h"
#include "lib/session.h"
#include "programs/inv/document_context.h"

namespace orv::programs::posting {

// The header fields posting reads, of any family (sales invoices and notes
// to parties, challans, purchase bills and supplier notes). Dates are
// yyyymmdd or blank; texts as stored, untrimmed.
struct DocumentHeader {
  std::uint32_t recno = 0;
  std::string unq, f_mbook, f_mbrnch, date, bn, psno, f_mas, name, duedate, f_magt;
  std::string f_masins, f_masrto, f_masexc, f_mhyp, drcode, crcode, crno1, bdate;
  int cscr = 0, crdtype = 0;
  bool acpost = false;
  double recno_ = 0, slno = 0;  // the cash receipt's number, the purchase serial
  Amount netamt, cashrec, roamt, less, discp, discount;
  Amount dramt1, cramt1, addamt, labour, insuramt, rtoamt;
  Amount exchange, hypamt, lstamt, scstamt, cramt2;
  Amount billamt, kmtamt, entamt, frtpaid;
};

// One tax-category summary row of the document.
struct SummaryRow {
  std::string f_mstcat;
  Amount tsale, tpur, lstamt, sgstamt, cgstamt, igstamt, cessamt;
};

// A tax category with its posting accounts (codes trimmed).
struct Category {
  std::string code;
  Decimal strate;
  std::string f_mass, f_masr, f_mast, f_mascess;
  std::string f_masp, f_maspr, f_maspos;
  std::string f_massgst, f_mascgst, f_masigst;
};

struct Party {
  bool found = false;
  std::string name;  // trimmed
  bool outvw = false;
  bool outofstat = false;
};

// The special accounts posting uses (codes trimmed, blank when the company
// has none) and the GST cess account (first account with `gstaxac` 5).
struct SpecialAccounts {
  std::string cddisc, cdlbr, cshsls, cdadd, cdroff, cdinsur, cdrto;
  std::string cshpur, cdfrti, cdkmttax, cdenttax, cdrevtx;
  std::string cessaccode;
};

struct PostingSettings {
  bool FIFO = false, ROFFSEPPST = false, VATMERGE = false, NAMEPSTLGR = false;
  bool PSTCHALLAN = false, OPURSEPPST = false;
  std::string instsrno1;  // installation code, trimmed
};

struct PostingInput {
  std::string bk1;       // posting kind, trimmed
  bool challan = false;  // the header is a sales challan
  bool gst = false;      // the document is of the GST era
  std::string key;       // the ledger key
  DocumentHeader doc;
  std::vector<SummaryRow> summary;    // in `unq` order of the summary table
  std::vector<Category> categories;   // the whole master, in code order
  Party party;
  std::string exchangeName;           // name of `f_masexc`
  std::string financierAccount, financierName;  // of `f_mhyp`
  std::string tdsAccountName;         // name of `crcode`
  std::string agentShortName;         // `shrtnm` of `f_magt`
  std::string series;                 // the book's series, trimmed
  bool retbus = false, gstrev = false;
  std::string cashBook;               // the posting cash book, blank when none
  SpecialAccounts accounts;
  PostingSettings settings;
};

// The trimmed text of a stored value.
std::string trimmedText(std::string_view text);
// The numeric value of a text as the run time reads it: leading blanks,
// an optional sign, then digits and one point; 0 when none.
double numericValue(std::string_view text);
// The label of account type `type` (1 to 24), as the account master lists
// it: "19 Round off A/c".
std::string accountTypeLabel(int type);

// Reads the document `unq` of `context.invflh` with its summary rows of
// `context.invflh2`, and everything else a posting reads, from the open
// company. Leaves every table on its order and record. nullopt when the
// header has no row with that key. Throws engine::UsageError when a table
// posting needs is not open.
std::optional<PostingInput> readPostingInput(Session& session, const inv::DocumentContext& context,
                                             std::string_view unq, std::string_view bk1);

// The company part of a posting's input read once (categories, the account
// master, financiers, agents; books and cash books as they are met) and each
// document completed from it the way readPostingInput completes one: for
// runs over many documents (the ledger rebuild), which would otherwise seek
// the masters again for every document. The masters must not change while
// the reader is used.
class PostingInputReader {
 public:
  explicit PostingInputReader(Session& session);
  ~PostingInputReader();
  PostingInputReader(const PostingInputReader&) = delete;
  PostingInputReader& operator=(const PostingInputReader&) = delete;

  // The input of the document whose header row is `header` (of the table
  // named by `context.invflh`) with its summary rows; nullopt for a family
  // that is never posted.
  std::optional<PostingInput> input(const inv::DocumentContext& context, const engine::Record& header,
                                    std::vector<SummaryRow> summary, std::string_view bk1) const;
  // A summary row as the posting reads it.
  static SummaryRow summaryOf(const engine::Record& row);
  // An account's name, trimmed; blank for a code that names no account.
  std::string accountName(const std::string& code) const;

 private:
  struct Company;
  Session& session_;
  std::unique_ptr<Company> company_;
};

// The posting cash book of a branch: with more than one cash book (codes
// beginning "C") and an installation code other than KQ1110, the first in
// code order whose branch is `branch`, else (and for a branch without a cash
// book of its own) the first cash book. Blank when the company has none.
std::string postingCashBook(Session& session, std::string_view branch);

}  // namespace orv::programs::posting
