#pragma once

#include "ui/base/list/parent_filling_layer.h"
#include "utils/rx/behavior_subject.h"
#include "utils/rx/subscription.h"

#include <QMap>
#include <QString>

#include <optional>

class QLabel;
class QMovie;
class TXText;

// The card shown over a page while a cellular call is being requested:
// "Calling from..." and the caller id the call goes out with. Shows nothing
// while its stream carries nothing.
class ConnectingWidget : public ParentFillingLayer {
    Q_OBJECT
public:
    using Details = std::optional<QMap<QString, QString>>;

    ConnectingWidget(BehaviorSubject<Details>& connecting, QWidget* parent);

    QString headingText() const;
    QString callerIdText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void show(const Details& details);

    QWidget* card_;
    QLabel* animation_;
    QMovie* movie_;
    TXText* heading_;
    TXText* callerId_;
    Subscription subscription_;
};
