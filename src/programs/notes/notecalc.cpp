/*
 * Recomputes a stored note and writes its lines, header and tax-category rows together with its
 * posting, as one unit under four table locks. The note is read through `load`, the footer given
 * by the caller takes the place of the stored one, and `computeNote` turns the result into figures
 * without touching a table. The hand-off that posts the note runs last, on the rows just written,
 * and the text it returns decides between commit and rollback. After a refusal the note is marked
 * unposted once the unit and its locks have ended. `loadNote` gives a screen the same input
 * without locking or writing.
 */
#include "programs/notes/notecalc.h"

#include <optional>
#include <utility>
#include <vector>

#include "data/company_globals.h"
#include "programs/notes/note_kinds.h"
#include "data/rights.h"
#include "engine/table.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "programs/posting/farepl.h"
#include "programs/posting/table_access.h"

namespace orv::programs::notes {

namespace {

using engine::Record;
using engine::Table;
using engine::Value;
using Values = std::vector<std::pair<std::string, Value>>;
using posting::detail::KeepPlace;
using posting::detail::openTable;
using posting::detail::recordsWith;

Value money(const Amount& a) { return Value(a.text()); }
Value exact(const Decimal& d) { return Value(d.text()); }
Amount amountOf(const Record& r, const char* field) { return Amount::ofStored(r.text(field)); }
Decimal decimalOf(const Record& r, const char* field) { return Decimal::ofStored(r.text(field)); }

// Gathers the record numbers before the caller acts on them, so a caller can move the table,
// replace or delete while it walks the list.
std::vector<std::uint32_t> rowsOf(Table& t, std::string_view unq) {
  KeepPlace keep(t);
  return recordsWith(t, "unq", unq, [](const Record&) { return true; });
}

// Fills the stored inputs of the computation; the computed fields stay at zero until `computeNote`
// sets them. `recno` goes along so that the results can be written back to the same record.
NoteLine readLine(const Record& r) {
  NoteLine l;
  l.recno = r.recno();
  l.eunq = r.trimmed("eunq");
  l.f_mstcat = r.trimmed("f_mstcat");
  l.qty = decimalOf(r, "qty");
  l.qtyf = decimalOf(r, "qtyf");
  l.mrp = decimalOf(r, "mrp");
  l.vaton = static_cast<int>(r.number("vaton"));
  l.amt = amountOf(r, "amt");
  l.tdiscamt = amountOf(r, "tdiscamt");
  l.schamt = amountOf(r, "schamt");
  l.discount = amountOf(r, "discount");
  l.exdamt = amountOf(r, "exdamt");
  l.pcst = decimalOf(r, "pcst");
  l.plst = decimalOf(r, "plst");
  return l;
}

// The footer as stored reaches the callers of `loadNote`; `notecalc` overwrites it with the boxes
// it was given before computing.
NoteFooter readFooter(const Record& r) {
  NoteFooter f;
  f.less = amountOf(r, "less");
  f.discount = amountOf(r, "discount");
  f.addamt = amountOf(r, "addamt");
  f.labour = amountOf(r, "labour");
  f.cramt2 = amountOf(r, "cramt2");
  f.crcode = r.trimmed("crcode");
  f.disc = amountOf(r, "disc");
  f.exduty = amountOf(r, "exduty");
  f.frtamt = amountOf(r, "frtamt");
  f.frtpaid = amountOf(r, "frtpaid");
  f.recno = decimalOf(r, "recno");
  f.f_mtpt = r.trimmed("f_mtpt");
  f.grno = r.trimmed("grno");
  f.grdt = r.date("grdt");
  f.remark = r.trimmed("remark");
  f.remarkb = r.trimmed("remarkb");
  f.cases = decimalOf(r, "cases");
  return f;
}

// The header fields the run reads besides the footer.
struct StoredHeader {
  // `bn` is taken with `text`, not trimmed like its neighbours: an SCR number is right-aligned in
  // ten characters, so 12 is eight blanks and "12", and the copies on lines and summary rows must
  // keep that form.
  std::uint32_t recno = 0;
  std::string bn, date, f_mbook, f_mas, f_magt;
  Decimal slno;
};

// `header` is set exactly when `input.exists` is true, so test `exists` before dereferencing it.
struct Loaded {
  NoteInput input;
  std::optional<StoredHeader> header;
};

// Settings and categories are filled before the key is looked at, so a blank or unknown key still
// returns them, with `exists` false and no lines.
Loaded load(Session& session, const inv::DocumentContext& ctx, std::string_view unq) {
  Loaded out;
  NoteInput& in = out.input;
  in.book = ctx.kind;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  in.gstApply = g.GSTAPPLY;
  in.gstDate = g.GSTDATE;
  in.busstype = static_cast<int>(g.BUSSTYPE);
  {
    Table& stc = openTable(session, "stc");
    KeepPlace keep(stc);
    stc.setOrder("");
    for (stc.goTop(); !stc.eof(); stc.skip()) {
      const Record r = stc.record();
      // The reading order does not matter, since the computation sorts its categories by code.
      in.categories.push_back({r.trimmed("code"), decimalOf(r, "strate"), decimalOf(r, "scst")});
    }
  }
  const std::string key(engine::trim(unq));
  Table& h = openTable(session, ctx.invflh);
  Table& l = openTable(session, ctx.invfll);
  if (key.empty()) return out;  // a note not yet saved: a blank key matches nothing
  {
    KeepPlace keep(h);
    const auto rows = recordsWith(h, "unq", key, [](const Record&) { return true; });
    if (rows.empty()) return out;
    // Should several headers share the key, the first one found is used.
    h.go(rows.front());
    const Record r = h.record();
    StoredHeader s;
    s.recno = r.recno();
    s.bn = r.text("bn");
    s.date = r.trimmed("date");
    s.f_mbook = r.trimmed("f_mbook");
    s.f_mas = r.trimmed("f_mas");
    s.f_magt = r.trimmed("f_magt");
    s.slno = decimalOf(r, "slno");
    in.exists = true;
    in.crdtype = static_cast<int>(r.number("crdtype"));
    in.date = s.date;
    in.billamt = amountOf(r, "billamt");
    in.footer = readFooter(r);
    out.header = s;
  }
  // If `mas` is not open or lacks the party, the flag stays false and GST is split within the
  // state: 18 percent on 1000.00 gives SGST 90.00 and CGST 90.00, not IGST 180.00.
  if (Table* mas = session.workspace().byAlias("mas")) {
    KeepPlace keep(*mas);
    posting::detail::eachWith(*mas, "code", out.header->f_mas, [&](const Record& r) {
      in.partyOutOfState = r.logical("outofstat");
      return false;
    });
  }
  for (std::uint32_t recno : rowsOf(l, key)) {
    KeepPlace keep(l);
    l.go(recno);
    in.lines.push_back(readLine(l.record()));
  }
  return out;
}

// Each computation stores its own set of fields: `taxon` is written for supplier returns alone,
// and the kinds that carry no CST write `cstamt` as zero so that no older value stays on the line.
Values lineFigures(const NoteFigures& x, const NoteLine& l) {
  switch (x.computation) {
    case NoteComputation::PartyReturn:
    case NoteComputation::PartyAdjustment:
      return {{"lstamt", money(l.lstamt)},   {"sgstamt", money(l.sgstamt)}, {"cgstamt", money(l.cgstamt)},
              {"igstamt", money(l.igstamt)}, {"scstamt", money(l.scstamt)}, {"scst", exact(l.scst)},
              {"strate", exact(l.strate)},   {"cstamt", money(Amount())}};
    case NoteComputation::SupplierReturn:
      return {{"lstamt", money(l.lstamt)},   {"taxon", money(l.taxon)},     {"cstamt", money(l.cstamt)},
              {"sgstamt", money(l.sgstamt)}, {"cgstamt", money(l.cgstamt)}, {"igstamt", money(l.igstamt)}};
    case NoteComputation::SupplierAdjustment:
      return {{"lstamt", money(l.lstamt)},   {"sgstamt", money(l.sgstamt)}, {"cgstamt", money(l.cgstamt)},
              {"igstamt", money(l.igstamt)}, {"scstamt", money(l.scstamt)}, {"scst", exact(l.scst)},
              {"cstamt", money(Amount())}};
    case NoteComputation::None: break;
  }
  return {};
}

// Works on the footer that `computeNote` has adjusted, not on the caller's, so an empty SCR L.R.
// date is stored as the note date. `netamt` already includes `roamt`; `taxBox` and `totqty` are
// for display and are not stored here.
Values headerFigures(const inv::DocumentContext& ctx, const NoteFigures& x) {
  const NoteFooter& f = x.footer;
  Values v = {{"amt", money(x.amt)},         {"lstamt", money(x.lstamt)},   {"cstamt", money(x.cstamt)},
              {"roamt", money(x.roamt)},     {"netamt", money(x.netamt)},   {"addamt", money(f.addamt)},
              {"less", money(f.less)},       {"f_mtpt", f.f_mtpt},          {"cases", exact(f.cases)},
              {"grno", f.grno},              {"grdt", Value::date(f.grdt)}, {"remark", f.remark},
              {"remarkb", f.remarkb}};
  if (ctx.kind == inv::DocumentKind::SCR) {
    // From `disc` to `bnd` the SCR header gets zeros, which replace whatever those fields held
    // before.
    const Values more = {{"scstamt", money(x.scstamt)},   {"schamt", money(x.schamt)},
                         {"tdiscamt", money(x.tdiscamt)}, {"discount", money(f.discount)},
                         {"labour", money(f.labour)},     {"cramt2", money(f.cramt2)},
                         {"crcode", f.crcode},            {"disc", money(Amount())},
                         {"incdamt", money(Amount())},    {"octamt", money(Amount())},
                         {"discp", money(Amount())},      {"disct", money(Amount())},
                         {"acost", money(Amount())},      {"pcost", money(Amount())},
                         {"bnd", money(Amount())}};
    v.insert(v.end(), more.begin(), more.end());
  } else {
    const Values more = {{"disc", money(f.disc)},     {"exduty", money(f.exduty)}, {"frtamt", money(f.frtamt)},
                         {"recno", exact(f.recno)},   {"frtpaid", money(f.frtpaid)}};
    v.insert(v.end(), more.begin(), more.end());
  }
  return v;
}

void deleteRowsOf(Table& t, std::string_view unq) {
  KeepPlace keep(t);
  for (std::uint32_t recno : rowsOf(t, unq)) {
    t.go(recno);
    t.deleteRecord();
  }
}

}  // namespace

// Takes no lock, so the result is a snapshot that another seat may outdate; `notecalc` reads the
// note again under its locks.
NoteInput loadNote(Session& session, const inv::DocumentContext& context, std::string_view unq) {
  return load(session, context, unq).input;
}

// An empty `postingRefusal` in the result means that nothing was refused, which includes a note
// that is not stored. After a refused posting `figures` still holds the computed values, although
// the rows were rolled back.
NoteRun notecalc(Session& session, const inv::DocumentContext& ctx, std::string_view unq, const NoteFooter& footer,
                 const inv::PostingHandOff& post, bool showRefusal) {
  const std::string key(engine::trim(unq));
  const std::string branch = session.globals().branchcode;
  const std::string book(inv::kindCode(ctx.kind));
  NoteRun run;
  // The run writes the note's figures and posting: the user needs the add
  // or the edit right of the book's menu id.
  const std::string menuid(engine::trim(ctx.menuid1).empty() ? noteMenuId(ctx.kind) : engine::trim(ctx.menuid1));
  // This refusal comes before any lock or write: the note is not marked unposted, and
  // `showRefusal` is not consulted.
  if (!data::getrights(session, data::companyGlobals(session).usercd, menuid, "1346")) {
    run.postingRefusal = kNotAuthorized;
    return run;
  }
  {
    // The block bounds the locks: they must be gone before the message below, or a seat waiting on
    // an open box would hold up the others.
    Table& h = openTable(session, ctx.invflh);
    engine::Unit unit(h);
    Table& l = openTable(session, ctx.invfll);
    Table& ld = openTable(session, ctx.invflld);
    Table& h2 = openTable(session, ctx.invflh2);
    KeepPlace keepH(h), keepL(l), keepLd(ld), keepH2(h2);
    // The lock order of every totals run, so two seats never deadlock.
    TableLock lockH(session, h);
    TableLock lockL(session, l);
    TableLock lockLd(session, ld);
    TableLock lockH2(session, h2);

    // Read after the locks are held, so the figures rest on the same rows that are written below.
    Loaded loaded = load(session, ctx, key);
    loaded.input.footer = footer;
    if (!loaded.input.exists) return run;  // nothing stored: nothing written or posted
    NoteFigures& x = run.figures;
    x = computeNote(loaded.input);
    const StoredHeader& hd = *loaded.header;

    // A kind outside 1 to 5 leaves lines, header and summary rows as stored, yet the posting below
    // still runs.
    if (x.computed()) {
      for (const NoteLine& line : x.lines) {
        l.go(line.recno);
        l.replace(lineFigures(x, line));
      }
      h.go(hd.recno);
      h.replace(headerFigures(ctx, x));

      // The summary is rebuilt, not updated: if a note loses its last "F" line, an update by
      // category would leave the old "F" row behind for posting to find.
      deleteRowsOf(h2, key);
      for (const NoteCategoryTotals& c : x.summary) {
        // `taxon` and the `tsale` or `tpur` amount are different figures: an SCR "F" category
        // worth 200.00 has `tsale` 200.00 and `taxon` 0.
        Values row = {{"unq", key},
                      {"f_mstcat", c.code},
                      {"bn", hd.bn},
                      {"date", hd.date},
                      {"f_mbrnch", branch},
                      {"taxon", money(c.tstamton)},
                      {"lstamt", money(c.tstamt)},
                      {"sgstamt", money(c.sgstamt)},
                      {"cgstamt", money(c.cgstamt)},
                      {"igstamt", money(c.igstamt)},
                      // The VAT-era posting of a return takes each
                      // category's cess or surcharge from its row.
                      {"cessamt", money(c.scstamt)}};
        if (ctx.kind == inv::DocumentKind::SCR) {
          row.emplace_back("tsale", money(c.tamt));
          row.emplace_back("f_mbook", hd.f_mbook);
        } else {
          row.emplace_back("tpur", money(c.tamt));
        }
        h2.appendRecord(row);
      }

      // Lines and their detail rows repeat these header fields; copying them on each computed run
      // brings them back in step after the header's date, party or number was edited.
      Values copy = {{"bn", hd.bn},       {"date", hd.date},     {"f_mbook", hd.f_mbook},
                     {"f_mas", hd.f_mas}, {"f_magt", hd.f_magt}, {"f_mbrnch", branch}};
      if (ctx.kind == inv::DocumentKind::PCR) copy.emplace_back("slno", exact(hd.slno));
      for (const NoteLine& line : x.lines) {
        l.go(line.recno);
        l.replace(copy);
      }
      for (std::uint32_t recno : rowsOf(ld, key)) {
        ld.go(recno);
        ld.replace(copy);
      }
    }
    // Runs inside the unit and under the locks, so it sees the new figures and a refusal undoes
    // them along with its own writes. Without a hand-off the refusal stays empty and the figures
    // are committed.
    if (post) run.postingRefusal = post(session, ctx, book, key);
    if (run.postingRefusal.empty()) unit.commit();
    else unit.rollback();
  }
  if (!run.postingRefusal.empty()) {
    // Must follow the rollback: set inside the unit, the mark would be undone with everything
    // else.
    posting::markUnposted(session, ctx, key);
    if (showRefusal) session.ui().message(run.postingRefusal, "ORV:Error", MsgIcon::Stop);
  }
  return run;
}

}  // namespace orv::programs::notes
