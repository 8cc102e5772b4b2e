#include "programs/accounts/day_book.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "data/company_globals.h"
#include "engine/error.h"
#include "engine/query.h"
#include "engine/text.h"
#include "lib/date.h"

namespace orv::programs::accounts {
namespace {

struct MasterRow {
  std::string name, add1, add2, city;
};
using Masters = std::unordered_map<std::string, MasterRow>;

Masters readMasters(Session& session) {
  Masters out;
  engine::Table& mas = companyTable(session, "mas");
  KeepPlace keep(mas);
  mas.setOrder("");
  for (mas.goTop(); !mas.eof(); mas.skip()) {
    const engine::Record r = mas.record();
    out.emplace(r.trimmed("code"), MasterRow{r.trimmed("name"), r.trimmed("add1"), r.trimmed("add2"),
                                             r.trimmed("city")});
  }
  return out;
}

std::string padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, std::min(text.size(), width)));
  s.resize(width, ' ');
  return s;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// One cash-book line as the builder needs it.
struct BookLine {
  std::string book, account, date, unq;
  long vn = 0;
  Amount amt, disc, tds, intrs;
};

bool isCashBookAccount(std::string_view account) { return startsWith(account, "C") && isBookAccount(account); }

}  // namespace

std::string voucherNumberText(long vn) {
  std::string digits = std::to_string(vn);
  if (digits.size() > 6) return "******";
  return std::string(6 - digits.size(), ' ') + digits;
}

DayBook dayBook(Session& session, const std::string& from, const std::string& to) {
  DayBook out;
  const Masters masters = readMasters(session);

  std::vector<BookLine> cash, bank;
  {
    // One pass over the table in parts, record order kept: the raw bytes
    // choose the rows, only the period's rows are decoded.
    engine::Table& tcbl = companyTable(session, "tcbl");
    KeepPlace keep(tcbl);
    tcbl.setOrder("");
    const int fBook = tcbl.fieldIndex("f_mbook"), fMas = tcbl.fieldIndex("f_mas"), fDate = tcbl.fieldIndex("date"),
              fUnq = tcbl.fieldIndex("unq"), fVn = tcbl.fieldIndex("vn"), fAmt = tcbl.fieldIndex("amt"),
              fDisc = tcbl.fieldIndex("disc"), fTds = tcbl.fieldIndex("tds"), fIntrs = tcbl.fieldIndex("intrs");
    if (std::min({fBook, fMas, fDate, fUnq, fVn, fAmt, fDisc, fTds, fIntrs}) < 0)
      throw engine::UsageError("tcbl lacks a field of the day book");
    struct Part {
      Amount opening;
      std::vector<BookLine> cash, bank;
    };
    constexpr unsigned kParts = 4;
    std::vector<Part> parts(kParts);
    engine::query::scanRecords(tcbl, kParts, [&](unsigned part, const engine::Record& r) {
      const std::string_view book = engine::trim(r.raw(fBook));
      const std::string_view date = r.raw(fDate);
      const bool isCash = startsWith(book, "C");
      if (isCash && date < from) {
        parts[part].opening += paiseOf(r.raw(fAmt));
        return;
      }
      if (date < from || date > to) return;
      if (!isCash && !startsWith(book, "B")) return;
      BookLine l{std::string(book),
                 std::string(engine::trim(r.raw(fMas))),
                 std::string(date),
                 std::string(r.raw(fUnq)),
                 static_cast<long>(r.number(fVn)),
                 paiseOf(r.raw(fAmt)),
                 paiseOf(r.raw(fDisc)),
                 paiseOf(r.raw(fTds)),
                 paiseOf(r.raw(fIntrs))};
      (isCash ? parts[part].cash : parts[part].bank).push_back(std::move(l));
    });
    for (Part& p : parts) {
      out.opening += p.opening;
      std::move(p.cash.begin(), p.cash.end(), std::back_inserter(cash));
      std::move(p.bank.begin(), p.bank.end(), std::back_inserter(bank));
    }
  }
  // A contra between a cash and a bank book shows once, through the cash
  // book's line: the bank book's line against the cash book is left out.
  std::erase_if(bank, [](const BookLine& l) { return isCashBookAccount(l.account); });

  auto nameOf = [&](const std::string& account) {
    auto it = masters.find(account);
    return it == masters.end() ? account : it->second.name;
  };
  auto put = [&](const std::string& date, const std::string& account, const std::string& book,
                 const std::string& unq, long vn, const Amount& amt) {
    if (amt.isZero()) return;
    DayBookRow row{date, account, nameOf(account), book, unq, vn, amt.magnitude()};
    (amt.positive() ? out.credit : out.debit).push_back(std::move(row));
  };

  for (const BookLine& l : cash) put(l.date, l.account, l.book, l.unq, l.vn, l.amt);
  for (const BookLine& l : bank) put(l.date, l.account, l.book, l.unq, l.vn, l.amt);
  for (const BookLine& l : bank) put(l.date, l.book + "BBB", l.book, l.unq, l.vn, -l.amt);
  {
    engine::Table& tjll = companyTable(session, "tjll");
    KeepPlace keep(tjll);
    tjll.setOrder("");
    const int fBook = tjll.fieldIndex("f_mbook"), fMas = tjll.fieldIndex("f_mas"), fDate = tjll.fieldIndex("date"),
              fUnq = tjll.fieldIndex("unq"), fVn = tjll.fieldIndex("vn"), fAmt = tjll.fieldIndex("amt");
    if (std::min({fBook, fMas, fDate, fUnq, fVn, fAmt}) < 0) throw engine::UsageError("tjll lacks a field of the day book");
    constexpr unsigned kParts = 4;
    std::vector<std::vector<BookLine>> parts(kParts);
    engine::query::scanRecords(tjll, kParts, [&](unsigned part, const engine::Record& r) {
      const std::string_view date = r.raw(fDate);
      if (date < from || date > to) return;
      parts[part].push_back({std::string(engine::trim(r.raw(fBook))), std::string(engine::trim(r.raw(fMas))),
                             std::string(date), std::string(r.raw(fUnq)), static_cast<long>(r.number(fVn)),
                             paiseOf(r.raw(fAmt)), Amount(), Amount(), Amount()});
    });
    for (const auto& p : parts)
      for (const BookLine& l : p) put(l.date, l.account, l.book, l.unq, l.vn, l.amt);
  }

  // Pairs: one row on each side for each discount, TDS and interest of a
  // cash or bank line. A special account the company has not set gives no
  // pair at all, so the two sides stay equal.
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string discount = trim(g.cddisc), tds = trim(g.tdsac1), interest = trim(g.cdintr);
  auto pair = [&](const BookLine& l, const Amount& component, const std::string& special, bool partyCredited) {
    if (component.isZero() || special.empty()) return;
    const Amount a = component.magnitude();
    const std::string& creditAccount = partyCredited ? l.account : special;
    const std::string& debitAccount = partyCredited ? special : l.account;
    out.credit.push_back({l.date, creditAccount, nameOf(creditAccount), l.book, l.unq, l.vn, a});
    out.debit.push_back({l.date, debitAccount, nameOf(debitAccount), l.book, l.unq, l.vn, a});
  };
  for (const auto* lines : {&cash, &bank}) {
    for (const BookLine& l : *lines) {
      const bool receipt = l.amt.positive();
      pair(l, l.disc, discount, receipt);
      pair(l, l.tds, tds, receipt);
      pair(l, l.intrs, interest, !receipt);
    }
  }

  // Sorted through their positions, so that the rows themselves move once.
  auto sorted = [](std::vector<DayBookRow>& rows) {
    std::vector<std::uint32_t> at(rows.size());
    for (std::uint32_t i = 0; i < at.size(); ++i) at[i] = i;
    std::stable_sort(at.begin(), at.end(), [&](std::uint32_t x, std::uint32_t y) {
      const DayBookRow& a = rows[x];
      const DayBookRow& b = rows[y];
      if (a.date != b.date) return a.date < b.date;
      if (a.unq != b.unq) return a.unq < b.unq;
      return a.name < b.name;
    });
    std::vector<DayBookRow> out;
    out.reserve(rows.size());
    for (std::uint32_t i : at) out.push_back(std::move(rows[i]));
    rows = std::move(out);
  };
  sorted(out.credit);
  sorted(out.debit);
  for (const DayBookRow& r : out.credit) out.credits += r.amt;
  for (const DayBookRow& r : out.debit) out.debits += r.amt;
  out.closing = out.opening + out.credits - out.debits;
  Amount lt = out.credits, rt = out.debits;
  if (out.opening.negative())
    rt += out.opening.magnitude();
  else
    lt += out.opening;
  out.total = lt < rt ? rt : lt;
  return out;
}

JournalRegister journalRegister(Session& session, const std::string& from, const std::string& to) {
  JournalRegister out;
  const Masters masters = readMasters(session);
  engine::Table& tjll = companyTable(session, "tjll");
  KeepPlace keep(tjll);
  tjll.setOrder("date");
  for (tjll.goTop(); !tjll.eof(); tjll.skip()) {
    const engine::Record r = tjll.record();
    const std::string date = r.text("date");
    if (date < from) continue;
    out.anyOnOrAfter = true;
    if (date > to) continue;
    JournalEntry e;
    e.date = date;
    e.account = r.trimmed("f_mas");
    if (auto it = masters.find(e.account); it != masters.end()) {
      e.name = it->second.name.substr(0, 30);
      e.add1 = it->second.add1;
      e.add2 = it->second.add2;
      e.city = it->second.city;
    }
    e.amt = paiseOf(r.text("amt"));
    for (const char* field : {"desa", "desb", "des3", "des4"}) {
      std::string line = r.trimmed(field);
      if (!line.empty()) e.narration.push_back(std::move(line));
    }
    out.lines.push_back(std::move(e));
  }
  return out;
}

std::vector<ReceiptBill> billReceipts(Session& session, const std::string& from, const std::string& to) {
  std::vector<ReceiptBill> out;
  const Masters masters = readMasters(session);
  {
    engine::Table& h = companyTable(session, "twslh");
    KeepPlace keep(h);
    h.setOrder("date");
    for (h.goTop(); !h.eof(); h.skip()) {
      const engine::Record r = h.record();
      const std::string date = r.text("date");
      if (date < from || date > to) continue;
      const std::string book = r.trimmed("f_mbook");
      if (!(startsWith(book, "SL") || startsWith(book, "S0") || startsWith(book, "S1") || startsWith(book, "S2") ||
            startsWith(book, "S3")))
        continue;
      ReceiptBill b;
      b.date = date;
      b.bn = r.text("bn");
      b.book = book;
      b.party = r.trimmed("f_mas");
      if (auto it = masters.find(b.party); it != masters.end()) {
        b.name = it->second.name;
        b.add1 = it->second.add1;
      }
      b.netamt = paiseOf(r.text("netamt"));
      out.push_back(std::move(b));
    }
  }
  // One pass over the outstanding table in record order (rows of one bill
  // keep the order they were written in, as the `date` tag keeps them),
  // the listed bills found by their party, bill date and number.
  std::unordered_map<std::string, std::size_t> byBill;
  for (std::size_t i = 0; i < out.size(); ++i)
    byBill.emplace(padded(out[i].party, 6) + padded(out[i].date, 8) + padded(out[i].bn, 10), i);
  if (byBill.empty()) return out;
  engine::Table& olgr = companyTable(session, "olgr");
  KeepPlace keep(olgr);
  olgr.setOrder("");
  const int fMas = olgr.fieldIndex("f_mas"), fBndt = olgr.fieldIndex("bndt"), fBn = olgr.fieldIndex("bn"),
            fIdx = olgr.fieldIndex("idxkey"), fDate = olgr.fieldIndex("date"), fAmt = olgr.fieldIndex("amt");
  if (std::min({fMas, fBndt, fBn, fIdx, fDate, fAmt}) < 0) throw engine::UsageError("olgr lacks a field of bill rows");
  struct Found {
    std::size_t bill;
    BillReceipt receipt;
  };
  constexpr unsigned kParts = 4;
  std::vector<std::vector<Found>> parts(kParts);
  engine::query::scanRecords(olgr, kParts, [&](unsigned part, const engine::Record& r) {
    if (r.raw(fIdx) != "1") return;
    std::string key;
    key.reserve(24);
    key.append(r.raw(fMas)).append(r.raw(fBndt)).append(r.raw(fBn));
    const auto it = byBill.find(key);
    if (it == byBill.end()) return;
    BillReceipt rec;
    rec.date = std::string(r.raw(fDate));
    rec.amt = paiseOf(r.raw(fAmt));
    parts[part].push_back({it->second, std::move(rec)});
  });
  for (auto& p : parts)
    for (Found& f : p) out[f.bill].receipts.push_back(std::move(f.receipt));
  for (ReceiptBill& b : out) {
    const Date billDate = Date::fromStored(b.date);
    for (BillReceipt& rec : b.receipts) {
      const Date d = Date::fromStored(rec.date);
      rec.days = d.empty() || billDate.empty() ? 0 : d.daysSince(billDate);
    }
  }
  return out;
}

}  // namespace orv::programs::accounts
