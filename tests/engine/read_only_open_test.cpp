// A table opened to be read only (another installation's folder): its tags
// work from memory, every write is refused, and nothing in its folder
// changes, not the zero tail and uncounted row a crash left, not another
// program's index, not the times.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include "engine/table.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

using namespace orv::engine;

namespace {

using orv::testing::readFile;
using orv::testing::TempDir;
using orv::testing::writeFile;

// name -> bytes and modification time of every file in the folder.
std::map<std::string, std::string> oldImportFolderFiles(const std::filesystem::path& folder) {
  // Keyed by file name, so a file added or removed shows as a difference too, and the order in
  // which the folder is listed does not matter.
  std::map<std::string, std::string> out;
  for (const auto& f : std::filesystem::directory_iterator(folder)) {
    struct stat st {};
    ::stat(f.path().c_str(), &st);
    // The time, down to nanoseconds, is joined to the bytes so that rewriting a file with the same
    // content also counts as a change.
    out[f.path().filename().string()] = readFile(f.path().string()) + "|" + std::to_string(st.st_mtim.tv_sec) +
                                        "." + std::to_string(st.st_mtim.tv_nsec);
  }
  return out;
}

// Builds a fresh folder for each test: three counted rows (dd, bb deleted, aa) with memos, then a
// damaged tail and a foreign index. The table is closed before its file is edited as raw bytes.
class OldImportReadOnlyOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    {
      auto t = Table::create(path, {{"code", 'C', 4, 0}, {"note", 'M', 10, 0}});
      for (const char* c : {"dd", "bb", "aa"}) t->appendRecord({{"code", std::string(c)}, {"note", std::string(c) + " note"}});
      t->go(2);
      t->deleteRecord();
    }
    // Clears any index already beside the table, so the foreign one written below is the only
    // t.cdx.
    std::remove((tmp / "t.cdx").c_str());
    // A crash's leftovers: an uncounted row (a copy of the last) and zeros.
    std::string bytes = readFile(path);
    // The deletion flag, the four bytes of code and the ten of the memo field: 15 bytes a row.
    const std::size_t rowLength = 1 + 4 + 10;
    // The file ends with the last row and one end mark, so that row starts 1 + 15 bytes before the
    // end.
    std::string last = bytes.substr(bytes.size() - 1 - rowLength, rowLength);
    // Skips the flag at byte 0 and keeps the length at 15. The memo field is still that of the aa
    // row, so a reader that wrongly took this row in would list it as zz.
    last.replace(1, 4, "zz  ");
    bytes.pop_back();  // the end mark
    // The header is not touched and still counts three rows, which is what makes this one
    // uncounted.
    bytes += last + std::string(2048, '\0');
    writeFile(path, bytes);
    // Another program's index beside it.
    std::string foreign(512, '\0');
    foreign[1] = 0x04;
    writeFile(tmp / "t.cdx", foreign);
  }
  // Must stay declared before path, whose initializer uses it; members are built in the order of
  // declaration.
  TempDir tmp{"orv_read_only_open"};
  std::string path = tmp / "t.dbf";
  std::vector<TagDef> tags = {{"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"}};
};

TEST_F(OldImportReadOnlyOpen, ReadsInTagOrderAndLeavesEveryFileAsItWas) {
  const auto before = oldImportFolderFiles(tmp.dir);
  {
    // The inner block closes the table before the folder is compared again, so anything written on
    // closing would be caught as well.
    auto t = Table::open(path, OpenMode::ReadOnly);
    EXPECT_FALSE(t->writable());
    EXPECT_EQ(t->readOnlyReason(), "opened to be read only");
    t->defineTags(tags);
    t->setOrder("code");
    std::vector<std::string> order;
    for (t->goTop(); !t->eof(); t->skip()) order.push_back(t->trimmed("code") + ":" + t->memo("note"));
    // Stored as dd, bb, aa, so getting aa first shows that the tag was built and used without an
    // index file of its own.
    EXPECT_EQ(order, (std::vector<std::string>{"aa:aa note", "dd:dd note"})) << "deleted and uncounted rows unseen";
    EXPECT_TRUE(t->seek("dd"));
    t->reindex();  // in memory only
    EXPECT_TRUE(t->seek("aa"));
    t->flush();
  }
  EXPECT_EQ(oldImportFolderFiles(tmp.dir), before);
}

// One write that must be refused; the name becomes the suffix of the test's name.
struct OldImportRefusedWrite {
  const char* name;
  std::function<void(Table&)> write;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in place of the object's
// raw bytes.
void PrintTo(const OldImportRefusedWrite& w, std::ostream* os) { *os << w.name; }

class OldImportReadOnlyWrites : public OldImportReadOnlyOpen,
                                public ::testing::WithParamInterface<OldImportRefusedWrite> {};

TEST_P(OldImportReadOnlyWrites, AreRefusedAndChangeNothing) {
  const auto before = oldImportFolderFiles(tmp.dir);
  {
    auto t = Table::open(path, OpenMode::ReadOnly);
    // Stands on a live row (record 1, as no order is set), so replace, delete and recall have a
    // current record and the error does not come from lacking one.
    t->goTop();
    EXPECT_THROW(GetParam().write(*t), EngineError);
  }
  EXPECT_EQ(oldImportFolderFiles(tmp.dir), before);
}

// Each entry runs with its own SetUp and folder, so no write can affect the next. Names must be
// unique and made of letters, digits or underscores, since they form test names.
INSTANTIATE_TEST_SUITE_P(
    Writes, OldImportReadOnlyWrites,
    ::testing::Values(
        OldImportRefusedWrite{"AppendBlank", [](Table& t) { t.appendBlank(); }},
        OldImportRefusedWrite{"AppendRecord", [](Table& t) { t.appendRecord({{"code", std::string("xx")}}); }},
        OldImportRefusedWrite{"Replace", [](Table& t) { t.replace("code", Value(std::string("xx"))); }},
        OldImportRefusedWrite{"ReplaceMemo", [](Table& t) { t.replace("note", Value(std::string("new"))); }},
        OldImportRefusedWrite{"Delete", [](Table& t) { t.deleteRecord(); }},
        OldImportRefusedWrite{"Recall", [](Table& t) { t.recall(); }},
        OldImportRefusedWrite{"Pack", [](Table& t) { t.pack(); }},
        OldImportRefusedWrite{"Zap", [](Table& t) { t.zap(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
