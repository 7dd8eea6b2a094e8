#pragma once
// What a call into the system gives back when it can fail: the value, or the failure with
// the errno it carried and the system's text for it. Failures a user can cause travel this
// way up to the front ends; exceptions are kept for a broken installation only.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace plavun {

struct Failure {
    int Code = 0;       // errno of the failure
    std::string Reason; // the system's text for Code
};

// The failure of a result that succeeded: code 0, no text.
inline const Failure kNoFailure{};

template <class T> class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : value_(std::move(failure)) {}

    bool Ok() const { return std::holds_alternative<T>(value_); }
    const T& Value() const { return std::get<T>(value_); }
    T& Value() { return std::get<T>(value_); }
    const Failure& Error() const { return Ok() ? kNoFailure : std::get<Failure>(value_); }

private:
    std::variant<T, Failure> value_;
};

template <> class Result<void> {
public:
    Result() = default;
    Result(Failure failure) : failure_(std::move(failure)) {}

    bool Ok() const { return !failure_.has_value(); }
    const Failure& Error() const { return failure_ ? *failure_ : kNoFailure; }

private:
    std::optional<Failure> failure_;
};

} // namespace plavun
