#pragma once
// The failure a DAO call of the interface must end in: the number, a DAO
// source and a description.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "support/failure_matchers.h"

namespace jettest {

inline void ExpectDao(std::int32_t number, const std::function<void()>& step) {
  EXPECT_THAT(step, testsupport::ThrowsFailureFrom(number, ::testing::StartsWith("DAO."),
                                                   ::testing::Not(::testing::IsEmpty())));
}

}  // namespace jettest
