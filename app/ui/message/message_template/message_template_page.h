#pragma once

#include "domain/models/message_template_model.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/message/message_template/message_template_bloc.h"
#include "utils/rx/subscription.h"

#include <QList>
#include <QWidget>

class LoadingFullPageWidget;
class MessageTemplateCard;
class QScrollArea;
class QVBoxLayout;
class TXText;

// The template picker opened from a conversation's composer (as a sheet).
// It lists the domain's templates and closes with the chosen
// MessageTemplateModel; a template over the length limit is tinted red and
// can't be chosen. Closed another way it gives nothing.
class MessageTemplatePage : public QWidget, public StateWithBloC<MessageTemplateBloc> {
    Q_OBJECT
public:
    static constexpr qreal kTitleSize = 18;
    static constexpr qreal kMinTitleSize = 14;

    explicit MessageTemplatePage(QWidget* parent = nullptr);
    ~MessageTemplatePage() override;

    QList<MessageTemplateCard*> cards() const { return cards_; }
    TXText* title() const { return title_; }
    LoadingFullPageWidget* loadingLayer() const { return loading_; }

    // A tap on the card of `model`.
    void choose(const MessageTemplateModel& model);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitTitle();
    void showTemplates(const QList<MessageTemplateModel>& templates);

    TXText* title_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    LoadingFullPageWidget* loading_ = nullptr;
    QList<MessageTemplateCard*> cards_;
    Subscription templates_;
    Subscription errors_;
};
