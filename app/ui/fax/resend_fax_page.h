#pragma once

#include "domain/models/fax_model.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/fax/fax_form_parts.h"
#include "ui/fax/resend_fax_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class LoadingFullPageWidget;
class TextEditingController;
class TXButton;
class TXText;
class TXTextField;

// Sends a sent fax again, to the same or another US number: only the
// number can change. Shows the fax's recipient name and notes and opens its
// document. Opened as a sheet; closes with the destination once the service
// accepted the resend, without a value when dismissed.
class ResendFaxPage : public QWidget, public StateWithBloC<ResendFaxBloC> {
    Q_OBJECT
public:
    explicit ResendFaxPage(FaxModel fax, QWidget* parent = nullptr);
    ~ResendFaxPage() override;

    ResendFaxBloC& controller() const { return *bloc; }
    TXTextField* recipientField() const { return recipientBlock_.field; }
    TextEditingController* recipientText() const { return recipientText_; }
    TXButton* sendButton() const { return send_; }
    TXButton* viewPdfButton() const { return viewPdf_; }

    void sendPressed();
    void viewPdf();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();

    FaxModel fax_;
    TextEditingController* recipientText_ = nullptr;
    TXText* title_ = nullptr;
    TXText* fromLabel_ = nullptr;
    FaxFormParts::RecipientBlock recipientBlock_;
    TXButton* viewPdf_ = nullptr;
    TXButton* send_ = nullptr;
    LoadingFullPageWidget* sending_ = nullptr;
    Subscription sentSub_;
    Subscription pathSub_;
    Subscription errorSub_;
};
