#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

// The two verification pages one after the other, as the callers (a call
// placed in cellular mode, the calling-mode settings) open them: the number
// page, then the code page with the number it returned. A number the service
// reports as verified already needs no code: the code page is then skipped.
class VerificationFlow {
public:
    // As sheets over the caller's page, or as full pages on the
    // application's navigator (the contacts page).
    enum class Opening { sheet, globalPage };

    // `done` gets true once the number is stored as verified, false when the
    // user closed a page; nothing when `context` is gone by then (sheets).
    static void start(QWidget* context, const std::optional<QString>& phoneNumber, std::function<void(bool)> done,
                      Opening opening = Opening::sheet);

private:
    static void open(QWidget* context, Opening opening, QWidget* page, std::function<void(const QVariant&)> onResult);
    static bool storedAsVerified(const QString& number);
};
