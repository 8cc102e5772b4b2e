/*
 * Lists the gaps in the numbering of one sales book on a sheet, and returns the logged rate
 * changes of a period as display rows. The highest number and the gap list share one scan of the
 * bill headers but read a number differently: the first takes whatever numericValue yields, the
 * second only the strict right-aligned form. The rate log is independent of them: it loads maps
 * from code to name, turns each log record in the range into texts with separate sort keys, and
 * sorts before returning.
 */
#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/lines/line_locks.h"
#include "programs/registers/registers.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::registers {

using engine::Value;
namespace tb = vat::tables;

namespace {

// The largest number a range may reach: six digits.
constexpr std::int64_t kHighestNumber = 999999;

// A sales bill number as stored: right-aligned in ten characters.
bool rightAlignedWhole(std::string_view raw, std::int64_t& n) {
  // Ten characters hold at most 9999999999, which fits the 64-bit result. Seven spaces and "123"
  // give 123; a blank field, a letter or a space after the digits is refused. When the result is
  // false, n may already hold a partial value.
  if (raw.size() != 10) return false;
  std::size_t i = 0;
  while (i < raw.size() && raw[i] == ' ') ++i;
  if (i == raw.size()) return false;
  n = 0;
  for (; i < raw.size(); ++i) {
    if (raw[i] < '0' || raw[i] > '9') return false;
    n = n * 10 + (raw[i] - '0');
  }
  // A leading zero is not the form a number written in ten positions has.
  return raw[raw.find_first_not_of(' ')] != '0';
}

// Every stored number of `book`'s sales bills, each as `visit(raw)`.
void booksNumbers(Session& session, const std::string& book, const std::function<void(std::string_view)>& visit) {
  engine::Table& h = tb::whole(session, "twslh");
  const int fBook = tb::fieldOf(h, "f_mbook"), fBn = tb::fieldOf(h, "bn");
  const std::string code(engine::trim(book));
  engine::query::scanRecords(h, 1, [&](unsigned, const engine::Record& r) {
    if (tb::bare(r.raw(fBook)) == code) visit(r.raw(fBn));
  });
}

// Pads on the left to ten characters, so a text of 5 characters gets 5 spaces in front.
std::string rateText(const Amount& a) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%10s", a.text().c_str());
  return buf;
}

}  // namespace

std::int64_t highestBillNumber(Session& session, const std::string& book) {
  // Starting at 0 makes a book without bills answer 0.
  std::int64_t most = 0;
  booksNumbers(session, book, [&](std::string_view raw) { most = std::max(most, numericValue(raw)); });
  return most;
}

MissingRun printMissingBills(Session& session, report::xmlobj& x, const std::string& book,
                             const std::string& bookName, std::int64_t from, std::int64_t upto, long lastRow) {
  MissingRun run;
  if (engine::trim(book).empty()) {
    run.outcome = MissingOutcome::NoBook;
    return run;
  }
  // The start is raised to 1 before the comparison, so a range of -5 to 0 becomes 1 to 0 and ends
  // as BadRange.
  if (from <= 0) from = 1;
  if (from > upto) {
    run.outcome = MissingOutcome::BadRange;
    return run;
  }
  upto = std::min(upto, kHighestNumber);
  // The numbers the book's bills carry in the stored form, as marks.
  std::vector<bool> carried(static_cast<std::size_t>(upto - from + 1), false);
  booksNumbers(session, book, [&](std::string_view raw) {
    std::int64_t n = 0;
    // Slot n - from stands for number n. For 5 to 8 with bills 5 and 7, slots 0 and 2 are marked
    // and the loop below lists 6 and 8. A number used twice marks the same slot again.
    if (rightAlignedWhole(raw, n) && n >= from && n <= upto) carried[static_cast<std::size_t>(n - from)] = true;
  });
  for (std::size_t i = 0; i < carried.size(); ++i)
    if (!carried[i]) run.missing.push_back(from + static_cast<std::int64_t>(i));
  if (run.missing.empty()) {
    run.outcome = MissingOutcome::NoneMissing;
    return run;
  }

  constexpr long n = 4;
  x.nocolums = n;
  x.colhdngrows = 1;
  x.pgorient = "Portrait";
  x.pagelmt = 52;
  x.sh = 6;
  x.pagetitle_f = 1;
  x.pagetitle_t = 6;
  x.autofit = false;
  x.pg_varclear();
  report::ReportState& r = x.state();
  r.hdng = "Missing Invoice List (" + std::string(engine::trim(bookName)) + ")";
  for (long i = 1; i <= n; ++i) {
    r.colidx(i, 1) = Value(std::to_string(i));
    r.colidx(i, 2) = Value("80");
    r.colhdng1[i] = "Invoice No";
  }
  x.pg_head();
  r.xmlrows1.clear();
  for (long i = 1; i <= n; ++i) r.xmlrows1[i] = "No_Cell9";
  // Four numbers go on a row, read left to right: ten missing numbers make rows of 4, 4 and 2.
  for (std::size_t at = 0; at < run.missing.size(); at += n) {
    const std::size_t left = std::min<std::size_t>(n, run.missing.size() - at);
    // Past the limit the loop goes on without printing, so leftOut ends as the count of all
    // unprinted numbers; run.missing still holds them.
    if (r.lastaddrow > lastRow) {
      run.leftOut += static_cast<long>(left);
      continue;
    }
    r.xmlrow1.clear();
    for (std::size_t k = 0; k < left; ++k)
      r.xmlrow1[static_cast<long>(k + 1)] = Value(static_cast<double>(run.missing[at + k]));
    r.nolnprint = 1;
    x.pg_line();
  }
  if (run.leftOut > 0) {
    const std::string note = report::rowLimitText(lastRow, run.leftOut, "number", "numbers");
    r.xmlrows1.clear();
    x.setvalue(r.lastaddrow, 1, Value(note));
    x.newline();
    session.ui().message(note, "ORV:Report", MsgIcon::Exclamation);
  }
  return run;
}

const std::vector<std::string>& rateLogHeadings() {
  static const std::vector<std::string> h = {"Date",    "Bill No", "Bill Date", "Old Rate",  "New Rate",
                                             "Product", "Book",    "User",      "Party Name"};
  return h;
}

std::vector<RateLogRow> rateLog(Session& session, const std::string& from, const std::string& to) {
  std::vector<RateLogRow> out;
  lines::PieceTableOpen open(session, "trtlog");
  engine::Table* log = session.workspace().byAlias("trtlog");
  if (log == nullptr) return out;
  // An absent table gives an empty map, so its texts come out blank instead of stopping the log.
  // The first record of a code wins.
  auto names = [&](const char* alias, const char* field) {
    std::unordered_map<std::string, std::string> m;
    engine::Table* t = session.workspace().byAlias(alias);
    if (t == nullptr) return m;
    tb::whole(session, alias);
    const int fCode = tb::fieldOf(*t, "code"), fName = tb::fieldOf(*t, field);
    engine::query::scanRecords(*t, 1, [&](unsigned, const engine::Record& r) {
      m.try_emplace(std::string(tb::bare(r.raw(fCode))), tb::textOf(r, fName));
    });
    return m;
  };
  const auto products = names("prd", "name"), icodes = names("prd", "icode"), books = names("bk", "name"),
             parties = names("mas", "name"), users = names("unames", "name");
  auto of = [](const std::unordered_map<std::string, std::string>& m, const std::string& code) {
    auto it = m.find(code);
    return it == m.end() ? std::string() : it->second;
  };
  struct Keyed {
    std::string date, bookName, bn;
    RateLogRow row;
  };
  std::vector<Keyed> rows;
  tb::whole(session, "trtlog");
  engine::query::scanRecords(*log, 1, [&](unsigned, const engine::Record& r) {
    // Compared as text with both ends included, which is date order as long as all three are
    // written as yyyymmdd.
    const std::string date = r.trimmed("date");
    if (date < from || date > to) return;
    Keyed k;
    const std::string book = r.trimmed("f_mbook"), product = r.trimmed("f_mprd");
    k.date = date;
    k.bookName = of(books, book);
    // The sort key takes text(), not the trimmed number shown in the row: trimmed, "10" would sort
    // before "9".
    k.bn = r.text("bn");
    RateLogRow& row = k.row;
    const std::string edate = r.trimmed("edate");
    // "yyyymmddhhmmss" shown as dd/mm/yyyy hh:mm:ss.
    row.date = edate.size() >= 14 ? c8toc(edate.substr(0, 8)) + " " + edate.substr(8, 2) + ":" + edate.substr(10, 2) +
                                        ":" + edate.substr(12, 2)
                                  : edate;
    row.billNo = r.trimmed("bn");
    row.billDate = c8toc(r.trimmed("bndt"));
    row.oldRate = rateText(Amount::ofStored(r.text("oldrate")));
    row.newRate = rateText(Amount::ofStored(r.text("newrate")));
    std::string icode = of(icodes, product).substr(0, 15);
    // The item code is cut or padded to exactly 15 characters so that the names start at the same
    // position; a code of 3 characters gets 12 spaces. A product found in neither map leaves the
    // whole text blank.
    icode.resize(15, ' ');
    row.product = products.count(product) || icodes.count(product) ? icode + " " + of(products, product) : std::string();
    // Every subtype other than SLI is shown as CHL-; an unknown book leaves the prefix standing
    // alone.
    row.book = (r.trimmed("bksubtype") == "SLI" ? "INV-" : "CHL-") + k.bookName;
    row.user = of(users, r.trimmed("ucode"));
    row.party = of(parties, r.trimmed("f_mas"));
    rows.push_back(std::move(k));
  });
  // Records equal in date, book name and number keep their scan order. The date compared is the
  // date field, while the row shows edate.
  std::stable_sort(rows.begin(), rows.end(), [](const Keyed& a, const Keyed& b) {
    if (a.date != b.date) return a.date < b.date;
    if (a.bookName != b.bookName) return a.bookName < b.bookName;
    return a.bn < b.bn;
  });
  for (Keyed& k : rows) out.push_back(std::move(k.row));
  return out;
}

}  // namespace orv::programs::registers
