#pragma once
// Tests that compare with mdbtools, Debian's independent .mdb reader. On Linux
// its absence is a failure (scripts/deps installs it), so a comparison never
// passes unseen; a Windows build cannot run it and skips with one message.

#include <gtest/gtest.h>

#ifdef _WIN32
#define ORLIX_REQUIRE_MDBTOOLS(available, what) \
  if (!(available)) GTEST_SKIP() << (what) << ": mdbtools does not run on Windows"
#else
#define ORLIX_REQUIRE_MDBTOOLS(available, what)                 \
  if (!(available))                                             \
  FAIL() << (what)                                              \
         << " was not found: install mdbtools (Debian package " \
            "mdbtools), the independent .mdb reader this test compares with"
#endif
