#pragma once
// The demo's old data folder: `olddata/` in the installation folder, the
// tables of an older installation of the demo company in older layouts
// (dBase III, narrower names, no GST fields), and the installation's
// `DATAPATH.TXT` naming it for the company. It holds one account and one
// book the demo has, and two accounts and a cash book it lacks, so the old
// data import proposes the folder and adds those three.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/value.h"

namespace orv::programs::util {

struct DemoOldData {
  std::string folder;                 // the old folder as DATAPATH.TXT names it
  std::vector<std::string> accounts;  // the names of the accounts it adds
  std::string book;                   // the name of the book it adds
  std::string refusal;                // blank when all was written
};

// Writes them for the demo installation in `dir` (after its documents).
DemoOldData writeDemoOldData(const std::string& dir);

// The fourteen old tables of company `compcode` in `folder`, in the older
// layouts, holding `rows` (by table stem, fields by name).
using OldTableRows = std::map<std::string, std::vector<std::vector<std::pair<std::string, engine::Value>>>>;
void writeOldTables(const std::filesystem::path& folder, const std::string& compcode, const OldTableRows& rows);

}  // namespace orv::programs::util
