// Feeds arbitrary bytes to the workbook reader of the imports as a file: a
// zipped .xlsx, a binary .xls, or neither. Every sheet is chosen and every
// cell of its used range read; a refusal is the expected end for most
// inputs, anything else (a crash, a leak, another exception) is a fault.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "report/workbook_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string file = "/tmp/workbook_reader_fuzz_" + std::to_string(::getpid()) + ".bin";
  if (std::FILE* f = std::fopen(file.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  try {
    orv::report::WorkbookReader book(file);
    for (const std::string& name : book.sheetNames()) {
      if (!book.selectSheet(name)) continue;
      const long rows = std::min(book.lastRow(), 2000L), cols = std::min(book.lastColumn(), 200L);
      for (long r = 1; r <= rows; ++r)
        for (long c = 1; c <= cols; ++c) (void)book.cell(c, r).asNumber();
    }
  } catch (const orv::report::WorkbookRefused&) {
  }
  return 0;
}
