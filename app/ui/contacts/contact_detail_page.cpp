#include "ui/contacts/contact_detail_page.h"

#include "access/access_manager.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_page_bar.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/kit_font.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/common/navigation/navigation_utils.h"
#include "ui/contacts/contact_glyphs.h"
#include "ui/contacts/sheet_title.h"
#include "ui/call_history/call_history_routes.h"
#include "ui/call_start/call_start_pages_impl.h"
#include "ui/common/desktop_launcher.h"
#include "ui/contacts/update_quorvix_contact_page.h"
#include "utils/app_utils.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

// The initials avatar: a circle of radius 60.
class InitialsAvatar : public QWidget {
public:
    explicit InitialsAvatar(QWidget* parent) : QWidget(parent) { setFixedSize(120, 120); }
    void setInitials(const QString& initials)
    {
        initials_ = initials;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DesktopUI::avatarBackground(this));
        p.drawEllipse(rect());
        p.setPen(DesktopUI::avatarForeground(this));
        p.setFont(KitFont::font(40, 700));
        p.drawText(rect(), Qt::AlignCenter, initials_);
    }

private:
    QString initials_;
};

// A row that runs an action when clicked.
class ClickableRow : public QWidget {
public:
    ClickableRow(std::function<void()> action, QWidget* parent) : QWidget(parent), action_(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_) action_();
    }

private:
    std::function<void()> action_;
};

QToolButton* iconButton(const QIcon& icon, int size, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(size, size));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

ContactDetailPage::ContactDetailPage(BaseContact contact, bool desktop, QWidget* parent)
    : QWidget(parent),
      StateWithBloC<ContactDetailBloC>("ContactDetailPage"),
      contact_(std::move(contact)),
      desktop_(desktop),
      pages_(std::make_unique<CallStartPagesImpl>(this))
{
    setObjectName(QStringLiteral("ContactDetailPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* bar = new DesktopPageBar(this);
    TXText::Style titleStyle;
    titleStyle.size = 18;
    titleStyle.weight = 700;
    titleStyle.alignment = Qt::AlignCenter;
    titleStyle.maxLines = 1;
    title_ = new TXText(QString(), titleStyle, bar);
    SheetTitle::place(bar, title_);
    outer->addWidget(bar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setObjectName(QStringLiteral("contactDetailViewport"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #contactDetailViewport, #contactDetailBody"
                                         " { background: transparent; border: none; }"));
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("contactDetailBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(14);

    auto* avatar = new InitialsAvatar(body);
    avatar_ = avatar;
    column->addWidget(avatar_, 0, Qt::AlignHCenter);

    emailRow_ = new ClickableRow([this] { openEmail(); }, body);
    auto* emailLayout = new QHBoxLayout(emailRow_);
    emailLayout->setContentsMargins(0, 0, 0, 0);
    emailLayout->setSpacing(10);
    emailLayout->addStretch(1);
    auto* mailIcon = new QLabel(emailRow_);
    mailIcon->setPixmap(ContactGlyphs::icon(ContactGlyphs::mail(), QuorvixColorsX::colors(this).textSecondary, 16)
                            .pixmap(16, 16));
    emailLayout->addWidget(mailIcon);
    TXText::Style emailStyle;
    emailStyle.size = 18;
    emailText_ = new TXText(QString(), emailStyle, emailRow_);
    emailLayout->addWidget(emailText_);
    emailLayout->addStretch(1);
    column->addWidget(emailRow_);

    auto* phoneBox = new QWidget(body);
    phones_ = new QVBoxLayout(phoneBox);
    phones_->setContentsMargins(0, 0, 0, 0);
    phones_->setSpacing(0);
    column->addWidget(phoneBox);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    // The floating edit button.
    edit_ = iconButton(ContactGlyphs::icon(DesktopGlyph::edit(), Qt::white, 22), 22, this);
    edit_->setFixedSize(56, 56);
    edit_->setAutoRaise(false);
    edit_->setToolTip(strings().edit());
    edit_->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 16px; background: %1; }")
                             .arg(QuorvixColorsX::colors(this).primary.name()));
    connect(edit_, &QToolButton::clicked, this, [this] { editAction(); });

    errors_ = bloc->errorMessageStream().listen([this](const std::optional<QString>& message) {
        if (message && !message->isEmpty()) showSnackBar(*message, this);
    });
    showContact();
}

ContactDetailPage::~ContactDetailPage() = default;

QList<QPair<QString, QString>> ContactDetailPage::visiblePhones(const BaseContact& contact)
{
    QList<QPair<QString, QString>> phones;
    if (const QuorvixContact* business = contact.contact()) {
        for (const PhoneNumber& phone : business->phones) {
            if (phone.phoneNumber.isEmpty()) continue;
            phones.append({phone.phoneLabel.value_or(QString()), phone.phoneNumber});
        }
    }
    return phones;
}

void ContactDetailPage::showContact()
{
    title_->setText(contact_.displayName());
    static_cast<InitialsAvatar*>(avatar_)->setInitials(contact_.fullInitials());
    const QuorvixContact* business = contact_.contact();
    const QString email = business ? business->contactEmail.value_or(QString()) : QString();
    emailText_->setText(email);
    emailRow_->setVisible(!email.isEmpty());

    while (QLayoutItem* item = phones_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    callButtons_.clear();
    messageButtons_.clear();
    phoneLabels_.clear();
    const QuorvixColors& colors = QuorvixColorsX::colors(this);
    const bool canCall = bloc->accessManager()->hasCallAccess();
    const bool canText = bloc->accessManager()->hasTextingAccess();
    for (const auto& [label, number] : visiblePhones(contact_)) {
        auto* item = new QWidget();
        auto* column = new QVBoxLayout(item);
        column->setContentsMargins(0, 0, 0, 10);
        column->setSpacing(5);
        if (!label.trimmed().isEmpty()) {
            TXText::Style labelStyle;
            labelStyle.size = 16;
            auto* labelText = new TXText(label.toUpper(), labelStyle, item);
            phoneLabels_.append(labelText);
            column->addWidget(labelText);
        }
        auto* row = new QHBoxLayout();
        row->setSpacing(4);
        TXText::Style numberStyle;
        numberStyle.size = 20;
        row->addWidget(new TXText(AppUtils::showPhoneNumberInFormat(number), numberStyle, item), 1);
        QToolButton* call = iconButton(ContactGlyphs::icon(DesktopGlyph::call(), colors.primary, 20), 20, item);
        call->setToolTip(strings().actionCall());
        call->setEnabled(canCall);
        connect(call, &QToolButton::clicked, this, [this, number] { callAction(number); });
        QToolButton* message =
            iconButton(ContactGlyphs::icon(DesktopGlyph::message(), colors.primary, 20), 20, item);
        message->setToolTip(strings().actionSendMessage());
        message->setEnabled(canText);
        connect(message, &QToolButton::clicked, this, [this, number] { messageAction(number); });
        row->addWidget(call);
        row->addWidget(message);
        column->addLayout(row);
        auto* line = new QFrame(item);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background: %1;").arg(colors.divider.name()));
        column->addWidget(line);
        callButtons_.append(call);
        messageButtons_.append(message);
        phones_->addWidget(item);
    }
}

void ContactDetailPage::callAction(const QString& number)
{
    // The contact's uuid is counted whenever it has one, even empty.
    bloc->callStarter().callAction(*pages_, number, contact_.id().value_or(QString()), contact_.displayName());
}

void ContactDetailPage::messageAction(const QString& number)
{
    CallHistoryRoutes::openConversation(this, {number, contact_.displayName(), contact_.id()});
}

void ContactDetailPage::editAction()
{
    const QuorvixContact* business = contact_.contact();
    if (!business) return;
    QPointer<ContactDetailPage> self(this);
    NavigationUtils::push(this, new UpdateQuorvixContactPage(*business), [self](const QVariant& result) {
        if (!self || !result.canConvert<QuorvixContact>()) return;
        self->contact_ = BaseContact(result.value<QuorvixContact>());
        self->edited_ = true;
        self->showContact();
    });
}

void ContactDetailPage::openEmail()
{
    const QuorvixContact* business = contact_.contact();
    const QString address = business ? business->contactEmail.value_or(QString()).trimmed() : QString();
    // Only an address that passes the e-mail rule becomes a link: anything
    // else could carry a query or other parts into the mail application.
    DesktopLauncher::openLink(this, DesktopLauncher::mailAddress(address));
}

void ContactDetailPage::closeEvent(QCloseEvent* event)
{
    // The sheet always closes with whether the contact was edited.
    if (desktop_ || closing_) {
        event->accept();
        return;
    }
    event->ignore();
    closing_ = true;
    QPointer<ContactDetailPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) NavigationUtils::pop(self, self->edited_);
    });
}

void ContactDetailPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeEditButton();
}

void ContactDetailPage::placeEditButton()
{
    edit_->move(width() - edit_->width() - 24, height() - edit_->height() - 24);
    edit_->raise();
}

void ContactDetailPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QuorvixColorsX::colors(this).pageBackground);
}
