/*
 * Compares what a company year has stored with what its documents give when computed again, and
 * can repost the invoices and bills that differ. checkPostings runs the checks in turn, and each
 * adds its findings to one shared list: document and note headers with their ledger rows, planned
 * vouchers and journals, bill settlements, then challans turned into invoices. repostDocuments
 * takes such a list, runs cmdcalc on the documents it can handle and checks everything again to
 * count what is mended. checkYear wraps this in a session of its own for one listed year. The
 * tables must be open first, and a missing ledger is an error.
 */
#include "programs/inv/posting_check.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "data/company_globals.h"
#include "data/company_opening.h"
#include "data/fileload.h"
#include "engine/error.h"
#include "engine/table.h"
#include "engine/table_place.h"
#include "engine/text.h"
#include "lib/scripted_ui.h"
#include "programs/inv/cmdcalc.h"
#include "programs/shares/share_holdings.h"
#include "programs/inv/document_context.h"
#include "programs/inv/document_totals.h"
#include "lib/amount.h"
#include "programs/posting/posting_input.h"
#include "programs/posting/posting_kinds.h"
#include "programs/notes/note_totals.h"
#include "programs/notes/notecalc.h"
#include "programs/posting/ledger_rebuild.h"
#include "programs/posting/posting_keys.h"
#include "programs/posting/posting_plan.h"
#include "programs/posting/table_access.h"

namespace orv::programs::inv {
namespace {

// A stored amount in paise.
long long paise(const std::string& stored) { return Amount::ofStored(stored).paise(); }

using Rows = std::multiset<std::pair<std::string, long long>>;  // account, amount in paise

struct Family {
  DocumentKind kind;
  const char* header;
};
// Each kind here is only the one used for routing. The same tables also hold the notes, which
// checkPostings sorts out by book code.
constexpr Family kFamilies[] = {{DocumentKind::SLI, "twslh"}, {DocumentKind::PUR, "tpurh"}};

struct StoredHeader {
  std::string book, unq, bn;
  Amount amt, netamt;
};

// The headers are copied out before any is checked, because the checks load documents from these
// same tables and would otherwise move the table under the loop.
std::vector<StoredHeader> headersOf(engine::Table& t) {
  engine::TablePlace keep(t);
  t.setOrder("");
  std::vector<StoredHeader> out;
  for (t.goTop(); !t.eof(); t.skip())
    out.push_back({t.trimmed("f_mbook"), t.trimmed("unq"), std::string(engine::trim(t.text("bn"))),
                   Amount::ofStored(t.text("amt")), Amount::ofStored(t.text("netamt"))});
  return out;
}

// Gathers the ledger rows of one key as a multiset. Row order then does not matter but repeats do:
// two rows of 100.00 for one account do not equal a single one.
Rows storedLedger(engine::Table& lgr, const std::string& key) {
  engine::TablePlace keep(lgr);
  Rows out;
  posting::detail::eachWith(lgr, "unq", key, [&](const engine::Record& r) {
    out.emplace(r.trimmed("f_mas"), paise(r.text("amt")));
    return true;
  });
  return out;
}

std::string describe(const Rows& rows) {
  std::string out;
  for (const auto& [account, amount] : rows) {
    if (!out.empty()) out += ", ";
    // The paise are padded to two digits: 1205 splits into 12 and 5 and prints as 12.05.
    out += account + " " + std::to_string(amount / 100) + "." + (std::llabs(amount % 100) < 10 ? "0" : "") +
           std::to_string(std::llabs(amount % 100));
  }
  return out.empty() ? "none" : out;
}

// What differs for one document ("" when nothing does).
std::string problemOf(Session& session, const DocumentContext& ctx, const StoredHeader& h, engine::Table& lgr) {
  // The stored footer is fed back in, so the figures are computed from the same typed amounts that
  // the document was saved with.
  const TotalsInput in = totalsInput(session, ctx, h.unq, loadDocument(session, ctx, h.unq).footer);
  const DocumentFigures x = computeDocument(in);
  // The header is compared first and a difference ends the check, so the ledger is compared only
  // for a document whose amounts agree with its lines.
  if (x.amt != h.amt || x.netamt != h.netamt)
    return "the header's amounts (" + h.amt.text() + ", net " + h.netamt.text() + ") are not those its lines give (" +
           x.amt.text() + ", net " + x.netamt.text() + ")";
  if (x.postingKind.empty()) return {};
  const std::optional<posting::PostingInput> input = posting::readPostingInput(session, ctx, h.unq, x.postingKind);
  if (!input) return {};
  const std::optional<posting::PostingPlan> plan = posting::planPosting(*input);
  std::map<std::string, Rows> expected;
  // This makes an empty entry for the document's own key. Without it, a document that should have
  // no ledger rows would never be looked up, and rows left under its key would go unnoticed.
  expected[input->key];
  // With no plan, or one that only removes, the empty entry stands and any stored row counts as a
  // difference.
  if (plan && !plan->removesOnly) {
    const std::string refusal = posting::refusalOf(*plan);
    if (!refusal.empty()) return "it cannot be posted: " + refusal;
    // A planned row may carry a key of its own; a row without one belongs to the key of the plan.
    // Each key is compared separately below.
    for (const posting::LedgerRow& r : plan->ledger)
      expected[r.unq.empty() ? plan->key : r.unq].emplace(std::string(engine::trim(r.account)),
                                                          r.amt.paise());
  }
  for (const auto& [key, rows] : expected) {
    const Rows stored = storedLedger(lgr, key);
    if (stored != rows)
      return "its ledger rows " + key + " (" + describe(stored) + ") are not those of its header (" +
             describe(rows) + ")";
  }
  return {};
}

// A note's header against the totals of its lines ("" when they agree).
std::string noteProblem(Session& session, DocumentKind kind, const StoredHeader& h) {
  const DocumentContext ctx = routeDocument(session, kind, h.book);
  const notes::NoteFigures x = notes::computeNote(notes::loadNote(session, ctx, h.unq));
  // A note that was not computed has no figures to compare and is passed over.
  if (!x.computed()) return {};
  if (x.amt != h.amt || x.netamt != h.netamt)
    return "the header's amounts (" + h.amt.text() + ", net " + h.netamt.text() + ") are not those its lines give (" +
           x.amt.text() + ", net " + x.netamt.text() + ")";
  return {};
}

bool isNoteBook(const std::string& book) { return book == "SCR" || book == "PCR"; }

// Cash and bank vouchers against their bill settlements: every settlement
// row keyed by a cash or bank book belongs to a voucher of `tcbl`, is of the
// voucher's party and settles no more than the voucher pays with its
// discount, interest, commission and TDS.
void checkSettlements(Session& session, std::vector<PostingMismatch>& out) {
  engine::Table* tcbl = session.workspace().byAlias("tcbl");
  engine::Table* olgr = session.workspace().byAlias("olgr");
  if (tcbl == nullptr || olgr == nullptr) return;
  struct Voucher {
    std::string book, unq, account;
    // The most the voucher can settle: the amount paid plus its deductions and charges, all taken
    // without sign.
    Amount most;
  };
  // The inner block ends the walk over tcbl before olgr is read. From then on only this map is
  // used.
  std::map<std::string, Voucher> vouchers;  // by ledger key
  {
    engine::TablePlace keep(*tcbl);
    tcbl->setOrder("");
    for (tcbl->goTop(); !tcbl->eof(); tcbl->skip()) {
      const engine::Record r = tcbl->record();
      const std::string unq = r.text("unq");
      // Rows with a pstunq, and rows whose unq is empty or begins with a blank, do not enter the
      // map.
      if (!r.trimmed("pstunq").empty() || unq.empty() || unq[0] == ' ') continue;
      Amount most = Amount::ofStored(r.text("amt")).magnitude();
      // Columns the table lacks are skipped. An amount of 950 with a disc of 50 gives 1000, so
      // settlements of 600 and 400 pass while 600 and 401 are reported.
      for (const char* f : {"disc", "intrs", "commi", "tds"})
        if (r.table().hasField(f)) most = most + Amount::ofStored(r.text(f)).magnitude();
      // Trailing blanks are cut here and from the olgr key below; both sides must be trimmed alike
      // or the lookup would miss.
      const std::string key = std::string(engine::trimRight(posting::documentKey(r.trimmed("f_mbook"), r.trimmed("unq"))));
      vouchers[key] = {r.trimmed("f_mbook"), r.trimmed("unq"), r.trimmed("f_mas"), most};
    }
  }
  std::map<std::string, Amount> settled;
  // Shared by the three tests below, so a voucher key is reported once, with the first problem
  // found.
  std::set<std::string> reported;
  engine::TablePlace keep(*olgr);
  olgr->setOrder("");
  for (olgr->goTop(); !olgr->eof(); olgr->skip()) {
    const engine::Record r = olgr->record();
    const std::string key(engine::trimRight(r.text("unq")));
    // Only keys that begin with C or B are checked; other settlement rows are left alone.
    if (key.empty() || (key[0] != 'C' && key[0] != 'B')) continue;
    auto it = vouchers.find(key);
    if (it == vouchers.end()) {
      if (reported.insert(key).second)
        out.push_back({"olgr", key.substr(0, 3), key.size() > 3 ? key.substr(3) : "", "",
                       "its bill settlement rows belong to no voucher of the cash and bank book"});
      continue;
    }
    // A row of another account is reported and left out of the sum, so it cannot also push the
    // voucher over its limit.
    if (r.trimmed("f_mas") != it->second.account) {
      if (reported.insert(key).second)
        out.push_back({"tcbl", it->second.book, it->second.unq, "",
                       "a bill settlement row of account " + r.trimmed("f_mas") + " is not of its party " +
                           it->second.account});
      continue;
    }
    settled[key] = settled[key] + Amount::ofStored(r.text("amt")).magnitude();
  }
  for (const auto& [key, amount] : settled) {
    // The lookup cannot fail, since a key enters settled only after it was found among the
    // vouchers.
    const Voucher& v = vouchers.at(key);
    // The amount is tested first, so a key is marked as reported only when it really exceeds the
    // limit.
    if (amount > v.most && reported.insert(key).second)
      out.push_back({"tcbl", v.book, v.unq, "",
                     "its bill settlements (" + amount.text() + ") are more than it pays (" + v.most.text() + ")"});
  }
}

// Vouchers, journal vouchers and notes: their ledger rows against the rows
// their saves write.
void checkPlannedSources(Session& session, engine::Table& lgr, std::vector<PostingMismatch>& out) {
  for (const posting::PlannedSource& s : posting::plannedVouchersJournalsAndNotes(session)) {
    // The first three characters of the key are the book and the rest is the document; the length
    // tests let a shorter key through without an exception.
    const std::string book = s.key.substr(0, std::min<std::size_t>(3, s.key.size()));
    // A source that is neither voucher nor journal is a note, and its header table follows from
    // the book: PCR is in tpurh, the others in twslh.
    const char* table = s.kind == "voucher" ? "tcbl" : s.kind == "journal" ? "tjll" : book == "PCR" ? "tpurh" : "twslh";
    const std::string unq = s.key.size() > 3 ? s.key.substr(3) : "";
    if (!s.refusal.empty()) {
      out.push_back({table, book, unq, "", "it cannot be posted: " + s.refusal});
      continue;
    }
    std::map<std::string, Rows> expected;
    // As in problemOf, the empty entry makes rows stored under the key of a source that posts
    // nothing show up.
    expected[s.key];
    for (const posting::PlannedRow& r : s.ledger) expected[r.key].emplace(r.account, r.amt.paise());
    for (const auto& [key, rows] : expected) {
      const Rows stored = storedLedger(lgr, key);
      if (stored != rows) {
        out.push_back({table, book, unq, "",
                       "its ledger rows " + key + " (" + describe(stored) + ") are not those it posts (" +
                           describe(rows) + ")"});
        // One differing key is enough, so a source adds at most one ledger mismatch.
        break;
      }
    }
  }
}

// Challans turned into invoices: the invoice a challan names exists, and a
// billed challan line is held by a line of the sales family.
void checkConversions(Session& session, std::vector<PostingMismatch>& out) {
  engine::Table* challans = session.workspace().byAlias("topenh");
  engine::Table* challanLines = session.workspace().byAlias("topenl");
  engine::Table* sales = session.workspace().byAlias("twslh");
  engine::Table* salesLines = session.workspace().byAlias("twsll");
  // The check needs all four tables; with one of them closed it reports nothing.
  if (challans == nullptr || challanLines == nullptr || sales == nullptr || salesLines == nullptr) return;
  // Both sets are built in one pass each, so the challan walks below look keys up instead of
  // searching the sales tables for each row. linked holds the challan lines that sales lines name
  // in bnunq.
  std::set<std::string> invoices, linked;
  {
    engine::TablePlace keep(*sales);
    sales->setOrder("");
    for (sales->goTop(); !sales->eof(); sales->skip()) invoices.insert(sales->trimmed("unq"));
  }
  if (salesLines->hasField("bnunq")) {
    engine::TablePlace keep(*salesLines);
    salesLines->setOrder("");
    for (salesLines->goTop(); !salesLines->eof(); salesLines->skip())
      if (!salesLines->trimmed("bnunq").empty()) linked.insert(salesLines->trimmed("bnunq"));
  }
  std::map<std::string, std::string> billedInto;  // challan key -> its invoice
  if (challans->hasField("bunq")) {
    engine::TablePlace keep(*challans);
    challans->setOrder("");
    for (challans->goTop(); !challans->eof(); challans->skip()) {
      const std::string bunq = challans->trimmed("bunq");
      if (bunq.empty()) continue;
      billedInto[challans->trimmed("unq")] = bunq;
      if (!invoices.count(bunq))
        out.push_back({"topenh", challans->trimmed("f_mbook"), challans->trimmed("unq"),
                       std::string(engine::trim(challans->text("bn"))),
                       "it is marked billed by invoice " + bunq + ", which does not exist"});
    }
  }
  if (!challanLines->hasField("sqty")) return;
  engine::TablePlace keep(*challanLines);
  challanLines->setOrder("");
  std::set<std::string> reported;
  for (challanLines->goTop(); !challanLines->eof(); challanLines->skip()) {
    const engine::Record r = challanLines->record();
    // A line with nothing billed, or one that a sales line holds, is in order.
    if (Decimal::ofStored(r.text("sqty")).isZero() || linked.count(r.trimmed("eunq"))) continue;
    const std::string unq = r.trimmed("unq");
    // Several such lines of one challan give one report, naming the first line met.
    if (reported.insert(unq).second)
      out.push_back({"topenh", r.trimmed("f_mbook"), unq, "",
                     "its line " + r.trimmed("eunq") + " is billed, but no invoice line holds it"});
  }
}

}  // namespace

std::vector<PostingMismatch> checkPostings(Session& session) {
  std::vector<PostingMismatch> out;
  engine::Table* lgr = session.workspace().byAlias("lgr");
  if (lgr == nullptr) throw engine::UsageError("the ledger is not open");
  for (const Family& f : kFamilies) {
    engine::Table* header = session.workspace().byAlias(f.header);
    if (header == nullptr) continue;
    for (const StoredHeader& h : headersOf(*header)) {
      std::string problem;
      try {
        // Notes are compared by their own totals here; their ledger rows are compared later, in
        // checkPlannedSources.
        if (isNoteBook(h.book)) {
          problem = noteProblem(session, h.book == "SCR" ? DocumentKind::SCR : DocumentKind::PCR, h);
          if (!problem.empty()) out.push_back({f.header, h.book, h.unq, h.bn, problem});
          continue;
        }
        const DocumentContext ctx = routeDocument(session, f.kind, h.book);
        problem = problemOf(session, ctx, h, *lgr);
      } catch (const std::invalid_argument&) {
        continue;  // a book of another kind kept in the same table (notes): not totalled so
      } catch (const std::exception& e) {
        // A document that fails to load becomes a finding of its own, and the loop goes on with
        // the next one.
        problem = std::string("it cannot be read: ") + e.what();
      }
      if (!problem.empty()) out.push_back({f.header, h.book, h.unq, h.bn, problem});
    }
  }
  // A failure here is added as one ledger entry without a document, keeps what was found so far
  // and lets the two checks below still run.
  try {
    checkPlannedSources(session, *lgr, out);
  } catch (const std::exception& e) {
    out.push_back({"lgr", "", "", "", std::string("the vouchers, journals and notes cannot be read: ") + e.what()});
  }
  checkSettlements(session, out);
  checkConversions(session, out);
  return out;
}

int repostDocuments(Session& session, const std::vector<PostingMismatch>& documents) {
  for (const PostingMismatch& m : documents) {
    // Only invoices and bills are reposted here; the others are reported.
    const std::string table = m.headerTable;
    if ((table != "twslh" && table != "tpurh") || isNoteBook(m.book)) continue;
    const DocumentKind kind = std::string(m.headerTable) == "tpurh" ? DocumentKind::PUR : DocumentKind::SLI;
    const DocumentContext ctx = routeDocument(session, kind, m.book);
    // The stored footer goes in again, so the totals are saved and posted from the amounts already
    // on the document.
    cmdcalc(session, ctx, m.unq, loadDocument(session, ctx, m.unq).footer, accountsPosting());
  }
  // The whole check is run again instead of trusting the repost. A document counts as mended when
  // its table and unq no longer appear: of three listed with one still reported, the result is 2.
  std::set<std::pair<std::string, std::string>> still;
  for (const PostingMismatch& m : checkPostings(session)) still.emplace(m.headerTable, m.unq);
  int mended = 0;
  // Every listed entry is counted, including those not reposted here, so a document listed twice
  // counts twice once it is clear.
  for (const PostingMismatch& m : documents) mended += still.count({m.headerTable, m.unq}) ? 0 : 1;
  return mended;
}

// Reads the list of company years from the controls folder. The label put together for each year
// is what openListedYear places in front of a refusal.
std::vector<CompanyYearRef> installationYears(const std::string& installFolder) {
  auto years = engine::Table::open((std::filesystem::path(installFolder) / "controls" / "actyears.dbf").string());
  std::vector<CompanyYearRef> out;
  for (years->goTop(); !years->eof(); years->skip()) {
    CompanyYearRef y;
    y.datapath = years->trimmed("datapath");
    y.firmcd = years->trimmed("firmcd");
    y.ucode = years->trimmed("ucode");
    y.datestrt = years->text("datestrt");
    y.dateend = years->text("dateend");
    y.compname = years->trimmed("compname");
    y.f_mbrnch = years->text("f_mbrnch");
    y.label = y.firmcd + " " + y.compname + " " + y.datestrt + "-" + y.dateend;
    out.push_back(std::move(y));
  }
  return out;
}

void openListedYear(Session& session, const CompanyYearRef& year) {
  // The values are filled by position, so they must follow the field order of CompanyYearRow.
  const data::CompanyYearRow row{year.compname, year.firmcd, year.datestrt, year.dateend, year.datapath, year.ucode,
                                 year.f_mbrnch};
  const data::YearOpening opening = data::openCompanyYear(session, data::companyGlobals(session), row);
  // A refusal to open becomes an exception, so checkYear never goes on to check a year that is not
  // open.
  if (!opening.opened) throw engine::FileError(year.label + ": " + opening.refusal);
}

YearCheck checkYear(const std::string& installFolder, const CompanyYearRef& year, bool repost) {
  // The scripted interface stands in for a screen. It is declared before the session that refers
  // to it, so it is destroyed after it.
  ScriptedUi ui;
  Session session(ui);
  // The folder is set before the year is opened, because the opening works from this session and
  // its globals.
  session.globals().installFolder = installFolder;
  openListedYear(session, year);
  YearCheck out;
  out.mismatches = checkPostings(session);
  // The list keeps the state found before the repost, so mended documents still appear in it and
  // only the count tells of them.
  if (repost && !out.mismatches.empty()) out.mended = repostDocuments(session, out.mismatches);
  // The share holdings against their lines (never mended by a repost).
  for (const shares::HoldingMismatch& m : shares::holdingMismatches(session))
    out.mismatches.push_back({"smas", "", m.code, m.name,
                              "holding " + std::to_string(m.stored) + ", its lines give " + std::to_string(m.lines)});
  session.workspace().closeAll();
  return out;
}

}  // namespace orv::programs::inv
