/*
 * Prints the sales, purchase and return registers, the note registers and VAT form 12, all from
 * one shared read. scanLines takes a LineSelection, picks and orders the bill headers, then
 * attaches tax summaries and lines to them by document key. The printers walk the resulting
 * LineScan and look up names through its accessors, which hand back a blank entry for an unknown
 * code. Each public print function scans first, then leaves the period in the company globals, and
 * then fills the sheet. Rows past the row limit are counted but not printed, while the totals
 * still include them.
 */
#include "programs/vat/line_registers.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "data/company_globals.h"
#include "engine/error.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "programs/vat/vat_tables.h"
#include "lib/date.h"
#include "lib/in_parts.h"
#include "lib/large_block.h"
#include "programs/notes/note_kinds.h"

namespace orv::programs::vat {

using engine::Value;

namespace {

using tables::amountOf;
using tables::bare;
using tables::fieldOf;
using tables::fitsIn;
using tables::logicalByte;
using tables::PerPart;
using tables::textOf;
constexpr auto open = tables::whole;


// A blank field gives 0 and a single digit is read directly; other text, such as "12" or "1.0",
// goes through the decimal reader and is rounded to a whole number.
int kindOf(std::string_view raw) {
  const std::string_view t = bare(raw);
  if (t.empty()) return 0;
  if (t.size() == 1 && t[0] >= '0' && t[0] <= '9') return t[0] - '0';
  return static_cast<int>(Decimal::ofStored(t).rounded(0).units());
}

// A name's position here is its index in RegisterDoc::amounts, where scanLines stores the figure,
// so reordering this list would move figures under other names. There must be kDocAmounts names,
// or the rest would be null pointers.
constexpr const char* kDocAmountFields[kDocAmounts] = {
    "amt",    "addamt", "labour", "less", "discount", "cramt1",   "roamt",  "dramt1",
    "netamt", "exduty", "disc",   "tdiscamt", "schamt", "frtamt", "billamt",
};

// A key of up to eight characters as one number (its bytes, zero filled);
// document keys (`unq`) are six.
std::uint64_t packed(std::string_view code) {
  // Starting from zero makes the unused bytes equal for equal codes, and an empty code gives 0.
  // The number depends on the machine's byte order, so it serves for equality and hashing but not
  // for sorting.
  std::uint64_t k = 0;
  std::memcpy(&k, code.data(), std::min<std::size_t>(code.size(), 8));
  return k;
}

// A quantity or rate field's text exactly: the plain form read directly.
Decimal decimalOf(std::string_view raw) {
  const std::string_view t = bare(raw);
  if (t.empty()) return Decimal();
  std::size_t i = 0;
  const bool negative = t[0] == '-';
  if (negative) ++i;
  std::int64_t units = 0;
  // -1 means that no point has been seen yet; from the point on, it counts the decimals. "-12.50"
  // ends with units 1250 and decimals 2, which gives -1250 at two places.
  int decimals = -1;
  // Eighteen characters at most keep the units within 64 bits. Longer text and a lone minus sign
  // go to the general reader.
  if (i == t.size() || t.size() > 18) return Decimal::ofStored(raw);
  for (; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '.' && decimals < 0) {
      decimals = 0;
    } else if (c >= '0' && c <= '9' && decimals < 9) {
      units = units * 10 + (c - '0');
      if (decimals >= 0) ++decimals;
    } else {
      // A second point, a tenth decimal or any other character drops the work so far and reads the
      // raw field again by the general reader.
      return Decimal::ofStored(raw);
    }
  }
  return Decimal(negative ? -units : units, decimals < 0 ? 0 : decimals);
}

// Document keys to indexes, open addressing on the packed key.
class KeyIndex {
 public:
  // The capacity is a power of two, so that the mask can wrap an index, and at least twice n, so
  // that a probe always meets an empty slot and ends: for n = 100 it is 256. No more than n keys
  // should be added.
  explicit KeyIndex(std::size_t n) {
    std::size_t cap = 16;
    while (cap < n * 2) cap <<= 1;
    keys_.assign(cap, 0);
    values_.assign(cap, 0);
    mask_ = cap - 1;
  }
  // Keeps the first index of a key; a key of zero bytes is never stored.
  void add(std::uint64_t k, std::uint32_t v) {
    if (k == 0) return;
    // A key whose slot is taken moves to the next one, wrapping at the end. Keys are not removed,
    // so an empty slot proves that the key is absent.
    for (std::size_t i = slot(k);; i = (i + 1) & mask_) {
      if (keys_[i] == k) return;
      if (keys_[i] == 0) {
        keys_[i] = k;
        values_[i] = v;
        return;
      }
    }
  }
  // Gives -1 for an unknown key; the wider signed result keeps that apart from every stored index.
  std::int64_t find(std::uint64_t k) const {
    if (k == 0) return -1;
    for (std::size_t i = slot(k);; i = (i + 1) & mask_) {
      if (keys_[i] == k) return values_[i];
      if (keys_[i] == 0) return -1;
    }
  }

 private:
  // The low bits of a product depend only on the low bits of the key, so higher bits are shifted
  // down before masking; otherwise keys that share some characters would crowd into the same
  // slots.
  std::size_t slot(std::uint64_t k) const { return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 21) & mask_; }
  std::vector<std::uint64_t> keys_;
  std::vector<std::uint32_t> values_;
  std::size_t mask_ = 0;
};

// How many records ahead the line read asks for the fields it will read.
constexpr std::uint32_t kLinesAhead = 16;

constexpr int kind(notes::NoteType t) { return static_cast<int>(t); }

// The accessors of LineScan return references to these shared blanks, so they must outlive every
// scan and stay unchanged.
const LineMore kNoMore;
const RegisterParty kNoParty;
const RegisterProduct kNoProduct;
const RegisterCategory kNoCategory;
const std::string kBlank;

// These are prefixes, not whole codes: "SL" also takes a book "SLA". The return books SCR and PCR
// match none of them.
const std::vector<std::string> kSalesBooks = {"SL", "S0", "S1", "S2", "S3"};
const std::vector<std::string> kPurchaseBooks = {"PU", "P0", "P1", "P2", "P3"};

}  // namespace

// ---- modes and choices

RegisterMode salesScreenMode(std::string_view mode21) {
  // Any text but SAL, blank included, opens the sales return register.
  return engine::trim(mode21) == "SAL" ? RegisterMode::SAL : RegisterMode::SCR;
}
RegisterMode purchaseScreenMode(std::string_view mode21) {
  // Here too the return register is the fallback.
  return engine::trim(mode21) == "PUR" ? RegisterMode::PUR : RegisterMode::PCR;
}

std::string registerCaption(RegisterMode mode) {
  switch (mode) {
    case RegisterMode::SAL: return "Sales Register";
    case RegisterMode::SCR: return "Sales Return Register";
    case RegisterMode::PUR: return "Purchase Register";
    case RegisterMode::PCR: return "Purchase Return Register";
  }
  return {};
}

std::string registerTitle(RegisterMode mode) {
  switch (mode) {
    case RegisterMode::SAL: return "SALES REGISTER WITHIN STATE";
    case RegisterMode::SCR: return "SALES RETURN REGISTER WITHIN STATE";
    case RegisterMode::PUR: return "PURCHASE REGISTER WITHIN STATE";
    case RegisterMode::PCR: return "PURCHASE RETURN REGISTER WITHIN STATE";
  }
  return {};
}

std::string noteChoiceTitle(NoteChoice choice) {
  switch (choice) {
    case NoteChoice::All: return "ALL CREDIT/DEBIT NOTE REGISTER";
    case NoteChoice::Credit: return "CREDIT NOTE REGISTER";
    case NoteChoice::Debit: return "DEBIT NOTE REGISTER";
  }
  return {};
}

std::string noteKindText(int crdtype) {
  switch (crdtype) {
    case 1: return "SR(CR)";
    case 2: return "DIS(CR)";
    case 3: return "RD(CR)";
    case 4: return "OTH(CR)";
    case 5: return "DRN";
    // An unknown kind leaves the type column blank and does not stop the report.
    default: return {};
  }
}

bool noteChosen(NoteRegister reg, NoteChoice choice, std::string_view book, int crdtype) {
  if (reg == NoteRegister::Supplier) {
    // Supplier notes come from book PCR alone, and the other registers take only SCR and SDR. The
    // match is on the whole code, unlike the prefix match in scanLines.
    if (book != "PCR") return false;
  } else if (book != "SCR" && book != "SDR") {
    return false;
  }
  // Book SDR is a debit note whatever its kind; nothing of this system
  // writes it, but rows that reach it are shown with the debit notes.
  const bool debit = crdtype == kind(notes::NoteType::DebitNote) || book == "SDR";
  switch (choice) {
    case NoteChoice::All: return true;
    // A kind above Other that is not a debit note fails both this test and the next, so it shows
    // only under All.
    case NoteChoice::Credit: return !debit && crdtype <= kind(notes::NoteType::Other);
    case NoteChoice::Debit: return debit;
  }
  return false;
}

// ---- the gather

Code codeOf(std::string_view text) { return packed(bare(text)); }

// An unknown code gives the shared blank party, so callers print empty cells and need no test of
// their own. The reference is good only as long as the scan lives.
const RegisterParty& LineScan::party(std::string_view code) const {
  auto it = parties.find(codeOf(code));
  return it == parties.end() ? kNoParty : it->second;
}
const RegisterProduct& LineScan::product(Code code) const {
  auto it = products.find(code);
  return it == products.end() ? kNoProduct : it->second;
}
const std::string& LineScan::makeOf(Code productCode) const {
  const RegisterProduct& p = product(productCode);
  // 0 is the packed form of a blank code, so a product without a make, or one not found at all,
  // ends here.
  if (p.make == 0) return kBlank;
  auto it = makes.find(p.make);
  return it == makes.end() ? kBlank : it->second;
}
const LineMore& LineScan::moreOf(const RegisterLine& line) const {
  if (line.more == 0) return kNoMore;
  // The upper bits hold the part and the lower 26 the entry's position counted from 1, which
  // leaves 0 free to mean "none". The third entry of part 2 is (2 << 26) | 3 and comes back as
  // part 2, index 2.
  const std::size_t part = line.more >> 26, index = (line.more & ((1u << 26) - 1)) - 1;
  return part < more.size() && index < more[part].size() ? more[part][index] : kNoMore;
}
const RegisterCategory& LineScan::category(Code code) const {
  auto it = categories.find(code);
  return it == categories.end() ? kNoCategory : it->second;
}

LineSelection modeSelection(RegisterMode mode, const std::string& from, const std::string& to) {
  LineSelection s;
  s.from = from;
  s.to = to;
  switch (mode) {
    case RegisterMode::SAL: s.books = kSalesBooks; break;
    case RegisterMode::SCR: s.books = {"SCR"}; break;
    case RegisterMode::PUR: s.books = kPurchaseBooks; break;
    case RegisterMode::PCR: s.books = {"PCR"}; break;
  }
  s.side = mode == RegisterMode::SAL || mode == RegisterMode::SCR ? Side::Sales : Side::Purchases;
  // Only purchases are narrowed to bills within the state; the sales modes take every bill of
  // their books.
  s.withinStateOnly = s.side == Side::Purchases;
  return s;
}

LineSelection accountSelection(RegisterMode mode, const std::string& from, const std::string& to) {
  LineSelection s = modeSelection(mode, from, to);
  // The account registers print neither the line's description nor the details of the bill sold,
  // so the scan skips those fields, and moreOf then gives the blank entry for every line.
  s.particulars = false;
  return s;
}

// The order of the steps matters: the parties come first because the header test asks them for
// their state, the headers next because summaries and lines are matched to the kept documents, and
// the lines last. Headers, summaries and lines are read in parts, each part writing only to its
// own list or to elements no other part touches.
LineScan scanLines(Session& session, const LineSelection& sel) {
  const bool sales = sel.side == Side::Sales;
  LineScan scan;
  {
    engine::Table& mas = open(session, "mas");
    const int fCode = fieldOf(mas, "code"), fName = fieldOf(mas, "name"), fTin = fieldOf(mas, "rstno"),
              fCity = fieldOf(mas, "city"), fShort = fieldOf(mas, "shrtnm"), fOut = fieldOf(mas, "outofstat");
    // One part only, because the callback writes to a shared map. try_emplace keeps the first row
    // of a repeated code.
    engine::query::scanRecords(mas, 1, [&](unsigned, const engine::Record& r) {
      scan.parties.try_emplace(codeOf(r.raw(fCode)),
                               RegisterParty{textOf(r, fName), textOf(r, fTin), textOf(r, fCity), textOf(r, fShort),
                                             logicalByte(r.raw(fOut))});
    });
    engine::Table& stc = open(session, "stc");
    const int cCode = fieldOf(stc, "code"), cShort = fieldOf(stc, "shrtname"), cKind = fieldOf(stc, "cstlst");
    engine::query::scanRecords(stc, 1, [&](unsigned, const engine::Record& r) {
      scan.categories.try_emplace(codeOf(r.raw(cCode)),
                                  RegisterCategory{textOf(r, cShort), engine::trim(r.raw(cKind)) == "S"});
    });
  }

  engine::Table& h = open(session, sales ? "twslh" : "tpurh");
  const int fUnq = fieldOf(h, "unq"), fDate = fieldOf(h, "date"), fBn = fieldOf(h, "bn"),
            fBook = fieldOf(h, "f_mbook"), fMas = fieldOf(h, "f_mas"), fOut = fieldOf(h, "outofst"),
            fKind = fieldOf(h, "crdtype"), fDr = fieldOf(h, "drcode"), fSlno = fieldOf(h, "slno");
  for (const auto& [field, chars] : {std::pair{fUnq, kDocUnqChars}, {fDate, kDocDateChars}, {fBn, kDocNumberChars},
                                     {fBook, kDocBookChars}, {fMas, kDocCodeChars}, {fDr, kDocCodeChars},
                                     {fSlno, kDocSlnoChars}})
    fitsIn(h, field, chars);
  int fAmount[kDocAmounts];
  for (std::size_t i = 0; i < kDocAmounts; ++i) fAmount[i] = fieldOf(h, kDocAmountFields[i]);
  auto bookWanted = [&](std::string_view book) {
    // substr stops at the end of a short book code, so "S" is compared as "S" and does not match
    // "SL".
    return std::any_of(sel.books.begin(), sel.books.end(),
                       [&](const std::string& p) { return book.substr(0, p.size()) == p; });
  };
  constexpr unsigned kParts = 4;
  const std::string_view from(sel.from), to(sel.to);
  // A reversed range keeps no documents, and the scan returns empty further down.
  if (from <= to) {
    // The kept headers by record with their order keys (date, number as
    // stored), put in order, then each read once into its place.
    struct Kept {
      std::uint32_t recno;
      std::array<char, 8> date;
      std::array<char, 10> bn;
    };
    PerPart<std::vector<Kept>> parts(kParts);
    engine::query::scanRecords(h, kParts, [&](unsigned part, const engine::Record& r) {
      const std::string_view date = r.raw(fDate);
      // Dates are compared as stored text, so `from` and `to` must be in the same form as the
      // field.
      if (date < from || date > to) return;
      const std::string_view book = bare(r.raw(fBook));
      if (!bookWanted(book)) return;
      // The caller's own test comes after the cheap date and book tests, and gets the trimmed book
      // and the kind as a number.
      if (sel.take && !sel.take(book, kindOf(r.raw(fKind)))) return;
      if (sel.withinStateOnly) {
        // Either mark drops the bill, its own or its party's. A party missing from the master
        // counts as within the state.
        if (logicalByte(r.raw(fOut))) return;
        auto p = scan.parties.find(codeOf(r.raw(fMas)));
        if (p != scan.parties.end() && p->second.outOfState) return;
      }
      Kept& k = parts[part].emplace_back();
      k.recno = r.recno();
      // Blanks go in first so that a field shorter than the key compares as if it were padded;
      // without them the bytes compared later would be undefined.
      k.date.fill(' ');
      k.bn.fill(' ');
      std::memcpy(k.date.data(), date.data(), std::min<std::size_t>(date.size(), 8));
      const std::string_view bn = r.raw(fBn);
      std::memcpy(k.bn.data(), bn.data(), std::min<std::size_t>(bn.size(), 10));
    });
    std::vector<Kept> kept;
    for (unsigned p = 0; p < kParts; ++p) kept.insert(kept.end(), parts[p].begin(), parts[p].end());
    // Date, then the number as stored text (right-aligned numbers sort as
    // numbers).
    auto before = [](const Kept& a, const Kept& b) {
      const int d = std::memcmp(a.date.data(), b.date.data(), 8);
      return d != 0 ? d < 0 : std::memcmp(a.bn.data(), b.bn.data(), 10) < 0;
    };
    // Headers often arrive in order already, and the check then saves the sort. The sort is
    // stable, so bills with the same date and number keep the order in which they were gathered.
    if (!std::is_sorted(kept.begin(), kept.end(), before)) std::stable_sort(kept.begin(), kept.end(), before);
    std::vector<std::uint32_t> recnos(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) recnos[i] = kept[i].recno;
    reserveLarge(scan.docs, kept.size());
    // The rows are made before the parallel read, so each part fills scan.docs[i] in place and the
    // vector does not move under it.
    scan.docs.resize(kept.size());
    // The count is passed on before the first docFields call, whose index stays below it.
    if (sel.docsKept) sel.docsKept(kept.size());
    engine::query::visitRecords(h, recnos, kParts, [&](unsigned part, std::size_t i, const engine::Record& r) {
      if (sel.docFields) sel.docFields(part, i, r);
      RegisterDoc& d = scan.docs[i];
      // The amounts lie apart in a long record: their lines are all asked
      // for first, so that they come in together rather than one by one.
      for (std::size_t a = 0; a < kDocAmounts; ++a) __builtin_prefetch(r.raw(fAmount[a]).data());
      d.unq = bare(r.raw(fUnq));
      d.date = r.raw(fDate);
      d.bn = r.raw(fBn);
      d.book = bare(r.raw(fBook));
      d.party = bare(r.raw(fMas));
      d.drcode = bare(r.raw(fDr));
      d.slno = bare(r.raw(fSlno));
      d.crdtype = kindOf(r.raw(fKind));
      d.outofst = logicalByte(r.raw(fOut));
      for (std::size_t a = 0; a < kDocAmounts; ++a) d.amounts[a] = amountOf(r.raw(fAmount[a]));
    });
  }
  if (scan.docs.empty()) return scan;

  // If two documents share a key, the earlier in print order gets all the summaries and lines, as
  // add keeps the first index.
  KeyIndex docOf(scan.docs.size());
  for (std::size_t i = 0; i < scan.docs.size(); ++i)
    docOf.add(packed(scan.docs[i].unq), static_cast<std::uint32_t>(i));
  // A document's rows mostly come together: each part of a scan remembers
  // the last key it looked up.
  struct Last {
    // Key 0 stands for no key, so the starting pair (0, -1) is already a true answer.
    std::uint64_t key = 0;
    std::int64_t doc = -1;
  };
  PerPart<Last> lastOf(kParts);
  auto findRun = [&](unsigned part, std::string_view raw) -> std::int64_t {
    const std::string_view unq = bare(raw);
    // Longer text is refused before packing, which would cut it to eight bytes and could match
    // another document.
    if (unq.empty() || unq.size() > 8) return -1;
    Last& last = lastOf[part];
    const std::uint64_t key = packed(unq);
    if (key != last.key) {
      last.key = key;
      last.doc = docOf.find(key);
    }
    return last.doc;
  };

  // The masters of the lines, read once.
  {
    engine::Table& prd = open(session, "prd");
    const int pCode = fieldOf(prd, "code"), pName = fieldOf(prd, "name"), pMake = fieldOf(prd, "f_mcmpny");
    engine::query::scanRecords(prd, 1, [&](unsigned, const engine::Record& r) {
      // The make is kept as a packed code and turned into a name only when a row asks for it, so
      // the order in which products and makes are read does not matter.
      scan.products.try_emplace(codeOf(r.raw(pCode)), RegisterProduct{textOf(r, pName), codeOf(r.raw(pMake))});
    });
    engine::Table& cmp = open(session, "cmp");
    const int mCode = fieldOf(cmp, "code"), mName = fieldOf(cmp, "name");
    engine::query::scanRecords(cmp, 1, [&](unsigned, const engine::Record& r) {
      scan.makes.try_emplace(codeOf(r.raw(mCode)), textOf(r, mName));
    });
  }

  // Without summaries, the goods and service figures of the documents stay at their initial
  // values.
  if (sel.summaries) {
    struct Found {
      std::uint32_t doc;
      bool service;
      Amount value, vat;
    };
    // Two parts can meet rows of the same document, so each gathers into its own list and the
    // adding is done afterwards, in one place.
    PerPart<std::vector<Found>> parts(kParts);
    // The service categories by code (a short list), and each part's last
    // category looked up.
    std::vector<Code> serviceCodes;
    for (const auto& [code, c] : scan.categories)
      if (c.service) serviceCodes.push_back(code);
    struct LastCategory {
      Code code = 0;
      bool service = false;
    };
    PerPart<LastCategory> lastCategory(kParts);
    engine::Table& s = open(session, sales ? "twslh2" : "tpurh2");
    const int sUnq = fieldOf(s, "unq"), sCat = fieldOf(s, "f_mstcat"), sValue = fieldOf(s, sales ? "tsale" : "tpur"),
              sVat = fieldOf(s, "lstamt");
    engine::query::scanRecords(s, kParts, [&](unsigned part, const engine::Record& r) {
      const std::int64_t doc = findRun(part, r.raw(sUnq));
      if (doc < 0) return;
      bool service = false;
      // Only sales are split into goods and services; on the purchase side every summary row
      // counts as goods.
      if (sales) {
        LastCategory& last = lastCategory[part];
        const Code code = codeOf(r.raw(sCat));
        if (code != last.code) {
          last.code = code;
          last.service = std::find(serviceCodes.begin(), serviceCodes.end(), code) != serviceCodes.end();
        }
        service = last.service;
      }
      parts[part].push_back({static_cast<std::uint32_t>(doc), service, amountOf(r.raw(sValue)), amountOf(r.raw(sVat))});
    });
    // Summed in a compact block first (the documents are long rows far
    // apart), then moved into the documents in one pass.
    struct Sums {
      Amount goodsValue, goodsTax, serviceValue, serviceTax;
    };
    std::vector<Sums> sums(scan.docs.size());
    for (unsigned p = 0; p < kParts; ++p)
      for (const Found& f : parts[p]) {
        // A bill with a goods row of 100 and tax 5 and a service row of 40 and tax 2 ends with
        // goods 100 and 5, service 40 and 2.
        Sums& d = sums[f.doc];
        (f.service ? d.serviceValue : d.goodsValue) += f.value;
        (f.service ? d.serviceTax : d.goodsTax) += f.vat;
      }
    for (std::size_t i = 0; i < sums.size(); ++i) {
      RegisterDoc& d = scan.docs[i];
      d.goodsValue = sums[i].goodsValue;
      d.goodsTax = sums[i].goodsTax;
      d.serviceValue = sums[i].serviceValue;
      d.serviceTax = sums[i].serviceTax;
    }
  }

  {
    // The lines are read twice in record order, in parts on threads of
    // their own: once for their documents alone (each record's first
    // bytes), which gives every document its run of lines and every kept
    // line its place in that run (record order, the order of entry); then
    // each kept line is read straight into its place.
    engine::Table& l = open(session, sales ? "twsll" : "tpurl");
    const int lUnq = fieldOf(l, "unq"), lPrd = fieldOf(l, "f_mprd"), lCat = fieldOf(l, "f_mstcat"),
              lType = fieldOf(l, "ttype"), lDesa = fieldOf(l, "desa"), lQty = fieldOf(l, "qty"),
              lRate = fieldOf(l, "rate"), lAmt = fieldOf(l, "amt"), lLst = fieldOf(l, "lstamt"),
              lSrBn = fieldOf(l, "sr_bn"), lSrDt = fieldOf(l, "sr_bndt"), lSrAmt = fieldOf(l, "sr_amt"),
              lSrTax = fieldOf(l, "sr_tax");
    constexpr std::int32_t kNone = -1;
    // A record number above this count has no slot in placeOf, so both reads of the lines skip it.
    const std::size_t lineRows = l.recordCount();
    // By record: its document, then its place in scan.lines (kNone: not kept).
    std::vector<std::int32_t> placeOf(lineRows, kNone);
    engine::query::scanRecords(l, kParts, [&](unsigned part, const engine::Record& r) {
      if (r.recno() > lineRows) return;
      // Each record has an element of its own, so the parts need no lock. findRun's -1 is the same
      // value as kNone.
      placeOf[r.recno() - 1] = static_cast<std::int32_t>(findRun(part, r.raw(lUnq)));
    });
    const std::size_t nDocs = scan.docs.size();
    std::vector<std::uint32_t> next(nDocs, 0);
    for (const std::int32_t doc : placeOf)
      if (doc != kNone) ++next[static_cast<std::size_t>(doc)];
    std::uint32_t at = 0;
    for (std::size_t d = 0; d < nDocs; ++d) {
      scan.docs[d].firstLine = at;
      scan.docs[d].lineCount = next[d];
      next[d] = at;
      at += scan.docs[d].lineCount;
    }
    // Until here an element holds a document index, and afterwards a place in scan.lines. With the
    // runs above, records of documents 2, 0 and 2 get places 2, 0 and 3. The walk must go in
    // record order, or lines would swap within a bill.
    for (std::int32_t& place : placeOf)
      if (place != kNone) place = static_cast<std::int32_t>(next[static_cast<std::size_t>(place)]++);
    reserveLarge(scan.lines, at);
    // Sized once before the second read, since the parts write into it by place and it must not
    // move.
    scan.lines.resize(at);
    if (sel.linesKept) sel.linesKept(at);
    PerPart<std::vector<LineMore>> more(kParts);
    // A line's fields lie across six cache lines of a long record: they
    // are asked for records ahead, so that the reads wait on none.
    const bool particulars = sel.particulars;
    const int fetched[] = {lUnq, lQty, lAmt, lType, lLst, lSrBn};
    // lSrBn has to stay last in the list, because dropping the final entry is how its fetch is
    // left out when the particulars are not read.
    const std::size_t nFetched = particulars ? std::size(fetched) : std::size(fetched) - 1;
    auto ahead = [&](unsigned, int stage, const engine::Record& r) {
      // Lines that were not kept are not fetched, as the read will skip them.
      if (stage != 0 || r.recno() > lineRows || placeOf[r.recno() - 1] == kNone) return;
      for (std::size_t f = 0; f < nFetched; ++f) __builtin_prefetch(r.raw(fetched[f]).data());
    };
    engine::query::scanRecordsAhead(l, kParts, kLinesAhead, ahead, [&](unsigned part, const engine::Record& r) {
      if (r.recno() > lineRows) return;
      const std::int32_t place = placeOf[r.recno() - 1];
      if (place == kNone) return;
      RegisterLine& line = scan.lines[static_cast<std::size_t>(place)];
      line.product = codeOf(r.raw(lPrd));
      line.category = codeOf(r.raw(lCat));
      const std::string_view type = bare(r.raw(lType));
      // A blank type becomes a space, so the printers can compare one character without testing
      // for empty text.
      line.ttype = type.empty() ? ' ' : type.front();
      line.qty = decimalOf(r.raw(lQty));
      line.rate = decimalOf(r.raw(lRate));
      line.amt = amountOf(r.raw(lAmt));
      line.lstamt = amountOf(r.raw(lLst));
      // Called before the return below, so the caller's hook sees every kept line even when the
      // particulars are skipped.
      if (sel.lineFields) sel.lineFields(part, static_cast<std::size_t>(place), r);
      if (!particulars) return;
      const std::string_view srBn = bare(r.raw(lSrBn)), srDate = bare(r.raw(lSrDt));
      const Amount srAmt = amountOf(r.raw(lSrAmt)), srTax = amountOf(r.raw(lSrTax));
      const bool money = line.ttype == 'O';
      // Type O lines get an entry even if all their sr_ fields are empty, because the printers
      // take the description from it. Other lines get one only when they have something to hold,
      // and the rest keep `more` at its initial value.
      if (money || !srBn.empty() || !srDate.empty() || !srAmt.isZero() || !srTax.isZero()) {
        std::vector<LineMore>& mine = more[part];
        mine.push_back(LineMore{money ? textOf(r, lDesa) : std::string(), std::string(srBn), std::string(srDate),
                                srAmt, srTax});
        // Taken after the push, so the size is the entry's position counted from 1, as moreOf
        // expects.
        line.more = (static_cast<std::uint32_t>(part) << 26) | static_cast<std::uint32_t>(mine.size());
      }
    });
    scan.more.resize(kParts);
    // The lists keep their part numbers and their order, so the references already stored in the
    // lines stay right.
    for (unsigned p = 0; p < kParts; ++p) scan.more[p] = std::move(more[p]);
  }
  return scan;
}

// ---- the reports

namespace {

using D = DocAmount;

// Changes session-wide state: the period is left behind as plain text, as values and as a ready
// caption, for whatever reads the globals next.
void leavePeriod(Session& session, const std::string& from, const std::string& to) {
  data::CompanyGlobals& g = data::companyGlobals(session);
  g.date1 = from;
  g.date2 = to;
  g.cdate1 = Value(from);
  g.cdate2 = Value(to);
  g.frmto = "FROM :" + c8toc(from) + " To " + c8toc(to);
}

std::string periodLine(const std::string& from, const std::string& to) {
  // A period of a single day gets its own wording.
  if (from == to) return "AS ON DATE : " + c8toc(from);
  return "FROM :" + c8toc(from) + " To " + c8toc(to);
}

Value number(const Amount& a) { return Value(a.toNumber()); }
Value number(const Decimal& d) { return Value(d.toNumber()); }

// The document-level figures of columns 12 to 19.
std::array<Amount, 8> documentFigures(const RegisterDoc& d, bool sales) {
  // The order must match the last eight headings of registerHeadings, and printDetailed takes the
  // total tax by position: index 4 for sales, index 3 for purchases. With addamt 10, labour 5,
  // less 2 and discount 3, the second sales figure is 10.
  if (sales)
    return {d.header(D::amt),
            d.header(D::addamt) + d.header(D::labour) - d.header(D::less) - d.header(D::discount),
            d.goodsValue,
            d.serviceValue,
            d.goodsTax,
            d.serviceTax,
            d.header(D::cramt1) + d.header(D::roamt) - d.header(D::dramt1),
            d.header(D::netamt)};
  // The last figure is the supplier's bill amount less the net amount: 1050 against 1000 gives 50.
  return {d.header(D::amt),
          d.header(D::exduty) - d.header(D::disc) - d.header(D::tdiscamt) - d.header(D::schamt),
          d.goodsValue,
          d.goodsTax,
          d.header(D::addamt) + d.header(D::roamt) - d.header(D::less) - d.header(D::frtamt),
          d.header(D::netamt),
          d.header(D::billamt),
          d.header(D::billamt) - d.header(D::netamt)};
}

// Ends a list that reached the row limit: its closing line and message.
void closeAtLimit(Session& session, report::xmlobj& x, long lastRow, long leftOut) {
  // Does nothing when every row fitted. Otherwise it has to run before the total row, so that the
  // note stands above it.
  if (leftOut <= 0) return;
  const std::string note = report::rowLimitText(lastRow, leftOut, "line", "lines");
  x.setvalue(x.state().lastaddrow, 1, Value(note), "", Value(3.0));
  x.newline();
  session.ui().message(note, "ORV:Report", MsgIcon::Exclamation);
}

void widths(report::ReportState& r, const std::vector<long>& w) {
  for (std::size_t i = 0; i < w.size(); ++i) {
    // Columns count from 1 while the vector counts from 0. The first slot takes the column number
    // and the second its width, both as text.
    r.colidx(static_cast<long>(i + 1), 1) = Value(std::to_string(i + 1));
    r.colidx(static_cast<long>(i + 1), 2) = Value(std::to_string(w[i]));
  }
}

// The 19-column layout of the account registers and the detailed note
// register: one row per line, the document's figures on its first row.
LineRun printDetailed(Session& session, report::xmlobj& x, const LineScan& scan, bool sales, bool notes,
                      const std::string& title, const std::string& from, const std::string& to, long lastRow) {
  constexpr long n = 19;
  x.nocolums = n;
  x.colhdngrows = 2;
  x.pgorient = "Landscape";
  x.page = 9;
  x.scale = 90;
  x.sh = 8;
  x.pagetitle_f = 1;
  x.pagetitle_t = 8;
  x.autofit = false;
  x.addpgbreak = false;
  // The report state is filled after pg_varclear and before pg_head, an order that all three
  // layouts in this program keep.
  x.pg_varclear();
  report::ReportState& r = x.state();
  r.hdng = title;
  r.hdng1 = periodLine(from, to);
  const std::vector<std::string> headings = registerHeadings(sales ? Side::Sales : Side::Purchases, notes);
  std::vector<long> w = {40, 50, 120, 50, 120, 120};
  // Only the six text columns have widths of their own; the other thirteen get 47.
  w.resize(n, 47);
  widths(r, w);
  for (long i = 1; i <= n; ++i) {
    r.colhdng1[i] = headings[static_cast<std::size_t>(i - 1)];
    r.colhdng2[i] = std::to_string(i);
  }
  x.pg_head();
  r.xmlrows1.clear();
  for (long i = 1; i <= n; ++i) r.xmlrows1[i] = i <= 6 ? "Str_Arn-9" : "No_Cell12";

  LineRun run;
  std::array<Amount, 8> totals{};
  for (const RegisterDoc& d : scan.docs) {
    const std::array<Amount, 8> figures = documentFigures(d, sales);
    // Added before the row limit is tested, so the total row also covers documents that are left
    // out.
    for (std::size_t i = 0; i < totals.size(); ++i) totals[i] += figures[i];
    ++run.documents;
    const RegisterParty& party = scan.party(d.party);
    const std::span<const RegisterLine> lines = scan.linesOf(d);
    // A document without lines still has its row.
    const std::size_t rows = std::max<std::size_t>(1, lines.size());
    for (std::size_t k = 0; k < rows; ++k) {
      // Past the limit the loop goes on only to count what is left out, for the closing note.
      if (r.lastaddrow > lastRow) {
        ++run.leftOut;
        continue;
      }
      r.xmlrow1.clear();
      r.xmlrow1[1] = Value(std::string(engine::trim(d.bn)));
      r.xmlrow1[2] = Value(c8toc(d.date));
      r.xmlrow1[3] = Value(party.name);
      r.xmlrow1[4] = Value(party.tin);
      if (k < lines.size()) {
        const RegisterLine& line = lines[k];
        // A type O line has no product, so only its description and amount are filled, and the
        // make, quantity, rate and tax cells stay empty.
        if (notes && line.ttype == 'O') {
          r.xmlrow1[6] = Value(scan.moreOf(line).desa);
          r.xmlrow1[9] = number(line.amt);
        } else {
          r.xmlrow1[5] = Value(scan.makeOf(line.product));
          r.xmlrow1[6] = Value(scan.product(line.product).name);
          r.xmlrow1[7] = number(line.qty);
          r.xmlrow1[8] = number(line.rate);
          r.xmlrow1[9] = number(line.amt);
          r.xmlrow1[10] = Value(scan.category(line.category).shortName);
          r.xmlrow1[11] = number(line.lstamt);
        }
      }
      // The document's figures stand on its first row only, so a bill of three lines does not show
      // its net amount three times.
      if (k == 0)
        for (std::size_t i = 0; i < figures.size(); ++i) r.xmlrow1[static_cast<long>(12 + i)] = number(figures[i]);
      r.nolnprint = 1;
      x.pg_line();
      ++run.rows;
    }
  }
  closeAtLimit(session, x, lastRow, run.leftOut);

  r.xmlrow1.clear();
  r.colhdngs1.clear();
  r.xmlrow1[3] = Value("Total");
  // Column 11: the documents' total tax, not a sum of the line taxes.
  r.xmlrow1[11] = number(sales ? totals[4] : totals[3]);
  for (std::size_t i = 0; i < totals.size(); ++i) r.xmlrow1[static_cast<long>(12 + i)] = number(totals[i]);
  // Columns 7 to 19 take the bold number style, which covers the totals and the empty cells
  // between.
  for (long i = 7; i <= n; ++i) r.colhdngs1[i] = "No_Colh3-B";
  r.nolnprint = 1;
  x.pg_ftline();
  return run;
}

// The nine-column layout of the note registers.
LineRun printShort(Session& session, report::xmlobj& x, const LineScan& scan, bool supplier, const std::string& title,
                   const std::string& from, const std::string& to, long lastRow) {
  constexpr long n = 9;
  x.nocolums = n;
  x.colhdngrows = 1;
  x.pgorient = "Landscape";
  x.page = 9;
  x.scale = 90;
  x.sh = 7;
  x.pagetitle_f = 1;
  x.pagetitle_t = 7;
  x.autofit = true;
  x.addpgbreak = false;
  x.pg_varclear();
  report::ReportState& r = x.state();
  r.hdng = title;
  r.hdng1 = periodLine(from, to);
  widths(r, std::vector<long>(n, 40));
  static const char* kHeadings[n] = {"NO", "DATE", "NAME ", "CITY", "TYPE", "NAME TO", "DESCRIPTION", "AMT", "TOTAL"};
  for (long i = 1; i <= n; ++i) r.colhdng1[i] = kHeadings[i - 1];
  x.pg_head();
  r.xmlrows1.clear();

  LineRun run;
  Amount total;
  for (const RegisterDoc& d : scan.docs) {
    // Added once for each document, although column 9 repeats the amount on every row: a note of
    // 300 with three lines prints 300 three times and adds 300 to the total.
    total += d.header(D::netamt);
    ++run.documents;
    const RegisterParty& party = scan.party(d.party);
    // Supplier notes show the serial number before the document number; the others show the
    // document number alone.
    const std::string number1 = supplier ? d.slno + " " + std::string(engine::trim(d.bn)) : std::string(engine::trim(d.bn));
    // A blank contra code is not looked up, so a master row with a blank code cannot lend it a
    // name.
    const std::string contra = d.drcode.empty() ? std::string() : scan.party(d.drcode).name;
    const std::span<const RegisterLine> lines = scan.linesOf(d);
    const std::size_t rows = std::max<std::size_t>(1, lines.size());
    for (std::size_t k = 0; k < rows; ++k) {
      if (r.lastaddrow > lastRow) {
        ++run.leftOut;
        continue;
      }
      r.xmlrow1.clear();
      r.xmlrow1[1] = Value(number1);
      r.xmlrow1[2] = Value(c8toc(d.date));
      r.xmlrow1[3] = Value(party.name);
      r.xmlrow1[4] = Value(party.city);
      r.xmlrow1[5] = Value(noteKindText(d.crdtype));
      r.xmlrow1[6] = Value(contra);
      if (k < lines.size()) {
        const RegisterLine& line = lines[k];
        // Type O lines are named by their description and the others by their product.
        r.xmlrow1[7] = Value(line.ttype == 'O' ? scan.moreOf(line).desa : scan.product(line.product).name);
        r.xmlrow1[8] = number(line.amt);
      }
      r.xmlrow1[9] = number(d.header(D::netamt));
      r.nolnprint = 1;
      x.pg_line();
      ++run.rows;
    }
  }
  closeAtLimit(session, x, lastRow, run.leftOut);
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  r.xmlrow1[3] = Value("Total");
  r.xmlrow1[9] = number(total);
  r.nolnprint = 1;
  x.pg_ftline();
  return run;
}

}  // namespace

// Every branch must give nineteen headings, as printDetailed reads that many without a check. With
// `notes` set, the side is ignored and the sales columns are used.
std::vector<std::string> registerHeadings(Side side, bool notes) {
  if (notes)
    return {"NO",        "DATE",       "NAME ",     "TIN",     "COMPANY", "PRODUCT",     "QTY",
            "RATE",      "AMOUNT",     "TAX RATE",  "TAX AMOUNT", "GROSS AMT", "ADD/LESS", "TAX ON",
            "S.TAX ON",  "TOTAL TAX",  "TOTAL S.TAX", "ADD/LESS", "NETAMT"};
  std::vector<std::string> h = {"VAT BILL NO", "VAT BILL DATE", "NAME OF DEALER", "TIN",       "MAKE",
                                "MODEL",       "QTY",           "RATE",           "AMOUNT",    "TAX RATE",
                                "TAX AMOUNT",  "GROSS AMT",     "ADD/LESS"};
  if (side == Side::Sales)
    h.insert(h.end(), {"TAX ON", "S.TAX ON", "TOTAL TAX", "TOTAL S.TAX", "ADD/LESS", "NETAMT"});
  else
    h.insert(h.end(), {"TAX ON", "TOTAL TAX", "ADD/LESS", "NETAMT", "BILL AMOUNT", "DIFF."});
  return h;
}

LineRun printAccountRegister(Session& session, report::xmlobj& x, RegisterMode mode, const std::string& from,
                             const std::string& to, long lastRow) {
  const LineScan scan = scanLines(session, accountSelection(mode, from, to));
  leavePeriod(session, from, to);
  // Chooses the figures and headings, and has to agree with the side that modeSelection sets for
  // the same mode.
  const bool sales = mode == RegisterMode::SAL || mode == RegisterMode::SCR;
  return printDetailed(session, x, scan, sales, false, registerTitle(mode), from, to, lastRow);
}

LineRun printNoteRegister(Session& session, report::xmlobj& x, NoteRegister reg, NoteChoice choice,
                          const std::string& from, const std::string& to, long lastRow) {
  LineSelection sel;
  sel.side = reg == NoteRegister::Supplier ? Side::Purchases : Side::Sales;
  sel.from = from;
  sel.to = to;
  sel.books = reg == NoteRegister::Supplier ? std::vector<std::string>{"PCR"} : std::vector<std::string>{"SCR", "SDR"};
  // The books above match by prefix, so noteChosen makes the final choice by whole code and kind.
  sel.take = [reg, choice](std::string_view book, int kind) { return noteChosen(reg, choice, book, kind); };
  // Only the detailed register prints the goods and service figures, so the short ones save
  // reading the summary table.
  sel.summaries = reg == NoteRegister::Detailed;
  const LineScan scan = scanLines(session, sel);
  leavePeriod(session, from, to);
  if (reg == NoteRegister::Detailed)
    return printDetailed(session, x, scan, true, true, noteChoiceTitle(choice), from, to, lastRow);
  return printShort(session, x, scan, reg == NoteRegister::Supplier, noteChoiceTitle(choice), from, to, lastRow);
}

Vat12Run printVat12(Session& session, report::xmlobj& x, const std::string& from, const std::string& to, long lastRow) {
  Vat12Run run;
  Ui& ui = session.ui();
  // Tested before anything is read or stored, so a reversed range leaves the company globals and
  // the sheet untouched.
  if (from > to) {
    ui.message(kVat12BadRange, "ORV::Error", MsgIcon::Stop);
    run.outcome = Vat12Outcome::BadRange;
    return run;
  }
  LineSelection sel;
  sel.from = from;
  sel.to = to;
  sel.books = {"SCR"};
  // The whole code is compared again because the book list matches by prefix. Discounts and other
  // credit notes are dropped, as the form lists only goods returned.
  sel.take = [](std::string_view book, int k) { return book == "SCR" && k == kind(notes::NoteType::Return); };
  sel.summaries = false;
  const LineScan scan = scanLines(session, sel);
  leavePeriod(session, from, to);
  // The period is already stored at this point, but nothing has been written to the sheet.
  if (scan.docs.empty()) {
    ui.message(kNoTransaction, "", MsgIcon::None);
    run.outcome = Vat12Outcome::NoTransaction;
    return run;
  }
  constexpr long n = 11;
  x.nocolums = n;
  x.colhdngrows = 2;
  x.pgorient = "Landscape";
  x.page = 9;
  x.scale = 100;
  x.sh = 7;
  x.pagetitle_f = 1;
  x.pagetitle_t = 7;
  x.autofit = false;
  x.addpgbreak = false;
  x.pg_varclear();
  report::ReportState& r = x.state();
  r.hdng = "VAT FORM 12  FROM :" + c8toc(from) + " To " + c8toc(to);
  widths(r, {30, 60, 55, 150, 80, 60, 60, 60, 55, 60, 60});
  r.colhdng1[2] = "1. DETAILS OF SALES OUT OF WHICH SALES RETURN IS MADE";
  r.colhdngs1[2] = "Str_Colh2-B,5";
  r.colhdng1[8] = "2. DETAILS OF SALES RETURN";
  r.colhdngs1[8] = "Str_Colh2-B,3";
  static const char* kHeadings[n] = {"SR. NO", "VAT INVOICE NO", "DATE", "TO WHOM ISSUED", "NAME OF GOODS", "AMOUNT",
                                     "TAX", "GOODS RETURN DOC. NO.", "DATE", "AMOUNT", "TAX"};
  for (long i = 1; i <= n; ++i) r.colhdng2[i] = kHeadings[i - 1];
  x.pg_head();
  r.xmlrows1.clear();

  const std::string inst(engine::trim(data::companyGlobals(session).instsrno1));
  // Only these two values put the make before the product name in the goods column; nothing else
  // on the form changes.
  const bool makeFirst = inst == "KQ1110" || inst == "KQ1114";
  Amount soldAmt, soldTax, returnAmt, returnTax;
  long counter = 0;
  for (const RegisterDoc& d : scan.docs) {
    const std::string party = scan.party(d.party).shortName;
    // A document without lines gives no row here, unlike in the registers above, which print one
    // for it.
    for (const RegisterLine& line : scan.linesOf(d)) {
      const LineMore& sold = scan.moreOf(line);
      // The serial number and the sums move on before the limit test, so the totals cover rows
      // that are left out.
      ++counter;
      soldAmt += sold.srAmt;
      soldTax += sold.srTax;
      // The return's amount and tax are shown and summed without their sign, so a line stored as
      // -250 counts as 250. The figures of the original sale are taken as stored.
      returnAmt += line.amt.magnitude();
      returnTax += line.lstamt.magnitude();
      if (r.lastaddrow > lastRow) {
        ++run.leftOut;
        continue;
      }
      std::string goods = scan.product(line.product).name;
      if (makeFirst) goods = scan.makeOf(line.product) + " " + goods;
      r.xmlrow1.clear();
      r.xmlrow1[1] = Value(std::to_string(counter));
      r.xmlrow1[2] = Value(sold.srBn);
      r.xmlrow1[3] = Value(c8toc(sold.srBndt));
      r.xmlrow1[4] = Value(party);
      r.xmlrow1[5] = Value(goods);
      r.xmlrow1[6] = number(sold.srAmt);
      r.xmlrow1[7] = number(sold.srTax);
      r.xmlrow1[8] = Value(std::string(engine::trim(d.bn)));
      r.xmlrow1[9] = Value(c8toc(d.date));
      r.xmlrow1[10] = number(line.amt.magnitude());
      r.xmlrow1[11] = number(line.lstamt.magnitude());
      r.nolnprint = 1;
      x.pg_line();
      ++run.rows;
    }
  }
  closeAtLimit(session, x, lastRow, run.leftOut);
  r.xmlrow1.clear();
  r.colhdngs1.clear();
  // Only the four money columns are totalled: the sale's amount and tax, then the return's.
  r.xmlrow1[6] = number(soldAmt);
  r.xmlrow1[7] = number(soldTax);
  r.xmlrow1[10] = number(returnAmt);
  r.xmlrow1[11] = number(returnTax);
  r.nolnprint = 1;
  x.pg_ftline();
  return run;
}

}  // namespace orv::programs::vat
