/*
 * Builds a sorted in-memory list of one book's documents and marks the rows to print. The rows are
 * copied out of the header table once, so sorting, ticking and selecting work on the copies and
 * leave the table alone. Each selection checks its input first, then replaces the earlier ticks.
 * Printing collects the ticked keys in list order and sends them one by one through the
 * single-document print.
 */
#include "programs/print/invoice_selection.h"

#include <algorithm>
#include <cstdio>

#include "engine/table.h"
#include "lib/date.h"
#include "lib/rows.h"

namespace orv::programs::print {
namespace {

// For an empty or all-blank text the search gives npos, and npos + 1 wraps to 0, so the whole text
// is erased.
std::string rtrim(std::string t) {
  t.erase(t.find_last_not_of(' ') + 1);
  return t;
}

// Returns false so that a selection can show its message and fail in one return statement.
bool refuse(Session& session, const char* text) {
  session.ui().message(text, "ORV:Error", MsgIcon::Stop);
  return false;
}

// Number descending, then date descending: the highest number first.
bool listOrder(const InvoiceListRow& a, const InvoiceListRow& b) {
  // Values come before texts so that 10 stands above 9. The texts decide between equal values:
  // "12A" and "12" both count 12, and "12A" comes first.
  const long na = numberValue(a.bn), nb = numberValue(b.bn);
  if (na != nb) return na > nb;
  if (a.bn != b.bn) return a.bn > b.bn;
  return a.storedDate > b.storedDate;
}

}  // namespace

// "  12A" gives 12 and "A12" gives 0. The list passes at most seven characters, so its values stay
// within 9999999.
long numberValue(const std::string& bn) {
  long v = 0;
  std::size_t i = bn.find_first_not_of(' ');
  for (; i != std::string::npos && i < bn.size() && bn[i] >= '0' && bn[i] <= '9'; ++i) {
    v = v * 10 + (bn[i] - '0');
  }
  return v;
}

InvoiceWorkList InvoiceWorkList::build(Session& session, const DocumentFamily& family,
                                       const std::string& bookCode, const std::string& branchcode) {
  InvoiceWorkList list;
  engine::Table* headers = session.workspace().byAlias(family.header);
  if (!headers) return list;
  // The table is shared through the workspace, so its order is put back after the walk. The walk's
  // own order shows only between rows that listOrder finds equal, since the sort is stable.
  const std::string savedOrder = headers->order();
  headers->setOrder("");
  for (headers->goTop(); !headers->eof(); headers->skip()) {
    const engine::Record r = headers->record();
    if (r.trimmed("f_mbook") != bookCode || r.trimmed("f_mbrnch") != branchcode) continue;
    InvoiceListRow row;
    std::string bn = rtrim(r.text("bn"));
    // Trailing blanks are gone by now and take up none of the seven places: "SL/0000123" becomes
    // "0000123".
    row.bn = bn.size() > 7 ? bn.substr(bn.size() - 7) : bn;
    row.storedDate = r.text("date");
    row.date = c8toc(row.storedDate);
    char amount[32];
    std::snprintf(amount, sizeof amount, "%12.2f", r.number("netamt"));
    row.netamt = amount;
    row.name = rtrim(r.text("name"));
    row.city = rtrim(r.text("city"));
    row.unq = r.trimmed("unq");
    row.f_mas = r.trimmed("f_mas");
    row.f_magt = r.trimmed("f_magt");
    row.f_mtpt = r.trimmed("f_mtpt");
    list.rows_.push_back(std::move(row));
  }
  headers->setOrder(savedOrder);
  std::stable_sort(list.rows_.begin(), list.rows_.end(), listOrder);
  return list;
}

// Rows keep their order. When the account table is not open, no row can be matched and the list
// ends up empty.
void InvoiceWorkList::takePartiesFromAccounts(Session& session) {
  engine::Table* accounts = session.workspace().byAlias("mas");
  std::vector<InvoiceListRow> kept;
  for (InvoiceListRow& r : rows_) {
    if (!accounts || r.f_mas.empty() || !rows::find(*accounts, {{"code", r.f_mas}})) continue;
    r.name = rtrim(accounts->text("name"));
    r.city = rtrim(accounts->text("city"));
    kept.push_back(std::move(r));
  }
  rows_ = std::move(kept);
}

void InvoiceWorkList::toggle(const std::string& unq) {
  for (auto& r : rows_) {
    if (r.unq == unq) r.tik = !r.tik;
  }
}

void InvoiceWorkList::clearTicks() {
  for (auto& r : rows_) r.tik = false;
}

// A refused range returns before the ticks are cleared, so the earlier selection stays.
bool InvoiceWorkList::selectByNumber(Session& session, long from, long upto) {
  if (upto < from) return refuse(session, "Inv. No Upto cant be less than Inv.No. From");
  clearTicks();
  for (long n = from; n <= upto; ++n) {
    for (auto& r : rows_) {
      if (numberValue(r.bn) == n) {
        r.tik = true;
        // Stops at the first match, so of "12A" and "12" a range holding 12 ticks only "12A",
        // which the list order puts first.
        break;
      }
    }
  }
  return true;
}

bool InvoiceWorkList::selectByDate(Session& session, const std::string& from, const std::string& upto) {
  if (upto < from) return refuse(session, "Date Upto cant be less than Date From");
  clearTicks();
  // Dates as yyyymmdd compare as text in calendar order, so "20240131" falls before "20240201".
  for (auto& r : rows_) r.tik = r.storedDate >= from && r.storedDate <= upto;
  return true;
}

// The range is checked before the code, and either refusal leaves both the ticks and `selected` as
// they were. A `field` other than "f_magt" means the transporter.
bool InvoiceWorkList::selectByCode(Session& session, const std::string& code, const char* field,
                                   const char* refusal, const std::string& from,
                                   const std::string& upto, std::vector<InvoiceListRow>& selected) {
  if (upto < from) return refuse(session, "Date Upto cant be less than Date From");
  if (code.empty()) return refuse(session, refusal);
  clearTicks();
  selected.clear();
  for (auto& r : rows_) {
    const std::string& mine = std::string_view(field) == "f_magt" ? r.f_magt : r.f_mtpt;
    r.tik = r.storedDate >= from && r.storedDate <= upto && mine == code;
    // The copy is taken after the tick is set, so it carries it; later toggles in the list do not
    // reach `selected`.
    if (r.tik) selected.push_back(r);
  }
  return true;
}

bool InvoiceWorkList::selectByAgent(Session& session, const std::string& agent,
                                    const std::string& from, const std::string& upto,
                                    std::vector<InvoiceListRow>& selected) {
  return selectByCode(session, agent, "f_magt", "No Agent/S.Man Selected", from, upto, selected);
}

bool InvoiceWorkList::selectByTransporter(Session& session, const std::string& transporter,
                                          const std::string& from, const std::string& upto,
                                          std::vector<InvoiceListRow>& selected) {
  return selectByCode(session, transporter, "f_mtpt", "No Transport Selected", from, upto, selected);
}

// Sorts a copy, so the list's own order, on which selectByNumber and ticked depend, does not
// change.
std::vector<InvoiceListRow> InvoiceWorkList::partyList() const {
  std::vector<InvoiceListRow> out = rows_;
  std::stable_sort(out.begin(), out.end(), [](const InvoiceListRow& a, const InvoiceListRow& b) {
    if (a.name != b.name) return a.name < b.name;
    return listOrder(a, b);
  });
  return out;
}

std::vector<std::string> InvoiceWorkList::ticked() const {
  std::vector<std::string> out;
  for (const auto& r : rows_) {
    if (r.tik) out.push_back(r.unq);
  }
  return out;
}

std::string printSelected(Session& session, const InvoiceWorkList& list,
                          const InvoicePrintRequest& base, PrintMode mode) {
  const std::vector<std::string> keys = list.ticked();
  if (keys.empty()) {
    refuse(session, "No Invoice selected to print");
    return {};
  }
  std::string last;
  BusyScope busy(session.ui(), mode == PrintMode::Print ? kPrintingText : kPreparingText);
  for (const std::string& unq : keys) {
    // Only the key differs between documents; book, kind, family, copy label and layout all come
    // from `base`, which must therefore suit the whole list.
    InvoicePrintRequest r = base;
    r.unq = unq;
    printInvoice(session, r, mode);
    last = unq;
  }
  return last;
}

}  // namespace orv::programs::print
