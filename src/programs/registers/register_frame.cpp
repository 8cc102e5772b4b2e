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

const std::string& nameIn(const std::unordered_map<vat::Code, std::string>& names, vat::Code c) {
  auto it = names.find(c);
  return it == names.end() ? kBlank : it->second;
}

// code -> field of a master, the whole table once; a table that is not open
// gives none.
std::unordered_map<vat::Code, std::string> masterNames(Session& session, const char* alias, const char* field,
                                                       const std::function<bool(vat::Code)>& wanted = {}) {
  std::unordered_map<vat::Code, std::string> out;
  engine::Table* t = session.workspace().byAlias(alias);
  if (t == nullptr) return out;
  whole(session, alias);
  const int fCode = fieldOf(*t, "code"), fName = fieldOf(*t, field);
  engine::query::scanRecords(*t, 1, [&](unsigned, const engine::Record& r) {
    const vat::Code c = vat::codeOf(r.raw(fCode));
    if (wanted && !wanted(c)) return;
    out.try_emplace(c, textOf(r, fName));
  });
  return out;
}

// The header fields of BillMore, by position.
struct BillFieldsOf {
  explicit BillFieldsOf(const engine::Table& h)
      : name(fieldOf(h, "name")), city(fieldOf(h, "city")), psno(fieldOf(h, "psno")), refno(fieldOf(h, "refno")),
        ordno(fieldOf(h, "ordno")), branch(fieldOf(h, "f_mbrnch")), cscr(fieldOf(h, "cscr")) {}
  void read(const engine::Record& r, BillMore& b) const {
    b.name = textOf(r, name);
    b.city = textOf(r, city);
    b.psno = textOf(r, psno);
    b.refno = textOf(r, refno);
    b.ordno = textOf(r, ordno);
    b.branch = std::string(bare(r.raw(branch)));
    b.cscr = static_cast<int>(numericValue(r.raw(cscr)));
    b.read = true;
  }
  int name, city, psno, refno, ordno, branch, cscr;
};

}  // namespace

// ---- fields

Decimal decimalOf(std::string_view raw) {
  const std::string_view t = bare(raw);
  return t.empty() ? Decimal() : Decimal::ofStored(t);
}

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
  static const std::array<std::string, 4> texts = {make(4, 10, 9), make(9, 10, 9), make(4, 10, 4), make(10, 4, 14)};
  return texts[static_cast<std::size_t>(d)];
}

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
  for (int digits = 0; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 18; ++i, ++digits)
    n = n * 10 + (text[i] - '0');
  return n;
}

std::string periodText(const std::string& from, const std::string& to) {
  if (from == to) return "AS ON DATE : " + c8toc(from);
  return "FROM :" + c8toc(from) + " To " + c8toc(to);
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
    case 1: {
      const Amount magnitude = amt.magnitude();
      return {qty, qty.negative() ? -magnitude : magnitude};
    }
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
const std::string& RegisterGather::batchText(vat::Code c) const { return nameIn(batches, c); }
const std::string& RegisterGather::seriesOf(std::string_view book) const { return nameIn(series, vat::codeOf(book)); }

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

  sel.docsKept = [&](std::size_t n) { g.bills.resize(n); };
  const bool texts = q.billFields;
  BillFieldsOf fields(whole(session, sales ? "twslh" : "tpurh"));
  sel.docFields = [&, texts](unsigned, std::size_t i, const engine::Record& r) {
    BillMore& b = g.bills[i];
    b.recno = r.recno();
    if (texts) fields.read(r, b);
  };
  if (q.lines) {
    engine::Table& l = whole(session, sales ? "twsll" : "tpurl");
    const int fEunq = fieldOf(l, "eunq"), fPack = fieldOf(l, "f_mpack"), fUnit = fieldOf(l, "f_ucmas"),
              fBatch = fieldOf(l, "f_mbatch"), fQtyf = fieldOf(l, "qtyf"), fSch = fieldOf(l, "schamt"),
              fTd = fieldOf(l, "tdiscamt"), fTaxon = fieldOf(l, "taxon");
    sel.linesKept = [&](std::size_t n) { g.lines.resize(n); };
    sel.lineFields = [&, fEunq, fPack, fUnit, fBatch, fQtyf, fSch, fTd, fTaxon](unsigned, std::size_t i,
                                                                                const engine::Record& r) {
      LineMoreFields& m = g.lines[i];
      m.eunq = keyNumber(r.raw(fEunq));
      m.pack = vat::codeOf(r.raw(fPack));
      m.unit = vat::codeOf(r.raw(fUnit));
      m.batch = vat::codeOf(r.raw(fBatch));
      m.qtyf = decimalOf(r.raw(fQtyf));
      m.schamt = amountOf(r.raw(fSch));
      m.tdiscamt = amountOf(r.raw(fTd));
      m.taxon = amountOf(r.raw(fTaxon));
    };
  }
  g.scan = vat::scanLines(session, sel);
  // Without lines asked, the documents keep no lines.
  if (!q.lines) {
    g.scan.lines.clear();
    for (vat::RegisterDoc& d : g.scan.docs) d.firstLine = d.lineCount = 0;
  }
  g.lines.resize(g.scan.lines.size());

  if (q.take) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < g.scan.docs.size(); ++i) {
      if (!q.take(std::string_view(g.scan.docs[i].book), g.bills[i])) continue;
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
  if (q.serials) {
    // The line of each key, then the serial-row table once: a line's first
    // row is its lowest record (the rows of a line are added in order).
    std::unordered_map<std::uint64_t, std::uint32_t> lineOf;
    lineOf.reserve(g.lines.size() * 2);
    for (std::size_t i = 0; i < g.lines.size(); ++i)
      if (g.lines[i].eunq != 0) lineOf.try_emplace(g.lines[i].eunq, static_cast<std::uint32_t>(i));
    g.firstSerial.assign(g.lines.size(), 0);
    if (!lineOf.empty()) {
      engine::Table& d = whole(session, sales ? "twsld" : "tpurld");
      const int fEunq = fieldOf(d, "eunq"), fBatch = fieldOf(d, "f_mbatch");
      constexpr unsigned kParts = 4;
      struct Found {
        std::uint32_t line, recno;
        vat::Code batch;
      };
      vat::tables::PerPart<std::vector<Found>> parts(kParts);
      engine::query::scanRecords(d, kParts, [&](unsigned part, const engine::Record& r) {
        auto it = lineOf.find(keyNumber(r.raw(fEunq)));
        if (it == lineOf.end()) return;
        parts[part].push_back({it->second, r.recno(), vat::codeOf(r.raw(fBatch))});
      });
      std::vector<std::uint32_t> firstRecno(g.lines.size(), 0);
      for (unsigned p = 0; p < kParts; ++p)
        for (const Found& f : parts[p])
          if (firstRecno[f.line] == 0 || f.recno < firstRecno[f.line]) {
            firstRecno[f.line] = f.recno;
            g.firstSerial[f.line] = f.batch;
          }
    }
    wanted = g.firstSerial;
  } else {
    for (const LineMoreFields& m : g.lines) wanted.push_back(m.batch);
  }
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  if (!wanted.empty() && !(wanted.size() == 1 && wanted[0] == 0))
    g.batches = masterNames(session, "BATCH", "batch", [&](vat::Code c) {
      return c != 0 && std::binary_search(wanted.begin(), wanted.end(), c);
    });
  return g;
}

}  // namespace orv::programs::registers
