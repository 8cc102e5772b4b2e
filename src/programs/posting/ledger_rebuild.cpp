#include "programs/posting/ledger_rebuild.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "data/company_globals.h"
#include "data/fileload.h"
#include "data/pending_rebuild.h"
#include "data/rights.h"
#include "data/schema.h"
#include "data/seat_hold.h"
#include "engine/error.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/test_hooks.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "engine/workspace.h"
#include "programs/inv/document_context.h"
#include "programs/employees/employee_sheets.h"
#include "programs/journal/journal_plan.h"
#include "programs/posting/cover_note_posting.h"
#include "programs/posting/posting_input.h"
#include "programs/posting/posting_keys.h"
#include "programs/posting/posting_kinds.h"
#include "programs/posting/posting_plan.h"
#include "programs/posting/registration_charges.h"
#include "programs/posting/registration_posting.h"
#include "programs/shares/share_posting.h"
#include "programs/vouchers/voucher_plan.h"

namespace orv::programs::posting {
namespace {

using engine::Record;
using engine::Table;
using engine::Value;

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }
std::string keyText(std::string_view s) { return std::string(engine::trimRight(s)); }

// ---- exclusive use of the tables the rebuild reads and writes

// The tables, by the aliases the company opening gives them. Those marked
// optional are opened only by companies that have them.
const std::vector<data::SeatHold::Wanted>& rebuildTables() {
  static const std::vector<data::SeatHold::Wanted> tables = {
      {"lgr", false},    {"olgr", false},   {"tcbl", false},   {"tjll", false},  {"twslh", false},
      {"twslh2", false}, {"topenh", false}, {"topnh2", false}, {"tpurh", false}, {"tpurh2", false},
      {"mas", false},    {"stc", false},    {"bk", false},     {"agt", true},    {"hyp", true},
      {"vins", true},    {"vrto", true},    {"vrtorc", true},
      {"stph", true},    {"smtax", true},
      {"tatt", true},    {"tempex", true},
  };
  return tables;
}

// ---- the staging files

constexpr const char* kStagingSuffix = "_RB";

std::string folderOf(const std::string& file) { return std::filesystem::path(file).parent_path().string(); }

// The staging file of a table: its stem + "_RB", same extension.
std::string stagingPath(const std::string& table) {
  const std::filesystem::path p(table);
  return (p.parent_path() / (p.stem().string() + kStagingSuffix + p.extension().string())).string();
}

void syncPath(const std::string& path, bool folder) {
  const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

void removeStaged(const std::string& staged) {
  for (const char* ext : {".cdx", ".cpg"})
    if (auto f = engine::resolvePath(engine::companionPath(staged, ext))) ::unlink(f->c_str());
  ::unlink(staged.c_str());
}

// ---- the sources

// The rows one source removes, by the keys of its plans.
struct Removal {
  bool ledgerByUnq = false;
  PstunqRemoval ledgerByPstunq;
  bool billsByUnq = false;
  std::vector<std::string> billsOf;
  PstunqRemoval cashByPstunq;
};

bool removes(const PstunqRemoval& r, const std::string& account) {
  if (r.all) return true;
  for (const std::string& a : r.accounts)
    if (!trimmed(a).empty() && trimmed(a) == account) return true;
  return false;
}

void merge(PstunqRemoval& into, const PstunqRemoval& from) {
  into.all = into.all || from.all;
  into.accounts.insert(into.accounts.end(), from.accounts.begin(), from.accounts.end());
}

struct HeaderMark {
  std::string alias;
  std::uint32_t recno = 0;
  bool posted = false;
};

struct Planned {
  std::vector<PostingPlan> plans;
  std::unordered_map<std::string, Removal> removals;  // by key
  std::vector<HeaderMark> marks;
  std::unordered_set<std::string> refusedKeys;  // their rows stay as they are
  RebuildCounts counts;

  // A source planned without refusal: its removals and its rows.
  void take(std::vector<PostingPlan> ps, const Removal& removal) {
    for (PostingPlan& p : ps) {
      const std::string key = keyText(p.key);
      Removal& r = removals[key];
      r.ledgerByUnq = r.ledgerByUnq || removal.ledgerByUnq || p.removeLedger;
      r.billsByUnq = r.billsByUnq || removal.billsByUnq || p.removeBills;
      merge(r.ledgerByPstunq, removal.ledgerByPstunq);
      merge(r.ledgerByPstunq, p.ledgerByPstunq);
      merge(r.cashByPstunq, removal.cashByPstunq);
      merge(r.cashByPstunq, p.cashByPstunq);
      r.billsOf.insert(r.billsOf.end(), p.removeBillsOf.begin(), p.removeBillsOf.end());
      plans.push_back(std::move(p));
    }
  }
  std::vector<std::pair<std::string, std::string>> refusals;  // key, message
  // A source not posted again (a document dated after the year): its rows
  // stay as they are.
  void keep(const std::string& key) { refusedKeys.insert(keyText(key)); }
  void refuse(const std::string& message, const std::string& key) {
    refusedKeys.insert(keyText(key));
    refusals.push_back({keyText(key), message});
    ++counts.refused;
    if (counts.firstRefusal.empty()) counts.firstRefusal = message;
  }
};

std::string refusalOfAll(const std::vector<PostingPlan>& plans) {
  for (const PostingPlan& p : plans)
    if (std::string r = refusalOf(p); !r.empty()) return r;
  return {};
}

bool isBookAccount(std::string_view account) {
  const std::string_view a = engine::trim(account);
  return a.size() == 6 && a.substr(3) == "BBB";
}

// Cash and bank vouchers: every row of `tcbl` keyed by a voucher (six
// characters, the first not blank), not automatic (no posting key) and not
// a book's own account (openings, contras), planned as its save plans it.
void planVouchers(Session& session, const PostingInputReader& reader, Planned& out) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  Table& tcbl = *session.workspace().byAlias("tcbl");
  auto named = [&](const std::string& code) { return vouchers::NamedAccount{trimmed(code), reader.accountName(code)}; };
  tcbl.setOrder("");
  for (tcbl.goTop(); !tcbl.eof(); tcbl.skip()) {
    const Record r = tcbl.record();
    const std::string unq = r.text("unq");
    if (!r.trimmed("pstunq").empty() || unq.empty() || unq[0] == ' ' || isBookAccount(r.text("f_mas"))) continue;
    vouchers::VoucherInput in;
    in.book = r.trimmed("f_mbook");
    in.voucherKey = trimmed(unq);
    const Amount amt = Amount::ofStored(r.text("amt"));
    in.receipt = amt.positive();
    in.date = r.trimmed("date");
    in.oldDate = in.date;
    in.number = static_cast<std::int64_t>(r.number("vn"));
    in.chequeDate = r.trimmed("vndt");
    in.account = named(r.text("f_mas"));
    const char* lines[4] = {"desa", "desb", "des3", "des4"};
    for (int i = 0; i < 4; ++i) in.narration[i] = keyText(r.text(lines[i]));
    in.bankName = r.trimmed("bank");
    in.agent = r.trimmed("f_magt");
    in.branch = r.trimmed("f_mbrnch");
    in.amount = amt.magnitude();
    in.discount = Amount::ofStored(r.text("disc"));
    in.interest = Amount::ofStored(r.text("intrs"));
    in.commission = Amount::ofStored(r.text("commi"));
    in.tds = Amount::ofStored(r.text("tds"));
    // The discount goes to the account the voucher was saved with.
    in.chooseDiscountAccount = !r.trimmed("discac").empty();
    in.discountAccount = named(r.text("discac"));
    in.companyDiscount = named(g.cddisc);
    in.interestAccount = named(g.cdintr);
    in.commissionAccount = named(g.cdcomm);
    in.tdsAccount = named(r.text("tdsac"));
    in.interestLess = g.INT_LESPST;
    PostingPlan p = vouchers::planVoucher(in);
    if (std::string refusal = refusalOf(p); !refusal.empty()) {
      out.refuse("Voucher " + in.book + "/" + in.voucherKey + ": " + refusal, documentKey(in.book, in.voucherKey));
      continue;
    }
    PostingPlan rows;
    rows.key = documentKey(in.book, in.voucherKey);
    rows.date = p.date;
    rows.branch = p.branch;
    rows.removeLedger = true;
    rows.ledger = std::move(p.ledger);
    out.take({std::move(rows)}, {});
    ++out.counts.vouchers;
  }
}

journal::JournalLine journalLine(const Record& r, const PostingInputReader& reader) {
  journal::JournalLine l;
  l.recno = r.recno();
  l.account = r.trimmed("f_mas");
  l.accountName = reader.accountName(l.account);
  l.amt = Amount::ofStored(r.text("amt"));
  l.vn = static_cast<std::int64_t>(r.number("vn"));
  l.disc = Amount::ofStored(r.text("disc"));
  l.intrs = Amount::ofStored(r.text("intrs"));
  l.tds = Amount::ofStored(r.text("tds"));
  l.discac = r.trimmed("discac");
  l.tdsac = r.trimmed("tdsac");
  const char* names[4] = {"desa", "desb", "des3", "des4"};
  for (int i = 0; i < 4; ++i) l.narration[i] = r.trimmed(names[i]);
  l.copy = r.table().hasField("copy") ? r.trimmed("copy") : std::string();
  return l;
}

// Journal vouchers: the lines of each key in record order, planned whole
// (with their discount, TDS and interest rows) as the journal save plans.
void planJournals(Session& session, const PostingInputReader& reader, Planned& out) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  journal::JournalAccounts accounts;
  accounts.chooseDiscountAccount = g.DISCINCBJ;
  accounts.discount = g.cddisc;
  accounts.interest = g.cdintr;
  accounts.tds = g.tdsac1;
  Table& tjll = *session.workspace().byAlias("tjll");
  std::map<std::string, journal::JournalVoucher> byKey;
  tjll.setOrder("");
  for (tjll.goTop(); !tjll.eof(); tjll.skip()) {
    const Record r = tjll.record();
    const std::string key = r.trimmed("unq");
    journal::JournalVoucher& v = byKey[key];
    if (v.lines.empty()) {
      v.key = key;
      v.date = r.trimmed("date");
      v.dvn = static_cast<std::int64_t>(r.number("dvn"));
      v.branch = r.trimmed("f_mbrnch");
    }
    v.lines.push_back(journalLine(r, reader));
  }
  for (auto& [key, v] : byKey) {
    PostingPlan p = journal::planJournal(v, accounts);
    if (std::string refusal = refusalOf(p); !refusal.empty()) {
      out.refuse("Journal " + key + ": " + refusal, journal::journalLedgerKey(key));
      continue;
    }
    PostingPlan rows;
    rows.key = journal::journalLedgerKey(key);
    rows.date = p.date;
    rows.branch = p.branch;
    rows.removeLedger = true;
    rows.ledger = std::move(p.ledger);
    out.take({std::move(rows)}, {});
    ++out.counts.journals;
  }
}

// The summary rows of every document of a summary table, by `unq`, in one
// record-order pass.
std::unordered_map<std::string, std::vector<SummaryRow>> summariesOf(Session& session, const std::string& alias) {
  std::unordered_map<std::string, std::vector<SummaryRow>> out;
  Table& t = *session.workspace().byAlias(alias);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip()) {
    const Record r = t.record();
    out[r.trimmed("unq")].push_back(PostingInputReader::summaryOf(r));
  }
  return out;
}

bool beginsWithDigitBook(const std::string& book, char letter, char last) {
  return book.size() >= 2 && book[0] == letter && book[1] >= '0' && book[1] <= last;
}
bool isSalesBook(const std::string& book) { return beginsWithDigitBook(book, 'S', '5') || book == "SLI"; }
bool isPurchaseBook(const std::string& book) {
  return beginsWithDigitBook(book, 'P', '5') || book.rfind("PU", 0) == 0;
}

inv::DocumentContext contextOf(inv::DocumentFamily family, const char* h, const char* h2) {
  inv::DocumentContext c;
  c.family = family;
  c.invflh = h;
  c.invflh2 = h2;
  return c;
}

// A document's removals when it posts nothing (a challan not posted to the
// ledger): every row of its key, as the document delete removes them.
PostingPlan removalOnly(const std::string& key) {
  PostingPlan p;
  p.key = key;
  p.removeLedger = true;
  p.ledgerByPstunq.all = true;
  p.removeBills = true;
  p.cashByPstunq.all = true;
  p.removesOnly = true;
  return p;
}

// The keys of the documents that have lines in `alias` (a family's keys
// are its own, whatever the book).
std::unordered_set<std::string> keysWithLines(Session& session, const char* alias) {
  std::unordered_set<std::string> out;
  Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return out;
  t->setOrder("");
  const int unq = t->fieldIndex("unq");
  for (t->goTop(); !t->eof(); t->skip()) out.insert(trimmed(t->record().raw(unq)));
  return out;
}

// A note without lines: its save totals and posts nothing, so it has no
// rows (not even a contra row of 0.00); the rebuild leaves it none either.
bool noteWithoutLines(const std::string& book, const Record& r, const std::unordered_set<std::string>& withLines) {
  return (book == "SCR" || book == "PCR") && !withLines.count(r.trimmed("unq"));
}

// One posting of a document through the planners of farepl.
void planDocument(const PostingInputReader& reader, const inv::DocumentContext& context, const Record& r,
                  std::vector<SummaryRow> summary, const std::string& bk1, Planned& out) {
  const std::optional<PostingInput> in = reader.input(context, r, std::move(summary), bk1);
  if (!in) return;
  std::optional<PostingPlan> plan = planPosting(*in);
  if (!plan) return;
  if (std::string refusal = refusalOf(*plan); !refusal.empty()) {
    out.refuse("Document " + keyText(in->key) + ": " + refusal, in->key);
    out.marks.push_back({context.invflh, r.recno(), false});
    return;
  }
  if (plan->setEod) out.marks.push_back({context.invflh, r.recno(), true});
  out.take({std::move(*plan)}, {});
}

void planDocuments(Session& session, const PostingInputReader& reader, Planned& out, const RebuildProgress& progress) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string yearEnd = trimmed(g.dtendfyr);
  auto inYear = [&](const Record& r) { return yearEnd.empty() || r.trimmed("date") <= yearEnd; };
  engine::Workspace& ws = session.workspace();

  // The sales and purchase families alike: each document and note of the
  // year planned again (a note without lines to no rows), the others kept.
  auto planFamily = [&](inv::DocumentFamily family, const char* header, const char* summary,
                           const char* lineTable, bool (*isBook)(const std::string&), const std::string& note,
                           const char* kind) {
    const inv::DocumentContext context = contextOf(family, header, summary);
    auto summaries = summariesOf(session, summary);
    const auto withLines = keysWithLines(session, lineTable);
    Table& h = *ws.byAlias(header);
    h.setOrder("");
    for (h.goTop(); !h.eof(); h.skip()) {
      const Record r = h.record();
      const std::string book = r.trimmed("f_mbook");
      if (!(isBook(book) || book == note)) continue;
      if (!inYear(r)) {
        out.keep(documentKey(book, r.trimmed("unq")));
        continue;
      }
      if (noteWithoutLines(book, r, withLines)) {
        out.take({removalOnly(documentKey(book, r.trimmed("unq")))}, {});
        continue;
      }
      planDocument(reader, context, r, std::move(summaries[r.trimmed("unq")]), book == note ? note : kind, out);
      ++out.counts.documents;
    }
  };
  if (progress) progress("Posting Sales");
  planFamily(inv::DocumentFamily::Sales, "twslh", "twslh2", "twsll", isSalesBook, "SCR", "SLI");
  if (progress && g.PSTCHALLAN) progress("Posting Sales Challan");
  {
    const inv::DocumentContext challans = contextOf(inv::DocumentFamily::Challan, "topenh", "topnh2");
    auto summaries = summariesOf(session, "topnh2");
    Table& h = *ws.byAlias("topenh");
    h.setOrder("");
    for (h.goTop(); !h.eof(); h.skip()) {
      const Record r = h.record();
      const std::string book = r.trimmed("f_mbook");
      if (!isSalesBook(book)) continue;
      if (!inYear(r)) {
        out.keep(challanKey(r.trimmed("unq")));
        continue;
      }
      const bool pending = !h.hasField("bunq") || r.trimmed("bunq").empty();
      if (g.PSTCHALLAN && pending) {
        planDocument(reader, challans, r, std::move(summaries[r.trimmed("unq")]), "SLI", out);
        ++out.counts.challans;
      } else {
        // Not posted to the ledger: no rows of its own key stay.
        out.take({removalOnly(challanKey(r.trimmed("unq")))}, {});
      }
    }
  }
  if (progress) progress("Posting Purchase");
  planFamily(inv::DocumentFamily::Purchase, "tpurh", "tpurh2", "tpurl", isPurchaseBook, "PCR", "PUR");
}

// The credit and debit notes of parties (SCR) and suppliers (PCR), planned
// as the rebuild plans them, with their header's record.
void planNotes(Session& session, const PostingInputReader& reader, Planned& out) {
  for (const auto& [family, h, h2, book] :
       {std::tuple{inv::DocumentFamily::Sales, "twslh", "twslh2", "SCR"},
        std::tuple{inv::DocumentFamily::Purchase, "tpurh", "tpurh2", "PCR"}}) {
    const inv::DocumentContext context = contextOf(family, h, h2);
    auto summaries = summariesOf(session, h2);
    const auto withLines = keysWithLines(session, book == std::string("SCR") ? "twsll" : "tpurl");
    Table& t = *session.workspace().byAlias(h);
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip()) {
      const Record r = t.record();
      if (r.trimmed("f_mbook") != book) continue;
      if (noteWithoutLines(book, r, withLines)) {
        PostingPlan none;
        none.key = documentKey(book, r.trimmed("unq"));
        out.take({std::move(none)}, {});
        continue;
      }
      planDocument(reader, context, r, std::move(summaries[r.trimmed("unq")]), book, out);
    }
  }
}

// The on-road charges of challans whose charges are posted, then of every
// sales document; a billed challan's own rows go.
void planCharges(Session& session, const PostingInputReader& reader, Planned& out) {
  auto name = [&](const std::string& code) { return reader.accountName(code); };
  for (const auto& [alias, challan] : {std::pair<const char*, bool>{"topenh", true}, {"twslh", false}}) {
    Table& h = *session.workspace().byAlias(alias);
    if (!h.hasField("rto")) continue;
    h.setOrder("");
    for (h.goTop(); !h.eof(); h.skip()) {
      Removal byKey;
      byKey.ledgerByUnq = true;
      if (challan && !challanChargesPosted(h)) {
        PostingPlan none;
        none.key = onRoadKey(h, true);
        out.take({std::move(none)}, byKey);
        continue;
      }
      std::vector<PostingPlan> plans = planOnRoadCharges(h, challan, name);
      if (std::string refusal = refusalOfAll(plans); !refusal.empty()) {
        out.refuse("Charges " + onRoadKey(h, challan) + ": " + refusal, onRoadKey(h, challan));
        continue;
      }
      if (plans.empty()) {
        PostingPlan none;
        none.key = onRoadKey(h, challan);
        plans.push_back(std::move(none));
      } else {
        ++out.counts.charges;
      }
      out.take(std::move(plans), byKey);
    }
  }
}

// Every cover note, in the branch of the rows it replaces: a note carries
// no branch of its own, and its rows keep the branch of the login that
// saved it (a note with no rows yet takes the rebuilding login's).
// The branch of the first ledger row of each key beginning with `prefix`.
std::unordered_map<std::string, std::string> branchesOf(Session& session, const std::string& prefix) {
  std::unordered_map<std::string, std::string> branches;
  Table& lgr = *session.workspace().byAlias("lgr");
  engine::TablePlace keep(lgr);
  lgr.setOrder("");
  const int unq = lgr.fieldIndex("unq"), branch = lgr.fieldIndex("f_mbrnch");
  for (lgr.goTop(); !lgr.eof(); lgr.skip()) {
    const Record r = lgr.record();
    const std::string key = keyText(r.raw(unq));
    if (key.rfind(prefix, 0) == 0 && branch >= 0) branches.emplace(key, trimmed(r.raw(branch)));
  }
  return branches;
}

// Cover notes and vehicle registrations carry no branch: their rows keep
// the branch of the rows they replace (a source with no rows yet takes the
// rebuilding login's).
void planSideSources(Session& session, const PostingInputReader& reader, Planned& out, const char* alias,
                     const char* prefix, const char* what, long& counted,
                     std::vector<PostingPlan> (*planAll)(Session&, const std::function<std::string(const std::string&)>&,
                                                         const std::function<std::string(const std::string&)>&,
                                                         const std::string&)) {
  if (session.workspace().byAlias(alias) == nullptr) return;
  const std::unordered_map<std::string, std::string> branches = branchesOf(session, prefix);
  auto name = [&](const std::string& code) { return reader.accountName(code); };
  auto branchOf = [&](const std::string& key) {
    auto it = branches.find(keyText(key));
    return it == branches.end() ? std::string() : it->second;
  };
  for (PostingPlan& p : planAll(session, name, branchOf, session.globals().branchcode)) {
    if (std::string refusal = refusalOf(p); !refusal.empty()) {
      out.refuse(std::string(what) + " " + keyText(p.key) + ": " + refusal, p.key);
      continue;
    }
    if (!p.removesOnly) ++counted;
    out.take({std::move(p)}, {});
  }
}

// Broker bills: those dated in the open year posted again under their keys
// (demat code + document key), in their document's branch; a bill of
// another year (the share tables go into a new year whole) keeps what it
// has, so a bill is never posted into a year whose balances carried it.
void planShareSources(Session& session, Planned& out) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  for (PostingPlan& p : shares::planShareBills(session, trimmed(g.dtbegfyr), trimmed(g.dtendfyr),
                                               [&](const std::string& key) { out.keep(key); })) {
    if (std::string refusal = refusalOf(p); !refusal.empty()) {
      out.refuse("Share bill " + keyText(p.key) + ": " + refusal, p.key);
      continue;
    }
    if (!p.removesOnly) ++out.counts.shareBills;
    out.take({std::move(p)}, {});
  }
}

// The employees' advances and expense vouchers of the open year, each
// replacing its rows by its posting key in their branch (advances under
// their cash-book keys); sheets and vouchers of other years keep theirs.
void planStaffSources(Session& session, Planned& out) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string begin = trimmed(g.dtbegfyr), end = trimmed(g.dtendfyr), branch = session.globals().branchcode;
  for (auto* planAll : {&employees::planAdvanceSheets, &employees::planExpenseVouchers}) {
    const bool advances = planAll == &employees::planAdvanceSheets;
    for (PostingPlan& p : planAll(session, begin, end, branch)) {
      if (std::string refusal = refusalOf(p); !refusal.empty()) {
        out.refuse(std::string(advances ? "Work chart " : "Expense voucher ") + keyText(p.key) + ": " + refusal, p.key);
        continue;
      }
      ++(advances ? out.counts.advanceSheets : out.counts.expenseVouchers);
      out.take({std::move(p)}, {});
    }
  }
}

void planCoverNoteSources(Session& session, const PostingInputReader& reader, Planned& out) {
  planSideSources(session, reader, out, "vins", "INS", "Cover note", out.counts.coverNotes, &planCoverNotes);
}

void planRegistrationSources(Session& session, const PostingInputReader& reader, Planned& out) {
  planSideSources(session, reader, out, "vrto", "RTR", "Registration", out.counts.registrations, &planRegistrations);
}

// The special accounts the postings use, refreshed from the account master
// (the first account of each type in code order).
void refreshSpecialAccounts(Session& session) {
  data::CompanyGlobals& g = data::companyGlobals(session);
  std::pair<int, std::string*> byType[] = {{2, &g.cdintr},  {3, &g.cddisc},  {4, &g.cdless},  {5, &g.cdsltx},
                                           {6, &g.cdfrti},  {7, &g.cdlbr},   {8, &g.tdsac1},  {9, &g.cdcomm},
                                           {10, &g.cdinve}, {11, &g.cshsls}, {12, &g.cshpur}, {16, &g.cdadd}};
  std::map<int, std::string> first;
  Table& mas = *session.workspace().byAlias("mas");
  mas.setOrder("");
  for (mas.goTop(); !mas.eof(); mas.skip()) {
    const Record r = mas.record();
    const double type = r.number("atype");
    const std::string code = r.trimmed("code");
    if (code.empty() || type != static_cast<int>(type)) continue;
    auto it = first.find(static_cast<int>(type));
    if (it == first.end() || code < it->second) first[static_cast<int>(type)] = code;
  }
  for (auto& [type, global] : byType) {
    auto it = first.find(type);
    *global = it == first.end() ? std::string() : it->second;
  }
}

// ---- writing the new tables beside the old ones

// The fields the rebuild's row tests read, by index (a record's field
// spans are cheap; a lookup by name is not, a million times over).
struct Fields {
  int unq, pstunq, f_mas, f_mbook, date;
  explicit Fields(const Table& t)
      : unq(t.fieldIndex("unq")),
        pstunq(t.fieldIndex("pstunq")),
        f_mas(t.fieldIndex("f_mas")),
        f_mbook(t.fieldIndex("f_mbook")),
        date(t.fieldIndex("date")) {}
};
std::string rawKey(const Record& r, int field) { return field < 0 ? std::string() : keyText(r.raw(field)); }
std::string rawTrimmed(const Record& r, int field) { return field < 0 ? std::string() : trimmed(r.raw(field)); }

// A row of the staff's advances or expenses (posting key "SAL" / "EXP").
bool staffPosting(const std::string& pstunq) {
  const std::string p = trimmed(pstunq);
  return p.rfind("SAL", 0) == 0 || p.rfind("EXP", 0) == 0;
}
bool inTheYear(const std::string& date, const std::string& begin, const std::string& end) {
  return !date.empty() && (begin.empty() || date >= begin) && (end.empty() || date <= end);
}
// An advance's cash-book row of the open year: it goes with the wipe, so
// the advance of a sheet no longer there goes with it.
bool wipedAdvance(const std::string& pstunq, const std::string& date, const std::string& begin,
                  const std::string& end) {
  return trimmed(pstunq).rfind("SAL", 0) == 0 && inTheYear(date, begin, end);
}

// Where a row of `zlgr`, kept by no source, comes from, for the note.
void countKept(const std::string& unq, const std::string& pstunq, RebuildCounts& c) {
  const std::string p = trimmed(pstunq);
  if (unq.rfind("RTR", 0) == 0) ++c.keptRegistrations;
  else if (unq.rfind("INS", 0) == 0) ++c.keptCoverNotes;
  else if (p.rfind("SAL", 0) == 0 || p.rfind("EXP", 0) == 0) ++c.keptStaff;
  else ++c.keptOther;
}

struct Staged {
  std::string alias, target, staged;
};

// Copies the rows of `alias` that `keep` passes to the staging file, appends
// `rows`, builds the tags once and syncs it. Returns the rows removed.
long stage(Session& session, const std::string& alias, const std::function<bool(const Record&)>& keep,
           const std::vector<RowValues>& rows, std::vector<Staged>& staged) {
  Table& old = *session.workspace().byAlias(alias);
  const std::string target = old.path();
  const std::string path = stagingPath(target);
  removeStaged(path);
  const std::string order = old.order();
  old.setOrder("");
  long seen = 0, kept = 0;
  old.setFilter([&](const Record& r) {
    ++seen;
    const bool k = keep(r);
    kept += k ? 1 : 0;
    return k;
  });
  old.copyTo(path);
  old.setFilter({});
  old.setOrder(order);
  {
    auto t = Table::open(path, engine::OpenMode::Exclusive);
    for (const RowValues& v : rows) t->appendRecord(v);
    if (const data::TableSpec* spec = data::specOfAlias(alias); spec != nullptr && !spec->tags.empty()) {
      t->defineTags(data::tagDefs(*spec, *t));  // built from the rows, once
    }
    t->flush();
  }
  syncPath(path, false);
  staged.push_back({alias, target, path});
  return seen - kept;
}

std::string closingNote(const RebuildCounts& c) {
  std::ostringstream o;
  o << "Ledger recreated: " << c.vouchers << " cash and bank vouchers, " << c.journals << " journal vouchers, "
    << c.documents << " documents, " << c.challans << " challans, " << c.shareBills << " share bills, " << c.coverNotes << " cover notes, "
    << c.registrations << " vehicle registrations and the on-road charges of " << c.charges << " documents posted again; " << c.ledgerWritten << " ledger rows written.";
  const long kept = c.keptRegistrations + c.keptCoverNotes + c.keptStaff + c.keptOther;
  if (kept > 0 || c.keptCashRows > 0)
    o << "\nKept as they were (not recreated by this version): " << c.keptRegistrations
      << " ledger rows of vehicle registrations not posted, " << c.keptCoverNotes << " of cover notes not posted, " << c.keptStaff
      << " of staff advances and expenses, " << c.keptOther << " of other sources, and " << c.keptCashRows
      << " cash book rows PRC/TCE.";
  if (c.refused > 0)
    o << "\n" << c.refused << " entries could not be posted and keep their earlier rows; the first: "
      << c.firstRefusal;
  return o.str();
}

}  // namespace

std::vector<PlannedSource> plannedVouchersJournalsAndNotes(Session& session) {
  const PostingInputReader reader(session);
  std::vector<PlannedSource> out;
  auto collect = [&](const char* kind, const std::function<void(Planned&)>& plan) {
    Planned planned;
    plan(planned);
    for (const PostingPlan& p : planned.plans) {
      PlannedSource s{kind, keyText(p.key), {}, ""};
      for (const LedgerRow& r : p.ledger)
        s.ledger.push_back({keyText(r.unq.empty() ? p.key : r.unq), trimmed(r.account), r.amt});
      out.push_back(std::move(s));
    }
    for (const auto& [key, message] : planned.refusals) out.push_back({kind, key, {}, message});
  };
  collect("voucher", [&](Planned& p) { planVouchers(session, reader, p); });
  collect("journal", [&](Planned& p) { planJournals(session, reader, p); });
  collect("note", [&](Planned& p) { planNotes(session, reader, p); });
  return out;
}

std::string rebuildBusyText(const std::string& file) {
  return "Recreate Ledger needs every table it reads or writes to itself, but another seat has the company open (" +
         file + " is in use). Close the company on every other seat and try again.";
}

bool completePendingRebuild(const std::string& folder, const std::vector<std::string>& ledgerFiles) {
  return data::finishPendingRebuild(folder, ledgerFiles).completed;
}

RebuildResult recreateLedger(Session& session, std::string_view menuid, const RebuildProgress& progress) {
  RebuildResult result;
  // The rebuild replaces the whole ledger: the full right on its menu id.
  if (!data::getrights(session, data::companyGlobals(session).usercd, menuid, "1")) {
    result.refusal = "You are not authorized";
    return result;
  }
  data::SeatHold exclusive(session);
  if (std::string busy = exclusive.take(rebuildTables()); !busy.empty()) {
    result.busyTable = busy;
    result.refusal = rebuildBusyText(busy);
    session.ui().message(result.refusal, "ORV:Error", MsgIcon::Stop, MsgButtons::Ok);
    return result;
  }
  engine::Workspace& ws = session.workspace();
  const std::string folder = folderOf(ws.byAlias("lgr")->path());
  // A run killed after its pending note was finished by the company's
  // opening; the staging files of one killed before are removed by stage().

  refreshSpecialAccounts(session);
  const PostingInputReader reader(session);
  Planned planned;
  if (progress) progress("Posting Cash/Bank");
  planVouchers(session, reader, planned);
  if (progress) progress("Posting Journal");
  planJournals(session, reader, planned);
  planDocuments(session, reader, planned, progress);
  if (progress) progress("Posting Shares");
  planShareSources(session, planned);
  if (progress) progress("Posting Employee Advances and Expenses");
  planStaffSources(session, planned);
  if (progress) progress("Posting Insurance Covernote");
  planCoverNoteSources(session, reader, planned);
  if (progress) progress("Posting RTO");
  planRegistrationSources(session, reader, planned);
  planCharges(session, reader, planned);
  RebuildCounts& c = planned.counts;

  // The new rows, through the same value builders as a save.
  std::vector<RowValues> ledger, bills, cash;
  for (const PostingPlan& p : planned.plans) {
    for (const LedgerRow& r : p.ledger) ledger.push_back(ledgerRowValues(p, r, p.key));
    if (p.bill) {
      bills.push_back(billRowValues(p, *p.bill, p.key));
      for (const BillRow& st : p.settlements) bills.push_back(billSettlementValues(p, *p.bill, st, p.key));
    }
    for (const CashRow& r : p.cash) cash.push_back(cashRowValues(p, r, p.key));
  }
  const auto& removals = planned.removals;
  auto removalOf = [&](const std::string& key) -> const Removal* {
    if (key.empty()) return nullptr;
    auto it = removals.find(key);
    return it == removals.end() ? nullptr : &it->second;
  };

  std::vector<Staged> staged;
  RebuildCounts kept;
  const Fields lf(*ws.byAlias("lgr")), bf(*ws.byAlias("olgr")), cf(*ws.byAlias("tcbl"));
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string yearBegin = trimmed(g.dtbegfyr), yearEnd = trimmed(g.dtendfyr);
  // The wipe: every row of a cash, bank or journal key (whatever its date),
  // of a journal book, and every row dated in the year goes, so rows of
  // vouchers, journals and documents that no longer exist go with them;
  // only what a planner writes again comes back. Rows of sources not
  // planned here, and of sources whose plan was refused, stay.
  auto wiped = [&](const Record& r, const std::string& unq) {
    if (!unq.empty() && (unq[0] == 'C' || unq[0] == 'B' || unq[0] == 'J')) return true;
    if (rawTrimmed(r, lf.f_mbook).rfind('J', 0) == 0) return true;
    const std::string date = rawTrimmed(r, lf.date);
    return !date.empty() && (yearBegin.empty() || date >= yearBegin) && (yearEnd.empty() || date <= yearEnd);
  };
  c.ledgerRemoved = stage(session, "lgr",
                          [&](const Record& r) {
                            const std::string unq = rawKey(r, lf.unq), pstunq = rawKey(r, lf.pstunq);
                            if (const Removal* x = removalOf(unq); x != nullptr && x->ledgerByUnq) return false;
                            if (const Removal* x = removalOf(pstunq);
                                x != nullptr && removes(x->ledgerByPstunq, rawTrimmed(r, lf.f_mas)))
                              return false;
                            const bool refused = planned.refusedKeys.count(unq) > 0 ||
                                                 (!pstunq.empty() && planned.refusedKeys.count(pstunq) > 0);
                            // The staff's rows of other years stay, though an advance's
                            // key begins with its cash book's "C".
                            const bool staffOfAnotherYear =
                                staffPosting(pstunq) && !inTheYear(rawTrimmed(r, lf.date), yearBegin, yearEnd);
                            if (!refused && !staffOfAnotherYear && wiped(r, unq)) return false;
                            countKept(unq, pstunq, kept);
                            return true;
                          },
                          ledger, staged);
  c.billsRemoved = stage(session, "olgr",
                         [&](const Record& r) {
                           const Removal* x = removalOf(rawKey(r, bf.unq));
                           if (x == nullptr) return true;
                           if (x->billsByUnq) return false;
                           const std::string account = rawTrimmed(r, bf.f_mas);
                           for (const std::string& a : x->billsOf)
                             if (trimmed(a) == account) return false;
                           return true;
                         },
                         bills, staged);
  c.cashRemoved = stage(session, "tcbl",
                        [&](const Record& r) {
                          const Removal* x = removalOf(rawKey(r, cf.pstunq));
                          if (x != nullptr && removes(x->cashByPstunq, rawTrimmed(r, cf.f_mas))) return false;
                          const std::string pstunq = rawKey(r, cf.pstunq);
                          if (planned.refusedKeys.count(pstunq) == 0 &&
                              wipedAdvance(pstunq, rawTrimmed(r, cf.date), yearBegin, yearEnd))
                            return false;
                          const std::string_view unq = r.raw(cf.unq);
                          if (unq == "   PRC" || unq == "   TCE") ++c.keptCashRows;
                          return true;
                        },
                        cash, staged);
  c.ledgerWritten = static_cast<long>(ledger.size());
  c.billsWritten = static_cast<long>(bills.size());
  c.cashWritten = static_cast<long>(cash.size());
  // Rows of documents and vouchers whose plan was refused are counted with
  // the other sources they stand beside.
  c.keptRegistrations = kept.keptRegistrations;
  c.keptCoverNotes = kept.keptCoverNotes;
  c.keptStaff = kept.keptStaff;
  c.keptOther = kept.keptOther;
  engine::crashStep("rebuild:staged");

  // The note names each table by its name in the folder only, as the
  // opening that may finish it accepts.
  std::vector<data::PendingLine> pending;
  std::vector<std::string> ledgerFiles;
  for (const Staged& s : staged) {
    pending.push_back({std::filesystem::path(s.staged).filename().string(),
                       std::filesystem::path(s.target).filename().string()});
    ledgerFiles.push_back(s.target);
  }
  data::writeRebuildNote(folder, pending);
  engine::crashStep("rebuild:noted");
  completePendingRebuild(folder, ledgerFiles);
  for (const Staged& s : staged) exclusive.reopen(s.alias);

  // The headers' posted flag, as each posting leaves it: one unit.
  {
    engine::Unit unit(folder);
    for (const HeaderMark& m : planned.marks) {
      Table* h = ws.byAlias(m.alias);
      if (h == nullptr || !h->hasField("eod")) continue;
      h->go(m.recno);
      if (h->logical("eod") != m.posted) h->replace("eod", Value(m.posted));
    }
    for (const char* alias : {"twslh", "topenh", "tpurh"})
      if (Table* h = ws.byAlias(alias)) h->flush();
    unit.commit();
  }

  result.done = true;
  result.counts = c;
  result.note = closingNote(c);
  session.ui().message(result.note, "ORV", MsgIcon::Information, MsgButtons::Ok);
  return result;
}

std::string rebuildKindOf(bool salesSide, const std::string& book) {
  if (salesSide) return book == "SCR" ? "SCR" : isSalesBook(book) ? "SLI" : "";
  return book == "PCR" ? "PCR" : isPurchaseBook(book) ? "PUR" : "";
}

}  // namespace orv::programs::posting
