#pragma once
// The report state: the titles, column headings, line values and their
// styles, widths and page breaks that a report screen fills between the
// report writer's calls, under the system's own names. `pg_varclear` sizes
// and clears it at the start of every report.
//
// Arrays are numbered from 1 as the screens number columns and rows;
// an index outside the array throws std::out_of_range naming the array.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/value.h"
#include "lib/session.h"

namespace orv::report {

// An array numbered 1..size().
template <typename T>
class Array1 {
 public:
  explicit Array1(const char* name = "array") : name_(name) {}

  void reset(std::size_t size) { items_.assign(size, T()); }
  std::size_t size() const { return items_.size(); }

  T& operator[](long i) { return items_[check(i)]; }
  const T& operator[](long i) const { return items_[check(i)]; }

  // Every element back to its empty value.
  void clear() { items_.assign(items_.size(), T()); }

 private:
  std::size_t check(long i) const {
    if (i < 1 || static_cast<std::size_t>(i) > items_.size()) {
      throw std::out_of_range(std::string(name_) + "[" + std::to_string(i) + "] outside 1.." +
                              std::to_string(items_.size()));
    }
    return static_cast<std::size_t>(i - 1);
  }
  const char* name_;
  std::vector<T> items_;
};

// Column widths: colidx(i, 1) a column number, colidx(i, 2) its width in
// points, for i = 1 up to the first entry whose column number is blank.
class ColumnWidthTable {
 public:
  static constexpr long kEntries = 256;
  ColumnWidthTable() : cells_(kEntries * 2) {}

  engine::Value& operator()(long i, long j) { return cells_[check(i, j)]; }
  const engine::Value& operator()(long i, long j) const { return cells_[check(i, j)]; }
  void clear() { cells_.assign(cells_.size(), engine::Value()); }

 private:
  static std::size_t check(long i, long j) {
    if (i < 1 || i > kEntries || j < 1 || j > 2) {
      throw std::out_of_range("colidx(" + std::to_string(i) + "," + std::to_string(j) + ")");
    }
    return static_cast<std::size_t>((i - 1) * 2 + (j - 1));
  }
  std::vector<engine::Value> cells_;
};

struct ReportState {
  static constexpr std::size_t kMaxRowBreaks = 1026;
  static constexpr std::size_t kMaxColumnBreaks = 256;

  long lastaddrow = 1;  // the row the next cells of a line go to
  long curselrow = 0;   // the row newline last moved to
  long nolns = 1;       // lines on the current printed page; 0 right after a break
  long pagelmt = 50;    // line limit newline uses, copied at the start
  long nocols = 26;     // columns pg_head writes; pg_line and pg_ftline reset it
  long nolnprint = 1;   // how many line arrays pg_line / pg_ftline write

  std::string hdng, hdng1, hdng2, hdng3, hdng4, hdng5, hdng6;

  // Column headings and their style-and-merge texts, one array per heading
  // row; pg_ftline takes the styles of total rows from colhdngs1..4 too.
  Array1<std::string> colhdng1{"colhdng1"}, colhdng2{"colhdng2"}, colhdng3{"colhdng3"},
      colhdng4{"colhdng4"};
  Array1<std::string> colhdngs1{"colhdngs1"}, colhdngs2{"colhdngs2"}, colhdngs3{"colhdngs3"},
      colhdngs4{"colhdngs4"};

  // Values of the next line or lines (element c is column c) and their
  // style-and-merge texts. Never cleared by the writer between lines.
  Array1<engine::Value> xmlrow1{"xmlrow1"}, xmlrow2{"xmlrow2"}, xmlrow3{"xmlrow3"},
      xmlrow4{"xmlrow4"}, xmlrow5{"xmlrow5"};
  Array1<std::string> xmlrows1{"xmlrows1"}, xmlrows2{"xmlrows2"}, xmlrows3{"xmlrows3"},
      xmlrows4{"xmlrows4"}, xmlrows5{"xmlrows5"};

  ColumnWidthTable colidx;

  std::vector<long> rowbrk;  // rows after which a printed page ends (at most 1026)
  long rowbrkno = 0;         // breaks asked for while addpgbreak was on
  std::vector<long> colbrk;  // recorded column positions; the workbook has no column breaks
  long colbrkno = 0;

  std::string xmlName;  // full name of the last workbook file written
  // The same workbook as .xlsx beside it, the file the desktop opens.
  std::string xlsxName;

  // Row k (1..4) of the heading arrays, row k (1..5) of the line arrays;
  // std::out_of_range for another k.
  Array1<std::string>& colhdng(int k);
  Array1<std::string>& colhdngs(int k);
  Array1<engine::Value>& xmlrow(int k);
  Array1<std::string>& xmlrows(int k);

  // Back to the start values with arrays of `columns` elements.
  void reset(long columns, long lineLimit);
};

// The report state of a session, shared by the report screens and both
// writers of that seat.
inline ReportState& reportState(Session& session) { return session.part<ReportState>(); }

}  // namespace orv::report
