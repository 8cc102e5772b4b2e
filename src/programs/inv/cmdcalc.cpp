#include "programs/inv/cmdcalc.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "data/company_globals.h"
#include "engine/error.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/amount.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "programs/posting/farepl.h"
#include "programs/posting/posting_plan.h"

namespace orv::programs::inv {

namespace {

using Values = std::vector<std::pair<std::string, engine::Value>>;

engine::Table& openTable(Session& session, std::string_view alias) {
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) throw engine::UsageError("table " + std::string(alias) + " is not open");
  return *t;
}

// The HSN summary is opened only where its file exists (companies made
// before it have none): a family role that is blank or not open is skipped.
engine::Table* openIfAny(Session& session, std::string_view alias) {
  return alias.empty() ? nullptr : session.workspace().byAlias(alias);
}

// Keeps a shared work area's order and record where the screens left them.
class KeepPlace {
 public:
  explicit KeepPlace(engine::Table& t) : t_(t), order_(t.order()), recno_(t.recno()) {}
  ~KeepPlace() {
    try {
      t_.setOrder(order_);
      if (recno_ >= 1 && recno_ <= t_.recordCount() + 1) t_.go(recno_);
    } catch (...) {
      // Restoring a position cannot fail for a tag that was current a moment ago.
    }
  }
  KeepPlace(const KeepPlace&) = delete;
  KeepPlace& operator=(const KeepPlace&) = delete;

 private:
  engine::Table& t_;
  std::string order_;
  std::uint32_t recno_;
};

bool hasTag(const engine::Table& t, std::string_view name) {
  for (const auto& n : t.tagNames())
    if (engine::equalsIgnoreCase(n, name)) return true;
  return false;
}

// The records whose `field` is `value` (trimmed, exact), in record order:
// the order lines were added within one document.
std::vector<std::uint32_t> rowsWhere(engine::Table& t, std::string_view field, std::string_view value) {
  KeepPlace keep(t);
  const std::string wanted(engine::trim(value));
  std::vector<std::uint32_t> out;
  if (hasTag(t, field)) {
    t.setOrder(std::string(field));
    if (t.seek(wanted))
      t.scanWhile([&](const engine::Record& r) { return r.trimmed(field) == wanted; },
                  [&](const engine::Record& r) { out.push_back(r.recno()); });
  } else {
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed(field) == wanted) out.push_back(t.recno());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::optional<engine::Record> firstWhere(engine::Table& t, std::string_view field, std::string_view value) {
  const auto rows = rowsWhere(t, field, value);
  if (rows.empty()) return std::nullopt;
  t.go(rows.front());
  return t.record();
}

DocumentLine readLine(const engine::Record& r) {
  DocumentLine l;
  l.recno = r.recno();
  l.eunq = r.trimmed("eunq");
  l.f_mprd = r.trimmed("f_mprd");
  l.f_mstcat = r.trimmed("f_mstcat");
  l.qty = r.number("qty");
  l.qtyf = r.number("qtyf");
  l.amt = r.number("amt");
  l.tdiscamt = r.number("tdiscamt");
  l.schamt = r.number("schamt");
  l.mrp = r.number("mrp");
  l.vaton = static_cast<int>(r.number("vaton"));
  l.addcess = r.number("addcess");
  l.pcst = r.number("pcst");
  l.plst = r.number("plst");
  l.adlamt = r.number("adlamt");
  l.discount = r.number("discount");
  l.exdamt = r.number("exdamt");
  l.padlamt = r.number("padlamt");
  l.taxon = r.number("taxon");
  l.lstamt = r.number("lstamt");
  l.strate = r.number("strate");
  l.scst = r.number("scst");
  l.scstamt = r.number("scstamt");
  l.sgstamt = r.number("sgstamt");
  l.cgstamt = r.number("cgstamt");
  l.igstamt = r.number("igstamt");
  l.cstamt = r.number("cstamt");
  return l;
}

DocumentFooter readFooter(const engine::Record& r) {
  DocumentFooter f;
  f.addamt = r.number("addamt");
  f.less = r.number("less");
  f.discount = r.number("discount");
  f.labour = r.number("labour");
  f.cramt1 = r.number("cramt1");
  f.dramt1 = r.number("dramt1");
  f.cashrec = r.number("cashrec");
  f.recno = r.number("recno");
  f.disc = r.number("disc");
  f.exduty = r.number("exduty");
  f.frtamt = r.number("frtamt");
  f.frtpaid = r.number("frtpaid");
  f.enttxon = r.number("enttxon");
  f.enttxrt = r.number("enttxrt");
  f.entamt = r.number("entamt");
  f.kmton = r.number("kmton");
  f.kmtrt = r.number("kmtrt");
  f.kmtamt = r.number("kmtamt");
  f.f_mtpt = r.trimmed("f_mtpt");
  f.cases = r.number("cases");
  f.grno = r.trimmed("grno");
  f.grdt = r.date("grdt");
  f.vehno = r.trimmed("vehno");
  f.remark = r.trimmed("remark");
  f.remarkb = r.trimmed("remarkb");
  f.remarkc = r.trimmed("remarkc");
  f.remarkd = r.trimmed("remarkd");
  f.ordno = r.trimmed("ordno");
  f.orddt = r.date("orddt");
  f.trans = r.trimmed("trans");
  f.refno = r.trimmed("refno");
  f.bank = r.trimmed("bank");
  f.badd = r.trimmed("badd");
  f.f_mhyp = r.trimmed("f_mhyp");
  f.covernote = r.trimmed("covernote");
  f.f_masexc = r.trimmed("f_masexc");
  f.f_masrto = r.trimmed("f_masrto");
  f.f_masins = r.trimmed("f_masins");
  f.hypamt = r.number("hypamt");
  f.insuramt = r.number("insuramt");
  f.rtoamt = r.number("rtoamt");
  f.exchange = r.number("exchange");
  f.onroad = r.number("onroad");
  f.downpay = r.number("downpay");
  return f;
}

std::vector<TaxCategory> readCategories(Session& session) {
  engine::Table& stc = openTable(session, "stc");
  KeepPlace keep(stc);
  stc.setOrder("");
  std::vector<TaxCategory> out;
  for (stc.goTop(); !stc.eof(); stc.skip())
    out.push_back({stc.trimmed("code"), stc.trimmed("name"), stc.number("strate"), stc.number("scst")});
  return out;
}

std::map<std::string, ProductFacts> readProducts(Session& session, const std::vector<DocumentLine>& lines) {
  std::map<std::string, ProductFacts> out;
  engine::Table& prd = openTable(session, "prd");
  engine::Table& grp = openTable(session, "grp");
  KeepPlace keepPrd(prd);
  KeepPlace keepGrp(grp);
  for (const auto& l : lines) {
    if (l.f_mprd.empty() || out.count(l.f_mprd) != 0) continue;
    ProductFacts facts;
    if (auto p = firstWhere(prd, "code", l.f_mprd)) {
      facts.hsncode = p->trimmed("hsncode");
      facts.pack = p->trimmed("pack");
      facts.f_mgrp = p->trimmed("f_mgrp");
      facts.f_mcmpny = p->trimmed("f_mcmpny");
    }
    if (!facts.f_mgrp.empty())
      if (auto g = firstWhere(grp, "code", facts.f_mgrp)) {
        facts.groupName = g->trimmed("name");
        facts.groupSchno = g->trimmed("schno");
      }
    out.emplace(l.f_mprd, std::move(facts));
  }
  return out;
}

TotalsSettings settingsOf(Session& session, int layoutVariant) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  TotalsSettings s;
  s.GSTAPPLY = g.GSTAPPLY;
  s.GSTDATE = g.GSTDATE;
  s.VATONLBR = g.VATONLBR;
  s.VATONADL = g.VATONADL;
  s.BUSSTYPE = static_cast<int>(g.BUSSTYPE);
  s.layoutVariant = layoutVariant;
  s.branchcode = session.globals().branchcode;
  return s;
}

Values lineFigures(const DocumentLine& l, TotalsBranch branch) {
  Values v = {{"lstamt", l.lstamt},   {"taxon", l.taxon},     {"scst", l.scst},
              {"scstamt", l.scstamt}, {"sgstamt", l.sgstamt}, {"cgstamt", l.cgstamt},
              {"igstamt", l.igstamt}};
  if (branch == TotalsBranch::Sales) {
    v.emplace_back("strate", l.strate);
    v.emplace_back("adlamt", l.adlamt);
  } else {
    v.emplace_back("cstamt", l.cstamt);
    v.emplace_back("discount", l.discount);
    v.emplace_back("exdamt", l.exdamt);
    v.emplace_back("padlamt", l.padlamt);
  }
  return v;
}

Values headerFigures(const DocumentContext& ctx, const DocumentFigures& x, int busstype) {
  const DocumentFooter& f = x.footer;
  Values v = {{"f_mtpt", f.f_mtpt},
              {"cases", f.cases},
              {"grno", f.grno},
              {"grdt", engine::Value::date(f.grdt)},
              {"vehno", f.vehno},
              {"remark", f.remark},
              {"remarkb", f.remarkb},
              {"remarkc", f.remarkc},
              {"remarkd", f.remarkd},
              {"amt", x.amt},
              {"tdiscamt", x.tdiscamt},
              {"schamt", x.schamt},
              {"scstamt", x.scstamt},
              {"lstamt", x.lstamt},
              {"roamt", x.roamt},
              {"netamt", x.netamt},
              {"addamt", f.addamt},
              {"less", f.less}};
  if (x.branch == TotalsBranch::Sales) {
    Values more = {{"disc", 0.0},           {"cstamt", 0.0},          {"bnd", 0.0},
                   {"acost", 0.0},          {"pcost", 0.0},           {"dramt1", f.dramt1},
                   {"cramt1", f.cramt1},    {"discount", f.discount}, {"labour", f.labour}};
    v.insert(v.end(), more.begin(), more.end());
    if (ctx.kind == DocumentKind::SLI) {
      Values sli = {{"cashrec", f.cashrec}, {"recno", f.recno},
                    {"ordno", f.ordno},     {"orddt", engine::Value::date(f.orddt)},
                    {"trans", f.trans},     {"refno", f.refno}};
      v.insert(v.end(), sli.begin(), sli.end());
    }
    const bool vehicleKinds =
        ctx.kind == DocumentKind::SLI || ctx.kind == DocumentKind::SIP || ctx.kind == DocumentKind::SJC;
    if (vehicleKinds && (busstype == 4 || busstype == 1)) {
      Values veh = {{"onroad", f.onroad},     {"exchange", f.exchange}, {"f_masexc", f.f_masexc},
                    {"bank", f.bank},         {"badd", f.badd},         {"insuramt", f.insuramt},
                    {"rtoamt", f.rtoamt},     {"covernote", f.covernote}, {"f_mhyp", f.f_mhyp},
                    {"hypamt", f.hypamt},     {"downpay", f.downpay},   {"f_masrto", f.f_masrto},
                    {"f_masins", f.f_masins}};
      v.insert(v.end(), veh.begin(), veh.end());
    }
  } else {
    Values more = {{"cstamt", x.cstamt}, {"disc", f.disc},     {"exduty", f.exduty},
                   {"frtamt", f.frtamt}, {"recno", f.recno},   {"frtpaid", f.frtpaid}};
    v.insert(v.end(), more.begin(), more.end());
    if (ctx.kind == DocumentKind::PUR) {
      Values pur = {{"enttxrt", f.enttxrt}, {"entamt", f.entamt}, {"enttxon", f.enttxon},
                    {"kmton", f.kmton},     {"kmtamt", f.kmtamt}, {"kmtrt", f.kmtrt}};
      v.insert(v.end(), pur.begin(), pur.end());
    }
  }
  return v;
}

void deleteWhere(engine::Table& t, std::string_view field, std::string_view value) {
  KeepPlace keep(t);
  for (std::uint32_t recno : rowsWhere(t, field, value)) {
    t.go(recno);
    t.deleteRecord();
  }
}

}  // namespace

PostingHandOff accountsPosting() {
  return [](Session& session, const DocumentContext& context, std::string_view postingKind,
            std::string_view unq) -> std::string {
    // A refusal is shown by the run once its unit is undone.
    const posting::PostingResult r =
        posting::farepl(session, context, unq, postingKind, posting::RefusalShown::Caller);
    return r.outcome == posting::PostingOutcome::Refused ? r.message : std::string();
  };
}

Document loadDocument(Session& session, const DocumentContext& ctx, std::string_view unq) {
  Document d;
  engine::Table& h = openTable(session, ctx.invflh);
  engine::Table& l = openTable(session, ctx.invfll);
  const std::string key(engine::trim(unq));
  if (key.empty()) return d;
  {
    KeepPlace keep(h);
    auto row = firstWhere(h, "unq", key);
    if (!row) return d;
    d.exists = true;
    d.header.unq = key;
    d.header.date = row->trimmed("date");
    d.header.bn = row->text("bn");
    d.header.f_mbook = row->trimmed("f_mbook");
    d.header.f_mas = row->trimmed("f_mas");
    d.header.f_magt = row->trimmed("f_magt");
    d.header.slno = row->number("slno");
    d.header.billamt = row->number("billamt");
    d.header.outofst = row->logical("outofst");
    d.footer = readFooter(*row);
  }
  KeepPlace keep(l);
  for (std::uint32_t recno : rowsWhere(l, "unq", key)) {
    l.go(recno);
    d.lines.push_back(readLine(l.record()));
  }
  return d;
}

DocumentFooter atFieldDecimals(const engine::Table& h, DocumentFooter f) {
  const std::pair<const char*, double*> boxes[] = {
      {"addamt", &f.addamt},     {"less", &f.less},         {"discount", &f.discount}, {"labour", &f.labour},
      {"cramt1", &f.cramt1},     {"dramt1", &f.dramt1},     {"cashrec", &f.cashrec},   {"recno", &f.recno},
      {"disc", &f.disc},         {"exduty", &f.exduty},     {"frtamt", &f.frtamt},     {"frtpaid", &f.frtpaid},
      {"enttxon", &f.enttxon},   {"enttxrt", &f.enttxrt},   {"entamt", &f.entamt},     {"kmton", &f.kmton},
      {"kmtrt", &f.kmtrt},       {"kmtamt", &f.kmtamt},     {"cases", &f.cases},       {"hypamt", &f.hypamt},
      {"insuramt", &f.insuramt}, {"rtoamt", &f.rtoamt},     {"exchange", &f.exchange}, {"onroad", &f.onroad},
      {"downpay", &f.downpay}};
  for (const auto& [name, value] : boxes) {
    const int i = h.fieldIndex(name);
    const int decimals = i < 0 ? 2 : h.fields()[static_cast<size_t>(i)].decimals;
    *value = Decimal::ofNumber(*value).rounded(decimals).toNumber();
  }
  return f;
}

TotalsInput totalsInput(Session& session, const DocumentContext& ctx, std::string_view unq,
                        const DocumentFooter& footer, bool addMode, int layoutVariant) {
  TotalsInput in;
  in.context = ctx;
  in.document = loadDocument(session, ctx, unq);
  // What the user typed counts as the header field will hold it: a Less of
  // 60.905 is 60.91 for the net as it is for the stored field.
  in.document.footer = atFieldDecimals(openTable(session, ctx.invflh), footer);
  in.categories = readCategories(session);
  in.products = readProducts(session, in.document.lines);
  in.settings = settingsOf(session, layoutVariant);
  in.addMode = addMode;
  return in;
}

DocumentFigures cmdcalc(Session& session, const DocumentContext& routed, std::string_view unq,
                        const DocumentFooter& footer, const PostingHandOff& post, const CmdcalcOptions& options) {
  // The book's flags as they are now, not as they were when the screen opened.
  DocumentContext ctx = routed;
  ctx.book = readBook(session, ctx.bkcode21);
  if (ctx.book.code.empty()) ctx.book.code = ctx.bkcode21;
  const std::string key(engine::trim(unq));
  const std::string branch = session.globals().branchcode;
  DocumentFigures x;
  std::string refusal;
  {
    engine::Table& h = openTable(session, ctx.invflh);
    // Totals and posting are one unit of work: a kill, a full disk or a
    // refused posting leaves the document as it was before the run.
    engine::Unit unit(h);
    engine::Table& l = openTable(session, ctx.invfll);
    engine::Table& ld = openTable(session, ctx.invflld);
    engine::Table& h2 = openTable(session, ctx.invflh2);
    engine::Table* hh = openIfAny(session, ctx.InvFlhH);
    KeepPlace keepH(h), keepL(l), keepLd(ld), keepH2(h2);
    std::optional<KeepPlace> keepHh;
    if (hh) keepHh.emplace(*hh);

    // One fixed lock order for every run, so two seats never deadlock. The
    // unit keeps them until it ends, the posting's own after them.
    TableLock lockH(session, h);
    TableLock lockL(session, l);
    TableLock lockLd(session, ld);
    TableLock lockH2(session, h2);
    std::optional<TableLock> lockHh;
    if (hh) lockHh.emplace(session, *hh);

    // Read under the locks: what another seat wrote before them counts.
    const TotalsInput in = totalsInput(session, ctx, key, footer, options.addMode, options.layoutVariant);
    x = computeDocument(in);
    if (!in.document.exists) return x;  // the header is gone: nothing is written
    const DocumentHeader& hd = in.document.header;

    if (x.branch != TotalsBranch::Stock) {
      for (const DocumentLine& line : x.lines) {
        l.go(line.recno);
        l.replace(lineFigures(line, x.branch));
      }
      const auto headerRow = rowsWhere(h, "unq", key);
      h.go(headerRow.front());
      h.replace(headerFigures(ctx, x, in.settings.BUSSTYPE));

      deleteWhere(h2, "unq", key);
      for (const CategoryTotals& c : x.summary) {
        Values row = {{"unq", key},         {"bn", hd.bn},           {"date", hd.date},
                      {"f_mstcat", c.code}, {"taxon", c.tstamton},   {"lstamt", c.tstamt},
                      {"sgstamt", c.sgstamt}, {"cgstamt", c.cgstamt}, {"igstamt", c.igstamt},
                      {"cessamt", c.scstamt}, {"f_mbrnch", branch}};
        if (x.branch == TotalsBranch::Sales) {
          row.emplace_back("tsale", c.tamt);
          row.emplace_back("f_mbook", hd.f_mbook);
        } else {
          row.emplace_back("tpur", c.tamt);
          row.emplace_back("padlamt", c.taddless);
        }
        h2.appendRecord(row);
      }

      if (hh && x.branch == TotalsBranch::Sales) {
        deleteWhere(*hh, "unq", key);
        for (const HsnRow& r : x.hsn)
          hh->appendRecord({{"unq", key},
                            {"f_mbook", hd.f_mbook},
                            {"date", hd.date},
                            {"bn", hd.bn},
                            {"hsncode", r.hsncode},
                            {"strate", r.strate},
                            {"uqc", r.uqc},
                            {"tsale", r.tsale},
                            {"sgstamt", r.sgstamt},
                            {"cgstamt", r.cgstamt},
                            {"igstamt", r.igstamt},
                            {"cessamt", r.cessamt},
                            {"qty", r.qty},
                            {"desc", r.desc}});
      }
    }

    // The header's identity into every line and line detail.
    const bool purchaseSide = x.branch != TotalsBranch::Sales;
    Values copy = {{"bn", hd.bn},         {"date", hd.date},   {"f_mbook", hd.f_mbook},
                   {"f_mas", hd.f_mas},   {"f_magt", hd.f_magt}, {"f_mbrnch", branch}};
    if (purchaseSide) copy.emplace_back("slno", hd.slno);
    for (const DocumentLine& line : in.document.lines) {
      l.go(line.recno);
      l.replace(copy);
    }
    if (x.branch != TotalsBranch::Stock) {
      std::map<std::string, const DocumentLine*> byEunq;
      for (const DocumentLine& line : in.document.lines) byEunq[line.eunq] = &line;
      for (std::uint32_t recno : rowsWhere(ld, "unq", key)) {
        ld.go(recno);
        Values v = copy;
        if (x.branch == TotalsBranch::Purchase) {
          auto it = byEunq.find(ld.trimmed("eunq"));
          if (it != byEunq.end()) {
            const std::string& prdCode = it->second->f_mprd;
            v.emplace_back("f_mprd", prdCode);
            auto facts = in.products.find(prdCode);
            if (facts != in.products.end()) {
              v.emplace_back("f_mgrp", facts->second.f_mgrp);
              v.emplace_back("f_mcmpny", facts->second.f_mcmpny);
            }
          }
        }
        ld.replace(v);
      }
    }
    if (!x.postingKind.empty() && post) refusal = post(session, ctx, x.postingKind, key);
    if (refusal.empty()) unit.commit();
    else unit.rollback();
  }
  if (!refusal.empty()) {
    // The run is undone; the header says the document is not posted as it stands.
    posting::markUnposted(session, ctx, key);
    x.postingRefusal = refusal;
  }
  // Messages once every lock is released.
  if (x.zeroAmount) session.ui().message("ZERO AMOUNT IN PRODUCTS", "ORV:ERROR", MsgIcon::Stop);
  if (!refusal.empty() && options.showRefusal) session.ui().message(refusal, "ORV:Error", MsgIcon::Stop);
  return x;
}

}  // namespace orv::programs::inv
