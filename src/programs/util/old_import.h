#pragma once
// The old data import: another data folder of the same company (an older
// installation or year) read without writing it, and its masters merged
// into the open company-year.
//
// The old folder is named by `DATAPATH.TXT` in the installation folder (or
// typed). Loading opens the fourteen old tables the run reads, each read
// only: nothing beside them is written, cut back or indexed. A first pass
// counts what each master gains and every value that would be cut or could
// not be converted; values that cannot be converted refuse the run, cut
// texts are named in the question (No preselected). The run is one unit of
// work: Esc, a refused code, a full disk or a killed seat leave the company
// as it was, and a second run over the same folder adds nothing.
//
// Masters merge, in order: tax categories (name and rate; a matched or added
// one takes the old name, rate and CST rate), transporters and agents (name;
// the old name rewritten), schedules (name), accounts (name, first address
// line and city; an added one whole, its codes carried over by name; book
// accounts "...BBB" never copied), the cities the accounts name that the
// city list lacks (through the city master's own save), books (name; an
// added one through the book master's own save with the old book's fields
// and its schedule carried over). The document and voucher steps follow in
// the same unit, after the masters in runOldImport.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table.h"
#include "lib/session.h"

namespace orv::programs::util {

// One entry of `DATAPATH.TXT`: firm code (2 characters) and folder (50).
struct OldDataPathEntry {
  std::string firmcode;
  std::string path;
};

// The entries of a `DATAPATH.TXT` text: the first line (headings) skipped,
// then "firmcode,PATH" a line; a byte-order mark, CR line ends, blank
// lines and quotes around a value are allowed; a line without a comma is
// skipped; values are cut to their widths and trimmed.
std::vector<OldDataPathEntry> parseDataPathText(std::string_view text);
// The folder proposed for the open company: its first entry in the
// installation folder's `DATAPATH.TXT` (found ignoring case); "" when the
// file or the entry is missing.
std::string proposedOldFolder(Session& session);

// The old tables the run reads, in the order the run reads them.
inline constexpr std::array<const char*, 14> kOldImportTables = {
    "mstcat", "mtpt", "magt", "msch", "mas", "mbook", "twslh",
    "twsll", "twslh2", "tpurh", "tpurl", "tpurh2", "tcbl", "tjll"};

// The loaded old folder: its fourteen tables, read only.
struct OldData {
  std::string folder;                // the folder as opened
  std::vector<std::string> notes;    // code pages chosen and the like, for the log
  std::map<std::string, std::unique_ptr<engine::Table>, std::less<>> tables;
  engine::Table& table(std::string_view name) const;
};

struct OldImportLoad {
  std::unique_ptr<OldData> data;  // null when refused
  std::string problem;            // why, naming the folder or file
};
// Opens the old folder `folderText` (trimmed; backslashes read as
// separators). Refused: a blank, missing or unreadable folder, the open
// company's own folder, a missing, damaged or badly laid out table, a
// needed field missing or of another kind than the company's.
OldImportLoad loadOldData(Session& session, std::string_view folderText);

// What a run would do, counted before anything is written.
struct OldImportPlan {
  int categories = 0, transporters = 0, agents = 0, schedules = 0, accounts = 0, cities = 0, books = 0;
  std::vector<std::string> cut;      // texts that would be cut: named in the question
  std::vector<std::string> refused;  // values that cannot be taken: the run is refused
  std::vector<std::string> blankCodes;  // codes that have no old row: they come in blank
  std::string question() const;
};
OldImportPlan planOldImport(Session& session, const OldData& old);

// The run's report to its screen: steps, progress, log lines, and whether
// the user asked to stop (Esc), checked between records.
struct OldImportProgress {
  std::function<void(const std::string&)> step;
  std::function<void(std::uint64_t done, std::uint64_t total)> file;
  std::function<void(const std::string&)> log;
  std::function<bool()> stopRequested;
};

struct OldImportResult {
  bool done = false;
  std::string refusal;            // "" when done
  std::vector<std::string> log;   // one line per master added, notes
  int added = 0;                  // master rows added (cities and books included)
};

// The state of one run, shared by its steps. Later steps (documents and
// vouchers) are added to afterMasters: they run in the same unit.
struct OldImportRun {
  Session& session;
  const OldData& old;
  OldImportProgress& progress;
  OldImportResult& result;
  void log(const std::string& line);
  void step(const std::string& name);
  void checkStop();
  // Old code -> new code of each master, by name, filled as it is merged.
  std::map<std::string, std::string> category, transporter, agent, schedule, account, book;
};

// Runs the whole import after the right check (level "1" of `spcact`); the
// caller has asked the question. Never throws for a refusal: it is in
// `refusal`, with nothing written.
OldImportResult runOldImport(Session& session, const OldData& old, OldImportProgress progress = {});

}  // namespace orv::programs::util
