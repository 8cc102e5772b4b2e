/*
 * Prints the sales or purchase register, with optional product lines and day totals, and the GST
 * sales register of one row per bill. Both take the same path: a request is filled, gatherRegister
 * collects the documents, readBillFields adds the texts of as many bills as could fit, the page is
 * set up, and one loop fills r.xmlrow1 and sends it with pg_line. Sums are taken before the row
 * limit is tested, so the total rows also cover bills that were not written. The title, column
 * width and row limit helpers also serve the serial register.
 */
#include <algorithm>
#include <span>

#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/registers/registers.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::registers {

using engine::Value;

namespace {


}  // namespace

// Entry (i, 1) takes the column number and entry (i, 2) its width, both as text: for widths {50,
// 45} column 2 gets "2" and "45". Columns past the end of `w` are left as they were, so the caller
// passes one width per printed column.
void widths(report::ReportState& r, const std::vector<long>& w) {
  for (std::size_t i = 0; i < w.size(); ++i) {
    r.colidx(static_cast<long>(i + 1), 1) = Value(std::to_string(i + 1));
    r.colidx(static_cast<long>(i + 1), 2) = Value(std::to_string(w[i]));
  }
}

// Call it after the last data row and before the total row. The note goes directly into the next
// free row, which may lie past lastRow, because this one line is not held to the limit.
void closeAtLimit(Session& session, report::xmlobj& x, long lastRow, long leftOut) {
  if (leftOut <= 0) return;
  const std::string note = report::rowLimitText(lastRow, leftOut);
  x.setvalue(x.state().lastaddrow, 1, Value(note));
  // setvalue only fills a cell, so the position is moved on here to keep the total row from
  // landing on the note.
  x.newline();
  session.ui().message(note, "ORV:Report", MsgIcon::Exclamation);
}

std::string registerTitle(const RegisterOptions& o) {
  return std::string(o.sales ? "SALES REGISTER " : "PURCHASE REGISTER ") +
         (o.bookWise ? trimmed(o.bookName) : std::string("All Books"));
}

// With "Book Wise" the chosen book alone decides and the order number is ignored; while no book is
// chosen no bill is taken. Otherwise the book must belong to the set of the register's side.
bool registerTakes(const RegisterOptions& o, std::string_view book, std::string_view ordno) {
  const std::string_view b = engine::trim(book);
  if (o.bookWise) return !engine::trim(o.book).empty() && b == engine::trim(o.book);
  if (!inBookSet(b, o.sales ? BookSet::SalesRegister : BookSet::PurchaseRegister)) return false;
  // "Reg.No." compared as a value, trailing blanks aside.
  const std::string_view reg = engine::trim(o.regNo);
  // Text is compared, not numbers: a wanted "45" matches a stored "45  " but neither "045" nor "
  // 45", since only the stored number's trailing blanks are dropped. Purchases pass whatever the
  // order number is.
  return !o.sales || reg.empty() || engine::trimRight(ordno) == reg;
}

RegisterRun printRegister(Session& session, report::xmlobj& x, const RegisterOptions& o, long lastRow) {
  RegisterRequest q;
  q.side = o.sales ? Side::Sales : Side::Purchases;
  q.from = o.from;
  q.to = o.to;
  // No book taken yet with "Book Wise": no prefix, so no bill.
  if (o.bookWise) {
    if (!engine::trim(o.book).empty()) q.books = {trimmed(o.book)};
  } else {
    q.books = bookPrefixes(o.sales ? BookSet::SalesRegister : BookSet::PurchaseRegister);
  }
  // The order number filters only the sales register of all books; without
  // it the bills' texts are read for the bills the row limit lets through.
  const bool byRegNo = o.sales && !o.bookWise && !engine::trim(o.regNo).empty();
  // The filter needs the order number while bills are being gathered, so the bill fields are
  // requested up front only in that case.
  q.billFields = byRegNo;
  if (byRegNo)
    q.take = [&o](std::string_view book, const BillMore& more) { return registerTakes(o, book, more.ordno); };
  q.lines = o.details;
  // Serial rows are wanted only for these two business types; for the others the serial column
  // shows the line's own batch.
  q.serials = o.details && (o.busstype == 4 || o.busstype == 1);
  RegisterGather g = gatherRegister(session, q);
  // A bill takes at least one row, so no more than lastRow bills can be written and need their
  // texts. The max keeps a negative limit from turning into a huge unsigned count.
  readBillFields(session, g, static_cast<std::size_t>(std::max<long>(lastRow, 0)));

  // The first seven columns are the same with and without details, so the short form uses the
  // leading part of the same headings and widths.
  const long n = o.details ? 18 : 7;
  x.nocolums = n;
  x.colhdngrows = 1;
  x.pgorient = o.details ? "Landscape" : "Portrait";
  x.pagelmt = o.details ? 33 : 52;
  x.sh = 7;
  x.pagetitle_f = 1;
  x.pagetitle_t = 7;
  x.autofit = false;
  x.pg_varclear();
  report::ReportState& r = x.state();
  r.hdng = registerTitle(o);
  r.hdng1.clear();
  r.hdng2 = periodText(o.from, o.to);
  const std::string serialHeading =
      o.busstype == 4 ? "CHESSIS NO" : (o.busstype == 2 || o.busstype == 3) ? "BATCH NO" : "SERIAL NO";
  const std::vector<std::string> headings = {"INV. NO", "INV. DATE", "NAME",   "CITY",   "NET AMOUNT", "INV.TYPE",
                                             "CH.NO.",  "PRODUCT",   "PACK",   "UNIT",   "QTY",        "FGO",
                                             "RATE",    serialHeading, "AMOUNT", "SCHEME", "VAT ON AMT", "VAT"};
  const std::vector<long> w = {50, 45, 150, 80, 70, 40, 80, 120, 40, 35, 60, 40, 45, 80, 65, 65, 65, 65};
  widths(r, std::vector<long>(w.begin(), w.begin() + n));
  for (long i = 1; i <= n; ++i) r.colhdng1[i] = headings[static_cast<std::size_t>(i - 1)];
  x.pg_head();
  r.xmlrows1.clear();

  RegisterRun run;
  Amount dayAmount, dayLines;
  // Writes the day's sums under the NET AMOUNT and AMOUNT columns and starts the next day at zero.
  // The cell styles are cleared again afterwards so that the following bill rows do not carry
  // them.
  auto dayTotal = [&] {
    r.xmlrow1.clear();
    r.xmlrows1.clear();
    r.xmlrow1[5] = number(dayAmount);
    r.xmlrows1[5] = "No_Colh1";
    if (o.details) {
      r.xmlrow1[15] = number(dayLines);
      r.xmlrows1[15] = "No_Colh1";
    }
    r.nolnprint = 1;
    x.pg_line();
    r.xmlrows1.clear();
    x.newline();
    dayAmount = dayLines = Amount();
  };
  // Writes the row now held in r.xmlrow1, or only counts it once the next free row lies past the
  // limit. With a limit of 100, row 100 is still written. Nothing moves the position after that,
  // so the rows left out are always the tail of the list.
  auto line = [&] {
    if (r.lastaddrow > lastRow) {
      ++run.leftOut;
      return;
    }
    r.nolnprint = 1;
    x.pg_line();
    ++run.rows;
  };

  const vat::LineScan& scan = g.scan;
  for (std::size_t i = 0; i < scan.docs.size(); ++i) {
    const vat::RegisterDoc& d = scan.docs[i];
    // The gathered bills stand in the same order as the scanned documents, so one index serves
    // both.
    const BillMore& more = g.bills[i];
    const Amount amount = d.header(o.sales ? vat::DocAmount::netamt : vat::DocAmount::billamt);
    run.total += amount;
    dayAmount += amount;
    ++run.bills;
    const vat::RegisterParty& party = scan.party(d.party);
    const std::string billNo =
        o.sales ? vat::seriesBillNo(g.seriesOf(d.book), std::string(d.bn)) : trimmed(d.bn);
    // The columns that "Repeat Primary Bill Info." repeats on later lines. NET AMOUNT, INV.TYPE
    // and CH.NO. are not among them, so a bill's net amount appears once however many lines it
    // has.
    auto primary = [&] {
      r.xmlrow1[1] = Value(billNo);
      r.xmlrow1[2] = Value(c8toc8(d.date));
      r.xmlrow1[3] = Value(o.sales ? more.name : party.name);
      r.xmlrow1[4] = Value(o.sales ? more.city : party.city);
    };
    const std::span<const vat::RegisterLine> lines = scan.linesOf(d);
    r.xmlrow1.clear();
    primary();
    r.xmlrow1[5] = number(amount);
    r.xmlrow1[6] = Value(more.cscr == 2 ? "Cash" : "Credit");
    r.xmlrow1[7] = Value(!o.sales || o.busstype == 4 ? more.refno : more.psno);
    // A bill without lines still gets its one row in the detailed register, with the product
    // columns blank.
    if (!o.details || lines.empty()) {
      line();
    } else {
      for (std::size_t k = 0; k < lines.size(); ++k) {
        // Position of the line in the whole scan, which also indexes g.lines and g.firstSerial: a
        // document whose firstLine is 10 finds its third line (k = 2) at 12.
        const std::size_t place = d.firstLine + k;
        const vat::RegisterLine& l = lines[k];
        const LineMoreFields& m = g.lines[place];
        // The first line shares the row already filled with the bill's own cells; later lines
        // start from an empty row.
        if (k > 0) {
          r.xmlrow1.clear();
          if (o.repeatInfo) primary();
        }
        r.xmlrow1[8] = Value(properCase(scan.product(l.product).name));
        r.xmlrow1[9] = Value(properCase(g.packName(m.pack)));
        r.xmlrow1[10] = Value(properCase(g.unitName(m.unit)));
        r.xmlrow1[11] = number(l.qty);
        r.xmlrow1[12] = number(m.qtyf);
        r.xmlrow1[13] = number(l.rate);
        // A code of 0 means there is no serial or batch, and the cell stays blank. Only the first
        // serial of a line is shown here.
        const vat::Code serial = q.serials ? g.firstSerial[place] : m.batch;
        r.xmlrow1[14] = Value(serial == 0 ? std::string() : g.batchText(serial));
        r.xmlrow1[15] = number(l.amt);
        r.xmlrow1[16] = number(m.schamt + m.tdiscamt);
        r.xmlrow1[17] = number(m.taxon);
        r.xmlrow1[18] = number(l.lstamt);
        // Added before line() tests the limit, so lines left out of the workbook still count in
        // the totals.
        run.linesTotal += l.amt;
        dayLines += l.amt;
        ++run.lines;
        line();
      }
      // One blank row separates the bills of the detailed register, as long as the limit has not
      // been passed.
      if (r.lastaddrow <= lastRow) x.newline();
    }
    // A day ends where the next document has another date, which relies on the documents being
    // grouped by date.
    const bool lastOfDay = i + 1 == scan.docs.size() || scan.docs[i + 1].date != d.date;
    if (o.dayTotal && lastOfDay && r.lastaddrow <= lastRow) dayTotal();
    // The day's sums must also restart when no day total was written, because it was not asked for
    // or the limit was passed.
    if (lastOfDay) dayAmount = dayLines = Amount();
  }
  closeAtLimit(session, x, lastRow, run.leftOut);

  r.xmlrow1.clear();
  r.xmlrows1.clear();
  r.colhdngs1.clear();
  r.xmlrow1[5] = number(run.total);
  if (o.details) r.xmlrow1[15] = number(run.linesTotal);
  r.nolnprint = 1;
  x.pg_ftline();
  return run;
}

// ---- the GST sales register

GstRun printGstSalesRegister(Session& session, report::xmlobj& x, const std::string& from, const std::string& to,
                             const std::string& gstdate, long lastRow) {
  RegisterRequest q;
  q.side = Side::Sales;
  // The later of the two dates starts the list; yyyymmdd texts compare in date order. From
  // 20170601 with a GST start of 20170701 the list begins at 20170701.
  q.from = gstdate.empty() || from >= gstdate ? from : gstdate;
  q.to = to;
  q.books = bookPrefixes(BookSet::SalesRegister);
  q.lines = false;
  q.billFields = false;
  RegisterGather g = gatherRegister(session, q);
  readBillFields(session, g, static_cast<std::size_t>(std::max<long>(lastRow, 0)));
  const vat::LineScan& scan = g.scan;

  // The bills' GST from their summary rows, in one pass.
  struct Gst {
    Amount taxable, cgst, sgst, igst, cess;
  };
  // One entry per document, at the document's own index; a bill without summary rows keeps zeros.
  std::vector<Gst> gst(scan.docs.size());
  {
    // Maps a bill's key to its index, so the summary table is read once instead of being searched
    // for each bill.
    std::unordered_map<std::uint64_t, std::uint32_t> docOf;
    docOf.reserve(scan.docs.size() * 2);
    for (std::size_t i = 0; i < scan.docs.size(); ++i)
      docOf.try_emplace(vat::codeOf(std::string_view(scan.docs[i].unq)), static_cast<std::uint32_t>(i));
    engine::Table& s = vat::tables::whole(session, "twslh2");
    using vat::tables::amountOf;
    using vat::tables::fieldOf;
    const int fUnq = fieldOf(s, "unq"), fTaxon = fieldOf(s, "tsale"), fC = fieldOf(s, "cgstamt"),
              fS = fieldOf(s, "sgstamt"), fI = fieldOf(s, "igstamt"), fCess = fieldOf(s, "cessamt");
    // A bill may have several summary rows and they are added up: taxable values of 1000 and 500
    // give 1500. Rows of bills outside the list are passed over. The sums are shared and not
    // locked, so the callback must not run concurrently.
    engine::query::scanRecords(s, 1, [&](unsigned, const engine::Record& r) {
      auto it = docOf.find(vat::codeOf(r.raw(fUnq)));
      if (it == docOf.end()) return;
      Gst& t = gst[it->second];
      t.taxable += amountOf(r.raw(fTaxon));
      t.cgst += amountOf(r.raw(fC));
      t.sgst += amountOf(r.raw(fS));
      t.igst += amountOf(r.raw(fI));
      t.cess += amountOf(r.raw(fCess));
    });
  }
  std::unordered_map<std::string, std::string> gstinOf;  // party code -> GSTIN of the account master
  // Without an open account master, or one that has no such field, the map stays empty and the
  // GSTIN and place of supply columns are blank.
  if (engine::Table* mas = session.workspace().byAlias("mas"); mas != nullptr && mas->hasField("gstin")) {
    vat::tables::whole(session, "mas");
    const int fCode = vat::tables::fieldOf(*mas, "code"), fGstin = vat::tables::fieldOf(*mas, "gstin");
    engine::query::scanRecords(*mas, 1, [&](unsigned, const engine::Record& r) {
      // The first record of a party code wins if the code occurs twice.
      gstinOf.try_emplace(std::string(vat::tables::bare(r.raw(fCode))), vat::tables::textOf(r, fGstin));
    });
  }

  constexpr long n = 12;
  x.nocolums = n;
  x.colhdngrows = 1;
  x.pgorient = "Landscape";
  x.pagelmt = 33;
  x.sh = 7;
  x.pagetitle_f = 1;
  x.pagetitle_t = 7;
  x.autofit = false;
  x.pg_varclear();
  report::ReportState& r = x.state();
  r.hdng = "GST SALES REGISTER";
  r.hdng1.clear();
  // The period shows the start date actually used, which may be later than the one asked for.
  r.hdng2 = periodText(q.from, to);
  static const char* kHeadings[n] = {"INV. NO", "INV. DATE", "PARTY", "GSTIN", "PLACE OF SUPPLY", "TAXABLE",
                                     "CGST",    "SGST",      "IGST",  "CESS",  "NET AMOUNT",      "BOOK"};
  widths(r, {50, 45, 150, 90, 50, 70, 60, 60, 60, 50, 70, 40});
  for (long i = 1; i <= n; ++i) r.colhdng1[i] = kHeadings[i - 1];
  x.pg_head();
  r.xmlrows1.clear();

  GstRun run;
  for (std::size_t i = 0; i < scan.docs.size(); ++i) {
    const vat::RegisterDoc& d = scan.docs[i];
    const Gst& t = gst[i];
    const Amount net = d.header(vat::DocAmount::netamt);
    run.taxable += t.taxable;
    run.cgst += t.cgst;
    run.sgst += t.sgst;
    run.igst += t.igst;
    run.cess += t.cess;
    run.net += net;
    ++run.bills;
    // Unlike the sales and purchase register, this one counts whole bills as left out, since each
    // bill is one row. The sums above already include them.
    if (r.lastaddrow > lastRow) {
      ++run.leftOut;
      continue;
    }
    const BillMore& more = g.bills[i];
    auto known = gstinOf.find(std::string(d.party));
    const std::string gstin = known != gstinOf.end() && !known->second.empty() ? known->second : std::string();
    r.xmlrow1.clear();
    r.xmlrow1[1] = Value(vat::seriesBillNo(g.seriesOf(d.book), std::string(d.bn)));
    r.xmlrow1[2] = Value(c8toc(d.date));
    // The name written on the bill comes first; the party's name stands in when the bill has none.
    r.xmlrow1[3] = Value(more.name.empty() ? scan.party(d.party).name : more.name);
    r.xmlrow1[4] = Value(gstin);
    // The place of supply by the buyer's GSTIN: its state code.
    r.xmlrow1[5] = Value(gstin.size() >= 2 ? gstin.substr(0, 2) : std::string());
    r.xmlrow1[6] = number(t.taxable);
    r.xmlrow1[7] = number(t.cgst);
    r.xmlrow1[8] = number(t.sgst);
    r.xmlrow1[9] = number(t.igst);
    r.xmlrow1[10] = number(t.cess);
    r.xmlrow1[11] = number(net);
    r.xmlrow1[12] = Value(std::string(d.book));
    r.nolnprint = 1;
    x.pg_line();
  }
  closeAtLimit(session, x, lastRow, run.leftOut);
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  r.xmlrow1[3] = Value("Total");
  r.xmlrow1[6] = number(run.taxable);
  r.xmlrow1[7] = number(run.cgst);
  r.xmlrow1[8] = number(run.sgst);
  r.xmlrow1[9] = number(run.igst);
  r.xmlrow1[10] = number(run.cess);
  r.xmlrow1[11] = number(run.net);
  r.nolnprint = 1;
  x.pg_ftline();
  return run;
}

}  // namespace orv::programs::registers
