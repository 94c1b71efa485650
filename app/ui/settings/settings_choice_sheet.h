#pragma once

#include "ui/base/desktop/desktop_glyph.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

// The theme and language pickers: a rounded card at the bottom of the
// window with a heading and one row per choice; the current choice has its
// mark and name in the primary colour and a check at the right. A click
// closes the sheet, then applies the choice.
class SettingsChoiceSheet : public QWidget {
    Q_OBJECT
public:
    struct Choice {
        // An icon, or a short code in a narrow column when the icon is null.
        DesktopGlyph icon;
        QString code;
        QString name;
        QString subtitle;
        bool current = false;
        std::function<void()> apply;
    };

    SettingsChoiceSheet(const QString& heading, QList<Choice> choices, QWidget* parent = nullptr);

    // The theme sheet: Light, Dark, Automatic.
    static void showTheme(QWidget* context);
    // The language sheet: English, Spanish.
    static void showLanguage(QWidget* context);
    // The choices of each sheet, as shown now.
    static QList<Choice> themeChoices();
    static QList<Choice> languageChoices();

    // A click on the row at `index`.
    void choose(int index);
    const QList<Choice>& choices() const { return choices_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<Choice> choices_;
};
