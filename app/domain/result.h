#pragma once

#include "domain/exceptions/app_error.h"

#include <stdexcept>
#include <utility>
#include <variant>

// The value of a successful operation. `T` may be an optional when the
// operation can succeed without a value (a token that is not stored).
template <class T>
struct ResultSuccess {
    T value;
};

// A failed operation: a user-facing text or the caught error itself.
struct ResultError {
    AppError error;
};

// The outcome of every repository operation: exactly one of ResultSuccess and
// ResultError. Immutable once built.
template <class T>
class Result {
public:
    Result(ResultSuccess<T> success) : outcome_(std::move(success)) {}
    Result(ResultError error) : outcome_(std::move(error)) {}

    static Result success(T value) { return Result(ResultSuccess<T>{std::move(value)}); }
    static Result error(AppError error) { return Result(ResultError{std::move(error)}); }

    bool isSuccess() const { return std::holds_alternative<ResultSuccess<T>>(outcome_); }
    bool isError() const { return !isSuccess(); }

    const ResultSuccess<T>* asSuccess() const { return std::get_if<ResultSuccess<T>>(&outcome_); }
    const ResultError* asError() const { return std::get_if<ResultError>(&outcome_); }

    // The value of a success; asking an error for its value is a programming fault.
    const T& value() const
    {
        if (const auto* s = asSuccess()) return s->value;
        throw std::logic_error("Result::value() on an error");
    }
    // The error of a failure; asking a success for its error is a programming fault.
    const AppError& getError() const
    {
        if (const auto* e = asError()) return e->error;
        throw std::logic_error("Result::getError() on a success");
    }

private:
    std::variant<ResultSuccess<T>, ResultError> outcome_;
};
