// Several processes on one table, through fork: appends, locks, exclusive
// use, killed holders, and seeing other processes' writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/table.h"
#include "engine/workspace.h"
#include "support/temp_dir.h"

using namespace orv::engine;
namespace fs = std::filesystem;

namespace {

struct TempDir : orv::testing::TempDir {
  TempDir() : orv::testing::TempDir("orv_multi") {}
};

// A one-byte signal between parent and child.
struct Pipe {
  // Index 0 is the read end and 1 the write end. After a fork both processes hold both ends, so a
  // waiting side never sees end of file while its own write end is open: the other side has to
  // send before it ends.
  int fds[2];
  Pipe() { EXPECT_EQ(::pipe(fds), 0); }
  ~Pipe() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  // The negation uses up the result of write, since a cast to void alone does not silence the
  // unused-result warning in GCC.
  void send() { (void)!::write(fds[1], "x", 1); }
  // Blocks until a byte arrives; false means end of file or a read error.
  bool wait() {
    char c;
    return ::read(fds[0], &c, 1) == 1;
  }
};

// Runs `body` in a child process; its return value is the exit code.
pid_t spawn(const std::function<int()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    // The child leaves through _exit, so it neither runs the parent's exit handlers nor flushes
    // its copy of buffered output. Code 98 stands for an exception, which must not unwind into the
    // child's copy of the test run. Locals of the body, such as open tables, are already destroyed
    // when it returns normally.
    int code = 99;
    try {
      code = body();
    } catch (...) {
      code = 98;
    }
    ::_exit(code);
  }
  return pid;
}

// Waits for the child and reaps it, so on return the process is gone along with its descriptors. A
// child ended by a signal gives -1.
int exitCode(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The key is a C++ function, so each handle that searches by this tag is given the definition
// through defineTags, in the child processes too.
std::vector<TagDef> codeTag() {
  return {{"code", [](const Record& r) { return r.text("code"); }, false, 0, "code"}};
}

// Leaves FIRST as record 1 and SECOND as record 2, so rows added by a test start at record 3. The
// handle closes on return, and no test forks with it still open.
std::string makeTable(const TempDir& tmp) {
  std::string path = tmp / "shared.dbf";
  auto t = Table::create(path, {{"code", 'C', 8, 0}, {"proc", 'N', 2, 0}, {"seq", 'N', 6, 0}});
  t->appendRecord({{"code", "FIRST"}});
  t->appendRecord({{"code", "SECOND"}});
  t->defineTags(codeTag());
  return path;
}

}  // namespace

TEST(SeveralProcesses, FourConcurrentAppendersLoseAndDuplicateNothing) {
  TempDir tmp;
  std::string path = makeTable(tmp);
  const int perProcess = 400;
  std::vector<pid_t> kids;
  for (int p = 1; p <= 4; ++p)
    kids.push_back(spawn([&, p] {
      // Each child opens the table after the fork, so every writer has a handle of its own instead
      // of one inherited from the parent.
      auto t = Table::open(path);
      t->defineTags(codeTag());
      for (int i = 0; i < perProcess; ++i) {
        // Odd rows are added in one call, even ones as a blank record that is then filled in.
        // Between those two steps other processes may append, so replace has to hit the writer's
        // own row.
        if (i % 2) {
          t->appendRecord({{"code", "P" + std::to_string(p)}, {"proc", p}, {"seq", i}});
        } else {
          t->appendBlank();
          t->replace({{"code", "P" + std::to_string(p)}, {"proc", p}, {"seq", i}});
        }
      }
      return 0;
    }));
  for (pid_t k : kids) EXPECT_EQ(exitCode(k), 0);
  auto t = Table::open(path);
  // Two rows from makeTable plus 4 times 400 gives 1602.
  ASSERT_EQ(t->recordCount(), 2u + 4 * perProcess);
  // Equal pairs collapse in the set, so 1600 distinct pairs among 1600 added rows means that none
  // was lost, doubled or overwritten by another writer.
  std::set<std::pair<int, int>> seen;
  for (t->go(3); !t->eof(); t->skip()) seen.insert({static_cast<int>(t->number("proc")), static_cast<int>(t->number("seq"))});
  EXPECT_EQ(seen.size(), 4u * perProcess);
  t->defineTags(codeTag());
  t->setOrder("code");
  // The seek stops at one of 400 equal keys, and the scan then counts on from there until the key
  // changes. Landing anywhere but on the first would make the count too low.
  ASSERT_TRUE(t->seek("P3"));
  int inTag = 0;
  t->scanWhile([](const Record& r) { return r.trimmed("code") == "P3"; }, [&](const Record&) { ++inTag; });
  EXPECT_EQ(inTag, perProcess) << "the .cdx with the writers' logs gives every row";
}

TEST(SeveralProcesses, RecordAndTableLocksExcludeOtherProcesses) {
  TempDir tmp;
  std::string path = makeTable(tmp);
  for (bool tableLock : {false, true}) {
    Pipe locked, release;
    pid_t kid = spawn([&] {
      auto t = Table::open(path);
      bool ok = tableLock ? t->tryLockTable() : t->tryLockRecord(1);
      locked.send();
      // The child keeps its handle, and with it the lock, until the parent has made all its
      // attempts.
      release.wait();
      return ok ? 0 : 1;
    });
    ASSERT_TRUE(locked.wait());
    auto t = Table::open(path);
    EXPECT_FALSE(t->tryLockRecord(1));
    // With only record 1 locked in the child, record 2 is free; with the table locked it is not.
    EXPECT_EQ(t->tryLockRecord(2), !tableLock) << "a table lock excludes every record lock";
    EXPECT_FALSE(t->tryLockTable());
    release.send();
    EXPECT_EQ(exitCode(kid), 0);
    EXPECT_TRUE(t->tryLockRecord(1)) << "the holder's exit released its lock";
    // The parent already holds record 1 here, so this also shows that a handle's own record locks
    // do not bar it from the table lock.
    EXPECT_TRUE(t->tryLockTable());
    t->unlockAll();
  }
}

TEST(SeveralProcesses, TwoHandlesInOneProcessExcludeEachOther) {
  TempDir tmp;
  std::string path = makeTable(tmp);
  // Classic fcntl locks belong to the process: they would neither keep b out nor survive the
  // closing of another descriptor on the same file. The engine's locks have to act per handle,
  // which is what a, b and c check.
  auto a = Table::open(path);
  auto b = Table::open(path);
  ASSERT_TRUE(a->tryLockRecord(1));
  EXPECT_FALSE(b->tryLockRecord(1));
  EXPECT_FALSE(b->tryLockTable());
  {
    auto c = Table::open(path);
    EXPECT_TRUE(c->tryLockRecord(2));
  }  // closing c drops only c's locks
  EXPECT_FALSE(b->tryLockRecord(1));
  EXPECT_TRUE(b->tryLockRecord(2));
  a->unlockRecord(1);
  EXPECT_TRUE(b->tryLockRecord(1));
  // The shared handles a and b are still open, and they refuse an exclusive open even from their
  // own process.
  EXPECT_THROW(Table::open(path, OpenMode::Exclusive), InUseError);
}

TEST(SeveralProcesses, ExclusiveOpenRefusedBothWays) {
  TempDir tmp;
  std::string path = makeTable(tmp);
  for (OpenMode childMode : {OpenMode::Shared, OpenMode::Exclusive}) {
    Pipe opened, release;
    pid_t kid = spawn([&] {
      auto t = Table::open(path, childMode);
      opened.send();
      release.wait();
      return 0;
    });
    ASSERT_TRUE(opened.wait());
    EXPECT_THROW(Table::open(path, OpenMode::Exclusive), InUseError);
    // A shared holder refuses only an exclusive open, an exclusive holder refuses both kinds. The
    // parent has no handle of its own at this point, so a refusal can only come from the child.
    if (childMode == OpenMode::Exclusive) EXPECT_THROW(Table::open(path), InUseError);
    else EXPECT_NO_THROW(Table::open(path));
    release.send();
    EXPECT_EQ(exitCode(kid), 0);
  }
  EXPECT_NO_THROW(Table::open(path, OpenMode::Exclusive));
}

TEST(SeveralProcesses, AKilledHoldersLocksAreReleased) {
  TempDir tmp;
  std::string path = makeTable(tmp);
  Pipe locked;
  pid_t kid = spawn([&] {
    auto t = Table::open(path);
    if (!t->tryLockRecord(2) || !t->tryLockTable()) return 1;
    locked.send();
    // The child sleeps until SIGKILL ends it, so no destructor runs and the locks can go only
    // through the operating system.
    for (;;) ::pause();
  });
  ASSERT_TRUE(locked.wait());
  auto t = Table::open(path);
  EXPECT_FALSE(t->tryLockRecord(2));
  ::kill(kid, SIGKILL);
  // kill may return before the process is gone, so the child is reaped first; trying the locks
  // earlier could still find them held.
  exitCode(kid);
  EXPECT_TRUE(t->tryLockRecord(2));
  EXPECT_TRUE(t->tryLockTable());
  EXPECT_NO_THROW(t->unlockAll());
}

TEST(SeveralProcesses, AnotherProcessesAppendAndChangeSeenAtNextRead) {
  TempDir tmp;
  std::string path = makeTable(tmp);
  auto t = Table::open(path);
  t->defineTags(codeTag());
  t->setOrder("code");
  // This miss makes our handle use its tag before the other process writes, so anything it
  // remembers from here is out of date afterwards.
  EXPECT_FALSE(t->seek("THIRD"));
  Pipe done;
  pid_t kid = spawn([&] {
    auto other = Table::open(path);
    other->appendRecord({{"code", "THIRD"}, {"seq", 3}});
    other->go(1);
    other->replace("code", "ZFIRST");
    done.send();
    return 0;
  });
  ASSERT_TRUE(done.wait());
  EXPECT_EQ(exitCode(kid), 0);
  EXPECT_EQ(t->recordCount(), 3u);
  EXPECT_TRUE(t->seek("THIRD")) << "the append reached our tag";
  EXPECT_EQ(t->number("seq"), 3);
  EXPECT_FALSE(t->seek("FIRST")) << "the old key left our tag";
  EXPECT_TRUE(t->seek("ZFIRST"));
  EXPECT_EQ(t->recno(), 1u);
  std::vector<std::uint32_t> order;
  for (t->goTop(); !t->eof(); t->skip()) order.push_back(t->recno());
  // By key the rows are SECOND (record 2), THIRD (record 3) and ZFIRST (record 1), so the renamed
  // row has moved from first place to last.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 3, 1}));
}

TEST(SeveralProcesses, KilledInTheMiddleOfAppendsLeavesEveryCountedRecord) {
  TempDir tmp;
  std::string path = makeTable(tmp);
  Pipe started;
  pid_t kid = spawn([&] {
    auto t = Table::open(path);
    // Counting starts at 3 because two rows exist, which makes seq equal to the record number for
    // every row. That lets the parent recognise a torn or misplaced record without knowing how far
    // the child got.
    for (int i = 3;; ++i) {
      t->appendRecord({{"code", "R"}, {"seq", i}});
      // The append with seq 500 makes record 500, so at least that many must be counted later. The
      // child goes on appending while the parent sleeps 20 ms, so that the kill comes during the
      // run.
      if (i == 500) started.send();
    }
    // Never reached, but it gives the lambda its int return type.
    return 0;
  });
  ASSERT_TRUE(started.wait());
  ::usleep(20000);
  ::kill(kid, SIGKILL);
  exitCode(kid);
  auto t = Table::open(path);
  EXPECT_TRUE(t->warnings().empty());
  ASSERT_GE(t->recordCount(), 500u);
  std::uint32_t bad = 0;
  for (t->go(3); !t->eof(); t->skip())
    if (t->number("seq") != t->recno() || t->trimmed("code") != "R") ++bad;
  EXPECT_EQ(bad, 0u);
  t->defineTags(codeTag());
  t->setOrder("code");
  EXPECT_TRUE(t->seek("R"));
}

TEST(SeveralProcesses, ABatchOfAppendsHoldsOffOtherSeatsUntilItEnds) {
  TempDir tmp;
  std::string path = makeTable(tmp);
  auto t = Table::open(path);
  t->defineTags(codeTag());
  t->setOrder("code");
  Pipe started;
  // Declared outside the batch's scope because the child can be waited for only after the batch
  // has ended; waiting inside would block both sides on each other.
  pid_t other = 0;
  {
    Table::BatchAppend batch(*t);
    // Another seat appends while the batch runs: it waits for the batch.
    other = spawn([&] {
      started.send();
      auto mine = Table::open(path);  // waits for the batch too
      mine->appendRecord({{"code", "OTHER"}, {"proc", 9}});
      // Two rows existed and the batch adds 500, so a child that really waited gets record 503. A
      // smaller number means that it got in between.
      return static_cast<int>(mine->recno() == 2 + 500 + 1 ? 0 : 1);
    });
    ASSERT_TRUE(started.wait());
    for (int i = 1; i <= 500; ++i) {
      t->appendRecord({{"code", "B" + std::to_string(i)}, {"seq", i}});
      if (i == 250) ::usleep(50000);  // room for the other seat to try
    }
    EXPECT_TRUE(t->seek("B250")) << "rows of the batch are in the tags at once";
  }
  EXPECT_EQ(exitCode(other), 0) << "the other seat's row landed inside the batch";
  EXPECT_EQ(t->recordCount(), 503u);
  EXPECT_TRUE(t->seek("OTHER"));
  EXPECT_EQ(t->recno(), 503u);
}

// Staging files a killed seat left beside a table: only the sole opener
// removes them (another seat's may still be on their way into place), and
// only the engine's own names of that table.
TEST(SeveralProcesses, TheSoleOpenerRemovesStaleStagingFilesOfItsTable) {
  TempDir tmp;
  std::string path = makeTable(tmp);
  // Every name here is the table's own name in either case, then .cdx or .dbf.new, .cpg.new or
  // .dbf.pack, then a suffix of six letters or digits.
  const std::vector<std::string> stale{"shared.cdx.a1B2c3", "SHARED.CDX.Zz9y8X", "shared.dbf.new.q1w2e3",
                                       "shared.cpg.new.000aaa", "shared.dbf.pack.AbCdEf"};
  // Near misses: another table's name, suffixes of four and eight characters, and an extension
  // that is not staged. The first two are the live table and its index.
  const std::vector<std::string> kept{"shared.dbf", "shared.cdx", "other.cdx.a1B2c3", "shared.dbf.keep",
                                      "shared.cdx.toolong1", "shared.txt.a1B2c3", "sharedx.cdx.a1B2c3"};
  for (const auto& name : stale) std::ofstream(tmp / name) << "x";
  for (const auto& name : kept)
    if (!fs::exists(tmp / name)) std::ofstream(tmp / name) << "x";
  // Returns the names that exist, in the order given, so comparing with the whole list shows at
  // once that none is gone.
  auto present = [&](const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const auto& n : names)
      if (fs::exists(tmp / n)) out.push_back(n);
    return out;
  };
  // Another seat has the table open: nothing is removed.
  Pipe opened, release;
  pid_t kid = spawn([&] {
    auto t = Table::open(path);
    opened.send();
    release.wait();
    return 0;
  });
  ASSERT_TRUE(opened.wait());
  {
    // Opened and closed while the child still has the table, so this close is not the last one and
    // must leave the staging files alone.
    auto t = Table::open(path);
    t->flush();
  }
  EXPECT_EQ(present(stale), stale);
  release.send();
  EXPECT_EQ(exitCode(kid), 0);
  // Alone now: the stale ones go, every other file stays.
  {
    auto t = Table::open(path);
    t->flush();
  }
  EXPECT_EQ(present(stale), std::vector<std::string>{});
  EXPECT_EQ(present(kept), kept);
}

// Closing a workspace lists the folder once for all its tables: every
// table it held alone still loses its stale staging files, and a table
// another seat holds open keeps its own (until that seat closes it last).
TEST(SeveralProcesses, ClosingAWorkspaceSweepsEachTableItHeldAlone) {
  TempDir tmp;
  // Each table is a temporary that closes at the end of the statement, before the staging files
  // are made, so closing it cannot remove them.
  for (const char* name : {"one.dbf", "two.dbf", "held.dbf"})
    Table::create(tmp / name, {{"code", 'C', 8, 0}})->appendRecord({{"code", "A"}});
  const std::vector<std::string> stale{"one.cdx.a1B2c3", "two.dbf.new.q1w2e3", "ONE.DBF.pack.AbCdEf"};
  const std::vector<std::string> held{"held.cdx.x9Y8z7", "held.dbf.new.000aaa"};
  for (const auto& name : stale) std::ofstream(tmp / name) << "x";
  for (const auto& name : held) std::ofstream(tmp / name) << "x";
  Pipe opened, release;
  pid_t kid = spawn([&] {
    auto t = Table::open(tmp / "held.dbf");
    opened.send();
    release.wait();
    return 0;
  });
  ASSERT_TRUE(opened.wait());
  {
    Workspace ws;
    for (const char* name : {"one.dbf", "two.dbf", "held.dbf"}) ws.open(tmp / name);
    ws.closeAll();
  }
  for (const auto& name : stale) EXPECT_FALSE(fs::exists(tmp / name)) << name;
  // Checked before the child is released, since its own close is then the last one for held.dbf
  // and may remove these files.
  for (const auto& name : held) EXPECT_TRUE(fs::exists(tmp / name)) << name;
  release.send();
  EXPECT_EQ(exitCode(kid), 0);
}

// Case is ignored, and the suffix must be exactly six letters or digits: abc12 is too short and
// abc12- ends in another character. An index name takes the suffix directly, while a .DBF name
// needs .new or .pack in between, so .old is refused.
TEST(StagingNames, OnlyTheEnginesOwnNamesOfTheTableAreStaging) {
  struct Case {
    const char* name;
    bool staging;
  } cases[] = {{"XYMAS.CDX.k3J9aa", true},  {"xymas.cdx.K3J9AA", true},   {"XYMAS.DBF.new.abc123", true},
               {"XYMAS.CPG.new.abc123", true}, {"XYMAS.DBF.pack.abc123", true}, {"XYMAS.CDX", false},
               {"XYMAS.CDX.abc12", false},  {"XYMAS.CDX.abc12-", false},  {"XYMAS.BAK.abc123", false},
               {"XYMASX.CDX.abc123", false}, {"XYLGR.CDX.abc123", false}, {"XYMAS.DBF.old.abc123", false}};
  for (const Case& c : cases) EXPECT_EQ(isStagingFileOf("XYMAS.DBF", c.name), c.staging) << c.name;
}
