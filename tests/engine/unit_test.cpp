// Units of work: several tables' writes kept whole or undone, through a
// commit, a rollback, a kill of the seat at each step, and another seat
// reading meanwhile.
#include "engine/unit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <functional>
#include <string>
#include <vector>

#include "engine/error.h"
#include "engine/file_lock.h"
#include "engine/table.h"
#include "engine/test_hooks.h"
#include "support/file_bytes.h"
#include "support/processes.h"
#include "support/temp_dir.h"

using namespace orv::engine;
namespace fs = std::filesystem;

namespace {

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_unit") {}
};

using orv::testing::runChild;
using orv::testing::killedBySigkill;

std::vector<TagDef> codeTag() {
  return {{"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"}};
}

// A document table (one row per document: code, total) and its rows
// (code, amt): the total is the sum of the document's rows.
struct Books {
  std::string docs, rows;
  explicit Books(const TempDir& tmp) : docs(tmp / "docs.dbf"), rows(tmp / "rows.dbf") {
    auto d = Table::create(docs, {{"code", 'C', 4, 0}, {"total", 'N', 10, 0}});
    auto r = Table::create(rows, {{"code", 'C', 4, 0}, {"amt", 'N', 8, 0}});
    for (const char* code : {"D1", "D2"}) {
      d->appendRecord({{"code", code}, {"total", 30}});
      for (int amt : {10, 20}) r->appendRecord({{"code", code}, {"amt", amt}});
    }
    d->defineTags(codeTag());
    r->defineTags(codeTag());
  }
};

// Total and rows of one document as stored: {total, sum of rows, row count}.
struct Seen {
  double total = -1, sum = 0;
  int count = 0;
  bool operator==(const Seen&) const = default;
};

Seen look(Table& d, Table& r, const std::string& code) {
  Seen s;
  d.setOrder("code");
  if (d.seek(code)) s.total = d.number("total");
  r.setOrder("code");
  if (r.seek(code))
    r.scanWhile([&](const Record& x) { return x.trimmed("code") == code; },
                [&](const Record& x) {
                  s.sum += x.number("amt");
                  ++s.count;
                });
  return s;
}

Seen lookFiles(const std::string& docs, const std::string& rows, const std::string& code) {
  auto d = Table::open(docs);
  auto r = Table::open(rows);
  d->defineTags(codeTag());
  r->defineTags(codeTag());
  return look(*d, *r, code);
}

Seen lookFresh(const Books& b, const std::string& code) { return lookFiles(b.docs, b.rows, code); }

// The change every test makes to document D1: its second row deleted, two
// rows added, the first row's amount changed, the total set to match.
// 10,20 -> 15,(20 deleted),7,8: total 30.
void changeD1(Table& d, Table& r) {
  r.setOrder("code");
  ASSERT_TRUE(r.seek("D1"));
  const std::uint32_t first = r.recno();
  r.skip();
  r.deleteRecord();
  r.go(first);
  r.replace("amt", 15);
  r.appendRecord({{"code", "D1"}, {"amt", 7}});
  r.appendBlank();
  r.replace({{"code", "D1"}, {"amt", 8}});
  d.setOrder("code");
  ASSERT_TRUE(d.seek("D1"));
  d.replace("total", 30.0 + 0);  // unchanged total: still 30 by construction
}

const Seen kBefore{30, 30, 2};
const Seen kAfter{30, 30, 3};

bool journalsLeft(const TempDir& tmp) {
  if (!fs::exists(tmp.dir / "journal")) return false;
  for (const auto& e : fs::directory_iterator(tmp.dir / "journal"))
    if (e.path().extension() == ".jnl") return true;
  return false;
}

}  // namespace

TEST(UnitOfWork, CommitKeepsEveryWriteAndRemovesTheJournal) {
  TempDir tmp;
  Books b(tmp);
  {
    auto d = Table::open(b.docs);
    auto r = Table::open(b.rows);
    d->defineTags(codeTag());
    r->defineTags(codeTag());
    Unit unit(*d);
    changeD1(*d, *r);
    EXPECT_TRUE(journalsLeft(tmp)) << "a running unit keeps a journal";
    unit.commit();
    EXPECT_FALSE(unit.running());
    EXPECT_GE(unit.syncs(), 3u) << "journal before the first change, both tables and the done mark";
  }
  EXPECT_FALSE(journalsLeft(tmp));
  EXPECT_EQ(lookFresh(b, "D1"), kAfter);
  EXPECT_EQ(lookFresh(b, "D2"), kBefore);
}

TEST(UnitOfWork, LeftWithoutCommitOrRolledBackEveryWriteIsUndoneTagsIncluded) {
  struct Case {
    const char* name;
    std::function<void(Unit&)> end;
  } cases[] = {
      {"scope left", [](Unit&) {}},
      {"rollback", [](Unit& u) { u.rollback(); }},
      {"exception", [](Unit&) { throw ValueError("refused"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir tmp;
    Books b(tmp);
    auto d = Table::open(b.docs);
    auto r = Table::open(b.rows);
    d->defineTags(codeTag());
    r->defineTags(codeTag());
    // Another seat with the tables open sees the undoing through its tags.
    auto od = Table::open(b.docs);
    auto orr = Table::open(b.rows);
    od->defineTags(codeTag());
    orr->defineTags(codeTag());
    try {
      Unit unit(*d);
      changeD1(*d, *r);
      c.end(unit);
    } catch (const ValueError&) {
    }
    EXPECT_EQ(look(*d, *r, "D1"), kBefore);
    EXPECT_EQ(look(*od, *orr, "D1"), kBefore);
    EXPECT_EQ(lookFresh(b, "D1"), kBefore);
    EXPECT_FALSE(journalsLeft(tmp));
  }
}

// The seat is killed at each step of the unit; the next unit (or opening)
// of the folder finds every document as before or, once the journal is
// marked done, as after; never half.
TEST(UnitOfWork, SeatKilledAtEachStepLeavesTheDocumentAsBeforeOrAsAfter) {
  struct Case {
    const char* step;
    int nth;
    bool after;
  } cases[] = {
      {"unit:journalled", 1, false}, {"unit:journalled", 3, false}, {"replace:logged", 2, false},
      {"replace:written", 1, false}, {"append:journalled", 1, false}, {"append:written", 1, false},
      {"append:written", 2, false},  {"replace:written", 3, false}, {"unit:commit", 1, false},
      {"unit:synced", 1, false},     {"unit:marked", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " #" + std::to_string(c.nth));
    TempDir tmp;
    Books b(tmp);
    // A seat open over the kill, as another desk would be.
    auto od = Table::open(b.docs);
    auto orr = Table::open(b.rows);
    od->defineTags(codeTag());
    orr->defineTags(codeTag());
    int status = runChild([&] {
      auto d = Table::open(b.docs);
      auto r = Table::open(b.rows);
      d->defineTags(codeTag());
      r->defineTags(codeTag());
      setCrashStep(c.step, c.nth);
      Unit unit(*d);
      changeD1(*d, *r);
      unit.commit();
    });
    ASSERT_TRUE(killedBySigkill(status)) << "the step was not reached";
    EXPECT_TRUE(journalsLeft(tmp) || c.after);
    EXPECT_EQ(recoverUnits(tmp.str()), journalsLeft(tmp) ? 1 : 0);
    EXPECT_FALSE(journalsLeft(tmp));
    const Seen want = c.after ? kAfter : kBefore;
    EXPECT_EQ(lookFresh(b, "D1"), want);
    EXPECT_EQ(look(*od, *orr, "D1"), want);
    EXPECT_EQ(lookFresh(b, "D2"), kBefore);
    auto r = Table::open(b.rows);
    EXPECT_TRUE(r->writable()) << r->readOnlyReason();
  }
}

// A kill before the unit's row was counted leaves its slot free: another
// seat's append takes it, and the recovery must not delete that row.
TEST(UnitOfWork, RecoveryLeavesAnotherSeatsRowInTheSlotOfAnUncountedAppend) {
  for (const char* step : {"append:journalled", "append:written"}) {
    SCOPED_TRACE(step);
    TempDir tmp;
    Books b(tmp);
    int status = runChild([&] {
      auto r = Table::open(b.rows);
      setCrashStep(step);
      Unit unit(*r);
      r->appendRecord({{"code", "D1"}, {"amt", 99}});
    });
    ASSERT_TRUE(killedBySigkill(status));
    {
      auto r = Table::open(b.rows);  // no unit: a plain append of another seat
      r->appendRecord({{"code", "D2"}, {"amt", 5}});
      EXPECT_EQ(r->recordCount(), 5u);
    }
    EXPECT_EQ(recoverUnits(tmp.str()), 1);
    EXPECT_EQ(lookFresh(b, "D2"), (Seen{30, 35, 3}));
    EXPECT_EQ(lookFresh(b, "D1"), kBefore);
  }
}

TEST(UnitOfWork, ALiveSeatsJournalIsNotRolledBackByAnother) {
  TempDir tmp;
  Books b(tmp);
  auto d = Table::open(b.docs);
  auto r = Table::open(b.rows);
  d->defineTags(codeTag());
  r->defineTags(codeTag());
  Unit unit(*d);
  changeD1(*d, *r);
  int waiting = 0;
  EXPECT_EQ(recoverUnits(tmp.str(), &waiting), 0);
  int status = runChild([&] { ::_exit(recoverUnits(tmp.str())); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "another process rolled back a live unit";
  EXPECT_EQ(look(*d, *r, "D1"), kAfter);
  unit.commit();
  EXPECT_EQ(lookFresh(b, "D1"), kAfter);
}

// A seat dies inside its unit while another, already inside its own unit,
// waits for the lock it held: once the waiting seat has the lock, the dead
// seat's unit is undone before it reads.
TEST(UnitOfWork, ALockLetGoByASeatThatDiedMidUnitIsTakenOnlyAfterItsUnitIsUndone) {
  TempDir tmp;
  Books b(tmp);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    auto d = Table::open(b.docs);
    auto r = Table::open(b.rows);
    d->defineTags(codeTag());
    r->defineTags(codeTag());
    Unit unit(*d);
    if (!d->tryLockTable() || !r->tryLockTable()) ::_exit(4);
    unit.keepTableLock(*d);
    unit.keepTableLock(*r);
    changeD1(*d, *r);
    const char go = 'G';
    if (::write(ready[1], &go, 1) != 1) ::_exit(5);
    ::pause();
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  auto d = Table::open(b.docs);
  auto r = Table::open(b.rows);
  d->defineTags(codeTag());
  r->defineTags(codeTag());
  Unit mine(*d);
  EXPECT_FALSE(d->tryLockTable()) << "the other seat holds the lock";
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(killedBySigkill(status));
  ASSERT_TRUE(d->tryLockTable());
  mine.keepTableLock(*d);  // the rows table stays unlocked by this seat
  EXPECT_FALSE(journalsLeft(tmp));
  EXPECT_EQ(look(*d, *r, "D1"), kBefore);
  d->setOrder("code");
  ASSERT_TRUE(d->seek("D1"));
  d->replace("total", 31);
  mine.commit();
  EXPECT_EQ(lookFresh(b, "D1"), (Seen{31, 30, 2}));
}

TEST(UnitOfWork, AJoinedUnitCommitsWithTheOuterOneAndItsRollbackUndoesOnlyItsOwnPart) {
  TempDir tmp;
  Books b(tmp);
  auto d = Table::open(b.docs);
  auto r = Table::open(b.rows);
  d->defineTags(codeTag());
  r->defineTags(codeTag());
  {
    Unit outer(*d);
    r->appendRecord({{"code", "D2"}, {"amt", 1}});
    {
      Unit inner(*d);
      EXPECT_TRUE(inner.joined());
      changeD1(*d, *r);
      inner.commit();
      EXPECT_TRUE(outer.running()) << "a joined commit ends nothing";
    }
    EXPECT_EQ(look(*d, *r, "D1"), kAfter);
    EXPECT_FALSE(outer.undone());
    {
      // A part refused after it wrote: the rows it changed (some changed by
      // the outer unit before it) and the ones it added go back to how they
      // were when it began; the outer unit's writes stay.
      Unit inner(*d);
      r->setOrder("code");
      ASSERT_TRUE(r->seek("D1"));
      r->replace("amt", 1000);
      r->appendRecord({{"code", "D1"}, {"amt", 5}});
      d->setOrder("code");
      ASSERT_TRUE(d->seek("D2"));
      d->replace("total", 0);
      inner.rollback();
    }
    EXPECT_TRUE(outer.undone());
    EXPECT_EQ(look(*d, *r, "D1"), kAfter);
    EXPECT_EQ(look(*d, *r, "D2"), (Seen{30, 31, 3}));
    outer.commit();
  }
  EXPECT_EQ(lookFresh(b, "D1"), kAfter);
  EXPECT_EQ(lookFresh(b, "D2"), (Seen{30, 31, 3}));
  EXPECT_FALSE(journalsLeft(tmp));
}

// The outer unit is killed after a part of it was undone and more written:
// the recovery undoes everything, in the order it was written.
TEST(UnitOfWork, AUnitKilledAfterAnUndonePartIsUndoneWhole) {
  TempDir tmp;
  Books b(tmp);
  int status = runChild([&] {
    auto d = Table::open(b.docs);
    auto r = Table::open(b.rows);
    d->defineTags(codeTag());
    r->defineTags(codeTag());
    Unit outer(*d);
    changeD1(*d, *r);
    {
      Unit inner(*d);
      r->setOrder("code");
      r->seek("D1");
      r->replace("amt", 1000);
      r->appendRecord({{"code", "D2"}, {"amt", 5}});
      inner.rollback();
    }
    r->setOrder("code");
    r->seek("D1");
    r->replace("amt", 2000);
    r->appendRecord({{"code", "D2"}, {"amt", 6}});
    setCrashStep("unit:commit");
    outer.commit();
  });
  ASSERT_TRUE(killedBySigkill(status));
  EXPECT_EQ(recoverUnits(tmp.str()), 1);
  EXPECT_EQ(lookFresh(b, "D1"), kBefore);
  EXPECT_EQ(lookFresh(b, "D2"), kBefore);
}

TEST(UnitOfWork, TablesOutsideTheUnitsFolderAreNotJournalled) {
  TempDir tmp, elsewhere;
  Books b(tmp);
  std::string scratch = elsewhere / "scratch.dbf";
  auto s = Table::create(scratch, {{"code", 'C', 4, 0}});
  auto d = Table::open(b.docs);
  {
    Unit unit(*d);
    s->appendRecord({{"code", "X"}});
  }
  EXPECT_EQ(s->recordCount(), 1u);
  s->goTop();
  EXPECT_FALSE(s->deleted()) << "a row outside the folder was undone";
  EXPECT_FALSE(fs::exists(elsewhere.dir / "journal"));
}

// Two seats at once: one changes a document's rows and total in units, the
// other reads under the same locks; the reader never sees a total that
// disagrees with the rows.
TEST(UnitOfWork, ASeatReadingUnderTheLocksNeverSeesAnotherSeatsUnitHalfDone) {
  TempDir tmp;
  Books b(tmp);
  const int rounds = 100;
  std::vector<int> codes = orv::testing::runTogether(2, [&](int who) {
    auto d = Table::open(b.docs);
    auto r = Table::open(b.rows);
    d->defineTags(codeTag());
    r->defineTags(codeTag());
    auto lockBoth = [&] {
      while (!d->tryLockTable()) ::usleep(50);
      while (!r->tryLockTable()) ::usleep(50);
    };
    for (int i = 0; i < rounds; ++i) {
      if (who == 0) {
        Unit unit(*d);
        lockBoth();
        unit.keepTableLock(*d);
        unit.keepTableLock(*r);
        Seen s = look(*d, *r, "D1");
        r->appendRecord({{"code", "D1"}, {"amt", i + 1}});
        ::usleep(100);  // the half-done moment a reader must not see
        d->setOrder("code");
        d->seek("D1");
        d->replace("total", s.total + i + 1);
        unit.commit();
      } else {
        lockBoth();
        Seen s = look(*d, *r, "D1");
        d->unlockTable();
        r->unlockTable();
        if (s.total != s.sum) return 10;
      }
    }
    return 0;
  });
  EXPECT_EQ(codes, (std::vector<int>{0, 0}));
  Seen end = lookFresh(b, "D1");
  EXPECT_EQ(end.total, end.sum);
  EXPECT_EQ(end.count, 2 + rounds);
}

// The disk fills in the middle of a unit (the journal's writes or the
// table's): the write is refused and the unit undone, its first changes
// included, and the tables open writable afterwards.
TEST(UnitOfWork, ADiskThatFillsInTheMiddleOfAUnitLeavesItUndone) {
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
      const std::string docs = mountPoint + "/docs.dbf", rows = mountPoint + "/rows.dbf";
      {
        auto d = Table::create(docs, {{"code", 'C', 4, 0}, {"total", 'N', 10, 0}});
        d->appendRecord({{"code", "D1"}, {"total", 30}});
        Table::create(rows, {{"text", 'C', 200, 0}});
      }
      int written = 0;
      {
        auto d = Table::open(docs);
        auto r = Table::open(rows);
        try {
          Unit unit(*d);
          d->goTop();
          d->replace("total", 99);
          for (;; ++written) r->appendRecord({{"text", std::string(200, 'x')}});
        } catch (const FileError&) {
        }
        if (written == 0) ::_exit(4);
      }
      auto d = Table::open(docs);
      auto r = Table::open(rows);
      d->goTop();
      if (d->number("total") != 30) ::_exit(5);
      if (r->count() != 0) ::_exit(6);
      if (!d->writable() || !r->writable()) ::_exit(7);
      ::_exit(0);
    });
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot mount a small file system here";
    EXPECT_TRUE(WIFEXITED(status)) << "the seat died of signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
  }
}

// Another user of the installation's group recovers a dead seat's journal:
// it gets the mode the tables get.
TEST(UnitOfWork, TheJournalTakesTheModeOfTheTablesLessTheUmask) {
  TempDir tmp;
  Books b(tmp);
  int status = runChild([&] {
    ::umask(007);
    auto d = Table::open(b.docs);
    Unit unit(*d);
    d->goTop();
    d->replace("total", 1);
    for (const auto& e : fs::directory_iterator(tmp.dir / "journal"))
      if (e.path().extension() == ".jnl") {
        struct stat st {};
        if (::stat(e.path().c_str(), &st) != 0) ::_exit(3);
        ::_exit((st.st_mode & 0777) == 0660 ? 0 : 4);
      }
    ::_exit(5);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(UnitOfWork, LocksOnALocalFolderHoldBetweenOpeners) {
  TempDir tmp;
  EXPECT_EQ(lockProblem(tmp.str()), "");
}

namespace {

// The company folder as a seat may reach it: the unit must journal its
// tables whichever road the tables and the unit were opened by.
struct Road {
  const char* name;
  // The folder to open the tables by and the one to begin the unit with,
  // from the real folder and a link to it; the working folder to run in
  // ("" to stay).
  std::function<std::string(const TempDir& real, const fs::path& link)> tables, unit, cwd;
};

void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

class UnitRoads : public ::testing::TestWithParam<Road> {};

const Road kRoads[] = {
    {"canonical path", [](const TempDir& t, const fs::path&) { return t.str(); },
     [](const TempDir& t, const fs::path&) { return t.str(); }, [](const TempDir&, const fs::path&) { return ""; }},
    {"relative path", [](const TempDir& t, const fs::path&) { return t.dir.filename().string(); },
     [](const TempDir& t, const fs::path&) { return t.dir.filename().string(); },
     [](const TempDir& t, const fs::path&) { return t.dir.parent_path().string(); }},
    {"folder reached through a link", [](const TempDir&, const fs::path& l) { return l.string(); },
     [](const TempDir&, const fs::path& l) { return l.string(); }, [](const TempDir&, const fs::path&) { return ""; }},
    {"tables through a link, the unit by the real path", [](const TempDir&, const fs::path& l) { return l.string(); },
     [](const TempDir& t, const fs::path&) { return t.str(); }, [](const TempDir&, const fs::path&) { return ""; }},
    {"relative through a link", [](const TempDir&, const fs::path& l) { return l.filename().string(); },
     [](const TempDir&, const fs::path& l) { return l.filename().string(); },
     [](const TempDir&, const fs::path& l) { return l.parent_path().string(); }},
};

}  // namespace

// A seat killed in the middle of its unit, its folder reached by each road:
// the next seat (by the canonical path) finds every document as before.
TEST_P(UnitRoads, ASeatKilledMidUnitIsUndoneWhateverRoadReachedTheFolder) {
  const Road& road = GetParam();
  TempDir tmp, links;
  Books b(tmp);
  const fs::path link = links.dir / "company";
  fs::create_directory_symlink(tmp.dir, link);
  int status = runChild([&] {
    const std::string cwd = road.cwd(tmp, link);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(4);
    const fs::path at(road.tables(tmp, link));
    auto d = Table::open((at / "docs.dbf").string());
    auto r = Table::open((at / "rows.dbf").string());
    d->defineTags(codeTag());
    r->defineTags(codeTag());
    setCrashStep("append:written", 2);
    Unit unit(road.unit(tmp, link));
    changeD1(*d, *r);
    unit.commit();
  });
  ASSERT_TRUE(killedBySigkill(status)) << "the step was not reached: " << status;
  EXPECT_TRUE(journalsLeft(tmp)) << "the unit kept no journal";
  EXPECT_EQ(recoverUnits(tmp.str()), 1);
  EXPECT_EQ(lookFresh(b, "D1"), kBefore);
  EXPECT_EQ(lookFresh(b, "D2"), kBefore);
}

INSTANTIATE_TEST_SUITE_P(Roads, UnitRoads, ::testing::ValuesIn(kRoads),
                         [](const ::testing::TestParamInfo<Road>& i) {
                           std::string n;
                           for (char c : std::string(i.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

// A table that lies in the unit's folder by the path it was opened under
// but elsewhere in fact (a folder of it is a link out) cannot be journalled:
// its write is refused rather than left out of the unit.
TEST(UnitOfWork, AWriteToATableOfTheFolderThatTheUnitCannotJournalIsRefused) {
  TempDir tmp, elsewhere;
  Books b(tmp);
  auto outside = Table::create(elsewhere / "other.dbf", {{"code", 'C', 4, 0}});
  outside->appendRecord({{"code", "O1"}});
  outside.reset();
  fs::create_directory_symlink(elsewhere.dir, tmp.dir / "sub");
  auto linked = Table::open((tmp.dir / "sub" / "other.dbf").string());
  auto d = Table::open(b.docs);
  {
    Unit unit(*d);
    EXPECT_THROW(linked->appendRecord({{"code", "X"}}), FileError);
    linked->goTop();
    EXPECT_THROW(linked->replace("code", "Y"), FileError);
    unit.commit();
  }
  auto again = Table::open(elsewhere / "other.dbf");
  EXPECT_EQ(again->recordCount(), 1u);
  again->goTop();
  EXPECT_EQ(again->trimmed("code"), "O1");
}

namespace {

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001B3ull;
  return h;
}

template <class T>
void putRaw(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// A live journal of a dead seat, holding one before-image ('R') of record 1
// of the table it names `name`, as a crafted or copied file would.
void writeJournal(const fs::path& file, const std::string& name, const std::string& record) {
  std::string out("ORVUNIT1L", 9);
  out.append(7, '\0');
  std::string e;
  putRaw<std::uint32_t>(e, static_cast<std::uint32_t>(4 + 1 + 2 + name.size() + 4 + 4 + record.size() + 8));
  e += 'R';
  putRaw<std::uint16_t>(e, static_cast<std::uint16_t>(name.size()));
  e += name;
  putRaw<std::uint32_t>(e, 1);
  putRaw<std::uint32_t>(e, static_cast<std::uint32_t>(record.size()));
  e += record;
  putRaw<std::uint64_t>(e, fnv1a(e));
  out += e;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << out;
}

// Record 1 of a docs table (flag, code C4, total N10) with its total `total`.
std::string docsRecord(const std::string& code, int total) {
  char buf[32];
  std::snprintf(buf, sizeof buf, " %-4s%10d", code.c_str(), total);
  return buf;
}

struct CraftedJournal {
  const char* name;
  // The name the journal gives, from company A's folder and the other
  // installation's B; the links it needs are made by `prepare`.
  std::function<std::string(const fs::path& a, const fs::path& b)> stored;
  std::function<void(const fs::path& a, const fs::path& b)> prepare;
  bool ownTable;  // the name is A's own table, which the recovery must undo
};

void PrintTo(const CraftedJournal& c, std::ostream* os) { *os << c.name; }

class CraftedJournals : public ::testing::TestWithParam<CraftedJournal> {};

const CraftedJournal kCrafted[] = {
    {"its own table", [](const fs::path&, const fs::path&) { return "docs.dbf"; },
     [](const fs::path&, const fs::path&) {}, true},
    {"another installation's table by its absolute path",
     [](const fs::path&, const fs::path& b) { return (b / "docs.dbf").string(); },
     [](const fs::path&, const fs::path&) {}, false},
    {"a path with a dot-dot step", [](const fs::path&, const fs::path& b) { return "../" + b.filename().string() + "/docs.dbf"; },
     [](const fs::path&, const fs::path&) {}, false},
    {"a table file linked to another installation's",
     [](const fs::path&, const fs::path&) { return "linked.dbf"; },
     [](const fs::path& a, const fs::path& b) { fs::create_symlink(b / "docs.dbf", a / "linked.dbf"); }, false},
    {"a folder linked to another installation",
     [](const fs::path&, const fs::path&) { return "sub/docs.dbf"; },
     [](const fs::path& a, const fs::path& b) { fs::create_directory_symlink(b, a / "sub"); }, false},
};

}  // namespace

// A journal found in company A's folder changes only A's own tables: a name
// outside A, or reached through a link, is ignored and reported.
TEST_P(CraftedJournals, ARecoveryChangesNothingOutsideItsFolder) {
  const CraftedJournal& c = GetParam();
  TempDir root;
  const fs::path a = root.dir / "A", b = root.dir / "B";
  fs::create_directories(a);
  fs::create_directories(b);
  for (const fs::path& f : {a, b}) {
    auto t = Table::create(f / "docs.dbf", {{"code", 'C', 4, 0}, {"total", 'N', 10, 0}});
    t->appendRecord({{"code", "D1"}, {"total", 30}});
  }
  c.prepare(a, b);
  writeJournal(a / "journal" / "seat-1-0-0.jnl", c.stored(a, b), docsRecord("D1", 99));
  std::vector<std::string> reported;
  setWarningHandler([&](const std::string& line) { reported.push_back(line); });
  recoverUnits(a.string());
  setWarningHandler(nullptr);
  auto total = [](const fs::path& f) {
    auto t = Table::open(f / "docs.dbf");
    t->goTop();
    return t->number("total");
  };
  EXPECT_EQ(total(b), 30) << "a table of another installation was changed";
  EXPECT_EQ(total(a), c.ownTable ? 99 : 30);
  EXPECT_EQ(reported.empty(), c.ownTable) << ::testing::PrintToString(reported);
  EXPECT_FALSE(fs::exists(a / "journal" / "seat-1-0-0.jnl"));
}

INSTANTIATE_TEST_SUITE_P(Names, CraftedJournals, ::testing::ValuesIn(kCrafted),
                         [](const ::testing::TestParamInfo<CraftedJournal>& i) {
                           std::string n;
                           for (char c : std::string(i.param.name)) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

// A company folder copied with a dead seat's journal: the copy's recovery
// undoes the copy's tables, and the original's stay as they are.
TEST(UnitOfWork, AFolderCopiedWithADeadSeatsJournalIsRecoveredAgainstItsOwnTables) {
  TempDir origin, root;
  const fs::path original = origin.dir, copy = root.dir / "copy";
  Books b(origin);
  int status = runChild([&] {
    auto d = Table::open(b.docs);
    auto r = Table::open(b.rows);
    d->defineTags(codeTag());
    r->defineTags(codeTag());
    setCrashStep("append:written", 2);
    Unit unit(*d);
    changeD1(*d, *r);
    unit.commit();
  });
  ASSERT_TRUE(killedBySigkill(status));
  fs::copy(original, copy, fs::copy_options::recursive);
  // The original's half-done rows are those the copy holds.
  auto rowsIn = [](const fs::path& f) {
    auto r = Table::open(f / "rows.dbf");
    return r->recordCount();
  };
  const auto halfDone = rowsIn(original);
  EXPECT_EQ(recoverUnits(copy.string()), 1);
  EXPECT_EQ(rowsIn(original), halfDone) << "the copy's journal changed the original";
  EXPECT_EQ(lookFiles(copy / "docs.dbf", copy / "rows.dbf", "D1"), kBefore);
  EXPECT_EQ(recoverUnits(original.string()), 1);
  EXPECT_EQ(lookFresh(b, "D1"), kBefore);
}

// A journal a seat was killed in before naming it (an empty file, or its
// header alone) is removed once no seat holds it and it is not just made.
TEST(UnitOfWork, AnUnnamedJournalOfADeadSeatIsRemoved) {
  TempDir tmp;
  Books b(tmp);
  const fs::path dir = tmp.dir / "journal";
  fs::create_directories(dir);
  auto make = [&](const char* name, std::size_t size, bool old) {
    std::ofstream(dir / name, std::ios::binary) << std::string(size, '\0');
    if (old) fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::minutes(5));
  };
  make("seat-90001-0-0", 0, true);
  make("seat-90002-0-1", 16, true);
  make("seat-90003-0-2", 0, false);  // a seat between making and locking it
  make("seat-90004-0-3", 0, true);
  const int held = ::open((dir / "seat-90004-0-3").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_TRUE(orv::engine::tryLockRange(held, orv::engine::kLockBase, 1, orv::engine::LockKind::Write));
  recoverUnits(tmp.str());
  EXPECT_FALSE(fs::exists(dir / "seat-90001-0-0"));
  EXPECT_FALSE(fs::exists(dir / "seat-90002-0-1"));
  EXPECT_TRUE(fs::exists(dir / "seat-90003-0-2")) << "a journal just made was removed";
  EXPECT_TRUE(fs::exists(dir / "seat-90004-0-3")) << "a journal its seat holds was removed";
  ::close(held);
}

// A table file, or a companion of it, that is a symbolic link (to another
// installation's table) is refused at the opening: nothing is written
// through it.
TEST(UnitOfWork, ATableWhoseFileOrCompanionIsALinkIsRefusedAtItsOpening) {
  const struct {
    const char* name;
    const char* linked;  // the file of the table made a link to the other one's
  } cases[] = {{"the table file", "docs.dbf"}, {"its memo file", "docs.fpt"}, {"its index", "docs.cdx"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir mine, other;
    for (const TempDir* t : {&mine, &other}) {
      auto d = Table::create(*t / "docs.dbf", {{"code", 'C', 4, 0}, {"note", 'M', 10, 0}});
      d->appendRecord({{"code", "D1"}, {"note", "FIRST"}});
      d->defineTags(codeTag());
    }
    const std::string before = orv::testing::readFile(other / "docs.dbf");
    fs::remove(mine.dir / c.linked);
    fs::create_symlink(other.dir / c.linked, mine.dir / c.linked);
    try {
      auto t = Table::open(mine / "docs.dbf");
      t->appendRecord({{"code", "X"}});
      ADD_FAILURE() << "opened through the link";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find("symbolic link"), std::string::npos) << e.what();
    }
    EXPECT_EQ(orv::testing::readFile(other / "docs.dbf"), before);
  }
}
