/*
 * Collects the bills of one side and period into memory, with their lines, serial rows and master
 * names, and supplies the text and sign rules that reports apply to them. The gather hands
 * callbacks to the VAT line scan, which fill `bills` and `lines` by the same positions as the
 * scan's documents and lines; the `take` test then thins the bills, and the masters are read last.
 * Names are joined by numeric code, so a map must be asked with the code function that filled it.
 */
#include "programs/registers/register_frame.h"

#include <algorithm>
#include <array>

#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"
#include "programs/vat/vat_tables.h"

namespace orv::programs::registers {

namespace {

using vat::tables::amountOf;
using vat::tables::bare;
using vat::tables::fieldOf;
using vat::tables::textOf;
constexpr auto whole = vat::tables::whole;

const std::string kBlank;

// Returns a reference into the map or to the static blank, so the result costs no copy and stays
// valid as long as the map is not changed.
const std::string& nameIn(const std::unordered_map<vat::Code, std::string>& names, vat::Code c) {
  auto it = names.find(c);
  return it == names.end() ? kBlank : it->second;
}

// code -> field of a master, the whole table once; a table that is not open
// gives none. `key` turns a stored code into its number.
std::unordered_map<vat::Code, std::string> masterNames(Session& session, const char* alias, const char* field,
                                                       const std::function<bool(vat::Code)>& wanted = {},
                                                       vat::Code (*key)(std::string_view) = &vat::codeOf) {
  std::unordered_map<vat::Code, std::string> out;
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return out;
  whole(session, alias);
  const int fCode = fieldOf(*t, "code"), fName = fieldOf(*t, field);
  // One part, so the callback can fill the map without a lock. For a code stored twice the first
  // record met wins, as try_emplace leaves an existing entry alone.
  engine::query::scanRecords(*t, 1, [&](unsigned, const engine::Record& r) {
    const vat::Code c = key(r.raw(fCode));
    if (wanted && !wanted(c)) return;
    out.try_emplace(c, textOf(r, fName));
  });
  return out;
}

// The header fields of BillMore, by position.
struct BillFieldsOf {
  explicit BillFieldsOf(const engine::Table& h)
      : name(fieldOf(h, "name")), city(fieldOf(h, "city")), add(fieldOf(h, "add")), phone(fieldOf(h, "phone")), psno(fieldOf(h, "psno")), refno(fieldOf(h, "refno")),
        ordno(fieldOf(h, "ordno")), branch(fieldOf(h, "f_mbrnch")), cscr(fieldOf(h, "cscr")) {}
  void read(const engine::Record& r, BillMore& b) const {
    b.name = textOf(r, name);
    b.city = textOf(r, city);
    b.add = textOf(r, add);
    b.phone = textOf(r, phone);
    b.psno = textOf(r, psno);
    b.refno = textOf(r, refno);
    b.ordno = textOf(r, ordno);
    b.branch = std::string(bare(r.raw(branch)));
    b.cscr = static_cast<int>(numericValue(r.raw(cscr)));
    b.read = true;
  }
  int name, city, add, phone, psno, refno, ordno, branch, cscr;
};

}  // namespace

// ---- fields

Decimal decimalOf(std::string_view raw) {
  const std::string_view t = bare(raw);
  return t.empty() ? Decimal() : Decimal::ofStored(t);
}

// Leading zeros do not count, so "000123" and "123" give the same key. More than 18 digits give 0
// rather than a cut number, which could match another row's key; 18 digits fit in 64 bits.
std::uint64_t keyNumber(std::string_view raw) {
  const std::string_view t = bare(raw);
  if (t.empty() || t.size() > 18) return 0;
  std::uint64_t n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// ---- books

const std::vector<std::string>& bookPrefixes(BookSet set) {
  static const std::vector<std::string> sales = {"SL", "S0", "S1", "S2", "S3"};
  static const std::vector<std::string> purchases = {"PU", "P0", "P1", "P2", "P3"};
  static const std::vector<std::string> numbered = {"S0", "S1", "S2", "S3", "S4", "S5", "S6"};
  switch (set) {
    case BookSet::SalesRegister: return sales;
    case BookSet::PurchaseRegister: return purchases;
    case BookSet::SalesBooks: return numbered;
  }
  return sales;
}

// Compares as many characters as each prefix has, so a whole book code can stand in the list
// beside two-letter prefixes. An empty list matches no book, an empty prefix matches every one.
bool inBookSet(std::string_view book, const std::vector<std::string>& prefixes) {
  const std::string_view b = engine::trim(book);
  return std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) {
    return b.size() >= p.size() && b.substr(0, p.size()) == p;
  });
}

// ---- texts

const std::string& dittoText(Ditto d) {
  auto make = [](int before, int between, int after) {
    return std::string(static_cast<std::size_t>(before), ' ') + '"' + std::string(static_cast<std::size_t>(between), ' ') +
           '"' + std::string(static_cast<std::size_t>(after), ' ');
  };
  // In the order of the Ditto values, which index the array. The widths add up with the two
  // quotes: 4 + 1 + 10 + 1 + 9 = 25 for A.
  static const std::array<std::string, 4> texts = {make(4, 10, 9), make(9, 10, 9), make(4, 10, 4), make(10, 4, 14)};
  return texts[static_cast<std::size_t>(d)];
}

// `start` is true while the next letter would open a word. A digit clears it, so "2ND floor"
// becomes "2nd Floor"; an apostrophe sets it, so "o'neil" becomes "O'Neil".
std::string properCase(std::string_view text) {
  std::string out(text);
  bool start = true;
  for (char& c : out) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    const bool digit = u >= '0' && u <= '9';
    if (letter) {
      if (start && u >= 'a') c = static_cast<char>(u - 'a' + 'A');
      if (!start && u <= 'Z') c = static_cast<char>(u - 'A' + 'a');
      start = false;
    } else if (digit || u >= 0x80) {
      start = false;
    } else {
      start = true;
    }
  }
  return out;
}

std::int64_t numericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  std::int64_t n = 0;
  // Stopping at 18 digits keeps the value inside a signed 64-bit number. A sign is not read: "-5"
  // gives 0.
  for (int digits = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 18; ++i, ++digits)
    n = n * 10 + (text[i] - '0');
  return n;
}

std::string periodText(const std::string& from, const std::string& to) {
  if (from == to) return "AS ON DATE : " + c8toc(from);
  return "FROM :" + c8toc(from) + " To " + c8toc(to);
}

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  // A flag rather than a test for empty output: an empty part in the middle still adds its blank,
  // so "A", "" and "B" give two blanks between A and B.
  bool first = true;
  for (std::string_view p : parts) {
    if (!first) out += ' ';
    out += engine::trim(p);
    first = false;
  }
  return std::string(engine::trim(out));
}

vat::Code serialCode(std::string_view text) {
  const std::string_view t = bare(text);
  // Seven bits a character hold nine ASCII characters exactly; a code with
  // another byte (or longer) falls back to a hash of its bytes.
  if (t.size() <= 9 && std::all_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // Shifts each character in by seven bits: "AB" gives 65 * 128 + 66 = 8386, and blank text
    // gives 0, which the gather treats as no code. Nine characters use 63 bits, so the top bit
    // stays clear.
    vat::Code k = 0;
    for (char c : t) k = (k << 7) | static_cast<unsigned char>(c);
    return k;
  }
  // The set top bit keeps a hashed code apart from the packed ones. std::hash is only sure to
  // repeat within one run, so the number must not be stored.
  return std::hash<std::string_view>{}(t) | (vat::Code(1) << 63);
}

// ---- installation codes

bool installationHas(std::string_view instsrno1, InstallationRule rule) {
  struct Row {
    InstallationRule rule;
    const char* code;
  };
  static constexpr Row kRules[] = {
      {InstallationRule::ProductSales2, "KQ1124"},
  };
  const std::string_view code = engine::trim(instsrno1);
  return std::any_of(std::begin(kRules), std::end(kRules),
                     [&](const Row& r) { return r.rule == rule && code == r.code; });
}

// ---- note lines

LineFigures lineFigures(int crdtype, const Decimal& qty, const Amount& amt) {
  switch (crdtype) {
    case 0: return {qty, amt};
    // The stored sign of the amount is dropped: quantity -2 with amount 500 gives -500, and
    // quantity 2 with amount -500 gives 500. Kind 0 leaves the amount as stored.
    case 1: {
      const Amount magnitude = amt.magnitude();
      return {qty, qty.negative() ? -magnitude : magnitude};
    }
    // Negated, not forced negative: an amount stored as -50 counts as 50.
    case 2:
    case 3:
    case 4: return {Decimal(), -amt};
    case 5: return {Decimal(), amt};
    default: return {qty, amt};
  }
}

// ---- the gather

const std::string& RegisterGather::packName(vat::Code c) const { return nameIn(packs, c); }
const std::string& RegisterGather::unitName(vat::Code c) const { return nameIn(units, c); }
// `c` must come from serialCode, which also keys this map; the other name maps use vat::codeOf.
const std::string& RegisterGather::batchText(vat::Code c) const { return nameIn(batches, c); }
const std::string& RegisterGather::seriesOf(std::string_view book) const { return nameIn(series, vat::codeOf(book)); }

// The shared blank entry has `known` false, which tells a missing account from one with blank
// fields.
const AccountFields& AccountMore::of(std::string_view code) const {
  static const AccountFields kNone;
  auto it = byCode.find(vat::codeOf(code));
  return it == byCode.end() ? kNone : it->second;
}

AccountMore accountMore(Session& session) {
  AccountMore out;
  engine::Table& mas = whole(session, "mas");
  const int fCode = fieldOf(mas, "code"), fName = fieldOf(mas, "name"), fAdd = fieldOf(mas, "add1"),
            fCity = fieldOf(mas, "city"), fP1 = fieldOf(mas, "phone1"), fP2 = fieldOf(mas, "phone2"),
            fRef = fieldOf(mas, "con_prsn"), fRefPh = fieldOf(mas, "refphno"), fRefA1 = fieldOf(mas, "refadd1"),
            fRefA2 = fieldOf(mas, "refadd2");
  engine::query::scanRecords(mas, 1, [&](unsigned, const engine::Record& r) {
    out.byCode.try_emplace(vat::codeOf(r.raw(fCode)),
                           AccountFields{true, textOf(r, fName), textOf(r, fAdd), textOf(r, fCity), textOf(r, fP1),
                                         textOf(r, fP2),
                                         joined({textOf(r, fRef), textOf(r, fRefPh), textOf(r, fRefA1),
                                                 textOf(r, fRefA2)})});
  });
  return out;
}

// `recnos` and `at` run in parallel: the k-th record visited belongs to bill at[k], so the four
// parts write to different bills. A later call with a larger count reads just the bills not yet
// read.
void readBillFields(Session& session, RegisterGather& g, std::size_t count) {
  count = std::min(count, g.bills.size());
  std::vector<std::uint32_t> recnos;
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < count; ++i)
    if (!g.bills[i].read) {
      recnos.push_back(g.bills[i].recno);
      at.push_back(i);
    }
  if (recnos.empty()) return;
  engine::Table& h = whole(session, g.sales ? "twslh" : "tpurh");
  const BillFieldsOf fields(h);
  engine::query::visitRecords(h, recnos, 4, [&](unsigned, std::size_t k, const engine::Record& r) {
    fields.read(r, g.bills[at[k]]);
  });
}

RegisterGather gatherRegister(Session& session, const RegisterRequest& q) {
  const bool sales = q.side == Side::Sales;
  RegisterGather g;
  g.sales = sales;
  vat::LineSelection sel;
  sel.side = q.side;
  sel.from = q.from;
  sel.to = q.to;
  sel.books = q.books;
  sel.summaries = false;
  sel.particulars = false;

  // Gives `bills` its size before docFields writes by position; growing it during the scan would
  // move entries that another part may be writing.
  sel.docsKept = [&](std::size_t n) { g.bills.resize(n); };
  const bool texts = q.billFields;
  BillFieldsOf fields(whole(session, sales ? "twslh" : "tpurh"));
  sel.docFields = [&, texts](unsigned, std::size_t i, const engine::Record& r) {
    BillMore& b = g.bills[i];
    // Kept even without the texts, as readBillFields finds the header again by it.
    b.recno = r.recno();
    if (texts) fields.read(r, b);
  };
  if (q.lines) {
    engine::Table& l = whole(session, sales ? "twsll" : "tpurl");
    const int fEunq = fieldOf(l, "eunq"), fPack = fieldOf(l, "f_mpack"), fUnit = fieldOf(l, "f_ucmas"),
              fBatch = fieldOf(l, "f_mbatch"), fQtyf = fieldOf(l, "qtyf"), fSch = fieldOf(l, "schamt"),
              fTd = fieldOf(l, "tdiscamt"), fTaxon = fieldOf(l, "taxon"), fNetrate = fieldOf(l, "netrate"),
              fTaxRate = fieldOf(l, sales ? "strate" : "plst"), fMake = fieldOf(l, "f_mcmpny");
    sel.linesKept = [&](std::size_t n) { g.lines.resize(n); };
    sel.lineFields = [&, fEunq, fPack, fUnit, fBatch, fQtyf, fSch, fTd, fTaxon, fNetrate, fTaxRate, fMake](
                         unsigned, std::size_t i, const engine::Record& r) {
      LineMoreFields& m = g.lines[i];
      m.eunq = keyNumber(r.raw(fEunq));
      m.pack = vat::codeOf(r.raw(fPack));
      m.unit = vat::codeOf(r.raw(fUnit));
      m.batch = serialCode(r.raw(fBatch));
      m.qtyf = decimalOf(r.raw(fQtyf));
      m.schamt = amountOf(r.raw(fSch));
      m.tdiscamt = amountOf(r.raw(fTd));
      m.taxon = amountOf(r.raw(fTaxon));
      m.netrate = decimalOf(r.raw(fNetrate));
      m.taxRate = decimalOf(r.raw(fTaxRate));
      m.make = vat::codeOf(r.raw(fMake));
    };
  }
  g.scan = vat::scanLines(session, sel);
  // Without lines asked, the documents keep no lines.
  if (!q.lines) {
    g.scan.lines.clear();
    // Zeroed so that no document points into the cleared lines.
    for (vat::RegisterDoc& d : g.scan.docs) d.firstLine = d.lineCount = 0;
  }
  g.lines.resize(g.scan.lines.size());

  if (q.take) {
    // Closes up the kept bills in place and in order, documents and bills in step: with the second
    // of four refused, places 2 and 3 move to 1 and 2 and both lists shrink to three. The refused
    // bill's lines stay in the line lists without a document, so lines must be reached through
    // firstLine and lineCount.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < g.scan.docs.size(); ++i) {
      if (!q.take(std::string_view(g.scan.docs[i].book), g.bills[i])) continue;
      // Skips moving an entry onto itself, which could empty its strings.
      if (kept != i) {
        g.scan.docs[kept] = g.scan.docs[i];
        g.bills[kept] = std::move(g.bills[i]);
      }
      ++kept;
    }
    g.scan.docs.resize(kept);
    g.bills.resize(kept);
  }

  g.series = masterNames(session, "bk", "series");
  if (!q.lines) return g;
  g.packs = masterNames(session, "mpack", "name");
  g.units = masterNames(session, "ucmas", "name");

  std::vector<vat::Code> wanted;  // the serial codes the register prints
  if (q.serials || q.allSerials) {
    // The line of each key, then the serial-row table once: a line's rows
    // in record order (the rows of a line are added in order), its first
    // row the lowest record.
    std::unordered_map<std::uint64_t, std::uint32_t> lineOf;
    lineOf.reserve(g.lines.size() * 2);
    // A zero key is left out, or detail rows with a blank key would attach to a line. A repeated
    // key belongs to its first line.
    for (std::size_t i = 0; i < g.lines.size(); ++i)
      if (g.lines[i].eunq != 0) lineOf.try_emplace(g.lines[i].eunq, static_cast<std::uint32_t>(i));
    g.firstSerial.assign(g.lines.size(), 0);
    // One entry more than there are lines, zeros at first, so serialsOf gives an empty span for
    // each line when no row is found. Without `serials` or `allSerials` it is not sized, and
    // serialsOf must not be called.
    g.serialStart.assign(g.lines.size() + 1, 0);
    if (!lineOf.empty()) {
      engine::Table& d = whole(session, sales ? "twsld" : "tpurld");
      const int fEunq = fieldOf(d, "eunq"), fBatch = fieldOf(d, "f_mbatch"), fQty = fieldOf(d, "qty");
      constexpr unsigned kParts = 4;
      struct Found {
        std::uint32_t line, recno;
        vat::Code batch;
        Decimal qty;
      };
      const bool rows = q.allSerials;
      // Each part collects into its own list and only reads `lineOf`, so the parts share nothing
      // they write.
      vat::tables::PerPart<std::vector<Found>> parts(kParts);
      engine::query::scanRecords(d, kParts, [&](unsigned part, const engine::Record& r) {
        auto it = lineOf.find(keyNumber(r.raw(fEunq)));
        if (it == lineOf.end()) return;
        parts[part].push_back({it->second, r.recno(), serialCode(r.raw(fBatch)),
                               rows ? decimalOf(r.raw(fQty)) : Decimal()});
      });
      std::vector<std::uint32_t> firstRecno(g.lines.size(), 0);
      std::size_t found = 0;
      for (unsigned p = 0; p < kParts; ++p) {
        found += parts[p].size();
        for (const Found& f : parts[p]) {
          // The lowest record number decides, whatever order the parts deliver the rows in; 0
          // means none seen yet.
          if (firstRecno[f.line] == 0 || f.recno < firstRecno[f.line]) {
            firstRecno[f.line] = f.recno;
            g.firstSerial[f.line] = f.batch;
          }
          // Counted one place ahead, so that the running sum turns counts into starts: lines with
          // 2, 0 and 1 rows give 0, 2, 0, 1 and then 0, 2, 2, 3.
          if (rows) ++g.serialStart[f.line + 1];
        }
      }
      if (rows) {
        // Counting sort by line, then each line's rows by record.
        for (std::size_t i = 1; i < g.serialStart.size(); ++i) g.serialStart[i] += g.serialStart[i - 1];
        std::vector<std::uint32_t> next(g.serialStart.begin(), g.serialStart.end() - 1);
        std::vector<std::uint32_t> recnos(found);
        g.serialRows.resize(found);
        for (unsigned p = 0; p < kParts; ++p)
          for (const Found& f : parts[p]) {
            const std::uint32_t at = next[f.line]++;
            g.serialRows[at] = {f.batch, f.qty};
            recnos[at] = f.recno;
          }
        for (std::size_t i = 0; i + 1 < g.serialStart.size(); ++i) {
          const std::uint32_t b = g.serialStart[i], e = g.serialStart[i + 1];
          if (e - b < 2) continue;
          // SerialRow holds no record number, so the rows are paired with theirs for the sort.
          std::vector<std::pair<std::uint32_t, SerialRow>> one;
          for (std::uint32_t k = b; k < e; ++k) one.emplace_back(recnos[k], g.serialRows[k]);
          std::sort(one.begin(), one.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
          for (std::uint32_t k = b; k < e; ++k) g.serialRows[k] = one[k - b].second;
        }
        for (const SerialRow& s : g.serialRows) wanted.push_back(s.batch);
      }
    }
    // With `serials` alone a line's own batch code is not looked up, so batchText gives blank for
    // it unless it is also a first serial.
    if (q.serials) wanted.insert(wanted.end(), g.firstSerial.begin(), g.firstSerial.end());
    // A line's own serial or batch record is printed on a line row.
    if (q.allSerials)
      for (const LineMoreFields& m : g.lines) wanted.push_back(m.batch);
  } else {
    for (const LineMoreFields& m : g.lines) wanted.push_back(m.batch);
  }
  // Sorted and without repeats for the binary search below. A list of just one 0 means that no
  // line or row has a code, and the serial master is then not scanned.
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  if (!wanted.empty() && !(wanted.size() == 1 && wanted[0] == 0)) {
    auto isWanted = [&](vat::Code c) { return c != 0 && std::binary_search(wanted.begin(), wanted.end(), c); };
    g.batches = masterNames(session, "BATCH", "batch", isWanted, &serialCode);
    if (q.allSerials) g.pdinos = masterNames(session, "BATCH", "pdino", isWanted, &serialCode);
  }
  return g;
}

}  // namespace orv::programs::registers
