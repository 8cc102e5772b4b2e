#pragma once
// A large demo company for the stock benchmarks: the demo installation
// with many document lines in the shapes the line saves leave them --
// purchase, sales and challan lines over many products and three branches,
// a share of them of products kept per serial with one serial row each --
// and a running stock of zero, which the rebuild then counts.
#include <string>

namespace orv::programs::stock {

struct DemoLines {
  std::string dataFolder;  // the company-year's data folder
  long lines = 0;          // line rows written (purchase, sales, challan)
  long serialRows = 0;     // serial rows written
  int products = 0;
};

// Builds the demo installation in `dir` (as `orv-admin demo` does) and adds
// `lines` line rows over `products` products (every tenth of them in a
// pack counted in boxes of 12, three in ten kept per serial) in branches
// 000000, 000001 and 000002, dated through the year's first month. Lines of
// serial-kept products are of one unit with one serial row: purchases bring
// a new serial in, sales and challans take out one bought earlier. The
// index files are written complete. Throws data::InstallError when `dir`
// already holds an installation.
DemoLines buildDemoLines(const std::string& dir, long lines, int products = 2000);

}  // namespace orv::programs::stock
