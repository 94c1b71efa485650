#pragma once

#include <QWidget>

class QPushButton;

// Help for computers whose maker stops applications in the background: three
// steps and a button for the maker's auto-start settings. Offered only where
// such settings exist (never on this desktop).
class BackgroundCallsSettingsPage : public QWidget {
    Q_OBJECT
public:
    explicit BackgroundCallsSettingsPage(QWidget* parent = nullptr);

    QPushButton* openSettingsButton() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* button_ = nullptr;
};
