#pragma once

#include "ui/call_start/call_start_pages.h"

#include <QPointer>
#include <QWidget>

// CallStartPages over the application's pages: the verification pages open
// over `screen` (or on the navigator) and the notice is a toast.
class CallStartPagesImpl : public CallStartPages {
public:
    explicit CallStartPagesImpl(QWidget* screen);

    void verifyMobileNumber(const std::optional<QString>& phoneNumber, bool asGlobalPages,
                            std::function<void(bool)> done) override;
    void showNoCallConfiguration() override;

private:
    QPointer<QWidget> screen_;
};
