#pragma once

#include "ui/call/softphone/softphone_colors.h"

#include <QWidget>

class QVBoxLayout;

// The frame of every softphone card and of the dialer: corners of radius
// 14, a thin outline (the border colour unless told) over a fill (the card
// background unless told). Its content goes in layout().
class SoftphoneCardFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 14;
    static constexpr int kPadding = 14;

    explicit SoftphoneCardFrame(QWidget* parent = nullptr);
    SoftphoneCardFrame(SoftphoneColor outline, SoftphoneColor fill, QWidget* parent = nullptr);

    QVBoxLayout* content() const { return content_; }
    QColor outlineColor() const;
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SoftphoneColor outline_;
    SoftphoneColor fill_;
    QVBoxLayout* content_;
};
