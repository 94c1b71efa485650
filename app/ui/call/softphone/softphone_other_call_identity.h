#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class SoftphoneAvatar;
class TXText;

// Who the waiting or the held call is with: a small avatar with the
// initials of the title (empty when there are none) beside the title and a
// subtitle.
class SoftphoneOtherCallIdentity : public QWidget {
    Q_OBJECT
public:
    explicit SoftphoneOtherCallIdentity(QWidget* parent = nullptr);

    // `name` and `number` of the other call; the status as given.
    void setCall(const QString& name, const QString& number, const std::optional<QString>& status);

    QString title() const;
    QString subtitle() const;
    bool showsSubtitle() const;
    SoftphoneAvatar* avatar() const { return avatar_; }

    // The title: the name, or the number in display form when the name is blank.
    static QString titleFor(const QString& name, const QString& number);
    // The status and the number in display form (when it differs from the
    // title), joined with " · "; "" leaves the line out.
    static QString subtitleFor(const QString& name, const QString& number, const std::optional<QString>& status);

private:
    SoftphoneAvatar* avatar_;
    TXText* title_;
    TXText* subtitle_;
};
