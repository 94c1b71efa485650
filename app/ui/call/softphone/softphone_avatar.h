#pragma once

#include <QWidget>

// The round avatar of a call: the primary colour at 15 % holding the
// initials in the primary colour, or, when there are none, a person icon
// (identity block) or nothing (the second calls' cards).
class SoftphoneAvatar : public QWidget {
    Q_OBJECT
public:
    SoftphoneAvatar(int radius, qreal initialsSize, bool personWhenEmpty, QWidget* parent = nullptr);

    void setInitials(const QString& initials);
    QString initials() const { return initials_; }
    // Whether the person icon is drawn (no initials, and the avatar shows one).
    bool showsPerson() const { return initials_.isEmpty() && personWhenEmpty_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int radius_;
    qreal initialsSize_;
    bool personWhenEmpty_;
    QString initials_;
};
