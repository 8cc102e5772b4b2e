#pragma once
// The demo company's item codes and price list: every product gets an item
// code and every pack a price row (through the product and price masters'
// saves), and a sample workbook `hsnlist.xlsx` in the installation folder
// lists some products with an HSN code, a GST rate and a new MRP, for the
// HSN import to read.
#include <filesystem>
#include <string>
#include <vector>

namespace orv::programs::util {

inline constexpr const char* kDemoHsnList = "hsnlist.xlsx";

struct DemoHsnItem {
  std::string product, icode, hsn;  // hsn: the code the import stores
  std::string mrp;                  // the listed MRP
};

struct DemoHsn {
  int itemCodes = 0;   // products given an item code
  int priceRows = 0;   // price rows added
  std::vector<DemoHsnItem> listed;
  std::filesystem::path workbook;
  std::string refusal;  // blank when all was saved
};

// Adds them to the demo installation in `dir`.
DemoHsn postDemoHsn(const std::string& dir);

}  // namespace orv::programs::util
