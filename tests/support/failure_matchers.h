#pragma once
// gMock matchers for platform::Failure, the error every layer throws:
//
//   EXPECT_THAT([&] { db.OpenTable("x"); }, ThrowsFailure(3011, HasSubstr("x")));
//   EXPECT_THAT(failure, IsFailure(3024));
//   ASSERT_THAT([&] { settings::GetCFGPath(state); }, ExitsWith(2));

#include <gmock/gmock.h>

#include <cstdint>

#include "platform/error.h"
#include "platform/memory_env.h"

namespace testsupport {

// A Failure with the number, the source and the description (its text) given;
// each of the three may be a value or a matcher.
template <typename NumberMatcher, typename SourceMatcher, typename TextMatcher>
auto IsFailureFrom(NumberMatcher number, SourceMatcher source, TextMatcher text) {
  return ::testing::AllOf(
      ::testing::Property("number", &platform::Failure::number, number),
      ::testing::Property("source", &platform::Failure::source, source),
      ::testing::Property("description", &platform::Failure::description, text));
}

template <typename NumberMatcher, typename TextMatcher = decltype(::testing::_)>
auto IsFailure(NumberMatcher number, TextMatcher text = ::testing::_) {
  return IsFailureFrom(number, ::testing::_, text);
}

// A callable that throws such a Failure.
template <typename NumberMatcher, typename TextMatcher = decltype(::testing::_)>
auto ThrowsFailure(NumberMatcher number, TextMatcher text = ::testing::_) {
  return ::testing::Throws<platform::Failure>(IsFailure(number, text));
}

template <typename NumberMatcher, typename SourceMatcher, typename TextMatcher>
auto ThrowsFailureFrom(NumberMatcher number, SourceMatcher source, TextMatcher text) {
  return ::testing::Throws<platform::Failure>(IsFailureFrom(number, source, text));
}

// A callable that ends the (simulated) process with the exit status given.
template <typename StatusMatcher>
auto ExitsWith(StatusMatcher status) {
  return ::testing::Throws<platform::ProcessExit>(
      ::testing::Field("status", &platform::ProcessExit::status, status));
}

}  // namespace testsupport
