// The SIM activation import on a large sheet: a workbook of SIMS activation
// rows (20,000 unless given) read, each number matched to its sale through
// one pass of the serial master and one of the sales serial rows, and the
// rows appended in one unit.
//
//   activation_import_bench [SIMS] [DIR]
//
// Builds the demo installation in DIR (a fresh temporary folder when not
// given), adds SIMS serials sold by serial rows, writes the sheet with our
// own workbook writer and prints the median of 3 runs of read + import,
// each on an emptied activation table.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "data/company_globals.h"
#include "data/installation.h"
#include "engine/table.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"
#include "programs/accounts/demo_documents.h"
#include "programs/registers/activation.h"
#include "report/xlobj.h"

namespace fs = std::filesystem;
namespace pr = orv::programs::registers;
using orv::engine::Value;

int main(int argc, char** argv) {
  const long sims = argc > 1 ? std::stol(argv[1]) : 20000;
  const bool own = argc <= 2;
  const fs::path dir = own ? fs::temp_directory_path() / ("orv_actbench_" + std::to_string(::getpid())) : fs::path(argv[2]);
  orv::data::buildDemo(dir.string());
  orv::ScriptedUi ui;
  orv::Session session(ui);
  orv::data::CompanyGlobals& g = orv::programs::accounts::openDemoCompany(session, dir.string());
  orv::engine::Table& rights = *session.workspace().byAlias("udata");
  rights.appendRecord({{"ucode", Value(g.usercd)}, {"fcd", Value(pr::kActivationMenu)}, {"lv", Value(1)}});
  rights.flush();

  // The serials and their sales rows, and the operator's sheet.
  std::vector<std::vector<std::pair<std::string, Value>>> serials, sold;
  const fs::path sheet = dir / "activations.xlsx";
  {
    orv::report::xlobj x(session, g);
    if (!x.openfile(sheet.string())) return 1;
    x.setvalue("A1", Value("STATUS"));
    x.setvalue("B1", Value("MDN"));
    x.setvalue("C1", Value("DOA"));
    for (long i = 0; i < sims; ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "%09ld", 500000 + i);
      const std::string number = std::to_string(9800000000LL + i);
      serials.push_back({{"code", Value(code)}, {"batch", Value(number)}, {"qty", Value(0)}});
      if (i % 10 != 0) sold.push_back({{"unq", Value("900001")}, {"f_mbatch", Value(code)}, {"f_mas", Value("M00001")}});
      const std::string row = std::to_string(i + 2);
      x.setvalue("A" + row, Value("ACTIVE"));
      x.setvalue("B" + row, Value(static_cast<double>(9800000000LL + i)));
      x.setvalue("C" + row, Value(45383.0 + static_cast<double>(i % 300)));
    }
    x.save();
  }
  session.workspace().byAlias("BATCH")->appendRecords(serials);
  session.workspace().byAlias("twsld")->appendRecords(sold);

  std::vector<double> times;
  long added = 0;
  for (int run = 0; run < 3; ++run) {
    orv::engine::Table& t = *session.workspace().byAlias("tasch");
    for (t.goTop(); !t.eof(); t.skip()) t.deleteRecord();
    t.flush();
    const auto s = std::chrono::steady_clock::now();
    const auto staged = pr::readActivationSheet(sheet);
    added = pr::importActivations(session, staged.rows).added;
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%-50s %9.1f ms  (%ld rows added)\n", "activation sheet read + import (median)", times[1], added);
  session.workspace().closeAll();
  if (own) fs::remove_all(dir);
  return 0;
}
