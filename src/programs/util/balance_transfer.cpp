/*
 * Planning and writing are split: planBalanceTransfer reads the earlier year into memory, matches
 * its accounts with this year's and leaves the outcome in a TransferPlan, and applyBalanceTransfer
 * later writes what that plan holds. earlierYears supplies the rows a user can pick, and
 * transferQuestion words the plan for confirmation between the two steps. The plan carries the
 * amounts, target codes and branch splits, so they are not worked out again when writing; only the
 * master rows of accounts to be added are read a second time. Both steps resolve the earlier
 * folder through listedFolder, and both treat a blank branch as the head office.
 */
#include "programs/util/balance_transfer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/path.h"
#include "engine/table.h"
#include "engine/test_hooks.h"
#include "engine/text.h"
#include "engine/unit.h"
#include "lib/locks.h"
#include "programs/accounts/money.h"
#include "programs/accounts/openings.h"
#include "programs/accounts/year_end.h"
#include "programs/posting/cash_book.h"

namespace orv::programs::util {
namespace {

namespace fs = std::filesystem;
using engine::Table;
using engine::Value;

// The branch that rows with a blank branch code are booked under, and the one that receives the
// amounts the year end adds.
constexpr const char* kHeadOffice = "000000";

std::string trimmed(std::string_view s) { return std::string(engine::trim(s)); }
// Summing by this key puts rows with a blank branch and rows with "000000" in one bucket; without
// it one account would get two head office openings.
std::string branchOf(const std::string& b) { return b.empty() ? std::string(kHeadOffice) : b; }
bool sameText(const std::string& a, const std::string& b) { return engine::equalsIgnoreCase(trimmed(a), trimmed(b)); }
// Schedules starting with C or D hold the accounts that close into the year's result, so they open
// at 0. The test is on the first character and case matters: "C12" and "D01" pass, "A01" and a
// blank schedule do not.
bool resultSchedule(const std::string& sch) { return !sch.empty() && (sch[0] == 'C' || sch[0] == 'D'); }

// Gives the open year's folder in the same canonical form as listedFolder, so the two can be
// compared with ==. A path that cannot be resolved is still normalized, which leaves something to
// compare.
fs::path openFolder(const data::CompanyGlobals& g) {
  const std::optional<std::string> found = engine::resolvePath(g.path);
  return accounts::canonicalFolder(found ? *found : engine::normalizePath(g.path));
}

// The folder a list row names, as the company opening checks it; nullopt
// with `why` when it is refused.
std::optional<fs::path> listedFolder(const std::string& install, const std::string& datapath, std::string* why) {
  try {
    // checkDataFolder reports a refused folder by throwing; the catch turns that into nullopt, so
    // one bad row does not end the listing in earlierYears.
    return accounts::canonicalFolder(data::checkDataFolder(install, trimmed(datapath), data::outsideDataAllowed(install)));
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    return std::nullopt;
  }
}

// A company table of the other year, opened to be read; nullptr when the
// folder has none.
std::unique_ptr<Table> otherTable(const fs::path& folder, const std::string& firmcd, const std::string& stem) {
  // The file name is the firm code followed by the stem, so firm "ab" and stem "mas" give
  // "abmas.dbf".
  const auto found = engine::resolvePath((folder / (firmcd + stem + ".dbf")).string());
  if (!found) return nullptr;
  return Table::open(*found);
}

// One account of the earlier year, held in memory so that its table can be closed before this
// year's tables are matched against it.
struct OtherAccount {
  std::string code, name, schedule, add1, city;
  Amount clbal, opbal;
  std::vector<std::pair<std::string, Value>> row;
};

// The number a code's last five characters read as (0 when they are not digits).
long lastFive(const std::string& code) {
  // "S00042" gives 42, while "AB12" (too short) and "S00A42" (a letter in the tail) give 0. A 0
  // never raises the highest number found, so codes of another shape do not disturb the numbering.
  const std::string t = trimmed(code);
  if (t.size() < 5) return 0;
  const std::string tail = t.substr(t.size() - 5);
  if (!std::all_of(tail.begin(), tail.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) return 0;
  return std::atol(tail.c_str());
}

// Turns a branch map into the pair list the plan stores, in ascending branch order.
std::vector<std::pair<std::string, Amount>> flat(const std::map<std::string, Amount>& m) {
  return {m.begin(), m.end()};
}

}  // namespace

// Walks both year lists, keeps the rows of this company that ended before the open year, and drops
// repeated folders by their resolved path.
std::vector<ListedYear> earlierYears(Session& session) {
  std::vector<ListedYear> out;
  const data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string install = session.globals().installFolder.empty() ? "." : session.globals().installFolder;
  const fs::path open = openFolder(g);
  // The year list the year end appends, then the company-year list the
  // company selection shows (the first year of a company is only there);
  // a folder both name is listed once.
  std::set<fs::path> seen;
  // The order matters for a folder that both lists name: the row from years.dbf is met first and
  // is the one kept.
  for (const fs::path& list : {fs::path("progdata") / "years.dbf", fs::path("controls") / "actyears.dbf"}) {
    const auto file = engine::resolvePath((fs::path(install) / list).string());
    // A list file that does not exist adds no rows and is not an error.
    if (!file) continue;
    auto years = Table::open(*file);
    for (years->goTop(); !years->eof(); years->skip()) {
      ListedYear y{years->value("datestrt").asText(), years->value("dateend").asText(), years->trimmed("firmcd"),
                   years->trimmed("datapath")};
      if (!engine::equalsIgnoreCase(y.firmcd, trimmed(g.compcode))) continue;
      // Dates are yyyymmdd text, so comparing strings compares dates. An open year starting
      // 20240401 admits an end of 20240331 but not 20240401. A blank end is skipped, since it
      // would sort before any date and pass as earlier.
      if (y.end.empty() || y.end >= g.dtbegfyr) continue;
      // A refused folder has no resolved path to compare, so its row skips the duplicate test and
      // stays in the list.
      if (auto folder = listedFolder(install, y.datapath, nullptr)) {
        if (*folder == open || !seen.insert(*folder).second) continue;
      }
      out.push_back(std::move(y));
    }
  }
  // Years with the same end keep the order in which the lists gave them.
  std::stable_sort(out.begin(), out.end(), [](const ListedYear& a, const ListedYear& b) { return a.end > b.end; });
  return out;
}

// Works in stages: check the folder, load the earlier year's tables, load this year's accounts,
// compute the carried balances, then turn each earlier account into a TransferLine. The carried
// amounts must be complete before the last stage, because the result and the stock are added to
// accounts that may come anywhere in the code order.
TransferPlan planBalanceTransfer(Session& session, const ListedYear* year) {
  TransferPlan plan;
  // Empties everything gathered so far, because a refusal can come in the middle of the matching
  // loop when the codes run out. The caller then never sees half a plan beside a refusal.
  auto refuse = [&plan](std::string message, const char* title) {
    plan.refusal = std::move(message);
    plan.title = title;
    plan.lines.clear();
    plan.branchOpenings.clear();
    plan.bookClosings.clear();
    plan.set = plan.added = plan.conflicts = plan.stale = 0;
    return plan;
  };
  if (year == nullptr) return refuse("No Prevoius Year Exist or selected, please check", "ORV:Error");
  // Kept in the plan because applyBalanceTransfer resolves the folder again from this path.
  plan.year = *year;
  if (trimmed(year->datapath).empty()) return refuse("Error in Previous Year data path", "ORV::Error");
  data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string install = session.globals().installFolder.empty() ? "." : session.globals().installFolder;
  std::string why;
  const std::optional<fs::path> folder = listedFolder(install, year->datapath, &why);
  if (!folder) return refuse("Error in Previous Year data path\n" + why, "ORV::Error");
  // Taking the open year as its own predecessor would overwrite its openings with its own
  // closings.
  if (*folder == openFolder(g))
    return refuse("Error in Previous Year data path\nIt is the open year's own folder.", "ORV::Error");
  const std::string firm = trimmed(g.compcode);
  const fs::path masFile = *folder / (firm + "mas.dbf");

  // The other year's account master, read into memory.
  std::vector<OtherAccount> other;
  try {
    std::unique_ptr<Table> mas = otherTable(*folder, firm, "mas");
    if (!mas) return refuse("Previou Year Master File not exist\n" + masFile.string(), "ORV::Error");
    // Damage that the table reports on opening is a reason to stop here, as balances read from a
    // damaged master would be carried into this year.
    if (!mas->warnings().empty())
      return refuse("The previous year's account master " + masFile.string() + " is damaged:\n" + mas->warnings().front(),
                    "ORV::Error");
    // These four fields are required. The fields add1, city and opbal are optional and read as
    // blank or zero when the table lacks them.
    for (const char* f : {"code", "name", "f_msch", "clbal"})
      if (!mas->hasField(f))
        return refuse("The previous year's account master " + masFile.string() + " has no field " + f, "ORV::Error");
    mas->setOrder("");
    for (mas->goTop(); !mas->eof(); mas->skip()) {
      const engine::Record r = mas->record();
      OtherAccount a;
      a.code = r.trimmed("code");
      // Without a code an account can be neither matched nor posted to.
      if (a.code.empty()) continue;
      a.name = r.trimmed("name");
      a.schedule = r.trimmed("f_msch");
      a.add1 = mas->hasField("add1") ? r.trimmed("add1") : std::string();
      a.city = mas->hasField("city") ? r.trimmed("city") : std::string();
      a.clbal = Amount::ofStored(r.text("clbal"));
      a.opbal = mas->hasField("opbal") ? Amount::ofStored(r.text("opbal")) : Amount();
      for (const engine::Field& f : mas->fields()) a.row.emplace_back(f.name, r.value(f.name));
      other.push_back(std::move(a));
    }
  } catch (const std::exception& e) {
    return refuse("The previous year's account master " + masFile.string() + " cannot be read:\n" + e.what(),
                  "ORV::Error");
  }
  // Code order decides which capital account counts as the first and in which order new accounts
  // get their numbers, so the plan does not depend on how the records lie in the file.
  std::stable_sort(other.begin(), other.end(), [](const OtherAccount& a, const OtherAccount& b) { return a.code < b.code; });

  // What the other year's ledger and books hold now, by account and branch.
  std::map<std::string, std::map<std::string, Amount>> ledger, branchOpening, books;
  std::vector<std::pair<std::string, Amount>> categoryStock;  // opening-stock account, closing stock
  try {
    // Unlike the master, these four tables may be missing: the map of a missing one stays empty
    // and its accounts simply have no sums. Amounts are added up per account and branch, since
    // there can be many rows for each pair.
    if (auto lgr = otherTable(*folder, firm, "zlgr"))
      for (lgr->goTop(); !lgr->eof(); lgr->skip())
        ledger[lgr->trimmed("f_mas")][branchOf(lgr->trimmed("f_mbrnch"))] += Amount::ofStored(lgr->text("amt"));
    if (auto tmas = otherTable(*folder, firm, "tmas"))
      for (tmas->goTop(); !tmas->eof(); tmas->skip())
        branchOpening[tmas->trimmed("code")][branchOf(tmas->trimmed("f_mbrnch"))] += Amount::ofStored(tmas->text("opbal"));
    if (auto tcbl = otherTable(*folder, firm, "tcbl"))
      for (tcbl->goTop(); !tcbl->eof(); tcbl->skip())
        books[tcbl->trimmed("f_mbook")][branchOf(tcbl->trimmed("f_mbrnch"))] += Amount::ofStored(tcbl->text("amt"));
    if (auto stc = otherTable(*folder, firm, "mstcat"))
      for (stc->goTop(); !stc->eof(); stc->skip())
        if (stc->hasField("f_maso") && stc->hasField("clstock"))
          categoryStock.emplace_back(stc->trimmed("f_maso"), Amount::ofStored(stc->text("clstock")));
  } catch (const std::exception& e) {
    return refuse(std::string("The previous year's tables cannot be read:\n") + e.what(), "ORV::Error");
  }

  // This year's accounts.
  Table& mas = accounts::companyTable(session, "mas");
  // What the matching needs of an account of this year: its code, and the name, address and city
  // by which an account added earlier is found again.
  struct Here {
    std::string code, name, add1, city;
  };
  std::vector<Here> here;
  long highest = 0;
  {
    // The scan below changes the order and position of a table the session shares, hence the
    // KeepPlace for this block.
    accounts::KeepPlace keep(mas);
    mas.setOrder("");
    for (mas.goTop(); !mas.eof(); mas.skip()) {
      here.push_back({mas.trimmed("code"), mas.trimmed("name"), mas.trimmed("add1"), mas.trimmed("city")});
      // The highest number is taken over all codes, whatever their first letter: with "A00007" and
      // "S00012" the next new account gets 13 under any letter.
      highest = std::max(highest, lastFive(here.back().code));
    }
  }
  // The pointer refers into `here` and is good only until the next push_back, which the matching
  // loop does when it adds an account. Accounts planned as added are found here too.
  auto byCode = [&here](const std::string& code) -> const Here* {
    for (const Here& h : here)
      if (h.code == code) return &h;
    return nullptr;
  };
  // Schedules of type 3 mark the capital accounts, one of which takes the year's result. The set
  // stays empty when `sch` is not open.
  std::set<std::string> capitalSchedules;
  if (Table* sch = session.workspace().byAlias("sch")) {
    accounts::KeepPlace keep(*sch);
    sch->setOrder("");
    for (sch->goTop(); !sch->eof(); sch->skip())
      if (std::atoi(trimmed(sch->text("schtype")).c_str()) == 3) capitalSchedules.insert(sch->trimmed("code"));
  }
  // May be blank. Since no loaded account has a blank code, the comparisons with it then match
  // nothing.
  const std::string inventory = trimmed(g.cdinve);

  // The carried balance of each account, as the year end carries it.
  std::map<std::string, Amount> carried;  // by the other year's code
  Amount yearResult;
  std::string capital;
  // Signs are credit positive. Sales of 1000 and purchases of -700 make yearResult 300, and a
  // first capital account closing at 5000 is carried at 5300. The inventory account is left out of
  // the result even under a C or D schedule, because its stock comes in through the tax
  // categories.
  for (const OtherAccount& a : other) {
    const bool zero = resultSchedule(a.schedule) || (!inventory.empty() && a.code == inventory);
    if (resultSchedule(a.schedule) && a.code != inventory) yearResult += a.clbal;
    carried[a.code] = zero ? Amount() : a.clbal;
    if (capital.empty() && !zero && capitalSchedules.count(a.schedule)) capital = a.code;
  }
  // Kept apart from `carried` because the branch split needs these amounts on their own, to book
  // them at the head office.
  std::map<std::string, Amount> added;  // other code -> what the year end adds
  if (!capital.empty()) added[capital] += yearResult;
  // Stock is a debit, so it is subtracted: a closing stock of 200 puts -200 on the opening-stock
  // account. The count tests keep accounts the earlier year does not have out of `carried`.
  if (!inventory.empty() && carried.count(inventory))
    for (const auto& [account, stock] : categoryStock)
      if (!account.empty() && carried.count(account)) added[account] -= stock;
  for (const auto& [code, amount] : added) carried[code] += amount;

  plan.branches = accounts::moreThanOneBranch(session);
  // Without several branches the whole carried balance goes to this branch.
  const std::string working = branchOf(trimmed(session.globals().branchcode));
  // Each account takes one of four ways: same code and name (Set or Book), same code with another
  // name (Conflict), another code but the same name, address and city (Set on that code), or no
  // match (Added).
  for (const OtherAccount& a : other) {
    TransferLine line;
    line.otherCode = a.code;
    line.name = a.name;
    line.schedule = a.schedule;
    line.carried = carried[a.code];
    // Book accounts are kept apart because their balance also lives in the cash book rows and the
    // book master, not just in the account master.
    const bool book = accounts::isBookAccount(a.code);
    if (const Here* h = byCode(a.code)) {
      line.code = a.code;
      if (!sameText(h->name, a.name)) {
        line.kind = TransferLine::Kind::Conflict;
        line.thisName = h->name;
      } else {
        line.kind = book ? TransferLine::Kind::Book : TransferLine::Kind::Set;
      }
    } else if (book) {
      // A book's own account comes with its book: this year has no such book.
      line.kind = TransferLine::Kind::Conflict;
      line.thisName = "(no such book this year)";
    } else {
      // Makes a repeated transfer harmless to added accounts: if the first run gave S00005 the new
      // code S00013, the second run finds S00013 by these three texts and sets its opening instead
      // of adding the account again.
      const auto earlier = std::find_if(here.begin(), here.end(), [&a](const Here& h) {
        return sameText(h.name, a.name) && sameText(h.add1, a.add1) && sameText(h.city, a.city);
      });
      if (earlier != here.end()) {
        line.kind = TransferLine::Kind::Set;
        line.code = earlier->code;
      } else {
        line.kind = TransferLine::Kind::Added;
        // The number is raised before the test, so 99999 itself can still be given out and the
        // next account is refused.
        if (++highest > 99999)
          return refuse("No new account code is left for " + a.name + ": the numbers of the codes pass 99999.",
                        "ORV::Error");
        char digits[24];
        std::snprintf(digits, sizeof digits, "%05ld", highest);
        // With 42 as the highest number, an account named "Bricks" gets "B00043"; a blank name
        // takes X as its letter.
        line.code = std::string(1, a.name.empty() ? 'X' : a.name[0]) + digits;
        // Entered at once so that later accounts in this loop are compared with the new code as
        // well.
        here.push_back({line.code, a.name, a.add1, a.city});
      }
    }
    switch (line.kind) {
      case TransferLine::Kind::Conflict: ++plan.conflicts; break;
      case TransferLine::Kind::Added: ++plan.added; break;
      // Book lines are counted as set, because their openings are written too.
      default: ++plan.set; break;
    }
    // Stale: the ledger (a book: its rows) sums to another closing than the stored one.
    if (!resultSchedule(a.schedule) && a.code != inventory) {
      // Recomputes the closing to compare it with the stored one. The outcome is only counted for
      // the question; the stored closing is still what `carried` holds.
      Amount now;
      if (book) {
        // The last three characters are cut off to get the book's code, so "C01BBB" looks up
        // "C01". Book rows are debit positive and clbal is credit positive, so the sums are
        // subtracted: rows of 500 must match a stored -500.
        if (auto it = books.find(a.code.substr(0, a.code.size() - 3)); it != books.end())
          for (const auto& [branch, sum] : it->second) now -= sum;
      } else {
        // For other accounts the closing is the opening plus all ledger rows, over every branch.
        now = a.opbal;
        if (auto it = ledger.find(a.code); it != ledger.end())
          for (const auto& [branch, sum] : it->second) now += sum;
      }
      if (now != a.clbal) ++plan.stale;
    }
    if (line.kind != TransferLine::Kind::Conflict && !book && plan.branches) {
      // Each branch at its own closing; what the year end adds, at the head office.
      std::map<std::string, Amount> byBranch;
      // Openings of 100 at 000000 and 40 at 000002 with a ledger sum of 10 at 000002 give 100 and
      // 50. These figures come from the branch openings and the ledger, not from the stored
      // closing. Result accounts and the inventory account get no closing of their own here, only
      // what `added` holds.
      if (!resultSchedule(a.schedule) && a.code != inventory) {
        if (auto it = branchOpening.find(a.code); it != branchOpening.end())
          for (const auto& [b, v] : it->second) byBranch[b] += v;
        if (auto it = ledger.find(a.code); it != ledger.end())
          for (const auto& [b, v] : it->second) byBranch[b] += v;
      }
      if (auto it = added.find(a.code); it != added.end()) byBranch[kHeadOffice] += it->second;
      plan.branchOpenings.emplace_back(line.code, flat(byBranch));
    } else if (line.kind != TransferLine::Kind::Conflict && !book) {
      plan.branchOpenings.emplace_back(line.code, flat({{working, line.carried}}));
    }
    // The amounts stay debit positive, as the cash book holds them. A book without rows still gets
    // an entry with an empty branch list, so its opening is written as 0.
    if (line.kind == TransferLine::Kind::Book) {
      const std::string code = a.code.substr(0, a.code.size() - 3);
      std::map<std::string, Amount> byBranch;
      if (auto it = books.find(code); it != books.end()) byBranch = it->second;
      plan.bookClosings.emplace_back(code, flat(byBranch));
    }
    plan.lines.push_back(std::move(line));
  }
  return plan;
}

// Built from the plan alone. Conflicts are named one by one because those accounts are left as
// they are and need attention by hand.
std::string transferQuestion(const TransferPlan& p) {
  std::string q = "Transfer the closing balances of " + p.year.datapath + " as this year's opening balances?\n\n" +
                  std::to_string(p.set) + " accounts set, " + std::to_string(p.added) + " added, " +
                  std::to_string(p.conflicts) + " in conflict (not written).";
  for (const TransferLine& l : p.lines)
    if (l.kind == TransferLine::Kind::Conflict)
      q += "\n  " + l.otherCode + " " + l.name + " is " + l.thisName + " this year";
  if (p.stale > 0)
    q += "\n\nFor " + std::to_string(p.stale) +
         " accounts that year's ledger now sums to another closing than its trial balance stored: build that year's "
         "trial balance first to carry the present closings.";
  return q;
}

// Nothing is written until the earlier folder and its master have been read and the locks taken.
// The account master comes first, then the branch openings, then the books, and a single commit
// closes them all; leaving early by an exception means the commit is not reached.
TransferResult applyBalanceTransfer(Session& session, const TransferPlan& plan) {
  TransferResult result;
  // A refused plan has no lines, and its own message is handed back as the reason.
  if (!plan.refusal.empty()) {
    result.message = plan.refusal;
    return result;
  }
  data::CompanyGlobals& g = data::companyGlobals(session);
  const std::string install = session.globals().installFolder.empty() ? "." : session.globals().installFolder;
  const std::optional<fs::path> folder = listedFolder(install, plan.year.datapath, nullptr);
  if (!folder) {
    result.message = "Error in Previous Year data path";
    return result;
  }
  // The rows of the accounts to add, read again (the other folder is only read).
  std::map<std::string, std::vector<std::pair<std::string, Value>>> rows;
  {
    // The block ends the use of the earlier master before this year's tables are touched.
    std::unique_ptr<Table> other = otherTable(*folder, trimmed(g.compcode), "mas");
    if (!other) {
      result.message = "Previou Year Master File not exist";
      return result;
    }
    std::set<std::string> wanted;
    for (const TransferLine& l : plan.lines)
      if (l.kind == TransferLine::Kind::Added) wanted.insert(l.otherCode);
    for (other->goTop(); !other->eof(); other->skip()) {
      const std::string code = other->trimmed("code");
      // If the earlier master holds a code twice, the first record is the one copied.
      if (!wanted.count(code) || rows.count(code)) continue;
      const engine::Record r = other->record();
      auto& row = rows[code];
      for (const engine::Field& f : other->fields()) row.emplace_back(f.name, r.value(f.name));
    }
  }

  Table& mas = accounts::companyTable(session, "mas");
  // The branch openings and the book master are optional: when one is not open its pointer is
  // null, and its lock and its part of the writing are skipped.
  Table* tmas = session.workspace().byAlias("masot");
  Table& tcbl = accounts::companyTable(session, "tcbl");
  Table* bk = session.workspace().byAlias("bk");
  // The locks below live until the function returns, so the commit at the end happens while they
  // are still held.
  engine::Unit unit(mas);
  TableLock masLock(session, mas);
  std::optional<TableLock> tmasLock;
  if (tmas) tmasLock.emplace(session, *tmas);
  TableLock cashLock(session, tcbl);
  std::optional<TableLock> bookLock;
  if (bk) bookLock.emplace(session, *bk);
  accounts::KeepPlace keepMas(mas);
  mas.setOrder("");

  // Maps each code to its record number, the first record winning when a code is repeated. It
  // saves a search per plan line.
  std::map<std::string, std::uint32_t> at;
  for (mas.goTop(); !mas.eof(); mas.skip()) at.emplace(mas.trimmed("code"), mas.recno());
  for (const TransferLine& l : plan.lines) {
    if (l.kind == TransferLine::Kind::Conflict) continue;
    if (l.kind == TransferLine::Kind::Added) {
      std::vector<std::pair<std::string, Value>> row;
      // Copies the fields this year's master also has, so a field known only to the earlier year
      // is dropped. The code and opening come from the plan, and the closing starts at 0 because
      // the earlier year's closing is now the opening.
      for (const auto& [name, value] : rows[l.otherCode]) {
        if (!mas.hasField(name)) continue;
        if (engine::equalsIgnoreCase(name, "code")) row.emplace_back(name, Value(l.code));
        else if (engine::equalsIgnoreCase(name, "opbal")) row.emplace_back(name, Value(l.carried.text()));
        else if (engine::equalsIgnoreCase(name, "clbal")) row.emplace_back(name, Value(std::string("0")));
        else row.emplace_back(name, value);
      }
      mas.appendRecord(row);
      // Lets a later line of the plan that points to this new code find the record just appended.
      at[l.code] = mas.recno();
      continue;
    }
    // at() throws if the account has gone since the plan was made, which ends the transfer before
    // the commit.
    mas.go(at.at(l.code));
    // Book accounts come through here as well, so their master opening agrees with the book rows
    // written further down.
    mas.replace("opbal", Value(l.carried.text()));
  }

  if (tmas) {
    accounts::KeepPlace keep(*tmas);
    tmas->setOrder("");
    // Keyed by code and branch, with a blank branch read as the head office just as in the plan;
    // otherwise an existing row would be missed and a second one appended.
    std::map<std::pair<std::string, std::string>, std::uint32_t> rowsAt;
    for (tmas->goTop(); !tmas->eof(); tmas->skip())
      rowsAt.emplace(std::make_pair(tmas->trimmed("code"), branchOf(tmas->trimmed("f_mbrnch"))), tmas->recno());
    // A new branch row needs the schedule, which branchOpenings does not carry.
    std::map<std::string, std::string> schedule;
    for (const TransferLine& l : plan.lines) schedule[l.code] = l.schedule;
    for (const auto& [code, byBranch] : plan.branchOpenings) {
      std::set<std::string> given;
      for (const auto& [branch, opening] : byBranch) {
        given.insert(branch);
        // An existing row is overwritten even with 0, so that an old opening does not survive. A
        // row is appended only for an amount other than 0.
        if (auto it = rowsAt.find({code, branch}); it != rowsAt.end()) {
          tmas->go(it->second);
          tmas->replace("opbal", Value(opening.text()));
        } else if (!opening.isZero()) {
          tmas->appendRecord({{"code", Value(code)},
                              {"f_msch", Value(schedule[code])},
                              {"f_mbrnch", Value(branch)},
                              {"opbal", Value(opening.text())}});
        }
      }
      // With several branches a branch the other year gave nothing opens at 0.
      if (plan.branches)
        for (const auto& [key, recno] : rowsAt)
          if (key.first == code && !given.count(key.second)) {
            // If the plan gives only 000000 an opening, an existing row for 000002 is set to 0. In
            // a company with a single branch, rows of other branches are left alone.
            tmas->go(recno);
            tmas->replace("opbal", Value(std::string("0")));
          }
    }
  }

  // The books: each branch's closing on its opening row, dated the year's first day.
  if (bk) {
    accounts::KeepPlace keepCash(tcbl);
    accounts::KeepPlace keepBooks(*bk);
    tcbl.setOrder("");
    bk->setOrder("");
    for (const auto& [book, byBranch] : plan.bookClosings) {
      // Record numbers start at 1, so 0 means the book was not found and is skipped below. The
      // scan runs to the end, so the last matching record counts.
      std::uint32_t bookRow = 0;
      std::string home = kHeadOffice, unq;
      for (bk->goTop(); !bk->eof(); bk->skip())
        if (bk->trimmed("code") == book) {
          bookRow = bk->recno();
          home = branchOf(bk->trimmed("f_mbrnch"));
          unq = bk->trimmed("unq");
        }
      if (bookRow == 0) continue;
      // The opening row of a branch is the one on the book's own account, the book code followed
      // by "BBB". The first one found for a branch is used.
      std::map<std::string, std::uint32_t> openingRows;
      for (tcbl.goTop(); !tcbl.eof(); tcbl.skip())
        if (tcbl.trimmed("f_mbook") == book && tcbl.trimmed("f_mas") == book + "BBB")
          openingRows.emplace(branchOf(tcbl.trimmed("f_mbrnch")), tcbl.recno());
      // Widens the closings to the branches that need a row written: the home branch, which must
      // have an opening row even at 0, and any branch with an old opening row, which would
      // otherwise keep its former amount.
      std::map<std::string, Amount> want(byBranch.begin(), byBranch.end());
      want.try_emplace(home, Amount());
      for (const auto& [branch, recno] : openingRows) want.try_emplace(branch, Amount());
      Amount total;
      for (const auto& [branch, closing] : want) {
        total += closing;
        if (auto it = openingRows.find(branch); it != openingRows.end()) {
          tcbl.go(it->second);
          tcbl.replace("amt", Value(closing.text()));
          // A book master without a key takes it from the home branch's opening row, so that the
          // two stay linked.
          if (branch == home && unq.empty()) unq = tcbl.trimmed("unq");
          continue;
        }
        // Other branches get no new row for a zero closing.
        if (closing.isZero() && branch != home) continue;
        const std::string key = posting::nextVoucherKey(tcbl);
        tcbl.appendRecord({{"unq", Value(key)},
                           {"f_mas", Value(book + "BBB")},
                           {"f_mbook", Value(book)},
                           {"date", Value(g.dtbegfyr)},
                           {"clrdate", Value::date(g.dtbegfyr)},
                           {"f_mbrnch", Value(branch)},
                           {"amt", Value(closing.text())}});
        // The new home row's key replaces the one in the book master.
        if (branch == home) unq = key;
      }
      // The sign turns here, as book rows are debit positive and opbal is credit positive: rows of
      // 300 and 200 give an opbal of -500.
      bk->go(bookRow);
      bk->replace({{"unq", Value(unq)}, {"opbal", Value((Amount() - total).text())}});
    }
  }
  engine::crashStep("balancetransfer:written");
  unit.commit();
  result.done = true;
  return result;
}

}  // namespace orv::programs::util
