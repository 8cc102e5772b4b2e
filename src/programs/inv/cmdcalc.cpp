/*
 * Recomputes one document's figures from its stored lines and the footer boxes, writes them to the
 * book's tables and hands the document on for posting. The run goes through cmdcalc: totalsInput
 * gathers header, lines, tax categories and product facts under the table locks, computeDocument
 * turns them into figures, and the helpers here write those back. Which tables and columns are
 * written depends on the branch of the result: Sales, Purchase or Stock. All writes and the
 * posting share one unit, committed only when the posting returns no refusal. The tables are work
 * areas shared with the screens, so reads and writes run under guards that put order and record
 * back.
 */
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

// For tables the run cannot do without: an alias that is not open throws instead of returning
// null, so callers use the reference unchecked. Optional tables go through openIfAny.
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
  // Puts the order back first, then the record. The bound lets a table return to the position just
  // past its last row: with ten rows, 11 is restored and 12 is skipped. A record number of 0 is
  // skipped too.
  ~KeepPlace() {
    try {
      t_.setOrder(order_);
      if (recno_ >= 1 && recno_ <= t_.recordCount() + 1) t_.go(recno_);
    } catch (...) {
      // Restoring a position cannot fail for a tag that was current a moment ago.
    }
  }
  // A copy would restore the same table a second time, at a moment nobody chose.
  KeepPlace(const KeepPlace&) = delete;
  KeepPlace& operator=(const KeepPlace&) = delete;

 private:
  // Held by reference, so the guard must not outlive the table.
  engine::Table& t_;
  std::string order_;
  std::uint32_t recno_;
};

// Tag names are compared without regard to case, since the callers pass field names in lower case
// and a table may report its tags otherwise.
bool hasTag(const engine::Table& t, std::string_view name) {
  for (const auto& n : t.tagNames())
    if (engine::equalsIgnoreCase(n, name)) return true;
  return false;
}

// The records whose `field` is `value` (trimmed, exact), in record order:
// the order lines were added within one document.
std::vector<std::uint32_t> rowsWhere(engine::Table& t, std::string_view field, std::string_view value) {
  // The guard restores the position on return, so the table does not stand on a match afterwards;
  // callers go() to each number themselves. Because the numbers are gathered first, a caller may
  // then replace or delete those rows without disturbing the scan that found them.
  KeepPlace keep(t);
  const std::string wanted(engine::trim(value));
  std::vector<std::uint32_t> out;
  if (hasTag(t, field)) {
    t.setOrder(std::string(field));
    // The scan compares the whole trimmed field, so it stops at the first row with another key. A
    // failed seek leaves the list empty.
    if (t.seek(wanted))
      t.scanWhile([&](const engine::Record& r) { return r.trimmed(field) == wanted; },
                  [&](const engine::Record& r) { out.push_back(r.recno()); });
  } else {
    // Without a tag on the field every record is read in table order, which gives the same rows at
    // the cost of a full pass.
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
      if (t.trimmed(field) == wanted) out.push_back(t.recno());
  }
  // The tag gives rows by key, not necessarily by record number; sorting makes both paths return
  // the same order. Matches found as 7, 3, 5 come back as 3, 5, 7.
  std::sort(out.begin(), out.end());
  return out;
}

// Of several matches the lowest record number wins. The table is left standing on that row, unlike
// after rowsWhere, so callers hold a KeepPlace of their own.
std::optional<engine::Record> firstWhere(engine::Table& t, std::string_view field, std::string_view value) {
  const auto rows = rowsWhere(t, field, value);
  if (rows.empty()) return std::nullopt;
  t.go(rows.front());
  return t.record();
}

// Quantities, rates and amounts are built from the field's stored text rather than from a double,
// so the arithmetic starts from exactly the decimals on file. The record number is kept because
// cmdcalc uses it to write the figures back to the same row.
DocumentLine readLine(const engine::Record& r) {
  DocumentLine l;
  l.recno = r.recno();
  l.eunq = r.trimmed("eunq");
  l.f_mprd = r.trimmed("f_mprd");
  l.f_mstcat = r.trimmed("f_mstcat");
  l.qty = Decimal::ofStored(r.text("qty"));
  l.qtyf = Decimal::ofStored(r.text("qtyf"));
  l.amt = Amount::ofStored(r.text("amt"));
  l.tdiscamt = Amount::ofStored(r.text("tdiscamt"));
  l.schamt = Amount::ofStored(r.text("schamt"));
  l.mrp = Decimal::ofStored(r.text("mrp"));
  l.vaton = static_cast<int>(r.number("vaton"));
  l.addcess = Amount::ofStored(r.text("addcess"));
  l.pcst = Decimal::ofStored(r.text("pcst"));
  l.plst = Decimal::ofStored(r.text("plst"));
  l.adlamt = Amount::ofStored(r.text("adlamt"));
  l.discount = Amount::ofStored(r.text("discount"));
  l.exdamt = Amount::ofStored(r.text("exdamt"));
  l.padlamt = Amount::ofStored(r.text("padlamt"));
  l.taxon = Amount::ofStored(r.text("taxon"));
  l.lstamt = Amount::ofStored(r.text("lstamt"));
  l.strate = Decimal::ofStored(r.text("strate"));
  l.scst = Decimal::ofStored(r.text("scst"));
  l.scstamt = Amount::ofStored(r.text("scstamt"));
  l.sgstamt = Amount::ofStored(r.text("sgstamt"));
  l.cgstamt = Amount::ofStored(r.text("cgstamt"));
  l.igstamt = Amount::ofStored(r.text("igstamt"));
  l.cstamt = Amount::ofStored(r.text("cstamt"));
  return l;
}

// Footer numbers are plain doubles, as the screen boxes hold them; atFieldDecimals later brings
// them to the precision of the header fields. A field added here must also be added to
// headerFigures if the run is to save it.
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

// Takes every category in table order, whatever order the screens had set.
std::vector<TaxCategory> readCategories(Session& session) {
  engine::Table& stc = openTable(session, "stc");
  KeepPlace keep(stc);
  stc.setOrder("");
  std::vector<TaxCategory> out;
  for (stc.goTop(); !stc.eof(); stc.skip())
    out.push_back({stc.trimmed("code"), stc.trimmed("name"), Decimal::ofStored(stc.text("strate")),
                   Decimal::ofStored(stc.text("scst"))});
  return out;
}

// Looks each distinct product up once: lines with P1, P2, P1 cost two lookups. Lines without a
// product code get no entry, while a code that is not in the product table gets an entry with
// blank facts, so finding an entry does not prove the product exists.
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
    // The group is reached through the product's own group code, so a product without one keeps a
    // blank group name and schno.
    if (!facts.f_mgrp.empty())
      if (auto g = firstWhere(grp, "code", facts.f_mgrp)) {
        facts.groupName = g->trimmed("name");
        facts.groupSchno = g->trimmed("schno");
      }
    out.emplace(l.f_mprd, std::move(facts));
  }
  return out;
}

// Read afresh for every calculation, so a changed company setting counts from the next run on.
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

// A number field is written with its figure's decimal text.
engine::Value V(const Amount& a) { return engine::Value(a.text()); }
engine::Value V(const Decimal& d) { return engine::Value(d.text()); }

// The fields of one line that the calculation owns. Adlamt and strate are written for sales only;
// discount, exdamt, padlamt and cstamt for the other side only, so a sales run leaves the stored
// discount of a line as it was.
Values lineFigures(const DocumentLine& l, TotalsBranch branch) {
  Values v = {{"lstamt", V(l.lstamt)},   {"taxon", V(l.taxon)},     {"scst", V(l.scst)},
              {"scstamt", V(l.scstamt)}, {"sgstamt", V(l.sgstamt)}, {"cgstamt", V(l.cgstamt)},
              {"igstamt", V(l.igstamt)}};
  if (branch == TotalsBranch::Sales) {
    v.emplace_back("strate", V(l.strate));
    v.emplace_back("adlamt", V(l.adlamt));
  } else {
    v.emplace_back("cstamt", V(l.cstamt));
    v.emplace_back("discount", V(l.discount));
    v.emplace_back("exdamt", V(l.exdamt));
    v.emplace_back("padlamt", V(l.padlamt));
  }
  return v;
}

// Combines two sources: computed totals come from the figures, typed boxes from the footer inside
// them. The field set narrows by branch, then by kind, so that a header receives just the fields
// meant for its kind.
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
              {"amt", V(x.amt)},
              {"tdiscamt", V(x.tdiscamt)},
              {"schamt", V(x.schamt)},
              {"scstamt", V(x.scstamt)},
              {"lstamt", V(x.lstamt)},
              {"roamt", V(x.roamt)},
              {"netamt", V(x.netamt)},
              {"addamt", f.addamt},
              {"less", f.less}};
  if (x.branch == TotalsBranch::Sales) {
    // These five fields are reset to zero on sales documents, so values left from an earlier save
    // do not survive a recalculation.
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
    // Both conditions must hold: an SLI header with BUSSTYPE 2 keeps its stored vehicle and
    // finance fields, one with 4 or 1 has them overwritten from the footer.
    if (vehicleKinds && (busstype == 4 || busstype == 1)) {
      Values veh = {{"onroad", f.onroad},     {"exchange", f.exchange}, {"f_masexc", f.f_masexc},
                    {"bank", f.bank},         {"badd", f.badd},         {"insuramt", f.insuramt},
                    {"rtoamt", f.rtoamt},     {"covernote", f.covernote}, {"f_mhyp", f.f_mhyp},
                    {"hypamt", f.hypamt},     {"downpay", f.downpay},   {"f_masrto", f.f_masrto},
                    {"f_masins", f.f_masins}};
      v.insert(v.end(), veh.begin(), veh.end());
    }
  } else {
    Values more = {{"cstamt", V(x.cstamt)}, {"disc", f.disc},     {"exduty", f.exduty},
                   {"frtamt", f.frtamt}, {"recno", f.recno},   {"frtpaid", f.frtpaid}};
    v.insert(v.end(), more.begin(), more.end());
    // Entry tax and kmt fields go to PUR headers only; other kinds that reach this side skip them.
    if (ctx.kind == DocumentKind::PUR) {
      Values pur = {{"enttxrt", f.enttxrt}, {"entamt", f.entamt}, {"enttxon", f.enttxon},
                    {"kmton", f.kmton},     {"kmtamt", f.kmtamt}, {"kmtrt", f.kmtrt}};
      v.insert(v.end(), pur.begin(), pur.end());
    }
  }
  return v;
}

// The matching record numbers are complete before the first delete, so removing rows cannot cut
// the search short. No match is not an error.
void deleteWhere(engine::Table& t, std::string_view field, std::string_view value) {
  KeepPlace keep(t);
  for (std::uint32_t recno : rowsWhere(t, field, value)) {
    t.go(recno);
    t.deleteRecord();
  }
}

}  // namespace

// The adapter between cmdcalc and the accounts posting. Only a Refused outcome yields text; every
// other outcome returns an empty string, which cmdcalc takes as leave to commit.
PostingHandOff accountsPosting() {
  return [](Session& session, const DocumentContext& context, std::string_view postingKind,
            std::string_view unq) -> std::string {
    // A refusal is shown by the run once its unit is undone.
    const posting::PostingResult r =
        posting::farepl(session, context, unq, postingKind, posting::RefusalShown::Caller);
    return r.outcome == posting::PostingOutcome::Refused ? r.message : std::string();
  };
}

// A blank key or a missing header returns a document with exists false and no lines, which callers
// must test. The bill number is taken with its blanks, because it is right-aligned text that is
// later copied into lines and summary rows; the other codes are trimmed.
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
    d.header.billamt = Amount::ofStored(row->text("billamt"));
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

// Rounds each numeric box to the decimals its header field is declared with, so 12.6 in a field
// without decimals becomes 13. A box whose field the header lacks is rounded to 2 decimals. The
// list holds pointers into the by-value copy, so the caller's footer is untouched.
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

// Takes no locks itself; cmdcalc calls it with its locks held so that the figures match what is
// written. The typed footer replaces the one loaded from the header, and the lines must be loaded
// before the products, which are looked up from them.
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
  // When readBook brings back no code, the routed one is filled in, so that the calculation and
  // the posting still know their book.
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
    // Optional because the guard has no empty state and the HSN table may be absent.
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
    // Leaves before any write or posting, and also before the messages at the end; the unit goes
    // out of scope uncommitted.
    if (!in.document.exists) return x;  // the header is gone: nothing is written
    const DocumentHeader& hd = in.document.header;

    // Stock documents skip the figures, the tax summary and the HSN summary, but their lines still
    // receive the header's identity further down.
    if (x.branch != TotalsBranch::Stock) {
      for (const DocumentLine& line : x.lines) {
        l.go(line.recno);
        l.replace(lineFigures(line, x.branch));
      }
      // The header is known to exist, having just been read under the same lock, so the list has
      // at least one entry.
      const auto headerRow = rowsWhere(h, "unq", key);
      h.go(headerRow.front());
      h.replace(headerFigures(ctx, x, in.settings.BUSSTYPE));

      // The tax summary is rebuilt, not updated: old rows go first, so a second run does not
      // double them and a category no longer on the lines disappears.
      deleteWhere(h2, "unq", key);
      for (const CategoryTotals& c : x.summary) {
        Values row = {{"unq", key},         {"bn", hd.bn},           {"date", hd.date},
                      {"f_mstcat", c.code}, {"taxon", V(c.tstamton)},   {"lstamt", V(c.tstamt)},
                      {"sgstamt", V(c.sgstamt)}, {"cgstamt", V(c.cgstamt)}, {"igstamt", V(c.igstamt)},
                      {"cessamt", V(c.scstamt)}, {"f_mbrnch", branch}};
        // The turnover column depends on the side: tsale with the book for sales, tpur with
        // padlamt for purchases.
        if (x.branch == TotalsBranch::Sales) {
          row.emplace_back("tsale", V(c.tamt));
          row.emplace_back("f_mbook", hd.f_mbook);
        } else {
          row.emplace_back("tpur", V(c.tamt));
          row.emplace_back("padlamt", V(c.taddless));
        }
        h2.appendRecord(row);
      }

      if (hh && x.branch == TotalsBranch::Sales) {
        // Rebuilt like the tax summary, with one row for each HSN entry of the result.
        deleteWhere(*hh, "unq", key);
        for (const HsnRow& r : x.hsn)
          hh->appendRecord({{"unq", key},
                            {"f_mbook", hd.f_mbook},
                            {"date", hd.date},
                            {"bn", hd.bn},
                            {"hsncode", r.hsncode},
                            {"strate", V(r.strate)},
                            {"uqc", r.uqc},
                            {"tsale", V(r.tsale)},
                            {"sgstamt", V(r.sgstamt)},
                            {"cgstamt", V(r.cgstamt)},
                            {"igstamt", V(r.igstamt)},
                            {"cessamt", V(r.cessamt)},
                            {"qty", V(r.qty)},
                            {"desc", r.desc}});
      }
    }

    // The header's identity into every line and line detail.
    const bool purchaseSide = x.branch != TotalsBranch::Sales;
    Values copy = {{"bn", hd.bn},         {"date", hd.date},   {"f_mbook", hd.f_mbook},
                   {"f_mas", hd.f_mas},   {"f_magt", hd.f_magt}, {"f_mbrnch", branch}};
    if (purchaseSide) copy.emplace_back("slno", hd.slno);
    // Only identity fields are replaced here, so the figures written to the same rows above stay.
    for (const DocumentLine& line : in.document.lines) {
      l.go(line.recno);
      l.replace(copy);
    }
    if (x.branch != TotalsBranch::Stock) {
      // Links each line detail to its line by eunq. The pointers stay valid because the input is
      // const for the whole run; should two lines share an eunq, the later one wins.
      std::map<std::string, const DocumentLine*> byEunq;
      for (const DocumentLine& line : in.document.lines) byEunq[line.eunq] = &line;
      for (std::uint32_t recno : rowsWhere(ld, "unq", key)) {
        ld.go(recno);
        Values v = copy;
        if (x.branch == TotalsBranch::Purchase) {
          auto it = byEunq.find(ld.trimmed("eunq"));
          // A purchase detail takes product, group and company from its line, so changing the
          // product on a line reaches its details. A detail without a matching line gets the
          // header's identity only.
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
    // Posting runs inside the unit and after all totals are written, so it reads the new figures
    // and a refusal takes them back with it. With no posting kind or no hand-off, refusal stays
    // empty and the totals are committed unposted.
    if (!x.postingKind.empty() && post) refusal = post(session, ctx, x.postingKind, key);
    if (refusal.empty()) unit.commit();
    else unit.rollback();
  }
  // Must come after the block above: a mark written inside the unit would be rolled back with the
  // rest. The figures in x are still returned, though they are not stored, so callers have to look
  // at postingRefusal before treating them as saved.
  if (!refusal.empty()) {
    // The run is undone; the header says the document is not posted as it stands.
    posting::markUnposted(session, ctx, key);
    x.postingRefusal = refusal;
  }
  // Messages once every lock is released.
  if (x.zeroAmount) session.ui().message("ZERO AMOUNT IN PRODUCTS", "ORV:ERROR", MsgIcon::Stop);
  // With showRefusal off nothing appears here, and the caller has to report postingRefusal itself.
  if (!refusal.empty() && options.showRefusal) session.ui().message(refusal, "ORV:Error", MsgIcon::Stop);
  return x;
}

}  // namespace orv::programs::inv
