#pragma once

#include <concepts>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace zelvo {

// A failure that travels back to the caller as its message text; the host
// contract has no error codes, only messages.
struct Failure {
  std::string message;
};

// Value or failure. Small stand-in for std::expected, which this toolchain
// only offers in C++23 mode.
template <typename T>
class Result {
 public:
  // Implicit by design, like std::expected: `return value;` and
  // `return Failure{...};` both read naturally.
  // NOLINTNEXTLINE(google-explicit-constructor)
  Result(T value) : state_(std::move(value)) {}
  // NOLINTNEXTLINE(google-explicit-constructor)
  Result(Failure failure) : state_(std::move(failure)) {}
  // Anything T can be made from (nullptr or a string for a JSON answer). The
  // constraint keeps it away from copies and moves of Result itself.
  template <typename U>
  requires(std::constructible_from<T, U> && !std::same_as<std::remove_cvref_t<U>, T> &&
           !std::same_as<std::remove_cvref_t<U>, Failure> && !std::same_as<std::remove_cvref_t<U>, Result>)
      // NOLINTNEXTLINE(google-explicit-constructor,bugprone-forwarding-reference-overload)
      Result(U&& value)
      : state_(T(std::forward<U>(value))) {}

  [[nodiscard]] bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }
  [[nodiscard]] const T& value() const& { return std::get<T>(state_); }
  [[nodiscard]] T&& value() && { return std::get<T>(std::move(state_)); }
  [[nodiscard]] const std::string& error() const { return std::get<Failure>(state_).message; }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace zelvo
