#pragma once

#include "ui/base/text/text_highlight_span.h"

#include <QColor>
#include <QWidget>

#include <optional>
#include <vector>

// A one-line name in a list with the part that matches the search text
// marked in the warning colour; ellipsis when too long.
class TXTextHighlight : public QWidget {
    Q_OBJECT
public:
    TXTextHighlight(const QString& name, const QString& search, std::optional<QColor> color = std::nullopt,
                    qreal size = 13, int weight = 500, int maxLines = 1, QWidget* parent = nullptr);

    void setSearch(const QString& search);
    const std::vector<TextHighlightSpan>& spans() const { return spans_; }
    QColor unmarkedColor() const;
    QColor markedColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont spanFont() const;

    QString name_;
    std::optional<QColor> color_;
    qreal size_;
    int weight_;
    int maxLines_;
    std::vector<TextHighlightSpan> spans_;
};
