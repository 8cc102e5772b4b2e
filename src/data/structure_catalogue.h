#pragma once
// The structure catalogue `smdata.str`: which fields every company table
// should have. From it the tables of a new company are created and the
// tables of an existing company are compared and rebuilt (`crtdbf`).
//
// The catalogue is a DBF table in the installation folder with one row per
// field: `field_name`, `field_type`, `field_len`, `field_dec`, `okstat`,
// `seq` (position in its table, from 1) and `fl` (the stem in small
// letters), grouped by table in catalogue order.
//
// Nothing here holds a table open between calls; every function opens what it
// needs and closes it again, so the caller's work areas are untouched.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/table.h"

namespace orv::data {

// One table's structure: its stem and its fields in order.
struct TableStructure {
  std::string stem;
  std::vector<engine::Field> fields;
};

// The fields of smdata.str itself.
const std::vector<engine::Field>& catalogueFields();

class StructureCatalogue {
 public:
  StructureCatalogue() = default;
  explicit StructureCatalogue(std::vector<TableStructure> tables);

  // Reads smdata.str (or any table of its layout). Field names are taken in
  // capitals, so a catalogue written in small letters serves the same.
  // Throws engine::FileError when the file is missing or not a catalogue.
  static StructureCatalogue read(const std::string& path);

  // Builds the catalogue from the tables of an existing company, stem by stem
  // in the given order (data folder + company code + stem + ".DBF"). Every
  // table must exist: throws engine::FileError naming the first one missing.
  // Kept for installations that want a catalogue taken from a company they
  // trust; the system writes its own catalogue from the schema registry.
  static StructureCatalogue fromCompany(const std::string& dataFolder,
                                        const std::string& compcode,
                                        const std::vector<std::string>& stems);

  // Writes the catalogue as a new smdata.str: built under a temporary name
  // in the same folder and moved into place, so a failure leaves any earlier
  // file as it was.
  void write(const std::string& path) const;

  const std::vector<TableStructure>& tables() const { return tables_; }
  // The table's fields (stem compared ignoring case); nullptr when absent.
  const TableStructure* find(std::string_view stem) const;

 private:
  std::vector<TableStructure> tables_;
};

// Comparison marks, as the verification screen shows them.
//  catalogue side: "OK", "NF" (the table lacks the field), "TM" (same name,
//                  other type, width or decimals);
//  table side:     "OK", "EF" (a field the catalogue does not list with the
//                  same type, width and decimals).
struct FieldMark {
  std::string name;  // in capitals
  std::string mark;
};

struct StructureDiff {
  std::vector<FieldMark> catalogueSide;  // in catalogue order
  std::vector<FieldMark> tableSide;      // in the table's order
  // Names by mark, each list in alphabetical order.
  std::vector<std::string> missing() const;     // "NF"
  std::vector<std::string> mismatched() const;  // "TM"
  std::vector<std::string> extra() const;       // "EF"
  bool same() const;  // nothing but "OK" on both sides
};

// Compares a table's field list with the catalogue's; names in capitals.
StructureDiff compareStructure(const std::vector<engine::Field>& catalogue,
                               const std::vector<engine::Field>& table);

// Records the marks of one table's comparison in smdata.str (`okstat` of the
// stem's rows; the rows of other tables keep theirs).
void storeMarks(const std::string& cataloguePath, std::string_view stem,
                const StructureDiff& diff);

// A rebuild of one table from the catalogue that has been prepared but not
// yet put in place. The new table is built under a temporary name in the
// table's folder, with the old rows appended by field name, so the caller can
// show what had to be cut or could not be converted before the user agrees.
//
// The old table is held for exclusive use from the copy until commit() or
// the drop: no other seat can open it, and so none can write a row into the
// old file that the new one would lack. commit() moves the old file to the
// first free backup name (".OLD", then ".OL1" ... ".OL9", ".O10" ... ".O99",
// the memo file to ".OLM", ".OM1" ..., ".M10" ...) and the new one into
// place; an earlier backup is never replaced. Dropping the object without
// commit() deletes the new file and leaves the live table untouched.
class PendingRebuild {
 public:
  PendingRebuild(PendingRebuild&&) noexcept;
  PendingRebuild& operator=(PendingRebuild&&) noexcept;
  ~PendingRebuild();

  const std::vector<engine::AppendIssue>& issues() const { return issues_; }
  std::uint32_t rowsKept() const { return rows_; }
  // Puts the new table in place. Throws engine::FileError (leaving the live
  // table as it was) when a rename fails or every backup name is taken.
  void commit();
  // The backup the old table went to (empty before commit or when there
  // was no old table).
  const std::string& backupFile() const { return backup_; }

 private:
  friend PendingRebuild prepareRebuild(const StructureCatalogue&, std::string_view,
                                       const std::string&, bool);
  PendingRebuild() = default;
  void discard() noexcept;

  std::string target_;   // the live table's file
  std::string staged_;   // the new table under its temporary name
  std::string backup_;   // where commit() put the old table
  std::unique_ptr<engine::Table> held_;  // the old table, held exclusively
  std::vector<engine::AppendIssue> issues_;
  std::uint32_t rows_ = 0;
  bool committed_ = true;
};

// Prepares the rebuild of the table `stem` whose file is `path`: a new empty
// table with the catalogue's fields and, with `keepRows`, every row of the
// existing file (fields the catalogue adds start blank; fields it no longer
// lists are dropped). The number of rows appended is checked against the old
// table's. Throws engine::FileError when the stem is not in the catalogue,
// and engine::InUseError naming the table when another seat (or another
// table of this one) has it open.
PendingRebuild prepareRebuild(const StructureCatalogue& catalogue, std::string_view stem,
                              const std::string& path, bool keepRows);

// Creates one table from the catalogue: a missing file is created empty;
// an existing one is rebuilt (keeping its rows when `apnd`) with the old file
// kept as data folder + company code + stem + ".OLD" (or the next free backup
// name, see PendingRebuild). Returns what had to be
// cut or could not be converted. A stem the catalogue lacks does nothing.
std::vector<engine::AppendIssue> crtdbf(const StructureCatalogue& catalogue,
                                        std::string_view fl1, const std::string& fl2,
                                        bool apnd);

// The file of a company table: data folder + company code (trimmed) + the
// stem in capitals + ".DBF". The folder may or may not end in a separator.
std::string tableFile(const std::string& dataFolder, std::string_view compcode,
                      std::string_view stem);

}  // namespace orv::data
