#pragma once

#include <QString>

#include <exception>
#include <variant>

// What a failed operation hands back: a user-facing text, or the caught
// error object itself.
class AppError {
public:
    AppError(QString text) : value_(std::move(text)) {}
    AppError(const char* text) : value_(QString::fromUtf8(text)) {}
    AppError(std::exception_ptr error) : value_(std::move(error)) {}

    // The exception being handled, inside a catch block.
    static AppError current() { return AppError(std::current_exception()); }
    template <class E>
    static AppError of(E error)
    {
        return AppError(std::make_exception_ptr(std::move(error)));
    }

    bool isText() const { return std::holds_alternative<QString>(value_); }
    QString text() const { return isText() ? std::get<QString>(value_) : QString(); }
    std::exception_ptr exception() const
    {
        return isText() ? std::exception_ptr() : std::get<std::exception_ptr>(value_);
    }

    // The caught error as E, or null. The object lives as long as this AppError.
    template <class E>
    const E* as() const
    {
        const std::exception_ptr p = exception();
        if (!p) return nullptr;
        try {
            std::rethrow_exception(p);
        } catch (const E& e) {
            return &e;
        } catch (...) {
        }
        return nullptr;
    }

    // A short description for logs: the text, or the error's what().
    QString describe() const
    {
        if (isText()) return text();
        const std::exception_ptr error = exception();
        if (!error) return QStringLiteral("unknown error");
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
        }
        return QStringLiteral("unknown error");
    }

private:
    std::variant<QString, std::exception_ptr> value_;
};
