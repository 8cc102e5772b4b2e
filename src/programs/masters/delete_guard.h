#pragma once
// Deleting a master row that other tables name. Before a row is deleted the
// tables that refer to it are searched in a fixed order; the first one with
// rows naming it refuses the delete with "This Entry Link with " + count +
// the search's words (title "Deletion Aborted", no icon). The master's table
// lock is held from the first search to the deletion, so a seat cannot add a
// reference in between that the search has already passed; the deletion only
// marks the rows deleted. The tables searched are locked too, from the
// first search to the deletion, so a document saved meanwhile cannot name
// the row; a refusal is shown after every lock is released.
//
// Searched tables are named by their work-area alias; a table the company
// has not open (an optional file) is skipped.
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/table.h"
#include "lib/locks.h"
#include "lib/session.h"

namespace orv::programs::masters {

struct LinkSearch {
  std::string alias;                                  // table searched
  std::function<bool(const engine::Record&)> refers;  // the row names the master's row
  std::string words;  // ending of "This Entry Link with " + count, blanks kept
  // When set, shown instead of the counted message (the account master's
  // "Account Transacted "), under `title`.
  std::string text;
  std::string title = "Deletion Aborted";
};

// A search of the rows whose `field`, trimmed, equals `code`, trimmed.
LinkSearch fieldSearch(std::string alias, std::string field, std::string code, std::string words);

// One field of a table that names a master's code: a row holding the code
// there holds the master (only rows passing `holds`, when it is set). A
// master's fields are its delete searches and the set of codes in use that
// the unused-masters tool gathers, so the two never disagree.
struct CodeField {
  CodeField() = default;
  CodeField(std::string table, std::string name, std::string refusalWords = {})
      : alias(std::move(table)), field(std::move(name)), words(std::move(refusalWords)) {}
  std::string alias;
  std::string field;
  std::string words;                                // as LinkSearch::words
  std::string text;                                 // as LinkSearch::text
  std::string title = "Deletion Aborted";
  std::function<bool(const engine::Record&)> holds;  // unset: every row
};
// The searches of `code` in `fields`, in their order.
std::vector<LinkSearch> codeSearches(const std::vector<CodeField>& fields, const std::string& code);

// Rows of the table under `alias` passing `refers` (visible rows only); 0
// when the table is not open. The table's position is kept.
int countLinks(Session& session, const LinkSearch& search);

// The refusal of the first search that finds rows: its text and title.
struct LinkRefusal {
  std::string text;
  std::string title;
};
// Runs the searches in order; the first refusal, nullopt when no table
// names the row. Shows nothing.
std::optional<LinkRefusal> firstLink(Session& session, const std::vector<LinkSearch>& searches);
void showRefusal(Session& session, const LinkRefusal& refusal);
// Runs the searches in order; at the first with rows, shows its refusal and
// returns false. True when no table names the row. The caller holds no lock
// while it runs (it may show a message).
bool linksAllowDelete(Session& session, const std::vector<LinkSearch>& searches);

// The table locks of a delete: the master's, those of `more` and of every
// open table the searches read, taken in one order (by file) and released
// together at the end of the scope.
class LinkLocks {
 public:
  LinkLocks(Session& session, engine::Table& master, const std::vector<LinkSearch>& searches,
            std::initializer_list<engine::Table*> more = {});

 private:
  std::vector<TableLock> locks_;
};

// Under `master`'s table lock: runs the searches, then marks deleted every
// visible row of `master` whose `keyField`, trimmed, equals `key`, trimmed
// (and calls `alsoDelete`, still under the lock, for rows of other tables
// that go with it). Returns true when deleted, false when refused.
// With `refused` given, a refusal is stored there instead of shown.
bool deleteGuarded(Session& session, engine::Table& master, std::string_view keyField,
                   std::string_view key, const std::vector<LinkSearch>& searches,
                   const std::function<void()>& alsoDelete = {}, LinkRefusal* refused = nullptr);

// Marks deleted every visible row of the table under `alias` passing
// `which`; returns how many. The caller holds what locks it needs.
int deleteRows(Session& session, std::string_view alias,
               const std::function<bool(const engine::Record&)>& which);

// The searches of each master of the first half, in the order they run: the
// system's own searches first, then the document tables of today that name
// the same code (sales, challan, job card and purchase headers and lines),
// with the same message form.
std::vector<LinkSearch> citySearches(const std::string& cityName);
std::vector<LinkSearch> accountGroupSearches(const std::string& code);
std::vector<LinkSearch> agentSearches(const std::string& code);
std::vector<LinkSearch> productGroupSearches(const std::string& code);
std::vector<LinkSearch> locationSearches(const std::string& code);
std::vector<LinkSearch> makeSearches(const std::string& code);
// The fields naming a make: products, serials, document lines and the
// vehicle side tables.
std::vector<CodeField> makeFields();
std::vector<LinkSearch> transporterSearches(const std::string& code);
std::vector<LinkSearch> scheduleSearches(const std::string& code);
// Branches: ledger rows only; financiers: accounts, then sales documents;
// godowns: inward, then outward register rows.
std::vector<LinkSearch> branchSearches(const std::string& code);
std::vector<LinkSearch> financierSearches(const std::string& code);
std::vector<LinkSearch> godownSearches(const std::string& code);
// A book's own opening line in `tcbl` (the one the book screen keeps) is not
// counted: it is deleted with the book. Ledger rows naming the book's own
// account (code + "BBB") hold the book.
std::vector<LinkSearch> bookSearches(const std::string& code);
// An account: any document, ledger or cash/bank row naming it refuses with
// "Account Transacted " (title "Accounts"); so does an existing book's own
// account (code + "BBB") with "ACCOUNT BOOKS CAN'T DELETE". A share broker
// row naming it as the broker's or the posting account, and a share
// transfer naming it as its party, hold it too.
std::vector<LinkSearch> accountSearches(const std::string& code);
// Every field naming an account (the book's own account aside): documents'
// parties and their insurance, registration, exchange, on-road and finance
// accounts, ledger, outstanding, cash/bank and journal rows, the vehicle,
// share, attendance and expense tables, instalment tables, financiers,
// agents, books, a parent account, a tax category's posting and GST
// accounts, and a branch opening that is not zero.
std::vector<CodeField> accountFields();

}  // namespace orv::programs::masters
