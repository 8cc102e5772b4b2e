#include "programs/posting/book_rows.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <cstring>
#include <tuple>

#include "engine/error.h"
#include "engine/query.h"
#include "engine/table.h"
#include "engine/text.h"
#include "lib/large_block.h"
#include "lib/in_parts.h"
#include "programs/posting/stored_figures.h"
#include "programs/posting/table_access.h"

namespace orv::programs::posting {
namespace {

constexpr unsigned kParts = 8;

// The engine's trim (blanks before; blanks and NULs after), inline: the
// scans trim several fields a row.
[[gnu::always_inline]] inline std::string_view blanksOff(std::string_view v) {
  std::size_t b = 0, e = v.size();
  while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\0')) --e;
  while (b < e && v[b] == ' ') ++b;
  return v.substr(b, e - b);
}

// A narration of plain ASCII is taken from its bytes; other text is decoded
// from the table's code page.
void readNarration(std::string& into, const engine::Record& r, int field) {
  // Blanks are plain ASCII, so only the text between them is looked at.
  const std::string_view text = blanksOff(r.raw(field));
  std::uint64_t high = 0;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    high |= w;
  }
  for (; i < text.size(); ++i) high |= static_cast<unsigned char>(text[i]);
  if ((high & 0x8080808080808080ull) == 0)
    into.assign(text);
  else
    into = engine::trimmed(r.text(field));
}

int fieldOf(const engine::Table& tcbl, const char* name) {
  const int i = tcbl.fieldIndex(name);
  if (i < 0) throw engine::UsageError(std::string("tcbl has no field ") + name);
  return i;
}

}  // namespace

std::vector<BookRow> bookRows(Session& session, std::string_view book, std::string_view branch) {
  engine::Table& tcbl = detail::openTable(session, "tcbl");
  detail::KeepPlace keep(tcbl);
  tcbl.setOrder("");
  const std::string_view wanted = engine::trim(book);
  const std::string_view seat = engine::trim(branch);
  auto field = [&](const char* name) { return fieldOf(tcbl, name); };
  const int fBook = field("f_mbook"), fBranch = field("f_mbrnch"), fDate = field("date"), fCd = field("cd"),
            fUnq = field("unq"), fMas = field("f_mas"), fVn = field("vn"), fAmt = field("amt"), fDisc = field("disc"),
            fIntrs = field("intrs"), fCommi = field("commi"), fTds = field("tds");
  // The book's code and the seat's branch as stored (blank padded): a row
  // holding them so is taken without trimming.
  auto padded = [&](std::string_view code, int f) {
    std::string out(code);
    const std::size_t width = tcbl.fields()[static_cast<std::size_t>(f)].width;
    if (out.size() < width) out.resize(width, ' ');
    return out;
  };
  const std::string bookAsStored = padded(wanted, fBook), seatAsStored = padded(seat, fBranch);
  // One pass: each part decodes the book's rows it meets, in record order,
  // into blocks of its own, with each row's place in the order (date, side,
  // key as two words, and record number); the keys are then sorted and the
  // rows copied once into the book's order.
  struct Key {
    std::uint64_t dateWord, keyWord;
    std::uint32_t recno;
    std::uint32_t at;  // the part (top bits) and the row's place among the part's rows
  };
  constexpr unsigned kPartBits = 3;
  static_assert((1u << kPartBits) >= kParts);
  constexpr std::uint32_t kAtMask = (std::uint32_t{1} << (32 - kPartBits)) - 1;
  static constexpr std::size_t kBlockRows = 4096;
  // A cache line each: the parts' threads grow their own lists side by side.
  struct alignas(64) PartRows {
    std::vector<Key> keys;
    std::vector<LargeBlock<BookRow>> blocks;
    BookRow& next() {
      const std::size_t i = keys.size();
      if (i % kBlockRows == 0) blocks.emplace_back(kBlockRows);
      return blocks.back()[i % kBlockRows];
    }
    const BookRow& at(std::uint32_t i) const { return blocks[i / kBlockRows][i % kBlockRows]; }
  };
  auto word = [](const char* bytes) {
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w = (w << 8) | static_cast<unsigned char>(bytes[i]);
    return w;
  };
  std::vector<PartRows> parts(kParts);
  engine::query::scanRecords(tcbl, kParts, [&](unsigned part, const engine::Record& r) {
    const std::string_view rowBook = r.raw(fBook);
    // Most rows are another book's: their first byte tells.
    if (!wanted.empty() && (rowBook.empty() || (rowBook[0] != wanted[0] && rowBook[0] != ' '))) return;
    if (rowBook != bookAsStored && blanksOff(rowBook) != wanted) return;
    const std::string_view rowBranch = r.raw(fBranch);
    if (!seat.empty() && rowBranch != seatAsStored && blanksOff(rowBranch) != seat) return;
    PartRows& own = parts[part];
    if (own.keys.size() > kAtMask) throw engine::UsageError("tcbl: too many rows of one book to order");
    char text[16];
    std::memset(text, ' ', sizeof text);
    const std::string_view date = r.raw(fDate), cd = r.raw(fCd), unq = r.raw(fUnq);
    std::memcpy(text, date.data(), std::min<std::size_t>(date.size(), 8));
    std::memcpy(text + 8, cd.data(), std::min<std::size_t>(cd.size(), 1));
    std::memcpy(text + 9, unq.data(), std::min<std::size_t>(unq.size(), 6));
    BookRow& b = own.next();
    b = BookRow();
    b.date = date;
    b.cd = cd;
    b.unq = unq;
    b.account = blanksOff(r.raw(fMas));
    b.branch = blanksOff(rowBranch);
    const std::optional<std::int64_t> vn = plainWhole(r.raw(fVn));
    b.vn = vn ? *vn : static_cast<std::int64_t>(r.number(fVn));
    b.amt = storedAmount(r.raw(fAmt));
    b.disc = storedAmount(r.raw(fDisc));
    b.intrs = storedAmount(r.raw(fIntrs));
    b.commi = storedAmount(r.raw(fCommi));
    b.tds = storedAmount(r.raw(fTds));
    b.recno = r.recno();
    own.keys.push_back({word(text), word(text + 8), r.recno(),
                        (static_cast<std::uint32_t>(part) << (32 - kPartBits)) |
                            static_cast<std::uint32_t>(own.keys.size())});
  });
  auto before = [](const Key& a, const Key& b) {
    if (a.dateWord != b.dateWord) return a.dateWord < b.dateWord;
    if (a.keyWord != b.keyWord) return a.keyWord < b.keyWord;
    return a.recno < b.recno;
  };
  // Each part's keys sorted on its own thread, then the parts merged:
  // parts hold runs of record numbers, so keys never tie across parts.
  // Vouchers are mostly entered in date order: when a part's dates are,
  // only each date's rows need sorting.
  runInParts(kParts, [&](unsigned p) {
    std::vector<Key>& k = parts[p].keys;
    if (std::is_sorted(k.begin(), k.end(), before)) return;
    const bool datesInOrder =
        std::is_sorted(k.begin(), k.end(), [](const Key& a, const Key& b) { return a.dateWord < b.dateWord; });
    if (!datesInOrder) {
      std::sort(k.begin(), k.end(), before);
      return;
    }
    for (auto day = k.begin(); day != k.end();) {
      auto next = day + 1;
      while (next != k.end() && next->dateWord == day->dateWord) ++next;
      if (!std::is_sorted(day, next, before)) std::sort(day, next, before);
      day = next;
    }
  });
  std::vector<Key> keys;
  {
    std::size_t n = 0;
    for (const auto& p : parts) n += p.keys.size();
    keys.reserve(n);
    std::vector<Key> merged;
    for (const auto& p : parts) {
      const std::vector<Key>& k = p.keys;
      if (k.empty()) continue;
      if (keys.empty() || !before(k.front(), keys.back())) {
        keys.insert(keys.end(), k.begin(), k.end());
        continue;
      }
      merged.clear();
      merged.reserve(n);
      std::merge(keys.begin(), keys.end(), k.begin(), k.end(), std::back_inserter(merged), before);
      keys.swap(merged);
    }
  }
  // The rows copied into the book's order, in runs on threads.
  // Its pages taken on the threads first, in small pages: asking for large
  // ones cost more CPU than it saved on this host.
  std::vector<BookRow> rows;
  reserveTaken(rows, keys.size(), kParts);
  rows.resize(keys.size());
  // Each run sums its own rows as it copies them; the runs before it then
  // add their totals, so the running balance is the book's from its first
  // row (whole paise: the sum is the same in any grouping).
  const unsigned copiers = keys.size() >= 20000 ? kParts : 1;
  std::vector<Amount> runTotal(copiers);
  auto runOf = [&](unsigned c) {
    return std::pair<std::size_t, std::size_t>(keys.size() * c / copiers, keys.size() * (c + 1) / copiers);
  };
  runInParts(copiers, [&](unsigned c) {
    const auto [first, last] = runOf(c);
    Amount running;
    for (std::size_t i = first; i < last; ++i) {
      const std::uint32_t at = keys[i].at;
      BookRow& b = rows[i];
      b = parts[at >> (32 - kPartBits)].at(at & kAtMask);
      running += b.amt;
      b.que = static_cast<long>(i + 1);
      b.bal = running;
    }
    runTotal[c] = running;
  });
  if (copiers > 1) {
    std::vector<Amount> carriedInto(copiers);
    for (unsigned c = 1; c < copiers; ++c) carriedInto[c] = carriedInto[c - 1] + runTotal[c - 1];
    runInParts(copiers - 1, [&](unsigned c) {
      const auto [first, last] = runOf(c + 1);
      const Amount carried = carriedInto[c + 1];
      for (std::size_t i = first; i < last; ++i) rows[i].bal += carried;
    });
  }
  return rows;
}

std::vector<BookNarration> bookNarrations(Session& session, const std::vector<BookRow>& rows) {
  return bookNarrations(session, std::span<const BookRow>(rows));
}

std::vector<BookNarration> bookNarrations(Session& session, std::span<const BookRow> rows) {
  engine::Table& tcbl = detail::openTable(session, "tcbl");
  const int fUnq = fieldOf(tcbl, "unq"), fDate = fieldOf(tcbl, "date");
  const int fNarr[4] = {fieldOf(tcbl, "desa"), fieldOf(tcbl, "desb"), fieldOf(tcbl, "des3"), fieldOf(tcbl, "des4")};
  std::vector<std::uint32_t> recnos(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) recnos[i] = rows[i].recno;
  std::vector<BookNarration> out(rows.size());
  engine::query::visitRecords(tcbl, recnos, kParts, [&](unsigned, std::size_t i, const engine::Record& r) {
    // The row's key and date as bookRows took them from the same bytes.
    if (r.raw(fUnq) != rows[i].unq.view() || r.raw(fDate) != rows[i].date.view()) return;
    for (int k = 0; k < 4; ++k) readNarration(out[i][static_cast<std::size_t>(k)], r, fNarr[k]);
  });
  return out;
}

std::size_t firstOnOrAfter(const std::vector<BookRow>& rows, std::string_view from) {
  const auto it = std::lower_bound(rows.begin(), rows.end(), from,
                                   [](const BookRow& r, std::string_view d) { return r.date < d; });
  return static_cast<std::size_t>(it - rows.begin());
}

}  // namespace orv::programs::posting
