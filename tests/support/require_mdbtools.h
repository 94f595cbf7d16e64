#pragma once
// Tests that compare with mdbtools, Debian's independent .mdb reader. On Linux
// and on the Windows build under Wine (which reaches the Linux programs) its
// absence is a failure (scripts/deps installs it), so a comparison never
// passes unseen; on Windows itself mdbtools is rarely installed, and the test
// is skipped with one message when it is not on the PATH.

#include <gtest/gtest.h>

#include "support/run_on_file.h"

#define ORLIX_REQUIRE_MDBTOOLS(available, what)                                    \
  if (!(available)) {                                                              \
    if (ORLIX_MDBTOOLS_EXPECTED) {                                                 \
      FAIL() << (what)                                                             \
             << " was not found: install mdbtools (Debian package mdbtools), the " \
                "independent .mdb reader this test compares with";                 \
    }                                                                              \
    GTEST_SKIP() << (what) << " (mdbtools) is not on the PATH";                    \
  }

#ifdef _WIN32
#define ORLIX_MDBTOOLS_EXPECTED testsupport::RunningUnderWine()
#else
#define ORLIX_MDBTOOLS_EXPECTED true
#endif
