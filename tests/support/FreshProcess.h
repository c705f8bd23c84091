// Runs a block of test code in a new process, for state that a process holds
// once (singletons created on first use, codes kept for the process's life).
// The block's expectations count: the child ends with code 0 only when none
// of them failed, and the death-test machinery reports its output otherwise.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#define IN_FRESH_PROCESS(body)                              \
  do {                                                      \
    GTEST_FLAG_SET(death_test_style, "threadsafe");         \
    EXPECT_EXIT(                                            \
        {                                                   \
          body;                                             \
          std::exit(::testing::Test::HasFailure() ? 1 : 0); \
        },                                                  \
        ::testing::ExitedWithCode(0), "");                  \
  } while (0)
