// A file as a step printed for root names it, and as the step takes it back: the device of its
// disk and its inode, so that a file of the same inode on another disk is no match.

#include "office/Steps.h"
#include "platform/sys/FilePin.h"

#include <gtest/gtest.h>

#include <sys/sysmacros.h>

namespace qx::office {
namespace {

TEST(Pin, WhatAStepPrintsIsTakenBackAndNothingElseIs) {
  struct stat file {};
  file.st_dev = makedev(259, 3);
  file.st_ino = 4294967301u;
  const Pin pin = PinArgument(FilePin(file));
  EXPECT_TRUE(Pinned(file, pin));
  struct stat otherDisk = file;
  otherDisk.st_dev = makedev(259, 4);
  EXPECT_FALSE(Pinned(otherDisk, pin));
  struct stat otherFile = file;
  otherFile.st_ino = 4294967302u;
  EXPECT_FALSE(Pinned(otherFile, pin));
  // An older program's inode alone, and anything that is not three numbers within their types.
  for (const char* given : {"4294967301", "259:3", "259:3:", ":3:5", "259:3:5:1", "259:x:5", "-1:3:5", "259:3: 5",
                            "4294967296:0:5", "0:4294967296:5", "1:2:99999999999999999999"})
    EXPECT_THROW(PinArgument(given), UsageError) << given;
}

} // namespace
} // namespace qx::office
