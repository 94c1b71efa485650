#pragma once

#include <QWidget>

#include <functional>

class QTimer;
class SettingsTapRow;
class TextEditingController;
class TXButton;
class TXText;
class TXTextField;

// The popup that asks for the number calls are forwarded to: the masked US
// number field ("+1" before it), a note and Save. The field's text lives in
// the page's controller; each time the popup is built it shows the row's
// current forwarding number. A long press on the field pastes the
// clipboard when it holds a US number. Save hands the field's text on only
// when the number is valid; the opener closes the popup once it is stored.
class ForwardingNumberSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 600;
    static constexpr int kHeight = 260;

    ForwardingNumberSheet(TextEditingController* number, const QString& currentNumber,
                          std::function<void(const QString&)> onSave, QWidget* parent = nullptr);

    TXTextField* field() const { return field_; }
    TXButton* saveButton() const { return save_; }
    SettingsTapRow* closeButton() const { return close_; }

    // The long press: the clipboard's text replaces the field's when it is
    // a US number (as it is, not masked), else a red toast says it is not.
    void pasteFromClipboard();
    // Save: true (and the number handed on) when the number was valid.
    bool save();
    // While `notice` (a snackbar along the window's bottom) is shown, the
    // popup grows under Save by its height, so that Save and the note stay
    // above it.
    void keepAbove(QWidget* notice);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();

    TextEditingController* number_;
    std::function<void(const QString&)> onSave_;
    SettingsTapRow* close_ = nullptr;
    TXTextField* field_ = nullptr;
    TXText* info_ = nullptr;
    TXButton* save_ = nullptr;
    QTimer* longPress_ = nullptr;
    int bottomMargin_ = 0;
};
