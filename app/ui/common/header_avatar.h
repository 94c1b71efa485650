#pragma once

#include "utils/rx/subscription.h"

#include <QString>
#include <QWidget>

// The 36-px circle at the left of a page header (a conversation, a number's
// information): the photo when one is given and can be shown, else the
// initials, else a person. A photo still being fetched shows once it settles.
class HeaderAvatar : public QWidget {
public:
    explicit HeaderAvatar(QWidget* parent = nullptr);

    void set(const QString& photo, const QString& initials);
    const QString& photo() const { return photo_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString photo_;
    QString initials_;
    Subscription photoSettled_;
};
