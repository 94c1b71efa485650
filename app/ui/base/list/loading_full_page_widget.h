#pragma once

#include "ui/base/list/parent_filling_layer.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/subscription.h"

#include <QColor>

#include <optional>

class TXText;

// The full-page loading layer laid over its parent while its stream says
// true: a tint (primary at 10 % unless told) with a spinner and an optional
// text. Shows nothing while false or before the first value.
class LoadingFullPageWidget : public ParentFillingLayer {
    Q_OBJECT
public:
    LoadingFullPageWidget(BehaviorSubject<bool>& loading, QWidget* parent, const QString& text = QString(),
                          std::optional<QColor> color = std::nullopt);

    // Whether the text line is shown under the spinner.
    bool showsText() const { return !text_.isEmpty(); }
    QString text() const { return text_; }
    // Replaces the text under the spinner (none: no text line).
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showText();

    QString text_;
    TXText* label_ = nullptr;
    std::optional<QColor> color_;
    Subscription subscription_;
};
