#pragma once

#include <QPixmap>
#include <QWidget>

class TXButton;
class TXText;

// Tells the user that this version is no longer supported and blocks the
// application: opened as a sheet over the home shell, it cannot be closed
// (Escape, the back action and clicks beside it leave it in place). It has no
// controller.
class UpgradeVersionPage : public QWidget {
    Q_OBJECT
public:
    explicit UpgradeVersionPage(QWidget* parent = nullptr);

    TXButton* updateButton() const { return button_; }
    QString headline() const;
    QString text() const;

    // The update button's action. This build has no store or download page
    // to send the user to, so it does nothing.
    static void goToStore();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();

    QPixmap background_;
    TXText* headline_;
    TXText* text_;
    TXButton* button_;
};
