/*
 * Prints the sales or purchase register by serial number in two layouts: 13 columns for style four
 * and 20 for the other. A line with serial rows gives one row per serial; a line without any gives
 * one row in the 20-column layout and none in style four. gatherRegister collects documents, lines
 * and serials, a first pass works out how many documents can reach the workbook so that only their
 * texts are read, and a second pass writes the rows. Both passes must apply the same rule for
 * which rows a line gives.
 */
#include "programs/registers/serial_registers.h"

#include <algorithm>
#include <span>
#include <unordered_map>

#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/registers/register_frame.h"
#include "programs/registers/registers.h"
#include "programs/vat/bill_reports.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::registers {

using engine::Value;

namespace {


// Only the letters a to z change; every other byte, including those of accented letters, is kept.
std::string capitals(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// A line amount for one unit: the amount over the line's quantity; no
// figure for a line of no quantity.
Value perUnit(const Amount& a, const Decimal& qty) {
  if (qty.isZero()) return Value();
  // The paise are taken as a decimal of scale 2, so 100.00 is 10000 units; over a quantity of 4 it
  // gives 25.00.
  return number(Amount::quotient(Decimal(a.paise(), 2), qty));
}

}  // namespace

std::string quantityText(const Decimal& qty, int qtyDecimal) {
  const Decimal whole = qty.rounded(0);
  if (whole == qty) return whole.text();
  // A setting outside 1 to 5 falls back to five places, so 2.5 at a setting of 0 shows as
  // "2.50000".
  const int places = qtyDecimal >= 1 && qtyDecimal <= 5 ? qtyDecimal : 5;
  const Decimal shown = qty.rounded(places);
  // Exactly `places` decimals.
  std::string text = Decimal(shown.units(), shown.scale()).text();
  const std::size_t point = text.find('.');
  const std::size_t have = point == std::string::npos ? 0 : text.size() - point - 1;
  if (point == std::string::npos) text += '.';
  // The min keeps the unsigned subtraction from wrapping if the text already has more decimals
  // than wanted.
  text.append(static_cast<std::size_t>(places) - std::min<std::size_t>(have, static_cast<std::size_t>(places)), '0');
  return text;
}

SerialRun printSerialRegister(Session& session, report::xmlobj& x, const SerialOptions& o, long lastRow) {
  const bool four = o.style == SerialStyle::Four;
  const bool units = four || o.busstype == 4 || o.busstype == 1;  // style 3 takes serial rows only then
  RegisterRequest q;
  q.side = o.sales ? Side::Sales : Side::Purchases;
  q.from = o.from;
  q.to = o.to;
  // "Book Wise" without a book taken: no prefix, so no document.
  if (o.bookWise) {
    if (!engine::trim(o.book).empty()) q.books = {trimmed(o.book)};
  } else {
    q.books = bookPrefixes(o.sales ? BookSet::SalesRegister : BookSet::PurchaseRegister);
  }
  q.billFields = false;
  q.lines = true;
  // Every serial of a line is needed here, not just the first, because each one becomes a row.
  q.allSerials = units;
  RegisterGather g = gatherRegister(session, q);
  const vat::LineScan& scan = g.scan;

  // The rows each document gives, so that only the documents that reach the
  // workbook have their texts read.
  const long room = std::max<long>(lastRow, 0);
  // Number of leading documents whose texts must be read. With room for 5 rows and documents of 3,
  // 0 and 4 rows, the count reaches 7 at the third document, so `printed` is 3. Headings are not
  // counted, so the estimate can be too high but not too low.
  std::size_t printed = 0;
  {
    long rows = 0;
    for (std::size_t i = 0; i < scan.docs.size() && rows < room; ++i) {
      const vat::RegisterDoc& d = scan.docs[i];
      long own = 0;
      for (std::size_t k = 0; k < d.lineCount; ++k) {
        const std::size_t place = d.firstLine + k;
        const long serials = units ? static_cast<long>(g.serialsOf(place).size()) : 0;
        // The same choice as in the writing loop below: one row per serial, and for a line without
        // serials one row, or none in style four. If the two differ, rows could be written for
        // bills whose texts were never read.
        own += serials > 0 ? serials : (four ? 0 : 1);
      }
      rows += own;
      if (own > 0) printed = i + 1;
    }
  }
  readBillFields(session, g, printed);
  const AccountMore accounts = accountMore(session);

  const long n = four ? 13 : 20;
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
  // Only the fields that registerTitle reads are filled in.
  RegisterOptions titled;
  titled.sales = o.sales;
  titled.bookWise = o.bookWise;
  titled.bookName = o.bookName;
  r.hdng = registerTitle(titled);
  r.hdng1.clear();
  r.hdng2 = periodText(o.from, o.to);
  const std::string serialHeading =
      o.busstype == 4 ? "CHESSIS NO" : (o.busstype == 2 || o.busstype == 3) ? "BATCH NO" : "SERIAL NO";
  const std::vector<std::string> headings =
      four ? std::vector<std::string>{"S.NO",       "INV.NO",   "INV DATE", "MAKE",   "MODEL",  serialHeading,
                                      "QTY",        "CUSTOMER", "ADDRESS",  "CITY",   "MOBILE", "REF.",
                                      "NET.AMOUNT"}
           : std::vector<std::string>{"S.NO",     "INV.NO",   "CHNO",    "INV DATE",      "INV.TYPE",
                                      "MAKE",     "MODEL",    serialHeading, "PDI NO",    "QTY",
                                      "CUSTOMER", "ADDRESS",  "CITY",    "MOBILE",        "VAT PAID RATE",
                                      "RATE",     "VAT",      "VAT%",    "SCHEME",        "DISCOUNT"};
  widths(r, four ? std::vector<long>{60, 60, 60, 60, 50, 100, 100, 100, 80, 80, 150, 150, 150}
                 : std::vector<long>{60, 60, 60, 60, 50, 100, 100, 100, 80, 80,
                                     150, 150, 150, 100, 80, 80, 80, 80, 80, 80});
  for (long i = 1; i <= n; ++i) r.colhdng1[i] = headings[static_cast<std::size_t>(i - 1)];
  x.pg_head();
  r.xmlrows1.clear();

  SerialRun run;
  for (std::size_t i = 0; i < scan.docs.size(); ++i) {
    const vat::RegisterDoc& d = scan.docs[i];
    ++run.docs;
    // The running total counts every document taken, whether or not it
    // gives a row.
    run.net += d.header(o.sales ? vat::DocAmount::netamt : vat::DocAmount::billamt);
    // A document without lines gives no row, but its amount is already in the running total.
    if (d.lineCount == 0) continue;
    const BillMore& more = g.bills[i];
    // A cash sale takes name, address, city and phone from the bill itself; credit sales and all
    // purchases take them from the party's account.
    const bool cash = o.sales && more.cscr == 2;
    const vat::RegisterParty& party = scan.party(d.party);
    const AccountFields& pm = accounts.of(d.party);
    const std::string billNo = o.sales ? vat::seriesBillNo(g.seriesOf(d.book), std::string(d.bn)) : trimmed(d.bn);

    // Writes one row, for a single serial when `unit` is given and for the whole line when it is
    // null. Rows past the limit are only counted, before the serial number advances, so S.NO runs
    // from 1 without gaps.
    auto row = [&](const vat::RegisterLine& l, const LineMoreFields& m, const SerialRow* unit) {
      if (r.lastaddrow > lastRow) {
        ++run.leftOut;
        return;
      }
      ++run.rows;
      r.xmlrow1.clear();
      r.xmlrows1.clear();
      r.xmlrow1[1] = Value(static_cast<double>(run.rows));
      r.xmlrows1[1] = "Str_Arn-9";
      r.xmlrow1[2] = Value(billNo);
      // An unknown make gives an empty text. The conditional yields a temporary string, which the
      // reference keeps alive until the end of the row.
      const std::string& make = scan.makes.count(m.make) ? scan.makes.at(m.make) : std::string();
      const std::string& model = scan.product(l.product).name;
      const bool asUnit = unit != nullptr;
      const std::string makeText = asUnit ? capitals(make) : properCase(make);
      const std::string modelText = asUnit ? capitals(model) : properCase(model);
      const std::string serial = asUnit ? g.batchText(unit->batch) : std::string();
      // A serial row shows the serial's own quantity, a plain row that of the line.
      const std::string qty = quantityText(asUnit ? unit->qty : l.qty, o.qtyDecimal);
      const std::string name = cash ? more.name : party.name;
      const std::string add = cash ? more.add : pm.add1;
      const std::string city = cash ? more.city : party.city;
      if (four) {
        r.xmlrow1[3] = Value(c8toc8(d.date));
        r.xmlrow1[4] = Value(makeText);
        r.xmlrow1[5] = Value(modelText);
        r.xmlrow1[6] = Value(serial);
        r.xmlrow1[7] = Value(qty);
        r.xmlrow1[8] = Value(name);
        r.xmlrow1[9] = Value(add);
        r.xmlrow1[10] = Value(city);
        r.xmlrow1[11] = Value(cash ? more.phone : joined({pm.phone1, pm.phone2}));
        r.xmlrow1[12] = Value(cash ? std::string() : pm.reference);
        // This is the running total up to and including this document, not the document's own
        // amount. After bills of 100 and 250, each row of the second shows 350.
        r.xmlrow1[13] = number(run.net);
      } else {
        // CHNO comes from a different bill field on each side: psno for sales, refno for
        // purchases.
        r.xmlrow1[3] = Value(o.sales ? more.psno : more.refno);
        r.xmlrow1[4] = Value(c8toc8(d.date));
        r.xmlrow1[5] = Value(more.cscr == 2 ? "Cash" : "Credit");
        r.xmlrow1[6] = Value(makeText);
        r.xmlrow1[7] = Value(modelText);
        if (asUnit) {
          r.xmlrow1[8] = Value(serial);
          auto pdi = g.pdinos.find(unit->batch);
          // A serial without a stored number shows 0.
          const std::int64_t pdino =
              pdi == g.pdinos.end() ? 0 : Decimal::ofStored(pdi->second).rounded(0).units();
          r.xmlrow1[9] = Value(std::to_string(pdino));
        } else {
          // The line's own record at its stored width, then a full stop.
          std::string own = m.batch == 0 ? std::string() : g.batchText(m.batch);
          // A four-character record is filled up to 30, so the stop stands at position 31; a line
          // without a record shows the stop alone.
          if (!own.empty()) own.resize(std::max<std::size_t>(own.size(), 30), ' ');
          r.xmlrow1[8] = Value(own + ".");
        }
        r.xmlrow1[10] = Value(qty);
        r.xmlrow1[11] = Value(name);
        r.xmlrow1[12] = Value(add);
        r.xmlrow1[13] = Value(city);
        r.xmlrow1[14] = Value(cash ? more.phone : pm.phone1);
        r.xmlrow1[15] = number(m.netrate);
        r.xmlrow1[16] = number(l.rate);
        // The line's VAT is shared over its units, so a line of 4 with VAT of 100.00 shows 25.00
        // on each serial row. The divisor is the line's quantity, not the serial's. SCHEME and
        // DISCOUNT are shared the same way, while the rate columns are shown as they are.
        r.xmlrow1[17] = asUnit ? perUnit(l.lstamt, l.qty) : number(l.lstamt);
        r.xmlrow1[18] = number(m.taxRate);
        r.xmlrow1[19] = asUnit ? perUnit(m.schamt, l.qty) : number(m.schamt);
        r.xmlrow1[20] = asUnit ? perUnit(m.tdiscamt, l.qty) : number(m.tdiscamt);
      }
      r.nolnprint = 1;
      x.pg_line();
    };

    const std::span<const vat::RegisterLine> lines = scan.linesOf(d);
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const std::size_t place = d.firstLine + k;
      // An empty span stands for "no serial rows wanted", so such lines take the same path as
      // lines that have none.
      const std::span<const SerialRow> serials = units ? g.serialsOf(place) : std::span<const SerialRow>();
      if (serials.empty()) {
        if (!four) row(lines[k], g.lines[place], nullptr);
        continue;
      }
      for (const SerialRow& s : serials) row(lines[k], g.lines[place], &s);
    }
  }
  closeAtLimit(session, x, lastRow, run.leftOut);
  // The closing row carries no figures, so the cells and styles of the last data row are cleared
  // before it is written.
  r.xmlrow1.clear();
  r.xmlrows1.clear();
  r.colhdngs1.clear();
  r.nolnprint = 1;
  x.pg_ftline();
  return run;
}

}  // namespace orv::programs::registers
