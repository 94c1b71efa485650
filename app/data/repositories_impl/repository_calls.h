#pragma once

#include "data/repositories_impl/base_repository.h"
#include "domain/exceptions/app_error.h"
#include "domain/result.h"

#include <QMetaObject>
#include <QObject>

#include <functional>
#include <memory>

// Helpers of the repositories whose operations answer through a callback.
class RepositoryCalls {
public:
    // Runs `answer` on the event loop, never inside the caller's call; it is
    // dropped when `context` goes first.
    static void later(QObject* context, std::function<void()> answer)
    {
        QMetaObject::invokeMethod(context, std::move(answer), Qt::QueuedConnection);
    }

    // Calls a client operation `call(answer, failed)` and hands its outcome
    // to `done` as a Result: the value, or the failure by the repository's
    // rule (logged; an unreachable host as the no-network text). `self`
    // stays alive until the answer.
    template <class T, class Repo, class Call>
    static void forward(const std::shared_ptr<Repo>& self, QObject* context, Call call,
                        std::function<void(Result<T>)> done)
    {
        try {
            call([self, done](T value) { done(Result<T>::success(std::move(value))); },
                 [self, done](const AppError& error) { done(self->template failure<T>(error)); });
        } catch (...) {
            const AppError error = AppError::current();
            later(context, [self, done, error] { done(self->template failure<T>(error)); });
        }
    }
};
