// Tables exchanged with python-dbf, a DBF implementation we did not write:
// it writes dBase III, FoxPro and Visual FoxPro tables (memo fields, deleted
// rows, a Windows code page) that we read value for value, and reads value
// for value what we write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/table.h"
#include "support/temp_dir.h"

using namespace orv::engine;
namespace fs = std::filesystem;

namespace {

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_interop") {}
};

const std::string kScripts = std::string(ORV_SOURCE_DIR) + "/tests/engine/interop/";

// The exit status is zero only when the interpreter starts and the import succeeds, so a missing
// Python and a missing module both lead to a skipped test. Both output streams are discarded to
// keep the test log quiet.
bool havePythonDbf() { return std::system("/usr/bin/python3 -c 'import dbf' >/dev/null 2>&1") == 0; }

// Returns what the command wrote to standard output. A non-zero exit is recorded as a non-fatal
// failure naming the command, so the caller still goes on to compare whatever output arrived.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // Closed only after reading to end of file: closing earlier could end a command that is still
  // writing with a broken pipe and turn a good run into a non-zero status.
  int status = ::pclose(p);
  EXPECT_EQ(status, 0) << command;
  return out;
}

// Drops the blanks that pad a fixed-width field, then escapes the characters that would break the
// one-line-per-record, tab-separated form. The backslash is doubled too, so a real tab (written as
// \t) stays distinct from a stored backslash followed by a t (written as \\t).
std::string escape(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c;
    }
  }
  return out;
}

// The table in the scripts' canonical text, every record in record order.
std::string canonical(Table& t) {
  std::string out;
  // These two settings, and the position at end of file, stay on the table after the call. A
  // caller that wants deleted rows hidden again has to switch them off itself.
  t.setShowDeleted(true);
  t.setOrder("");
  for (t.goTop(); !t.eof(); t.skip()) {
    Record r = t.record();
    out += r.deleted() ? "*" : " ";
    for (size_t i = 0; i < t.fields().size(); ++i) {
      const Field& f = t.fields()[i];
      std::string v;
      switch (f.type) {
        case 'N':
        case 'F': {
          // A blank number leaves v empty instead of printing 0, so a field never filled in
          // differs from a stored zero.
          if (trim(r.raw(static_cast<int>(i))).empty()) break;
          char buf[64];
          // Printed with the field's own decimals: a field with 3 decimals holding 84.746 gives
          // 84.746, and holding 0 gives 0.000.
          std::snprintf(buf, sizeof buf, "%.*f", f.decimals, r.number(static_cast<int>(i)));
          v = buf;
          break;
        }
        case 'D': v = std::string(trim(r.date(f.name))); break;
        case 'L': {
          char c = r.raw(static_cast<int>(i))[0];
          // An undecided logical, stored as a blank or a question mark, becomes empty text; asking
          // for its logical value alone could not tell it from false.
          v = (c == ' ' || c == '?') ? "" : (r.logical(f.name) ? "T" : "F");
          break;
        }
        case 'I':
        case 'Y':
        case 'B': {
          char buf[64];
          std::snprintf(buf, sizeof buf, "%.*f", f.type == 'I' ? 0 : 4, r.number(static_cast<int>(i)));
          v = buf;
          break;
        }
        case 'T': v = std::string(trim(r.date(f.name))); break;
        case 'M':
        case 'G': v = escape(r.memo(f.name)); break;
        default: v = escape(r.text(f.name));
      }
      out += "\t" + f.name + "=" + v;
    }
    out += "\n";
  }
  return out;
}

// Binary mode keeps every byte, which both the text comparison and the check of a table's first
// byte rely on. A file that cannot be opened gives an empty string.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Interop, TablesWrittenByPythonDbfReadValueForValue) {
  if (!havePythonDbf()) GTEST_SKIP() << "/usr/bin/python3 cannot import dbf (Debian package python3-dbf)";
  TempDir tmp;
  run("cd '" + kScripts + "' && /usr/bin/python3 -B write_tables.py '" + tmp.dir.string() + "'");
  struct Case {
    const char* name;
    TableLayout layout;
  } cases[] = {{"db3", TableLayout::DBase3}, {"fp", TableLayout::FoxPro}, {"vfp", TableLayout::VisualFoxPro},
               {"cp", TableLayout::FoxPro}};
  for (const Case& c : cases) {
    auto t = Table::open(tmp / (std::string(c.name) + ".dbf"));
    EXPECT_EQ(t->layout(), c.layout) << c.name;
    EXPECT_EQ(canonical(*t), readText(tmp / (std::string(c.name) + ".tsv"))) << c.name;
    // canonical() left deleted rows visible, so they are hidden again before counting; otherwise
    // the count would include them.
    t->setShowDeleted(false);
    EXPECT_EQ(t->count(), 3u) << c.name;
    // A copy keeps layout, code page, memos and (asked for) deleted rows.
    t->copyTo(tmp / (std::string(c.name) + "_copy.dbf"), true);
    auto copy = Table::open(tmp / (std::string(c.name) + "_copy.dbf"));
    EXPECT_EQ(copy->layout(), c.layout) << c.name;
    // Both sides go through canonical(), which shows deleted rows again, so a deleted row lost by
    // the copy would appear as a missing line.
    EXPECT_EQ(canonical(*copy), canonical(*t)) << c.name;
  }
  auto types = Table::open(tmp / "types.dbf");  // I Y T B G: read only
  EXPECT_EQ(canonical(*types), readText(tmp / "types.tsv"));
  types->go(1);
  EXPECT_THROW(types->replace("i", 1), UsageError);
}

TEST(Interop, OurWritesToTheirTablesKeepTheLayoutAndReadBack) {
  if (!havePythonDbf()) GTEST_SKIP() << "/usr/bin/python3 cannot import dbf (Debian package python3-dbf)";
  TempDir tmp;
  run("cd '" + kScripts + "' && /usr/bin/python3 -B write_tables.py '" + tmp.dir.string() + "'");
  for (const char* name : {"db3", "fp", "vfp", "cp"}) {
    std::string path = tmp / (std::string(name) + ".dbf");
    // The first byte of a DBF file is its version byte, taken here before our writes so that it
    // can be compared afterwards.
    char version = readText(path)[0];
    {
      // The inner scope closes this handle before the file's bytes are read, the table is reopened
      // and Python reads it.
      auto t = Table::open(path);
      t->go(2);
      t->replace({{"name", "R\xC3\xA9vis\xC3\xA9"}, {"amt", 3.14159}, {"note", "now a memo"}, {"day", Value::date("20250101")}});
      t->appendRecord({{"code", "E005"}, {"name", "Ours"}, {"amt", -7}, {"qty", 1}, {"paid", true}, {"note", "tab\there"}});
      t->go(1);
      // Deleting record 1 after the change and the append puts all three kinds of write into the
      // one text that is compared.
      t->deleteRecord();
    }
    EXPECT_EQ(readText(path)[0], version) << name << ": the version byte is kept";
    auto t = Table::open(path);
    // The script's whole output must equal canonical() to the byte, including the deletion mark
    // and the newline that ends each record.
    EXPECT_EQ(run("cd '" + kScripts + "' && /usr/bin/python3 -B read_table.py '" + path + "'"), canonical(*t)) << name;
  }
}

TEST(Interop, TablesWeCreateReadByPythonDbf) {
  if (!havePythonDbf()) GTEST_SKIP() << "/usr/bin/python3 cannot import dbf (Debian package python3-dbf)";
  TempDir tmp;
  std::vector<Field> fields = {{"code", 'C', 8, 0}, {"name", 'C', 12, 0}, {"amt", 'N', 12, 3}, {"qty", 'N', 4, 0},
                               {"rate", 'F', 9, 2}, {"day", 'D', 8, 0},  {"paid", 'L', 1, 0},  {"note", 'M', 10, 0}};
  for (TableLayout layout : {TableLayout::FoxPro, TableLayout::DBase3, TableLayout::VisualFoxPro}) {
    std::string path = tmp / ("ours" + std::to_string(static_cast<int>(layout)) + ".dbf");
    auto t = Table::create(path, fields, layout);
    // The literal is split after \x9C because a hex escape takes in every hex digit that follows,
    // and the b and e of the next letters are hex digits. The 84.74575 and 1.005 have more
    // decimals than the 3 and 2 of their fields, so the comparison is of the stored, shortened
    // values.
    t->appendRecord({{"code", "K1"}, {"name", "\xC3\x9C" "ber \xE2\x82\xAC"}, {"amt", 84.74575}, {"qty", -12}, {"rate", 1.005},
                     {"day", Value::date("20231130")}, {"paid", true}, {"note", "multi\r\nline memo"}});
    // The name, day and note are left out, which puts a blank text, a blank date and a record
    // without a memo in front of the other reader.
    t->appendRecord({{"code", "K2"}, {"amt", 0}, {"qty", 0}, {"rate", 0}, {"paid", false}});
    // The 1500 characters of this memo do not fit in one 512-byte block of a dBase III memo file.
    t->appendRecord({{"code", "K3"}, {"name", "deleted"}, {"amt", -0.5}, {"qty", 9999}, {"rate", -2.5}, {"paid", false},
                     {"note", std::string(1500, 'z')}});
    t->deleteRecord();
    // The table stays open while Python reads the same path, so the records have to be written out
    // first.
    t->flush();
    EXPECT_EQ(run("cd '" + kScripts + "' && /usr/bin/python3 -B read_table.py '" + path + "'"), canonical(*t))
        << static_cast<int>(layout);
  }
}
