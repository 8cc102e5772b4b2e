// The file-creation mask read without being changed.
#include "engine/file_mode.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/table.h"
#include "support/temp_dir.h"

namespace orv::engine {
namespace {

struct MaskGuard {
  mode_t before = ::umask(022);
  ~MaskGuard() { ::umask(before); }
};

TEST(FileCreationMask, ReadsTheMaskInForceWithoutChangingIt) {
  MaskGuard guard;
  for (mode_t mask : {mode_t(022), mode_t(007), mode_t(077), mode_t(0)}) {
    ::umask(mask);  // set behind the recorder's back, as a library might
    EXPECT_EQ(fileCreationMask(), static_cast<unsigned>(mask));
    EXPECT_EQ(::umask(mask), mask) << "reading it left it as it was";
  }
  EXPECT_EQ(setFileCreationMask(027), 0u);
  EXPECT_EQ(fileCreationMask(), 027u);
}

// While one thread writes tables (each write asks for the mask), files
// another thread creates keep the mask in force: none gets 0666.
TEST(FileCreationMask, AnotherThreadsFilesNeverSeeAMaskOfZero) {
  MaskGuard guard;
  ::umask(022);
  orv::testing::TempDir tmp("orv_mask");
  std::atomic<bool> stop{false};
  std::thread writer([&] {
    for (int i = 0; i < 200 && !stop; ++i)
      Table::create(tmp / ("t" + std::to_string(i) + ".dbf"), {{"code", 'C', 4, 0}}, TableLayout::FoxPro, 0666);
  });
  int wrongModes = 0;
  for (int i = 0; i < 2000; ++i) {
    const std::string file = tmp / ("f" + std::to_string(i));
    const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    struct stat st {};
    ::fstat(fd, &st);
    ::close(fd);
    if ((st.st_mode & 0777) != 0644) ++wrongModes;
  }
  stop = true;
  writer.join();
  EXPECT_EQ(wrongModes, 0);
}

}  // namespace
}  // namespace orv::engine
