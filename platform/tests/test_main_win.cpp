// The main of every Wine test: the real file system and user, as the program installs them at
// start-up, then the tests.

#include <gtest/gtest.h>

#include "platform/platform_win.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  platform::UseWindowsPlatform();
  return RUN_ALL_TESTS();
}
