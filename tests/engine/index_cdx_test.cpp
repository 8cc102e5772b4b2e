#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/cdx_file.h"
#include "engine/key.h"

namespace orv::engine {
namespace {

namespace fs = std::filesystem;

class CdxFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/orv_cdx_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    path_ = dir_ + "/table.cdx";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Two tags: "code" ascending over text, "amt" descending over numbers.
  void writeSample(CdxFile& cdx, std::uint64_t stamp = 7, std::uint32_t count = 300) {
    OrderedIndex code("code", 6), amt("amt", kNumberKeyWidth, true);
    for (std::uint32_t r = 1; r <= count; ++r) {
      code.set(r, "C" + std::to_string(r % 50));
      amt.set(r, numberKey(r * 1.25 - 100));
    }
    ASSERT_TRUE(cdx.writeSnapshot(stamp, count,
                                  {{&code, "code"}, {&amt, "-amt"}}));
  }
  std::string slurp() {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void spit(const std::string& bytes) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
  }

  std::string dir_, path_;
};

TEST_F(CdxFileTest, SnapshotRoundTrip) {
  EXPECT_EQ(CdxFile::pathFor("/d/MAS.DBF"), "/d/MAS.cdx");
  EXPECT_EQ(CdxFile::pathFor("/d.x/mas"), "/d.x/mas.cdx");
  CdxFile writer(path_);
  writeSample(writer);
  CdxFile reader(path_);
  auto snap = reader.load();
  ASSERT_TRUE(snap) << reader.problem();
  EXPECT_EQ(snap->changeStamp, 7u);
  EXPECT_EQ(snap->recordCount, 300u);
  ASSERT_EQ(snap->tags.size(), 2u);
  auto* code = snap->find("CODE", 6, false, "code");
  auto* amt = snap->find("amt", 8, true, "-amt");
  ASSERT_TRUE(code && amt);
  EXPECT_EQ(code->index.size(), 300u);
  EXPECT_EQ(code->index.keyOf(123), "C23   ");
  auto first = amt->index.begin();  // descending: the largest amount first
  EXPECT_EQ(amt->index.recnoAt(first), 300u);
  EXPECT_EQ(numberFromKey(amt->index.keyAt(first)), 275.0);
  auto hit = code->index.seek("C1", CompareMode::Exact);
  ASSERT_TRUE(hit.found);
  EXPECT_EQ(code->index.recnoAt(hit.position), 1u);
  EXPECT_FALSE(reader.replaced());
  EXPECT_TRUE(reader.readChanges().empty());
}

TEST_F(CdxFileTest, ChangedDefinitionWidthOrDirectionCountsAsOutdated) {
  CdxFile cdx(path_);
  writeSample(cdx);
  auto snap = cdx.load();
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->find("code", 6, false, "upper(code)"), nullptr);
  EXPECT_EQ(snap->find("code", 7, false, "code"), nullptr);
  EXPECT_EQ(snap->find("amt", 8, false, "-amt"), nullptr);
  EXPECT_EQ(snap->find("name", 6, false, "name"), nullptr);
}

TEST_F(CdxFileTest, ForeignTruncatedOrDamagedFileCountsAsMissing) {
  CdxFile cdx(path_);
  EXPECT_FALSE(cdx.load());  // none at all
  EXPECT_NE(cdx.problem().find("table.cdx"), std::string::npos);
  writeSample(cdx);
  const std::string good = slurp();
  // Another program's compound index starts with its own header.
  std::string foreign(1024, '\0');
  foreign[0] = 0x00; foreign[1] = 0x04; foreign[8] = 0x20;
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"foreign", foreign},
      {"empty", ""},
      {"header only", good.substr(0, 64)},
      {"cut in the tag list", good.substr(0, 90)},
      {"cut in the data", good.substr(0, good.size() / 2)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"a key byte changed", [&] { std::string b = good; b[b.size() - 1300] ^= 1; return b; }()},
      {"version changed", [&] { std::string b = good; b[8] = 9; return b; }()},
  };
  for (const auto& c : cases) {
    spit(c.bytes);
    CdxFile reader(path_);
    EXPECT_FALSE(reader.load()) << c.what;
    EXPECT_FALSE(reader.problem().empty()) << c.what;
  }
  // Appends to a foreign file are refused, and the file is left as it was.
  spit(foreign);
  CdxFile appender(path_);
  EXPECT_FALSE(appender.appendChange(5));
  EXPECT_EQ(slurp(), foreign);
  // Record numbers past the record count the snapshot claims.
  {
    fs::remove(path_);
    OrderedIndex code("code", 6);
    code.set(300, "X");
    CdxFile liar(path_);
    ASSERT_TRUE(liar.writeSnapshot(1, 10, {{&code, "code"}}));
    CdxFile reader(path_);
    EXPECT_FALSE(reader.load());
    EXPECT_NE(reader.problem().find("record number"), std::string::npos) << reader.problem();
  }
  // Our snapshot replaces a foreign file.
  spit(foreign);
  CdxFile fresh(path_);
  EXPECT_FALSE(fresh.load());
  writeSample(fresh);
  EXPECT_TRUE(CdxFile(path_).load());
}

// A stored tag holding a record number twice (its checksum made good
// again) is refused whether it is read at once or at its first use, and a
// deferred read leaves its index empty.
TEST_F(CdxFileTest, ATagHoldingARecordTwiceIsRefusedReadAtOnceOrDeferred) {
  CdxFile writer(path_);
  writeSample(writer);
  std::string image = slurp();
  std::uint32_t width, count;
  std::uint64_t dataAt;
  std::memcpy(&width, image.data() + 64 + 12, 4);
  std::memcpy(&count, image.data() + 64 + 20, 4);
  std::memcpy(&dataAt, image.data() + 64 + 32, 8);
  ASSERT_EQ(count, 300u);
  const std::size_t recnosAt = dataAt + ((std::size_t{count} * width + 7) & ~std::size_t{7});
  std::memcpy(image.data() + recnosAt + 4 * 7, image.data() + recnosAt + 4 * 3, 4);  // the 8th entry = the 4th's record
  CdxFile::seal(image);
  spit(image);
  {
    CdxFile reader(path_);
    EXPECT_FALSE(reader.load(300));
    EXPECT_NE(reader.problem().find("twice"), std::string::npos) << reader.problem();
  }
  CdxFile reader(path_);
  auto snap = reader.load(300, /*defer=*/true);
  ASSERT_TRUE(snap) << reader.problem();
  CdxFile::StoredTag* code = snap->find("code", 6, false, "code");
  ASSERT_NE(code, nullptr);
  ASSERT_TRUE(code->deferred);
  std::string problem;
  EXPECT_FALSE(code->deferred->fill(code->index, &problem));
  EXPECT_NE(problem.find("twice"), std::string::npos) << problem;
  EXPECT_EQ(code->index.size(), 0u);
  // The other tag's bytes are sound and read on their own.
  CdxFile::StoredTag* amt = snap->find("amt", kNumberKeyWidth, true, "-amt");
  ASSERT_NE(amt, nullptr);
  EXPECT_TRUE(amt->deferred->fill(amt->index, &problem)) << problem;
  EXPECT_EQ(amt->index.size(), 300u);
  EXPECT_EQ(amt->index.keyOf(1), numberKey(1.25 - 100));
}

// A tag large enough to be read in place (mapped) and one read into a
// block: both are read as written, and when the file was cut short after
// the deferred load (by a program writing it in place) the read is refused
// as truncated; nothing past the file's end is touched.
TEST_F(CdxFileTest, ADeferredTagIsReadInPlaceOrRefusedWhenTheFileWasCutShort) {
  struct Case {
    const char* name;
    std::uint32_t rows;  // 80,000 entries of 16 bytes pass 1 MB: mapped
  } cases[] = {{"read into a block", 3000}, {"read in place", 80000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(path_);
    OrderedIndex code("code", 12);
    for (std::uint32_t r = 1; r <= c.rows; ++r) code.set(r, "K" + std::to_string((r * 7919u) % c.rows));
    CdxFile writer(path_);
    ASSERT_TRUE(writer.writeSnapshot(1, c.rows, {{&code, "code"}}));
    for (bool cut : {false, true}) {
      CdxFile reader(path_);
      auto snap = reader.load(c.rows, /*defer=*/true);
      ASSERT_TRUE(snap) << reader.problem();
      CdxFile::StoredTag* stored = snap->find("code", 12, false, "code");
      ASSERT_NE(stored, nullptr);
      if (cut) {
        ASSERT_EQ(::truncate(path_.c_str(), static_cast<off_t>(fs::file_size(path_) - 100)), 0);
      }
      std::string problem;
      const bool read = stored->deferred->fill(stored->index, &problem);
      if (cut) {
        EXPECT_FALSE(read);
        EXPECT_NE(problem.find("truncated"), std::string::npos) << problem;
        EXPECT_EQ(stored->index.size(), 0u);
        continue;
      }
      ASSERT_TRUE(read) << problem;
      ASSERT_EQ(stored->index.size(), c.rows);
      for (std::uint32_t r = 1; r <= c.rows; r += c.rows / 50) EXPECT_EQ(stored->index.keyOf(r), code.keyOf(r));
      std::string want, got;
      std::vector<std::uint32_t> wantRecnos, gotRecnos;
      code.exportSorted(want, wantRecnos);
      stored->index.exportSorted(got, gotRecnos);
      EXPECT_TRUE(want == got && wantRecnos == gotRecnos);
      stored->index.set(1, "A");  // changed after the read: copied out, the file untouched
      EXPECT_EQ(stored->index.keyOf(1), padKey("A", 12));
    }
  }
}

TEST_F(CdxFileTest, ChangeLogReachesOtherReadersAndSurvivesReplacement) {
  CdxFile a(path_), b(path_), c(path_);
  writeSample(a);
  ASSERT_TRUE(b.load());
  ASSERT_TRUE(c.load());
  EXPECT_TRUE(c.appendChanges({5, 9}));
  EXPECT_TRUE(b.appendChange(12));
  EXPECT_EQ(b.readChanges(), (std::vector<std::uint32_t>{5, 9, 12}));
  EXPECT_TRUE(b.readChanges().empty());  // read once
  EXPECT_EQ(b.logBytes(), 24u);

  // A snapshot written by b replaces the file: a and c see it; the entries a
  // had not read are carried into the new file for a, but those b had read
  // are part of b's snapshot.
  EXPECT_TRUE(c.appendChange(20));
  EXPECT_FALSE(c.replaced());
  writeSample(b, 8);
  EXPECT_TRUE(c.replaced());
  EXPECT_TRUE(a.replaced());
  EXPECT_EQ(b.readChanges(), (std::vector<std::uint32_t>{20}));
  // c appends to the new file without being told.
  EXPECT_TRUE(c.appendChange(21));
  auto snap = a.load();
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->changeStamp, 8u);
  EXPECT_EQ(a.readChanges(), (std::vector<std::uint32_t>{20, 21}));
  // c is still bound to the replaced file: its snapshot would overwrite a
  // newer one, so it is refused.
  OrderedIndex one("code", 6);
  EXPECT_FALSE(c.writeSnapshot(9, 1, {{&one, "code"}}));
  EXPECT_EQ(CdxFile(path_).load()->changeStamp, 8u);
}

TEST_F(CdxFileTest, TornOrGarbledLogEntries) {
  CdxFile a(path_);
  writeSample(a);
  ASSERT_TRUE(a.appendChange(3));
  std::string good = slurp();
  bool damaged = true;
  // Half an entry (a writer still at it): ignored until whole.
  spit(good + std::string("\x04\x00\x00", 3));
  CdxFile r1(path_);
  ASSERT_TRUE(r1.load());
  EXPECT_EQ(r1.readChanges(&damaged), (std::vector<std::uint32_t>{3}));
  EXPECT_FALSE(damaged);
  // A whole entry that does not check: reported, reading stops.
  spit(good + std::string(8, '\0') + good.substr(good.size() - 8));
  CdxFile r2(path_);
  ASSERT_TRUE(r2.load());
  EXPECT_EQ(r2.readChanges(&damaged), (std::vector<std::uint32_t>{3}));
  EXPECT_TRUE(damaged);
}

// Three processes append while a fourth keeps replacing the snapshot: every
// logged record number is either read by the replacing process (and so in
// its snapshot) or in the final file's log.
TEST_F(CdxFileTest, ConcurrentAppendsAndReplacementsLoseNoEntry) {
  {
    CdxFile first(path_);
    writeSample(first, 1, 10);
  }
  constexpr int kWriters = 3, kEach = 1500;
  std::vector<pid_t> kids;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      CdxFile cdx(path_);
      bool ok = true;
      for (int i = 0; i < kEach; ++i) {
        std::uint32_t r = static_cast<std::uint32_t>(w * 100000 + i + 1);
        ok &= i % 3 == 0 ? cdx.appendChanges({r}) : cdx.appendChange(r);
      }
      ::_exit(ok ? 0 : 1);
    }
    kids.push_back(pid);
  }
  const std::string readLog = dir_ + "/read.txt";
  pid_t replacer = ::fork();
  ASSERT_GE(replacer, 0);
  if (replacer == 0) {
    CdxFile cdx(path_);
    std::ofstream out(readLog);
    OrderedIndex one("code", 6);
    one.set(1, "X");
    bool ok = true;
    for (int i = 0; i < 40; ++i) {
      if (cdx.replaced() && !cdx.load()) ok = false;  // only the first time
      for (auto r : cdx.readChanges()) out << r << '\n';
      cdx.writeSnapshot(2 + i, 1, {{&one, "code"}});
      for (auto r : cdx.readChanges()) out << r << '\n';  // carried ones
    }
    out.flush();
    ::_exit(ok ? 0 : 1);
  }
  kids.push_back(replacer);
  for (pid_t pid : kids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::multiset<std::uint32_t> seen;
  std::ifstream in(readLog);
  for (std::uint32_t r; in >> r;) seen.insert(r);
  CdxFile last(path_);
  ASSERT_TRUE(last.load());
  for (auto r : last.readChanges()) seen.insert(r);
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kEach; ++i) {
      std::uint32_t r = static_cast<std::uint32_t>(w * 100000 + i + 1);
      ASSERT_GE(seen.count(r), 1u) << "record " << r;
    }
  // Repeats come only from an append that raced a replacement; few at most.
  EXPECT_LE(seen.size(), static_cast<std::size_t>(kWriters * kEach) + 40 * kWriters);
}

}  // namespace
}  // namespace orv::engine
