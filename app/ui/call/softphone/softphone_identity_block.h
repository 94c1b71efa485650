#pragma once

#include "res/theme/quorvix_colors.h"

#include <QString>
#include <QWidget>

#include <optional>

class SoftphoneAvatar;
class TXText;

// Who the current call is with: the avatar (initials or a person icon)
// beside the display name and a second line, which is the status, " · " and
// the number when a status is given, otherwise the number alone; in the
// status colour when one is given.
class SoftphoneIdentityBlock : public QWidget {
    Q_OBJECT
public:
    explicit SoftphoneIdentityBlock(QWidget* parent = nullptr);

    void setIdentity(const QString& name, const QString& initials, const QString& number,
                     const std::optional<QString>& status = std::nullopt,
                     std::optional<QuorvixColors::Slot> statusColor = std::nullopt);

    QString name() const;
    QString secondLine() const;
    std::optional<QuorvixColors::Slot> secondLineColor() const;
    SoftphoneAvatar* avatar() const { return avatar_; }

    // The second line as shown.
    static QString secondLineText(const QString& number, const std::optional<QString>& status);

private:
    SoftphoneAvatar* avatar_;
    TXText* name_;
    TXText* second_;
};
