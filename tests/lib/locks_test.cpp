/*
 * Checks how the lock helpers wait for, take and give back table and record locks on a small table
 * of blank records. Contention comes from a second opening of the same file, either in this
 * process or in a forked child that holds its lock until a pipe tells it to go on. The scripted ui
 * plays the person at the seat: its wait hook is where a rival lock gets released, and its
 * recorded calls show what was displayed or asked. filelock and reclock return false once the lock
 * is held and true when the wait was cancelled.
 */
#include "lib/locks.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "engine/table.h"
#include "engine/workspace.h"
#include "lib/scripted_ui.h"
#include "lib/session.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using engine::Table;
using engine::Value;
using Kind = ScriptedUi::Kind;

class LockWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orv_lib_locks_XXXXXX";
    root = mkdtemp(tmpl);
    path = (root / "MPRD.DBF").string();
    auto t = Table::create(path, {{"code", 'C', 6, 0}, {"qty", 'N', 12, 3}});
    for (int i = 0; i < 3; ++i) t->appendBlank();
    // Lets go of the creating handle first, so the session's own opening is the one under test.
    t.reset();
    session.workspace().open(path, "prd");
  }
  void TearDown() override { fs::remove_all(root); }
  // Looks up the current table on each call, so it relies on "prd" staying the selected one.
  Table& prd() { return session.workspace().currentTable(); }

  fs::path root;
  std::string path;
  ScriptedUi ui;
  Session session{ui};
};

TEST_F(LockWaits, FreeTableLocksAtOnceWithoutAMessage) {
  EXPECT_FALSE(filelock(session));
  EXPECT_TRUE(prd().holdsTableLock());
  prd().go(2);
  // The table lock is still held here, and asking for a record of the same table must not wait on
  // it.
  EXPECT_FALSE(reclock(session));
  EXPECT_TRUE(ui.calls.empty());
}

TEST_F(LockWaits, TableLockHeldByAnotherProcessWaitsWithTheMessageUntilReleased) {
  // The pipes put the two processes in order: the child writes to held once it has the lock, and
  // the parent writes to release to end it. Without the first, the parent might ask before the
  // child had locked.
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child leaves through _exit so that neither the fixture's teardown nor the test runner's
  // exit work runs in the copy; the exit code tells which step failed.
  if (pid == 0) {
    auto t = Table::open(path);
    if (!t->tryLockTable()) _exit(1);
    if (write(held[1], "L", 1) != 1) _exit(2);
    char c;
    if (read(release[0], &c, 1) != 1) _exit(3);
    t->unlockTable();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(held[0], &c, 1), 1);
  int waits = 0;
  ui.onWait = [&](const std::string&) {
    // Releasing at the second wait rather than the first proves that the helper tries again and
    // repeats its message.
    if (++waits == 2) {
      ASSERT_EQ(write(release[1], "R", 1), 1);  // the holder lets go
    }
  };
  EXPECT_FALSE(filelock(session));
  EXPECT_TRUE(prd().holdsTableLock());
  auto shown = ui.callsOf(Kind::Wait);
  ASSERT_GE(shown.size(), 2u);
  for (const auto& call : shown) {
    EXPECT_EQ(call.text, "Please Wait File Locking");
    EXPECT_EQ(call.seconds, 2);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(LockWaits, RecordLockHeldElsewhereWaitsWithTheRecordMessage) {
  auto other = Table::open(path);
  ASSERT_TRUE(other->tryLockRecord(2));
  // Runs inside the first wait, so the next attempt succeeds and exactly one message is expected.
  ui.onWait = [&](const std::string&) { other->unlockRecord(2); };
  prd().go(2);
  EXPECT_FALSE(reclock(session));
  EXPECT_EQ(ui.count(Kind::Wait, "Please Wait Record Locking"), 1);
  EXPECT_TRUE(prd().holdsRecordLock(2));
}

TEST_F(LockWaits, ScopedLocksReleaseOnlyWhatTheyTook) {
  auto other = Table::open(path);
  {
    TableLock lock(session, prd());
    EXPECT_TRUE(lock.took());
    EXPECT_FALSE(other->tryLockTable());
  }
  EXPECT_TRUE(other->tryLockTable());  // released at the end of its scope
  other->unlockTable();

  // Takes the lock directly, so the scoped lock below finds it already held and must leave it in
  // place.
  ASSERT_TRUE(prd().tryLockTable());  // the caller's own lock
  { TableLock inner(session, prd()); EXPECT_FALSE(inner.took()); }
  EXPECT_TRUE(prd().holdsTableLock());  // still the caller's
  prd().unlockTable();

  ASSERT_TRUE(prd().tryLockRecord(1));
  {
    // Record 1 is already the caller's and record 3 is free, so the end of the scope must unlock 3
    // and keep 1.
    RecordLock mine(session, prd(), 1);
    RecordLock taken(session, prd(), 3);
    EXPECT_FALSE(mine.took());
    EXPECT_TRUE(taken.took());
  }
  EXPECT_TRUE(prd().holdsRecordLock(1));
  EXPECT_FALSE(prd().holdsRecordLock(3));
}

// A seat that never lets go: after a few waits the waiter is offered Cancel;
// "Retry" waits on, "Cancel" stops the wait with no lock taken, and the
// scoped lock refuses by throwing, so nothing after it is written.
TEST_F(LockWaits, AWaitCanBeCancelledAndTakesNoLock) {
  int held[2], release[2];
  ASSERT_EQ(pipe(held), 0);
  ASSERT_EQ(pipe(release), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto t = Table::open(path);
    if (!t->tryLockTable()) _exit(1);
    if (write(held[1], "L", 1) != 1) _exit(2);
    char c;
    if (read(release[0], &c, 1) != 1) _exit(3);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(held[0], &c, 1), 1);

  // Retry answers the first question and Cancel the second, so the wait runs through two full
  // rounds of kWaitsBeforeCancel messages.
  ui.messageAnswers = {MsgAnswer::Retry, MsgAnswer::Cancel};
  EXPECT_TRUE(filelock(session)) << "a cancelled wait must say so";
  EXPECT_FALSE(prd().holdsTableLock());
  const auto asked = ui.callsOf(Kind::Message);
  ASSERT_EQ(asked.size(), 2u) << "asked, retried, asked again";
  EXPECT_EQ(asked[0].buttons, MsgButtons::RetryCancel);
  EXPECT_NE(asked[0].text.find("MPRD.DBF"), std::string::npos) << asked[0].text;
  EXPECT_EQ(ui.callsOf(Kind::Wait).size(), static_cast<size_t>(2 * kWaitsBeforeCancel));

  ui.messageAnswers = {MsgAnswer::Cancel};
  bool wrote = false;
  // The exception has to come from constructing the lock, so the write below it is never reached;
  // wrote shows this at once and the quantity read at the end shows it in the table.
  EXPECT_THROW(
      {
        TableLock lock(session, prd());
        prd().go(1);
        prd().replace("qty", Value(5));
        wrote = true;
      },
      LockCancelled);
  EXPECT_FALSE(wrote);

  ui.messageAnswers = {MsgAnswer::Cancel};
  prd().go(2);
  // The child locked the whole table, which blocks a request for a single record as well.
  EXPECT_TRUE(reclock(session));
  EXPECT_FALSE(prd().holdsRecordLock(2));

  // The child has kept its lock through all three cancelled waits and is let go only now.
  ASSERT_EQ(write(release[1], "R", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
  prd().go(1);
  EXPECT_EQ(prd().number("qty"), 0);
}

}  // namespace
}  // namespace orv
