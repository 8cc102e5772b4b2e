// The demo's documents move the running stock through the line saves, and
// the installation tool's stock check and rebuild find and mend a running
// figure that has drifted from them.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/table.h"
#include "lib/amount.h"
#include "lib/rows.h"
#include "support/temp_dir.h"

namespace orv::programs::stock {
namespace {

struct AdminRun {
  int exit = -1;
  std::string output;  // standard output and error together
};

AdminRun admin(const std::string& args) {
  const std::string cmd = std::string(ORV_BINARY_DIR) + "/src/app/orv-admin " + args + " 2>&1";
  AdminRun run;
  if (FILE* pipe = ::popen(cmd.c_str(), "r")) {
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, pipe)) run.output.append(buf, n);
    const int status = ::pclose(pipe);
    run.exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return run;
}

// The one table file of `stem` in the demo's data folder.
std::string tableFile(const std::filesystem::path& install, const std::string& stem) {
  for (const auto& year : std::filesystem::directory_iterator(install / "data"))
    for (const auto& f : std::filesystem::directory_iterator(year.path())) {
      std::string name = f.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name == "dt" + stem + ".dbf") return f.path().string();
    }
  return {};
}

double figure(const std::string& file, const rows::Match& match, const char* field) {
  auto t = engine::Table::open(file);
  for (t->goTop(); !t->eof(); t->skip())
    if (rows::matches(t->record(), match)) return t->number(field);
  ADD_FAILURE() << "no row in " << file;
  return 0;
}

TEST(StockAdmin, DemoStockAgreesThenADriftedFigureIsFoundAndMended) {
  orv::testing::TempDir tmp("orv_stockadmin");
  const std::string dir = (tmp.dir / "demo").string();
  const AdminRun demo = admin("demo " + dir);
  ASSERT_EQ(demo.exit, 0) << demo.output;

  // Bought 6 handsets by serial, sold 4, the first of them returned by its
  // buyer; every other product opened with 100 and moved by the month's lines.
  const std::string products = tableFile(dir, "mprd");
  ASSERT_FALSE(products.empty());
  EXPECT_DOUBLE_EQ(figure(products, {{"code", "H00001"}}, "qty"), 3);
  EXPECT_NE(figure(products, {{"code", "C00001"}}, "qty"), 100);
  const std::string serials = tableFile(dir, "mbatch");
  EXPECT_DOUBLE_EQ(figure(serials, {{"code", "000000901"}}, "qty"), 1);
  EXPECT_DOUBLE_EQ(figure(serials, {{"code", "000000902"}}, "qty"), 0);
  EXPECT_DOUBLE_EQ(figure(serials, {{"code", "000000906"}}, "qty"), 1);

  // The postings balance: the ledger's rows, less the cash and bank books'
  // rows (a book's own account is minus its rows), add up to nothing. A
  // book's opening row (on its own account) stands against the openings.
  {
    auto ledger = engine::Table::open(tableFile(dir, "zlgr"));
    Amount total;
    long rows = 0;
    for (ledger->goTop(); !ledger->eof(); ledger->skip(), ++rows) total = total + Amount::ofStored(ledger->text("amt"));
    auto books = engine::Table::open(tableFile(dir, "tcbl"));
    for (books->goTop(); !books->eof(); books->skip())
      if (!books->trimmed("f_mas").ends_with("BBB")) total = total - Amount::ofStored(books->text("amt"));
    EXPECT_GT(rows, 0);
    EXPECT_EQ(total.paise(), 0);
  }

  AdminRun check = admin("stock-check " + dir);
  EXPECT_EQ(check.exit, 0) << check.output;
  EXPECT_NE(check.output.find("the running stock agrees with the documents"), std::string::npos) << check.output;

  const double charger = figure(products, {{"code", "C00001"}}, "qty");
  {
    auto t = engine::Table::open(products);
    for (t->goTop(); !t->eof(); t->skip())
      if (t->trimmed("code") == "C00001") t->replace("qty", engine::Value(charger + 5));
    t->flush();
  }
  check = admin("stock-check " + dir);
  EXPECT_EQ(check.exit, 1) << check.output;
  char expected[96];
  std::snprintf(expected, sizeof expected, "prd C00001 qty is %g, counted %g", charger + 5, charger);
  EXPECT_NE(check.output.find(expected), std::string::npos) << check.output;
  EXPECT_DOUBLE_EQ(figure(products, {{"code", "C00001"}}, "qty"), charger + 5) << "the check writes nothing";

  const AdminRun rebuild = admin("stock-rebuild " + dir);
  EXPECT_EQ(rebuild.exit, 0) << rebuild.output;
  EXPECT_DOUBLE_EQ(figure(products, {{"code", "C00001"}}, "qty"), charger);
  EXPECT_EQ(admin("stock-check " + dir).exit, 0);

  // Counted up to a day before every document, nothing is in stock.
  EXPECT_EQ(admin("stock-rebuild " + dir + " --date 31/03/2000").exit, 0);
  EXPECT_DOUBLE_EQ(figure(products, {{"code", "H00001"}}, "qty"), 0);
  EXPECT_EQ(admin("stock-check " + dir).exit, 1) << "the running stock now lags the documents";
  EXPECT_EQ(admin("stock-rebuild " + dir + " --date 31/02/2024").exit, 2);
}

}  // namespace
}  // namespace orv::programs::stock
