#pragma once

#include "ui/base/desktop/desktop_refresh_button.h"
#include "utils/action_delay.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QToolButton;
class QLabel;
class TextEditingController;

// The search bar of the list screens: a search field and a refresh button.
// Typing searches 500 ms after the last change, and only when the text is
// empty or has at least three characters; the clear button empties the field
// and searches at once.
class FilterWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDelayMs = 500;
    static constexpr int kMinSearchLength = 3;

    FilterWidget(TextEditingController* controller, std::function<void()> onFilter, const QString& hint,
                 DesktopRefreshButton::AsyncAction onRefresh, QWidget* parent = nullptr,
                 std::unique_ptr<ActionDelay> delay = nullptr);

    bool hasText() const;
    QLineEdit* searchField() const { return field_; }
    QToolButton* clearButton() const { return clear_; }
    DesktopRefreshButton* refreshButton() const { return refresh_; }
    void setHint(const QString& hint);

    // The search field's text changed by typing.
    void onTyped(const QString& text);
    // The clear button.
    void clearAndSearch();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void followController();
    void restyle();

    QPointer<TextEditingController> controller_;
    std::function<void()> onFilter_;
    std::unique_ptr<ActionDelay> delay_;
    QWidget* box_ = nullptr;
    QLabel* searchGlyph_ = nullptr;
    QLineEdit* field_ = nullptr;
    QToolButton* clear_ = nullptr;
    DesktopRefreshButton* refresh_ = nullptr;
    bool restyling_ = false;
};
