#pragma once

#include "domain/models/fax_configuration.h"
#include "ui/base/bloc/state_with_bloc.h"
#include "ui/fax/edit_fax_configuration_bloc.h"
#include "utils/rx/subscription.h"

#include <QWidget>

class LoadingFullPageWidget;
class TextEditingController;
class TXButton;
class TXText;
class TXTextField;

// The edit form of a fax line: its caller-ID name (required, at most 40
// characters) and e-mail address (required, an address). Opened as a sheet;
// closes with true once the service saved the line, with false when Save
// was pressed without a change, and without a value when dismissed. The
// line shown in the list is not touched here: the list is reloaded after a
// save.
class EditFaxConfigurationPage : public QWidget, public StateWithBloC<EditFaxConfigurationBloC> {
    Q_OBJECT
public:
    static constexpr int kNameMaxLength = 40;

    explicit EditFaxConfigurationPage(FaxConfiguration configuration, QWidget* parent = nullptr);
    ~EditFaxConfigurationPage() override;

    TXTextField* nameField() const { return nameField_; }
    TXTextField* emailField() const { return emailField_; }
    TextEditingController* nameText() const { return name_; }
    TextEditingController* emailText() const { return email_; }
    TXButton* saveButton() const { return save_; }
    // Save: validate, close with false when nothing changed, else send.
    void save();

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retext();

    FaxConfiguration configuration_;
    QString startName_;
    QString startEmail_;
    TextEditingController* name_ = nullptr;
    TextEditingController* email_ = nullptr;
    TXText* title_ = nullptr;
    TXTextField* nameField_ = nullptr;
    TXTextField* emailField_ = nullptr;
    TXButton* save_ = nullptr;
    LoadingFullPageWidget* saving_ = nullptr;
    Subscription savedSub_;
    Subscription errorSub_;
};
