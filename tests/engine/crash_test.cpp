// Seats killed in the middle of a write (at the engine's named crash steps),
// a full disk, and two seats creating one table: what a later opener finds.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "engine/table.h"
#include "engine/test_hooks.h"
#include "support/processes.h"
#include "support/temp_dir.h"

using namespace orv::engine;
namespace fs = std::filesystem;

namespace {

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_crash") {}
};

using orv::testing::runChild;
using orv::testing::killedBySigkill;

std::vector<TagDef> codeTag() {
  return {{"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"}};
}

// Ten rows R01..R10 with a current .cdx.
std::string makeCodes(const TempDir& tmp) {
  std::string path = tmp / "codes.dbf";
  auto t = Table::create(path, {{"code", 'C', 4, 0}, {"amt", 'N', 8, 2}});
  for (int i = 1; i <= 10; ++i) t->appendRecord({{"code", (i < 10 ? "R0" : "R") + std::to_string(i)}, {"amt", i}});
  t->defineTags(codeTag());
  return path;
}

bool seekFinds(Table& t, const std::string& key, std::uint32_t recno) {
  return t.seek(key) && t.recno() == recno;
}

}  // namespace

TEST(KilledSeat, ReplaceKilledAtEachStepLeavesTagsThatAgreeWithTheRecord) {
  struct Case {
    const char* step;
    bool recordWritten;  // whether the new value reached the record
  } cases[] = {{"replace:logged", false}, {"replace:written", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    TempDir tmp;
    std::string path = makeCodes(tmp);
    // A seat that stays open over the kill, as another desk would.
    auto other = Table::open(path);
    other->defineTags(codeTag());
    other->setOrder("code");
    int status = runChild([&] {
      auto t = Table::open(path);
      t->defineTags(codeTag());
      t->go(5);
      setCrashStep(c.step);
      t->replace("code", "X05");
    });
    ASSERT_TRUE(killedBySigkill(status)) << "the seat was to die at " << c.step;
    const std::string present = c.recordWritten ? "X05" : "R05";
    const std::string absent = c.recordWritten ? "R05" : "X05";

    // A seat opening now reads the snapshot and its log.
    {
      auto fresh = Table::open(path);
      fresh->defineTags(codeTag());
      fresh->setOrder("code");
      EXPECT_TRUE(seekFinds(*fresh, present, 5)) << "a new seat misses row 5 under " << present;
      EXPECT_FALSE(fresh->seek(absent));
      fresh->go(1);
      fresh->replace("code", "Y01");  // moves the stamp: the open seat looks again
    }
    EXPECT_TRUE(seekFinds(*other, present, 5)) << "the seat open over the kill misses row 5";
    EXPECT_FALSE(other->seek(absent));
    // The open seat is now the sole opener: it saves a snapshot on close,
    // which must hold the key the record has.
    other.reset();
    auto last = Table::open(path);
    last->defineTags(codeTag());
    last->setOrder("code");
    EXPECT_TRUE(seekFinds(*last, present, 5));
    EXPECT_TRUE(seekFinds(*last, "Y01", 1));
  }
}

TEST(KilledSeat, PackKilledBeforeOrAfterTheRenameLosesAndDuplicatesNoRow) {
  struct Case {
    const char* step;
    std::uint32_t rows;  // rows the table holds afterwards
  } cases[] = {{"pack:written", 10}, {"pack:renamed", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    TempDir tmp;
    std::string path = makeCodes(tmp);
    {
      auto t = Table::open(path, OpenMode::Exclusive);
      for (std::uint32_t n : {2u, 5u, 9u}) {
        t->go(n);
        t->deleteRecord();
      }
    }
    int status = runChild([&] {
      auto t = Table::open(path, OpenMode::Exclusive);
      setCrashStep(c.step);
      t->pack();
    });
    ASSERT_TRUE(killedBySigkill(status));
    auto t = Table::open(path, OpenMode::Exclusive);
    ASSERT_TRUE(t->warnings().empty()) << t->warnings()[0];
    EXPECT_EQ(t->recordCount(), c.rows);
    t->setShowDeleted(true);
    std::multiset<std::string> codes;
    for (t->goTop(); !t->eof(); t->skip()) codes.insert(t->trimmed("code"));
    for (int i = 1; i <= 10; ++i) {
      std::string code = (i < 10 ? "R0" : "R") + std::to_string(i);
      bool deleted = i == 2 || i == 5 || i == 9;
      EXPECT_EQ(codes.count(code), c.rows == 10 || !deleted ? 1u : 0u) << code;
    }
    t->defineTags(codeTag());
    t->setOrder("code");
    EXPECT_TRUE(seekFinds(*t, "R10", c.rows == 10 ? 10u : 7u));
  }
}

TEST(KilledSeat, PackKeepsTheFileModeAndNewTablesTakeTheModeGiven) {
  TempDir tmp;
  mode_t mask = ::umask(022);
  std::string path = tmp / "shared.dbf";
  {
    auto t = Table::create(path, {{"code", 'C', 4, 0}, {"note", 'M', 10, 0}}, TableLayout::FoxPro, 0660);
    t->defineTags(codeTag());
    t->appendRecord({{"code", "A"}});
    t->appendRecord({{"code", "B"}});
    t->go(1);
    t->deleteRecord();
    t->pack();
  }
  ::umask(mask);
  for (const char* name : {"shared.dbf", "shared.fpt", "shared.cpg", "shared.cdx"}) {
    struct stat st {};
    ASSERT_EQ(::stat((tmp / name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0640u) << name << ": 0660 less the umask 022";
  }
  auto t = Table::open(path);
  EXPECT_EQ(t->recordCount(), 1u);
  EXPECT_EQ(t->trimmed("code"), "B");
}

TEST(KilledSeat, TwoSeatsCreatingOneTableKeepEachOthersRows) {
  // Each seat creates the company's missing table (or opens the one the
  // other made a moment before) and appends its row at once.
  for (int round = 0; round < 5; ++round) {
    TempDir tmp;
    std::string path = tmp / "newco.dbf";
    std::vector<int> codes = orv::testing::runTogether(4, [&](int seat) {
      auto t = Table::openOrCreate(path, {{"seat", 'N', 2, 0}, {"note", 'M', 10, 0}});
      t->appendRecord({{"seat", seat}, {"note", "from seat " + std::to_string(seat)}});
      return 0;
    });
    EXPECT_EQ(codes, (std::vector<int>{0, 0, 0, 0}));
    auto t = Table::open(path);
    std::set<int> seats;
    for (t->goTop(); !t->eof(); t->skip()) {
      seats.insert(static_cast<int>(t->number("seat")));
      EXPECT_EQ(t->memo("note"), "from seat " + std::to_string(static_cast<int>(t->number("seat"))));
    }
    EXPECT_EQ(seats, (std::set<int>{0, 1, 2, 3})) << "round " << round << ": a seat's table was truncated";
    EXPECT_EQ(t->recordCount(), 4u);
  }
}

TEST(FullDisk, AppendsOnAFullDiskAreRefusedWithoutCrashingTheSeat) {
  // A 256 KB file system of the child's own (a private mount namespace),
  // once with space reserved ahead and once as on a file system that
  // cannot reserve it: either way the append that does not fit is refused
  // with an error and the rows before it stay.
  for (bool reserve : {true, false}) {
    SCOPED_TRACE(reserve ? "posix_fallocate" : "no posix_fallocate");
    TempDir tmp;
    std::string mountPoint = tmp / "disk";
    fs::create_directories(mountPoint);
    int status = runChild([&] {
      if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=256k") != 0)
        ::_exit(77);  // no mount rights here
      simulateNoFallocate(!reserve);
      std::string path = mountPoint + "/big.dbf";
      std::uint32_t written = 0;
      {
        auto t = Table::create(path, {{"text", 'C', 200, 0}});
        try {
          for (;;) {
            t->appendRecord({{"text", std::string(200, 'x')}});
            ++written;
          }
        } catch (const FileError&) {
        }
        if (written == 0 || written > 2000) ::_exit(4);
      }
      auto t = Table::open(path);
      if (t->recordCount() != written || !t->warnings().empty()) ::_exit(5);
      t->go(written);
      if (t->text("text") != std::string(200, 'x')) ::_exit(6);
      ::_exit(0);
    });
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount a small file system here";
    EXPECT_TRUE(WIFEXITED(status)) << "the seat died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  }
}
