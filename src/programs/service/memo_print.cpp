/*
 * Prints a memo in two steps: readMemoPrint gathers company settings, header, party and lines into
 * a MemoPrintInput, and Layout turns that into workbook rows without reading the memo tables.
 * MemoPrintFields steers the reading, which lets two memo families share one layout. Layout writes
 * strictly downward: a cell goes to the workbook's last row and next() moves on to the following
 * one, so the order of calls is the order on paper. run() keeps the row count that decides the
 * page breaks, and printMemo joins the steps and shows the workbook.
 */
#include "programs/service/memo_print.h"

#include <algorithm>

#include "data/company_globals.h"
#include "data/menu_tree.h"
#include "engine/text.h"
#include "lib/date.h"
#include "lib/number_format.h"
#include "lib/words.h"
#include "programs/inv/document_rows.h"

namespace orv::programs::service {

namespace {

using engine::Table;
using engine::Value;
using inv::findRows;
using inv::optionalTable;

// The limit is tested before a line is written, never between a line and its serial row. A page
// holding 23 rows therefore still takes a line of two rows and ends at 25, which is why the last
// page is filled to 25 and not to 24.
constexpr int kLinesPerPage = 24;
constexpr int kRowsOnLastPage = 25;
// One width for each of the 14 columns set in run(); the array, `nocolums` and the loop that fills
// `colidx` must agree.
constexpr int kWidths[14] = {20, 15, 20, 50, 80, 80, 1, 15, 33, 40, 35, 47, 60, 10};

std::string field(const Table& t, const char* name) { return t.hasField(name) ? t.trimmed(name) : std::string(); }

// A field the header table lacks counts as a zero amount, so the footer can add and print it like
// the others.
Amount amountField(const Table& t, const char* name) {
  return t.hasField(name) ? Amount::ofStored(t.text(name)) : Amount();
}

// A master row's field by code; blank when any of them is missing.
std::string masterText(Session& session, std::string_view alias, std::string_view code, const char* name) {
  Table* t = optionalTable(session, alias);
  if (t == nullptr || !t->hasField(name) || engine::trim(code).empty()) return {};
  const auto rows = findRows(*t, "code", code);
  if (rows.empty()) return {};
  // The master table is left on the row found. Code that is walking the same table has to go back
  // to its own row afterwards.
  t->go(rows.front());
  return t->trimmed(name);
}

// A blank date stays blank on paper and is not handed to the date conversion.
std::string shownDate(const std::string& stored) { return engine::trim(stored).empty() ? "" : c8toc(stored); }

std::string leftTrimmed(const std::string& s) {
  const std::size_t at = s.find_first_not_of(' ');
  return at == std::string::npos ? std::string() : s.substr(at);
}
std::string rightTrimmed(const std::string& s) { return std::string(engine::trimRight(s)); }

// Holds references to the workbook and the memo, so both must outlive it; layMemoPrint builds it,
// runs it and drops it in one statement.
class Layout {
 public:
  Layout(report::xmlobj& x, const MemoPrintInput& m) : x_(x), m_(m) {}

  void run() {
    x_.nocolums = 14;
    x_.pagetitle_f = 1;
    x_.pagetitle_t = 1;
    x_.addpgbreak = true;
    x_.sh = 20;
    x_.pagelmt = 70;
    x_.ignorefooter = true;
    x_.fd.clear();
    x_.pg_varclear();
    for (int i = 0; i < 14; ++i) {
      // The column table counts from 1: its first entry is the column number and its second the
      // width, both handed over as text.
      x_.state().colidx(i + 1, 1) = Value(std::to_string(i + 1));
      x_.state().colidx(i + 1, 2) = Value(std::to_string(kWidths[i]));
    }
    // `count` is the rows used on the current page and starts again after a break; `serial`
    // numbers the lines through the whole memo.
    int page = 0, count = 0, serial = 0;
    for (const MemoPrintLine& line : m_.lines) {
      // The break waits until another line is there to print. A memo of 24 single-row lines stays
      // on one page, gets one empty row and the footer; a 25th line closes that page with "C/F"
      // and opens a second, which then gets 24 empty rows.
      if (count >= kLinesPerPage) {
        carriedForward();
        count = 0;
      }
      if (count == 0) {
        ++page;
        heading();
        // The "B/F" row is not added to `count`, so a later page has room for as many line rows as
        // the first.
        if (page >= 2) broughtForward();
      }
      lineRow(line, ++serial);
      ++count;
      if (line.serialRow) {
        serialRow(line);
        ++count;
      }
    }
    for (; count < kRowsOnLastPage; ++count) x_.newline();
    footer();
  }

 private:
  long row() { return x_.state().lastaddrow; }
  // A negative `merge` is passed on as an empty value, which keeps "no merge given" apart from a
  // merge of 0.
  void cell(long col, const Value& v, const char* style, int merge = -1, std::optional<Value> height = std::nullopt) {
    x_.setvalue(row(), col, v, style, merge < 0 ? Value() : Value(static_cast<double>(merge)), height);
  }
  void text(long col, const std::string& v, const char* style, int merge = -1) { cell(col, Value(v), style, merge); }
  void next() { x_.newline(); }

  // The bare next() calls and the two low rows (heights 7 and 5) set where each text falls. Adding
  // or dropping one moves everything below it on each page.
  void heading() {
    next(), next(), next();
    cell(1, Value(std::string()), "Str_Cell1", 4, Value(7.0));
    next();
    text(1, "MEMORANDOM FOR SERVICEING/REPLACEMENT ", "Str-Ar-B-C-12", 13);
    next();
    next();
    text(2, m_.compname, "Str_Ar-B-12", 4);
    next();
    text(2, data::properCase(std::string(engine::trim(m_.caddr)) + ", " + std::string(engine::trim(m_.caddr2))),
         "Str_Ar-N-10", 4);
    text(8, m_.number, "Str_Ar-B-10");
    text(12, shownDate(m_.date), "Str_Ar-B-10");
    next();
    text(2, data::properCase(std::string(engine::trim(m_.ccity))), "Str_Ar-N-10", 4);
    next();
    text(2, "Phone: " + leftTrimmed(m_.cphn1) + " [O] " + "Fax  : " + rightTrimmed(m_.cfax), "Str_Ar-N-10", 4);
    next();
    text(2, "TIN:" + m_.ctin, "Str_Ar-B-10", 4);
    text(8, m_.grno, "Str_Ar-N-10");
    text(12, shownDate(m_.grdt), "Str_Ar-B-10");
    next();
    next(), next();
    text(8, std::string(engine::trim(m_.transporter)), "Str_Ar-N-10");
    next();
    // The party block: a cash memo's own name and address, else the party's.
    const auto t = [](const std::string& s) { return std::string(engine::trim(s)); };
    text(2, m_.name, "Str_Ar-B-10");
    next();
    text(2, m_.add1, "Str_Ar-N-10");
    next();
    // The row is written for a cash memo too, with empty text, because the due date shares it and
    // the rows below must keep their place.
    text(2, m_.cash ? std::string() : m_.add2, "Str_Ar-N-10");
    text(8, shownDate(m_.duedate), "Str_Ar-B-10");
    next();
    text(2, m_.cash ? "CITY: " + m_.city + " " : "CITY: " + rightTrimmed(m_.city) + " " + m_.pin + " ",
         "Str_Ar-N-10");
    next();
    text(2, m_.cash ? std::string("PH:") : "PH:" + t(m_.phone1) + "," + t(m_.phone2), "Str_Ar-N-10");
    next();
    text(2, m_.cash ? std::string() : "TIN:" + t(m_.rstno), "Str_Ar-N-10");
    text(8, m_.cash ? "CASH" : "CREDIT", "Str_Ar-N-10");
    next();
    cell(1, Value(std::string()), "Str_Cell1", 4, Value(5.0));
    next();
    next(), next();
  }

  // Quantity and rate go in as numbers, the amount as ready text, so that a family without amounts
  // gets an empty cell and not a zero.
  void lineRow(const MemoPrintLine& l, int serial) {
    cell(3, Value(static_cast<double>(serial)), "Str_Ar-N-10");
    text(4, l.product, "Str_Ar-N-10", 2);
    text(9, l.tax, "Str_Ar-R-10");
    cell(10, Value(l.qty.toNumber()), "No_Cell2");
    cell(12, Value(l.rate.toNumber()), "No_Cell2");
    text(13, l.amount, "No_Cell2");
    next();
  }

  // The row is used up even when the serial text is empty, which keeps it in step with the extra
  // row run() counts.
  void serialRow(const MemoPrintLine& l) {
    text(4, l.serial.substr(0, std::min<std::size_t>(18, l.serial.size())), "Str_Ar-N-10", 1);
    next();
  }

  void carriedForward() {
    text(3, "Continued in next page..", "Str_Ar-R-10", 5);
    text(10, "C/F", "Str_Ar-R-10", 1);
    text(12, "", "No_Cell2");
    // The row is noted before next() moves on, so the page break is set at the "C/F" row and not
    // at the one after it.
    const long at = row();
    next();
    x_.rowbrk(at);
  }

  void broughtForward() {
    text(10, "B/F", "Str_Ar-R-10", 1);
    next();
  }

  void separator() {
    cell(1, Value(std::string()), "No_Cell10", 13, Value(6.0));
    next();
  }

  // Prints the amounts as stored in the header. Some cells add two or three of them, but the net
  // amount is not worked out again here, so the column shows whatever the memo holds.
  void footer() {
    const auto number = [](const Amount& a) { return Value(a.toNumber()); };
    separator();
    cell(10, Value(m_.total.toNumber()), "No_Cell2");
    cell(13, number(m_.amt), "No_Cell2");
    next();
    separator();
    // The words are made from the amount without its sign, while the figure printed further down
    // keeps it.
    const auto words = breakLines(amountInWords(m_.netamt.magnitude().toNumber()), 80);
    // The first two lines joined by a blank; no blank is left at the end
    // when the words take one line.
    const std::string said = data::properCase(std::string(engine::trim(words[0]))) + " " +
                             data::properCase(std::string(engine::trim(words[1])));
    text(6, std::string(engine::trimRight(said)), "Str_Arn-9");
    cell(13, number(m_.less + m_.discount + m_.disc), "No_Cell2");
    next();
    separator();
    text(4, "Vat%", "Str_Ar-B-10");
    text(5, "Sale Value", "Str_Ar-R-10");
    text(6, "Vat Amount", "Str_Ar-R-10");
    cell(13, number(m_.labour + m_.addamt), "No_Cell2");
    next();
    separator();
    cell(13, number(m_.lstamt), "No_Cell2");
    next();
    separator();
    cell(13, number(m_.roamt), "No_Cell2");
    next();
    separator();
    cell(13, number(m_.netamt), "No_Cell10");
    next();
    separator();
    next(), next(), next();
    text(14, "For " + m_.compname, "Str_Ar-R-I-10");
    next();
  }

  report::xmlobj& x_;
  const MemoPrintInput& m_;
};

}  // namespace

// The defaults in MemoPrintFields are this family's settings, so changing one of them changes the
// service print. godownMemoPrint sets each field itself and is not affected.
MemoPrintFields serviceMemoPrint() { return {}; }

MemoPrintFields godownMemoPrint() {
  MemoPrintFields f;
  f.number = "slno";
  f.series = false;
  f.taxField = "challan";
  f.rate = "weight";
  f.amount = "";
  f.serialRows = false;
  return f;
}

MemoPrintInput readMemoPrint(Session& session, const inv::DocumentContext& context, std::string_view unq,
                             const Decimal& total, const MemoPrintFields& fields) {
  const data::CompanyGlobals& g = data::companyGlobals(session);
  MemoPrintInput m;
  m.compname = g.compname;
  m.caddr = g.CADDR;
  m.caddr2 = g.CADDR2;
  m.ccity = g.CCITY;
  m.cphn1 = g.CPHN1;
  m.cfax = g.CFAX;
  m.ctin = g.CTIN;
  m.total = total;
  Table& header = inv::requiredTable(session, context.invflh);
  const auto found = findRows(header, "unq", unq);
  // Without a header the company details and the total passed in are already set; the amounts stay
  // zero and there are no lines.
  if (found.empty()) return m;
  header.go(found.front());
  const std::string book = field(header, "f_mbook");
  std::string number;
  if (header.hasField(fields.number)) {
    // Compared as a string_view because comparing two `const char*` would compare addresses, not
    // texts.
    if (std::string_view(fields.number) == "bn") {
      number = std::string(engine::trim(header.text("bn")));
    } else {
      // A numeric number field prints as a whole number; zero as nothing.
      const Decimal n = Decimal::ofStored(header.text(fields.number));
      // Rounded to no decimals, so a stored 12.00 prints as "12".
      number = n.isZero() ? "" : n.rounded(0).text();
    }
  }
  if (fields.series && !book.empty()) {
    const inv::BookRow row = inv::readBook(session, book);
    // Series "A" and number "25" print as "A/25"; a book without a series leaves the number as it
    // is.
    if (!row.series.empty()) number = row.series + "/" + number;
  }
  // The header is placed on the memo's row again after the book was read, so the reads below do
  // not depend on where that call left the table.
  header.go(found.front());
  m.number = number;
  m.date = field(header, "date");
  m.grno = field(header, "grno");
  m.grdt = field(header, "grdt");
  m.duedate = field(header, "duedate");
  // A `cscr` of 2 makes it a cash memo, whose name and address come from the header itself. With
  // another value, or without the field, they come from the account master.
  m.cash = header.hasField("cscr") && static_cast<int>(header.number("cscr")) == 2;
  const std::string party = field(header, "f_mas");
  const std::string transport = field(header, "f_mtpt");
  if (m.cash) {
    m.name = field(header, "name");
    m.add1 = field(header, "add");
    m.city = field(header, "city");
  }
  m.amt = amountField(header, "amt");
  m.less = amountField(header, "less");
  m.discount = amountField(header, "discount");
  m.disc = amountField(header, "disc");
  m.labour = amountField(header, "labour");
  m.addamt = amountField(header, "addamt");
  m.lstamt = amountField(header, "lstamt");
  m.roamt = amountField(header, "roamt");
  m.netamt = amountField(header, "netamt");
  if (!m.cash) {
    m.name = masterText(session, "mas", party, "name");
    m.add1 = masterText(session, "mas", party, "add1");
    m.add2 = masterText(session, "mas", party, "add2");
    Table* mas = optionalTable(session, "mas");
    if (mas != nullptr && !engine::trim(party).empty()) {
      const auto rows = findRows(*mas, "code", party);
      if (!rows.empty()) {
        mas->go(rows.front());
        m.city = mas->text("city");  // trailing blanks go where it prints
        m.pin = field(*mas, "pin");
        m.phone1 = field(*mas, "phone1");
        m.phone2 = field(*mas, "phone2");
        m.rstno = field(*mas, "rstno");
      }
    }
  }
  m.transporter = masterText(session, "tpt", transport, "name");

  Table* lines = optionalTable(session, context.invfll);
  // A null table here also stands for a family that prints no serial rows.
  Table* details = fields.serialRows ? optionalTable(session, context.invflld) : nullptr;
  if (lines == nullptr) return m;
  std::vector<std::uint32_t> rows = findRows(*lines, "unq", unq);
  std::sort(rows.begin(), rows.end());  // as stored
  for (std::uint32_t r : rows) {
    lines->go(r);
    MemoPrintLine l;
    const std::string product = field(*lines, "f_mprd");
    const std::string category = field(*lines, "f_mstcat");
    const std::string eunq = field(*lines, "eunq");
    l.qty = Decimal::ofStored(lines->text("qty"));
    l.rate = lines->hasField(fields.rate) ? Decimal::ofStored(lines->text(fields.rate)) : Decimal();
    // An empty field name is recognised by its first character; the amount text then stays empty.
    if (*fields.amount != '\0')
      l.amount = fixedWidth(Amount::ofStored(lines->text(fields.amount)).toNumber(), 10, 2);
    if (*fields.taxField != '\0') {
      l.tax = field(*lines, fields.taxField);
    } else {
      // This text stands unless the category is found and its code begins with "T". A category
      // "T1" with a rate of 12.5 then prints "12.50".
      l.tax = "V.F.";
      Table* stc = optionalTable(session, "stc");
      if (stc != nullptr && !category.empty()) {
        const auto c = findRows(*stc, "code", category);
        if (!c.empty()) {
          stc->go(c.front());
          if (stc->trimmed("code").starts_with("T")) l.tax = fixedWidth(stc->number("strate"), 5, 2);
        }
      }
    }
    l.product = masterText(session, "prd", product, "name");
    if (fields.serialRows) {
      Table* prd = optionalTable(session, "prd");
      if (prd != nullptr && !product.empty()) {
        const auto p = findRows(*prd, "code", product);
        if (!p.empty()) {
          prd->go(p.front());
          // The product's present `lotwise` setting decides on the second row, not whether serial
          // rows are stored for the line.
          l.serialRow = prd->logical("lotwise");
        }
      }
      if (l.serialRow && details != nullptr) {
        std::vector<std::uint32_t> d = findRows(*details, "eunq", eunq);
        if (!d.empty()) {
          // The lowest record number counts as the first serial, whatever order the search
          // returned.
          std::sort(d.begin(), d.end());
          details->go(d.front());
          l.serial = masterText(session, "BATCH", details->trimmed("f_mbatch"), "batch");
        }
      }
    }
    m.lines.push_back(std::move(l));
  }
  return m;
}

void layMemoPrint(report::xmlobj& x, const MemoPrintInput& memo) { Layout(x, memo).run(); }

void printMemo(Session& session, const inv::DocumentContext& context, std::string_view unq, const Decimal& total,
               const MemoPrintFields& fields) {
  // The memo is read completely before the workbook is created, so the layout works on a finished
  // copy.
  const MemoPrintInput memo = readMemoPrint(session, context, unq, total, fields);
  report::xmlobj x(session, data::companyGlobals(session));
  layMemoPrint(x, memo);
  x.xmlshow();
}

}  // namespace orv::programs::service
