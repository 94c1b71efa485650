#pragma once

#include "domain/exceptions/app_error.h"

#include <QWidget>

#include <optional>

class TXText;

// What a list shows in place of its rows while its first page could not
// load: a picture, "This list can't be loaded right now.", why, and that it
// loads by itself once the service answers again. Its texts follow the
// language.
class ListLoadFailureState : public QWidget {
    Q_OBJECT
public:
    explicit ListLoadFailureState(QWidget* parent = nullptr);

    // Why the list could not load.
    void setFailure(const std::optional<AppError>& failure);

    QString titleText() const;
    QString infoText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retext();

    std::optional<AppError> failure_;
    TXText* title_ = nullptr;
    TXText* info_ = nullptr;
};
