#pragma once

#include "domain/models/domain.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QMenu;

// The domain switcher: a card with the caption "Location" and the current
// domain's label; a click opens the menu of the user's domains (the current
// one marked) just below the card's top, as wide as the card.
class SettingsDomainCard : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDomainCard(QWidget* parent = nullptr);

    // The domains in order and the name of the current one.
    void setDomains(const QList<Domain>& domains, const QString& currentName);
    // Receives the chosen domain's name (also the current one).
    void setOnChosen(std::function<void(const QString&)> chosen) { chosen_ = std::move(chosen); }

    QString label() const;
    // Opens the menu (a click on the card).
    QMenu* openMenu();
    // The menu's item texts, in order.
    QStringList menuTexts() const;

    QSize sizeHint() const override { return QSize(400, 64); }
    QSize minimumSizeHint() const override { return QSize(200, 64); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QList<Domain> domains_;
    QString currentName_;
    bool hovered_ = false;
    std::function<void(const QString&)> chosen_;
};
