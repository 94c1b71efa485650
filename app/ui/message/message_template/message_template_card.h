#pragma once

#include "domain/models/message_template_model.h"

#include <QWidget>

#include <functional>

// One template of the picker: a rounded card with the title in bold and the
// text under it, faded out at the end when it runs over its lines. A
// template that fits the length limit is on the primary tint in the main
// text colour; one that does not on the error colour at 20 % in the disabled
// text colour.
class MessageTemplateCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 10;
    static constexpr int kPadding = 14;
    static constexpr int kTitleGap = 5;
    static constexpr int kMaxTextLines = 4;

    MessageTemplateCard(const MessageTemplateModel& model, std::function<void()> onTap, QWidget* parent = nullptr);

    const MessageTemplateModel& model() const { return model_; }
    QColor backgroundColor() const;
    QColor titleColor() const;
    QColor textColor() const;
    // Whether the text runs over the lines it is given at the card's width.
    bool textOverflows() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct TextLines {
        QList<QString> lines;
        bool overflow = false;
    };
    TextLines textLines(int width) const;
    QString titleLine(int width) const;
    int lineHeight() const;

    MessageTemplateModel model_;
    std::function<void()> onTap_;
};
