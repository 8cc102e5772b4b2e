/*
 * Decides whether a master row may be deleted by counting the rows in other tables that still name
 * it, and deletes it when there are none. Each master has a function that lists its searches,
 * built from an alias, a test on a record and the words of the refusal. firstLink runs them in
 * order and turns the first one with matches into a message. deleteGuarded ties this together: it
 * locks the tables through LinkLocks, searches, marks the rows deleted, runs the caller's extra
 * deletions, and shows or hands back a refusal only after the locks are gone.
 */
#include "programs/masters/delete_guard.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "lib/amount.h"
#include "lib/locks.h"

namespace orv::programs::masters {

namespace {

// A null result is handled by each caller as a table with nothing in it: it counts no links, has
// no rows to delete and takes no lock.
engine::Table* openTable(Session& session, std::string_view alias) {
  return session.workspace().byAlias(alias);
}

std::string trimmedCopy(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Used for values that are matched by name, where case and outer spaces may differ between rows;
// codes are compared with their case kept.
std::string lowerTrimmed(std::string_view text) {
  std::string out = trimmedCopy(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Visible rows of `table` passing `which`, its position kept.
template <class Visit>
void forVisibleRows(engine::Table& table, Visit visit) {
  // Each row reached by goTop and skip is handed to visit, which does its own testing. The visit
  // must not move or delete the current row, because skip carries on from wherever the table
  // stands.
  const std::uint32_t saved = table.recno();
  for (table.goTop(); !table.eof(); table.skip()) visit(table);
  const std::uint32_t now = table.recordCount();
  // A position one past the last row counts as valid, so a table that was at its end returns
  // there.
  if (saved >= 1 && saved <= now + 1) table.go(saved);
}

// The current document tables that name a master by the same field, with
// the words of their refusal.
struct Current {
  const char* alias;
  // Starts with a space because firstLink joins it straight onto the count.
  const char* words;
};

void addCurrent(std::vector<LinkSearch>& searches, std::initializer_list<Current> tables,
                const std::string& field, const std::string& code) {
  for (const Current& t : tables) searches.push_back(fieldSearch(t.alias, field, code, t.words));
}

constexpr Current kSalesHeaders{"twslh", " Sales Invoices"};
constexpr Current kChallanHeaders{"topenh", " Challans"};
constexpr Current kJobHeaders{"tjobh", " Job Cards"};
constexpr Current kPurchaseHeaders{"tpurh", " Incomeing Bills"};
constexpr Current kSalesLines{"twsll", " Sales Invoices"};
constexpr Current kChallanLines{"topenl", " Challans"};
constexpr Current kJobLines{"tjobl", " Job Cards"};
constexpr Current kPurchaseLines{"tpurl", " Incomeing Bills"};

}  // namespace

// Builds a search that compares one field, trimmed and with its case kept, to the code. The code
// is trimmed once here and copied into the test, so the search does not depend on the caller's
// strings. The text stays empty, which makes firstLink word the refusal with a count. A blank code
// would match each row whose field is blank, so callers need to pass a real one.
LinkSearch fieldSearch(std::string alias, std::string field, std::string code, std::string words) {
  LinkSearch search;
  search.alias = std::move(alias);
  const std::string wanted = trimmedCopy(code);
  search.refers = [field = std::move(field), wanted](const engine::Record& r) {
    return r.trimmed(field) == wanted;
  };
  search.words = std::move(words);
  return search;
}

// Turns a list of fields into searches for one code, keeping their order, which decides whose
// message is shown. Each test owns copies of the field, the condition and the code, so the
// searches stay valid after the list is gone.
std::vector<LinkSearch> codeSearches(const std::vector<CodeField>& fields, const std::string& code) {
  const std::string wanted = trimmedCopy(code);
  std::vector<LinkSearch> out;
  out.reserve(fields.size());
  for (const CodeField& f : fields) {
    LinkSearch search;
    search.alias = f.alias;
    // The extra condition is asked only after the code matches, and an empty one means that the
    // match alone is enough.
    search.refers = [field = f.field, holds = f.holds, wanted](const engine::Record& r) {
      return r.trimmed(field) == wanted && (!holds || holds(r));
    };
    search.words = f.words;
    search.text = f.text;
    search.title = f.title;
    out.push_back(std::move(search));
  }
  return out;
}

// Counts the whole table and does not stop at the first match, because the number appears in the
// refusal.
int countLinks(Session& session, const LinkSearch& search) {
  engine::Table* table = openTable(session, search.alias);
  if (table == nullptr) return 0;
  int count = 0;
  forVisibleRows(*table, [&](engine::Table& t) {
    if (search.refers(t.record())) ++count;
  });
  return count;
}

// Later searches are not run once one has matches, so the count covers a single search and is no
// total. With no matches in the first search and 3 in a second worded " Sales Invoices", the text
// is "This Entry Link with 3 Sales Invoices". A search with its own text shows that text without a
// number.
std::optional<LinkRefusal> firstLink(Session& session, const std::vector<LinkSearch>& searches) {
  for (const LinkSearch& search : searches) {
    const int count = countLinks(session, search);
    if (count == 0) continue;
    return LinkRefusal{
        search.text.empty() ? "This Entry Link with " + std::to_string(count) + search.words : search.text,
        search.title};
  }
  return std::nullopt;
}

void showRefusal(Session& session, const LinkRefusal& refusal) { session.ui().message(refusal.text, refusal.title); }

// Searches and shows the refusal without taking any lock, so the answer holds only for the moment
// of the search unless the caller already holds the tables.
bool linksAllowDelete(Session& session, const std::vector<LinkSearch>& searches) {
  const std::optional<LinkRefusal> refusal = firstLink(session, searches);
  if (refusal) showRefusal(session, *refusal);
  return !refusal;
}

// Gathers the master, the extra tables and the searched tables, and locks each once for as long as
// this object lives. Null extras and aliases that are not open are passed over.
LinkLocks::LinkLocks(Session& session, engine::Table& master, const std::vector<LinkSearch>& searches,
                     std::initializer_list<engine::Table*> more) {
  std::vector<engine::Table*> tables = {&master};
  for (engine::Table* t : more)
    if (t != nullptr) tables.push_back(t);
  for (const LinkSearch& search : searches)
    if (engine::Table* t = openTable(session, search.alias)) tables.push_back(t);
  // One order for every seat (by file), so two deletes never wait on each other.
  std::sort(tables.begin(), tables.end(),
            [](const engine::Table* a, const engine::Table* b) { return a->path() < b->path(); });
  // One table often comes up several times, as when many searches share an alias or the master is
  // itself searched. Sorting has put equal pointers side by side, which std::unique needs, so each
  // table is locked once.
  tables.erase(std::unique(tables.begin(), tables.end()), tables.end());
  // Room for all the locks is made first, so adding one does not move those already taken to new
  // storage.
  locks_.reserve(tables.size());
  for (engine::Table* t : tables) locks_.emplace_back(session, *t);
}

// Deletes the visible rows that pass the test, locking them one record at a time, and returns how
// many passed. When rows were found, the table is left on the last of them and not where it stood
// before.
int deleteRows(Session& session, std::string_view alias,
               const std::function<bool(const engine::Record&)>& which) {
  engine::Table* table = openTable(session, alias);
  if (table == nullptr) return 0;
  // Record numbers first: deleting while walking would skip rows.
  std::vector<std::uint32_t> doomed;
  forVisibleRows(*table, [&](engine::Table& t) {
    if (which(t.record())) doomed.push_back(t.recno());
  });
  for (std::uint32_t recno : doomed) {
    RecordLock lock(session, *table, recno);
    table->go(recno);
    // The list was made before the record lock was held, so another seat may have deleted the row
    // since; it is then left as it is but still counts in the result.
    if (!table->deleted()) table->deleteRecord();
  }
  // One flush after the loop covers all the rows, and it is skipped when nothing was found.
  if (!doomed.empty()) table->flush();
  return static_cast<int>(doomed.size());
}

bool deleteGuarded(Session& session, engine::Table& master, std::string_view keyField,
                   std::string_view key, const std::vector<LinkSearch>& searches,
                   const std::function<void()>& alsoDelete, LinkRefusal* refused) {
  // Declared outside the locked block so that it outlives the locks and can still be shown below.
  std::optional<LinkRefusal> refusal;
  {
    // The master and every table searched stay locked from the first search
    // to the deletion, so no seat saves a row naming the master in between.
    LinkLocks locks(session, master, searches);
    refusal = firstLink(session, searches);
    if (!refusal) {
      // Each visible row with this key goes, so duplicates of a code are removed together. If none
      // is found the call still runs alsoDelete and returns true. The numbers are collected first
      // because a deletion during the walk could disturb the next skip.
      const std::string wanted = trimmedCopy(key);
      const std::string field(keyField);
      std::vector<std::uint32_t> doomed;
      forVisibleRows(master, [&](engine::Table& t) {
        if (t.record().trimmed(field) == wanted) doomed.push_back(t.recno());
      });
      for (std::uint32_t recno : doomed) {
        master.go(recno);
        if (!master.deleted()) master.deleteRecord();
      }
      // Runs after the searches have passed and while the locks are still held, so rows that
      // belong to the master go only when the master itself may go.
      if (alsoDelete) alsoDelete();
      master.flush();
      // The deletions leave the table on a row now marked deleted; one step forward takes it off
      // that row. At the end of the table there is nothing to step over.
      if (!master.eof() && master.deleted()) master.skip();
      return true;
    }
  }
  // The refusal is shown once every lock is let go: a seat that waits for
  // one of these tables does not wait on this seat's answer.
  if (refused != nullptr)
    *refused = *refusal;
  else
    showRefusal(session, *refusal);
  return false;
}

// Parties hold the city by name and not by code, so the match ignores case and outer spaces: "PUNE
// " in a party row holds the city "Pune".
std::vector<LinkSearch> citySearches(const std::string& cityName) {
  LinkSearch parties;
  parties.alias = "mas";
  const std::string wanted = lowerTrimmed(cityName);
  parties.refers = [wanted](const engine::Record& r) { return lowerTrimmed(r.text("city")) == wanted; };
  parties.words = " Parties ";
  return {parties};
}

std::vector<LinkSearch> accountGroupSearches(const std::string& code) {
  return {fieldSearch("mas", "f_magm", code, " Account Masters ")};
}

// kPurchaseLines is not in the shared list below because tpurl is already searched here with the
// same field and words.
std::vector<LinkSearch> agentSearches(const std::string& code) {
  std::vector<LinkSearch> s = {fieldSearch("tslsh", "f_magt", code, " Sales Invoices"),
                               fieldSearch("tpurl", "f_magt", code, " Incomeing Bills"),
                               fieldSearch("mas", "f_magt", code, " A/c Masters")};
  addCurrent(s, {kSalesHeaders, kChallanHeaders, kJobHeaders, kPurchaseHeaders, kSalesLines,
                 kChallanLines, kJobLines},
             "f_magt", code);
  s.push_back(fieldSearch("tcbl", "f_magt", code, " Cash/Bank "));
  return s;
}

std::vector<LinkSearch> productGroupSearches(const std::string& code) {
  std::vector<LinkSearch> s = {fieldSearch("prd", "f_mgrp", code, " Products")};
  // The product master is searched before the document lines, so a group that is used in both is
  // refused with the count of products.
  addCurrent(s, {kSalesLines, kChallanLines, kJobLines, kPurchaseLines}, "f_mgrp", code);
  return s;
}

std::vector<LinkSearch> locationSearches(const std::string& code) {
  return {fieldSearch("prd", "f_mlct", code, " Products Masters ")};
}

// Lists the places that hold a make, each in the field f_mcmpny, without tying them to a code;
// makeSearches adds the code. Tables that share words, such as tsrvl and tsrvd, are still counted
// apart, so the number shown is that of the first one with matches.
std::vector<CodeField> makeFields() {
  std::vector<CodeField> f = {{"prd", "f_mcmpny", " Model Masters "}};
  for (const Current& t : {kSalesLines, kChallanLines, kJobLines, kPurchaseLines})
    f.push_back({t.alias, "f_mcmpny", t.words});
  for (const Current& t : std::initializer_list<Current>{{"tslsl", " Cash Memos"},
                                                         {"tordl", " Orders"},
                                                         {"tpdil", " PDI Entries"},
                                                         {"BATCH", " Serials "},
                                                         {"tgdtrn", " Chassis Transfers"},
                                                         {"vins", " Cover Notes"},
                                                         {"vrto", " Registrations"},
                                                         {"twsld", " Sales Invoices"},
                                                         {"topnld", " Challans"},
                                                         {"tpurld", " Incomeing Bills"},
                                                         {"tjobld", " Job Cards"},
                                                         {"tpdild", " PDI Entries"},
                                                         {"tsopl", " Production Entries"},
                                                         {"tsrvl", " Service Memos"},
                                                         {"tsrvd", " Service Memos"},
                                                         {"tgdin", " Godown Entries"},
                                                         {"tgdout", " Godown Entries"},
                                                         {"rate", " Price Lists"}})
    f.push_back({t.alias, "f_mcmpny", t.words});
  return f;
}

std::vector<LinkSearch> makeSearches(const std::string& code) { return codeSearches(makeFields(), code); }

// tpurh is searched first under its own words, which is why kPurchaseHeaders is not added with the
// other headers.
std::vector<LinkSearch> transporterSearches(const std::string& code) {
  std::vector<LinkSearch> s = {fieldSearch("tpurh", "f_mtpt", code, " INCOMING INVOICES"),
                               fieldSearch("tslsh", "f_mtpt", code, " Sales Invoices"),
                               fieldSearch("tsoph", "f_mtpt", code, " Packing Slips"),
                               fieldSearch("mas", "f_mtpt", code, " A/c Masters")};
  addCurrent(s, {kSalesHeaders, kChallanHeaders, kJobHeaders}, "f_mtpt", code);
  return s;
}

std::vector<LinkSearch> scheduleSearches(const std::string& code) {
  std::vector<LinkSearch> s = {fieldSearch("mas", "f_msch", code, " Accounts ")};
  // Another schedule naming it as its alternate would total its accounts
  // under a schedule that no longer exists; a schedule that is its own
  // alternate does not hold itself.
  LinkSearch alternates;
  alternates.alias = "sch";
  const std::string wanted = trimmedCopy(code);
  // For "B07", a row "B09" whose altsch is "B07" counts as a link, while row "B07" with altsch
  // "B07" does not.
  alternates.refers = [wanted](const engine::Record& r) {
    return r.trimmed("altsch") == wanted && r.trimmed("code") != wanted;
  };
  alternates.words = " Alternate Schedules ";
  s.push_back(alternates);
  s.push_back(fieldSearch("bk", "f_msch", code, " Books "));
  return s;
}

std::vector<LinkSearch> branchSearches(const std::string& code) {
  return {fieldSearch("lgr", "f_mbrnch", code, " Entries  ")};
}

std::vector<LinkSearch> financierSearches(const std::string& code) {
  return {fieldSearch("mas", "f_mhyp", code, " Account Masters "),
          fieldSearch("twslh", "f_mhyp", code, " Sales Invoices")};
}

// The two tables share their words but are counted one after the other: 2 rows in tgdin and 5 in
// tgdout are reported as 2.
std::vector<LinkSearch> godownSearches(const std::string& code) {
  return {fieldSearch("tgdin", "f_mgdwn", code, " Entries "), fieldSearch("tgdout", "f_mgdwn", code, " Entries ")};
}

// A book is held both by rows that name its code and by ledger rows that name its own account,
// whose code is the book's code followed by "BBB", as in "C01BBB" for book "C01". The code is
// trimmed first because a trailing space would end up in the middle of that account code.
std::vector<LinkSearch> bookSearches(const std::string& code) {
  const std::string book = trimmedCopy(code);
  std::vector<LinkSearch> s = {fieldSearch("tslsh", "f_mbook", book, " Sales Invoices"),
                               fieldSearch("tpurh", "f_mbook", book, " Incomeing Bills"),
                               fieldSearch("topenh", "f_mbook", book, " Challans")};
  LinkSearch cashBank;
  cashBank.alias = "tcbl";
  const std::string ownAccount = book + "BBB";
  cashBank.refers = [book, ownAccount](const engine::Record& r) {
    // Cash and bank rows posted to the book's own account do not count here; only those that name
    // some other account hold the book.
    return r.trimmed("f_mbook") == book && r.trimmed("f_mas") != ownAccount;
  };
  cashBank.words = " Cash/Bank ";
  s.push_back(cashBank);
  addCurrent(s, {kSalesHeaders, kJobHeaders, {"tsoph", " Packing Slips"}}, "f_mbook", book);
  s.push_back(fieldSearch("tjll", "f_mbook", book, " Journal Entries "));
  // The book's own account goes with it: ledger rows naming that account
  // would be left pointing at nothing.
  s.push_back(fieldSearch("lgr", "f_mas", ownAccount, " Ledger Entries "));
  return s;
}

// Lists the fields in which an account can be named, one entry for each pair of table and field. A
// new table or field that stores an account code has to be added here, or accounts it names could
// be deleted. accountSearches ties the list to one code.
std::vector<CodeField> accountFields() {
  std::vector<CodeField> f;
  auto add = [&f](const char* alias, const char* field, std::function<bool(const engine::Record&)> holds = {}) {
    CodeField c;
    c.alias = alias;
    c.field = field;
    // With a fixed text firstLink gives no count, so whichever of these fields matches, the user
    // sees the same message.
    c.text = "Account Transacted ";
    c.title = "Accounts";
    c.holds = std::move(holds);
    f.push_back(std::move(c));
  };
  for (const char* alias : {"twslh", "topenh", "tpurh", "lgr", "tjobh", "tslsh", "tsoph", "tcbl", "tjll"})
    add(alias, "f_mas");
  // A cover note and a registration name two accounts each (the party
  // charged and the insurer or the one paid); a registration receipt its payer.
  add("vins", "f_mas"), add("vins", "f_mas2"), add("vrto", "f_mas"), add("vrto", "f_mas2"), add("vrtorc", "f_mas");
  // A share broker posts to its own account and its posting account; a
  // share transfer names its party (a broker bill names a broker row).
  add("smtax", "f_mas"), add("smtax", "f_masp"), add("smtax", "f_mass");
  // The account field holds the account back only in rows of type "I" or "O"; a row of another
  // type with the same value is not counted.
  add("stph", "f_mas", [](const engine::Record& r) {
    const std::string type = r.trimmed("type");
    return type == "I" || type == "O";
  });
  // The headers' other accounts: insurance, registration, exchange,
  // finance and the on-road charges.
  for (const char* alias : {"twslh", "topenh", "tpurh", "tjobh", "tslsh", "tsoph", "tpdih", "tordh"})
    for (const char* field : {"f_masins", "f_masrto", "f_masexc", "rdr_mas", "fee_mas", "ins_mas",
                              "wallet_mas", "hpn_mas", "oth_mas"})
      add(alias, field);
  for (const char* alias : {"olgr", "tordh", "tpdih", "tsrvh", "tgdwnh", "tgdrh", "twslhi", "twshil", "twslhr",
                            "tatt", "tempex", "hyp", "agt", "bk", "gstr2a"})
    add(alias, "f_mas");
  add("tempex", "f_expac");
  // Lines and serial rows carry their document's party (and a service
  // line its second account, a godown line its financier's): a line left
  // without its header still names the account.
  for (const char* alias : {"twsll", "twsld", "topenl", "topnld", "tpurl", "tpurld", "tjobl", "tjobld", "tslsl",
                            "tsopl", "tordl", "tpdil", "tpdild", "tsrvl", "tsrvd", "tgdwnl", "tgdrl"})
    add(alias, "f_mas");
  add("tsrvl", "f_mas2"), add("tsrvd", "f_mas2"), add("tgdwnl", "f_masf"), add("tgdrl", "f_masf");
  // Share lines and sale headers: a broker's code there may look like an
  // account's; keeping such an account is the safe side.
  for (const char* alias : {"stpl", "stsh", "stsl"}) add(alias, "f_mas");
  add("mas", "pcode");
  // A tax category posts to its accounts: none may go while it stands.
  for (const char* field : {"f_maso", "f_masp", "f_mass", "f_masc", "f_mast", "f_masr", "f_maspr", "f_maspos",
                            "f_massgst", "f_mascgst", "f_masigst", "f_mascess"})
    add("stc", field);
  // A branch's opening balance would be lost with the account.
  add("masot", "code", [](const engine::Record& r) { return !Amount::ofStored(r.text("opbal")).isZero(); });
  return f;
}

// Puts the book test, when there is one, ahead of the general fields, so that its message wins
// over "Account Transacted ".
std::vector<LinkSearch> accountSearches(const std::string& code) {
  const std::string account = trimmedCopy(code);
  std::vector<LinkSearch> s;
  // Only a six-character code ending in "BBB" can be a book's own account: "C01BBB" leads to book
  // "C01". The account is held only while bk has a visible row with that code; without one the
  // general searches decide. The size test also keeps compare and substr within the text.
  if (account.size() == 6 && account.compare(3, 3, "BBB") == 0) {
    LinkSearch book;
    book.alias = "bk";
    const std::string bookCode = account.substr(0, 3);
    book.refers = [bookCode](const engine::Record& r) { return r.trimmed("code") == bookCode; };
    book.text = "ACCOUNT BOOKS CAN'T DELETE";
    book.title = "ORV:Error";
    s.push_back(book);
  }
  // The temporary list lives until the loop ends, so its searches can be moved out instead of
  // copied.
  for (LinkSearch& t : codeSearches(accountFields(), account)) s.push_back(std::move(t));
  return s;
}

}  // namespace orv::programs::masters
