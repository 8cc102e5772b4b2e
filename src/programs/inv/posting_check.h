#pragma once
// The check of stored documents against what their rows give: for every
// sales invoice, purchase bill and credit or debit note, the header's
// figures against the totals of its lines, and its ledger rows against the
// posting its header and summary rows make; for every cash and bank
// voucher and journal voucher, its ledger rows against those its save
// writes, and its bill settlements (`olgr`) against the voucher; for every
// challan turned into an invoice, the invoice and the lines that hold it. For companies written before every document's writes
// were one unit of work (a seat killed between the totals and the posting
// left documents half posted), and to repost those found.
#include <string>
#include <vector>

#include "lib/session.h"

namespace orv::programs::inv {

struct PostingMismatch {
  std::string headerTable;  // where the source lies: "twslh", "tpurh", "tcbl", "tjll", "olgr", "topenh"
  std::string book;         // f_mbook
  std::string unq;
  std::string bn;           // the bill number as stored, trimmed
  std::string problem;      // what differs, in words
};

// Every document of the open company whose header or ledger rows are not
// those its lines give, in table then record order. Reads only.
std::vector<PostingMismatch> checkPostings(Session& session);

// Runs the totals and posting again (one unit of work each) on the listed
// invoices and bills (the other sources listed are left as they are). Returns how many now agree with their lines; the refusals of
// postings that cannot be made are shown through the session's ui.
int repostDocuments(Session& session, const std::vector<PostingMismatch>& documents);

// The company-years an installation folder lists (controls/actyears.dbf).
struct CompanyYearRef {
  std::string label;     // "code name from-to", for messages
  std::string datapath;  // as listed (relative to the installation unless absolute)
  std::string firmcd, ucode, datestrt, dateend;
  std::string compname, f_mbrnch;
};
std::vector<CompanyYearRef> installationYears(const std::string& installFolder);

// Opens a listed year into `session` through the company selection's own
// opening; throws engine::FileError with the label and the refusal when it
// does not open.
void openListedYear(Session& session, const CompanyYearRef& year);

// Opens one year in a session of its own (the opening undoes what a killed
// seat left half done), checks it and, when `repost`, reposts what it found.
// Then each share whose holding differs from its lines' signed sum is
// listed as well (table "smas", its code and name; no repost mends it).
struct YearCheck {
  std::vector<PostingMismatch> mismatches;
  int mended = 0;
};
YearCheck checkYear(const std::string& installFolder, const CompanyYearRef& year, bool repost);

}  // namespace orv::programs::inv
