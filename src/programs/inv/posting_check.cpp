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
#include "programs/inv/document_context.h"
#include "programs/inv/document_totals.h"
#include "lib/amount.h"
#include "programs/posting/posting_input.h"
#include "programs/posting/posting_kinds.h"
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
constexpr Family kFamilies[] = {{DocumentKind::SLI, "twslh"}, {DocumentKind::PUR, "tpurh"}};

struct StoredHeader {
  std::string book, unq, bn;
  Amount amt, netamt;
};

std::vector<StoredHeader> headersOf(engine::Table& t) {
  engine::TablePlace keep(t);
  t.setOrder("");
  std::vector<StoredHeader> out;
  for (t.goTop(); !t.eof(); t.skip())
    out.push_back({t.trimmed("f_mbook"), t.trimmed("unq"), std::string(engine::trim(t.text("bn"))),
                   Amount::ofStored(t.text("amt")), Amount::ofStored(t.text("netamt"))});
  return out;
}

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
    out += account + " " + std::to_string(amount / 100) + "." + (std::llabs(amount % 100) < 10 ? "0" : "") +
           std::to_string(std::llabs(amount % 100));
  }
  return out.empty() ? "none" : out;
}

// What differs for one document ("" when nothing does).
std::string problemOf(Session& session, const DocumentContext& ctx, const StoredHeader& h, engine::Table& lgr) {
  const TotalsInput in = totalsInput(session, ctx, h.unq, loadDocument(session, ctx, h.unq).footer);
  const DocumentFigures x = computeDocument(in);
  if (x.amt != h.amt || x.netamt != h.netamt)
    return "the header's amounts (" + h.amt.text() + ", net " + h.netamt.text() + ") are not those its lines give (" +
           x.amt.text() + ", net " + x.netamt.text() + ")";
  if (x.postingKind.empty()) return {};
  const std::optional<posting::PostingInput> input = posting::readPostingInput(session, ctx, h.unq, x.postingKind);
  if (!input) return {};
  const std::optional<posting::PostingPlan> plan = posting::planPosting(*input);
  std::map<std::string, Rows> expected;
  expected[input->key];
  if (plan && !plan->removesOnly) {
    const std::string refusal = posting::refusalOf(*plan);
    if (!refusal.empty()) return "it cannot be posted: " + refusal;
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
        const DocumentContext ctx = routeDocument(session, f.kind, h.book);
        problem = problemOf(session, ctx, h, *lgr);
      } catch (const std::invalid_argument&) {
        continue;  // a book of another kind kept in the same table (notes): not totalled so
      } catch (const std::exception& e) {
        problem = std::string("it cannot be read: ") + e.what();
      }
      if (!problem.empty()) out.push_back({f.header, h.book, h.unq, h.bn, problem});
    }
  }
  return out;
}

int repostDocuments(Session& session, const std::vector<PostingMismatch>& documents) {
  for (const PostingMismatch& m : documents) {
    const DocumentKind kind = std::string(m.headerTable) == "tpurh" ? DocumentKind::PUR : DocumentKind::SLI;
    const DocumentContext ctx = routeDocument(session, kind, m.book);
    cmdcalc(session, ctx, m.unq, loadDocument(session, ctx, m.unq).footer, accountsPosting());
  }
  std::set<std::pair<std::string, std::string>> still;
  for (const PostingMismatch& m : checkPostings(session)) still.emplace(m.headerTable, m.unq);
  int mended = 0;
  for (const PostingMismatch& m : documents) mended += still.count({m.headerTable, m.unq}) ? 0 : 1;
  return mended;
}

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
  const data::CompanyYearRow row{year.compname, year.firmcd, year.datestrt, year.dateend, year.datapath, year.ucode,
                                 year.f_mbrnch};
  const data::YearOpening opening = data::openCompanyYear(session, data::companyGlobals(session), row);
  if (!opening.opened) throw engine::FileError(year.label + ": " + opening.refusal);
}

YearCheck checkYear(const std::string& installFolder, const CompanyYearRef& year, bool repost) {
  ScriptedUi ui;
  Session session(ui);
  session.globals().installFolder = installFolder;
  openListedYear(session, year);
  YearCheck out;
  out.mismatches = checkPostings(session);
  if (repost && !out.mismatches.empty()) out.mended = repostDocuments(session, out.mismatches);
  session.workspace().closeAll();
  return out;
}

}  // namespace orv::programs::inv
