// Test main for layers with screens: one QApplication, offscreen, for all tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "controls/streeview.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  ::testing::InitGoogleTest(&argc, argv);
  // The menu page's link scheme must be known before the application exists.
  orv::controls::registerDskScheme();
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
