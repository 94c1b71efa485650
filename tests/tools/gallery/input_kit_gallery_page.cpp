#include "input_kit_gallery_page.h"

#include "res/theme/quorvix_colors_x.h"
#include "ui/base/buttons/tx_button.h"
#include "ui/base/buttons/tx_icon_button.h"
#include "ui/base/desktop/desktop_rounded_card.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/base/input/field_glyphs.h"
#include "ui/base/input/masked_text_input_formatter.h"
#include "ui/base/input/text_editing_controller.h"
#include "ui/base/input/tx_dropdown_widget.h"
#include "ui/base/input/tx_text_field.h"
#include "ui/base/list/filter_widget.h"
#include "ui/base/list/ios_side_safe_area.h"
#include "ui/base/list/on_init_widget.h"
#include "ui/base/list/on_init_widget_no_hide_key_board.h"
#include "ui/base/list/list_item_divider.h"
#include "ui/base/list/list_item_leading.h"
#include "ui/base/list/list_item_metrics.h"
#include "ui/base/list/loading_full_page_widget.h"
#include "ui/base/list/opacity_custom_widget.h"
#include "ui/base/list/shimmer_loading_list.h"
#include "ui/base/notices/app_toast.h"
#include "ui/base/notices/show_snack_bar.h"
#include "ui/base/text/tx_text.h"
#include "ui/base/text/tx_text_highlight.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

TXText* caption(const QString& text)
{
    TXText::Style style;
    style.size = 12;
    style.maxLines = 1;
    return new TXText(text, style);
}

QWidget* row(std::initializer_list<QWidget*> widgets)
{
    auto* w = new QWidget();
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(10);
    for (QWidget* x : widgets) l->addWidget(x, 0, Qt::AlignVCenter);
    l->addStretch(1);
    return w;
}

// A small square in the primary colour behind a white icon button.
QWidget* primarySquare(QWidget* child)
{
    auto* square = new DesktopRoundedCard(10, [](const QWidget* card) { return QuorvixColorsX::colors(card).primary; });
    square->setFixedSize(40, 40);
    auto* l = new QGridLayout(square);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(child, 0, 0, Qt::AlignCenter);
    return square;
}

// A box with a fixed size that other layers are laid over.
QWidget* box(int w, int h)
{
    auto* b = new QWidget();
    b->setFixedSize(w, h);
    auto* l = new QVBoxLayout(b);
    l->addWidget(caption(QStringLiteral("page content under the layer")));
    return b;
}

QWidget* listRow(const QString& name, const QString& search, bool pulse)
{
    auto* w = new QWidget();
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(14, 6, 14, 0);
    l->setSpacing(11);
    auto* icon = new QLabel();
    icon->setPixmap(FieldGlyphs::search(QColor(0x1D4ED8), 18).pixmap(18, 18));
    QWidget* leading = pulse ? static_cast<QWidget*>(new OpacityCustomWidget(icon)) : icon;
    l->addWidget(new ListItemLeading(leading));
    l->addWidget(new TXTextHighlight(name, search, std::nullopt, 13, 600), 1);
    auto* column = new QWidget();
    auto* cl = new QVBoxLayout(column);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    cl->addWidget(w);
    cl->addWidget(new ListItemDivider());
    return column;
}

} // namespace

InputKitGalleryPage::InputKitGalleryPage(QWidget* parent) : QWidget(parent)
{
    auto* split = new QHBoxLayout(this);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);
    // The start-up hook (with the drag that ends editing) and the side area
    // wrap the bodies as the screens wrap theirs.
    split->addWidget(new IosSideSafeArea(DesktopUI::framed(new OnInitWidget(buildLeft(), [](QWidget*) {}))), 3);
    split->addWidget(DesktopUI::framed(new OnInitWidgetNoHideKeyBoard(buildRight(), [](QWidget*) {})), 2);
    connecting_.add(QMap<QString, QString>{{QStringLiteral("phone"), QStringLiteral("+15551234567")},
                                           {QStringLiteral("domainCallerId"), QStringLiteral("(555) 010-2000")}});
}

QWidget* InputKitGalleryPage::buildLeft()
{
    auto* scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget();
    body->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(20, 16, 20, 16);
    l->setSpacing(10);

    TXText::Style bold;
    bold.bold = true;
    TXText::Style tabular;
    tabular.tabularFigures = true;
    TXText::Style elided;
    elided.maxLines = 1;
    auto* elidedText = new TXText(QStringLiteral("A very long name that is cut with an ellipsis at the end"), elided);
    elidedText->setFixedWidth(220);
    l->addWidget(caption(QStringLiteral("TXText: regular, bold, tabular figures, one line with ellipsis")));
    l->addWidget(row({new TXText(QStringLiteral("Regular 13")), new TXText(QStringLiteral("Bold"), bold),
                      new TXText(QStringLiteral("$1,111.11 / $8,888.88"), tabular), elidedText}));

    l->addWidget(caption(QStringLiteral("TXButton: primary with glow, disabled, other colours; TXIconButton")));
    l->addWidget(row({new TXButton([] {}, QStringLiteral("SEND FAX")), new TXButton({}, QStringLiteral("Disabled")),
                      new TXButton([] {}, QStringLiteral("Cancel"), QColor(0x1D4ED8), QColor(Qt::white)),
                      primarySquare(new TXIconButton(FieldGlyphs::search(Qt::black, 20), [] {}))}));

    auto* form = new QWidget();
    auto* fl = new QGridLayout(form);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setHorizontalSpacing(12);
    fl->setVerticalSpacing(8);
    auto* name = new TextEditingController(QStringLiteral("Ana López"), this);
    auto* email = new TextEditingController(QStringLiteral("ana@"), this);
    auto* password = new TextEditingController(QStringLiteral("secret"), this);
    auto* phone = new TextEditingController(this);
    auto* code = new TextEditingController(QStringLiteral("12"), this);
    auto* notes = new TextEditingController(QStringLiteral("Two lines\nof notes"), this);
    TXTextField::Options emailOptions;
    emailOptions.inputType = TXTextField::InputType::emailAddress;
    emailOptions.validator = TXValidator::email();
    TXTextField::Options passwordOptions;
    passwordOptions.isPasswordField = true;
    passwordOptions.validator = TXValidator::password();
    TXTextField::Options phoneOptions;
    phoneOptions.hint = QStringLiteral("000-000-0000");
    phoneOptions.inputType = TXTextField::InputType::phone;
    phoneOptions.inputFormatter = {std::make_shared<MaskedTextInputFormatter>(QStringLiteral("000-000-0000"), QStringLiteral("-"))};
    phoneOptions.validator = TXValidator::requiredPhone();
    phoneOptions.prefixIcon = FieldGlyphs::search(QColor(0x8B93A6), 20);
    TXTextField::Options codeOptions;
    codeOptions.maxLength = 6;
    codeOptions.inputType = TXTextField::InputType::number;
    TXTextField::Options notesOptions;
    notesOptions.maxLines = 2;
    auto* emailField = new TXTextField(email, QStringLiteral("Email"), emailOptions);
    auto* phoneField = new TXTextField(phone, QStringLiteral("Phone number"), phoneOptions);
    fl->addWidget(new TXTextField(name, QStringLiteral("First Name")), 0, 0);
    fl->addWidget(emailField, 0, 1);
    fl->addWidget(new TXTextField(password, QStringLiteral("Password"), passwordOptions), 1, 0);
    fl->addWidget(phoneField, 1, 1);
    fl->addWidget(new TXTextField(code, QStringLiteral("Code"), codeOptions), 2, 0);
    fl->addWidget(new TXTextField(notes, QStringLiteral("Notes"), notesOptions), 2, 1);
    auto* dropdown = new TXDropdownWidget(
        QStringLiteral("From"),
        {{QStringLiteral("+15550001"), QStringLiteral("(555) 000-0001 Main")}, {QStringLiteral("+15550002"), QStringLiteral("(555) 000-0002 Support")}},
        [](const QString&) {}, QStringLiteral("+15550001"), 400, 14, TXValidator::requiredDropdown(QString()));
    auto* emptyDropdown = new TXDropdownWidget(QStringLiteral("To"), {{QStringLiteral("a"), QStringLiteral("Sales")}},
                                               [](const QString&) {}, std::nullopt, 400, 14,
                                               TXValidator::requiredDropdown(QString()));
    fl->addWidget(dropdown, 3, 0);
    fl->addWidget(emptyDropdown, 3, 1);
    validate_ = [emailField, phoneField, emptyDropdown] {
        emailField->validate();
        phoneField->validate();
        emptyDropdown->validate();
    };
    l->addWidget(caption(QStringLiteral("TXTextField and TXDropdownWidget (validated: errors in red)")));
    l->addWidget(form);

    l->addWidget(caption(QStringLiteral("Notices")));
    l->addWidget(row({new TXButton([this] { showSampleToast(0); }, QStringLiteral("Toast top")),
                      new TXButton([this] { showSampleToast(1); }, QStringLiteral("Toast centre")),
                      new TXButton([this] { showSampleToast(2); }, QStringLiteral("Toast bottom")),
                      new TXButton([this] { showSampleSnackBar(); }, QStringLiteral("Snackbar"))}));
    l->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

QWidget* InputKitGalleryPage::buildRight()
{
    auto* body = new QWidget();
    auto* l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 12);
    l->setSpacing(6);
    auto* search = new TextEditingController(QStringLiteral("ana"), this);
    l->addWidget(new FilterWidget(search, [] {}, QStringLiteral("Search..."), [] { return QFuture<void>(); }));
    l->addWidget(listRow(QStringLiteral("Ana Banana"), QStringLiteral("ana"), false));
    l->addWidget(listRow(QStringLiteral("(555) 123-4567"), QStringLiteral("123"), false));
    l->addWidget(listRow(QStringLiteral("Fax sending (pulsing)"), QString(), true));

    auto* shimmer = new ShimmerLoadingList(loading_, 0);
    shimmer->setFixedHeight(170);
    l->addWidget(shimmer);

    auto* layers = new QWidget();
    auto* ll = new QHBoxLayout(layers);
    ll->setContentsMargins(12, 0, 12, 0);
    auto* loadingBox = box(150, 320);
    new LoadingFullPageWidget(loading_, loadingBox, QStringLiteral("Saving..."));
    auto* connectingBox = box(320, 320);
    new ConnectingWidget(connecting_, connectingBox);
    ll->addWidget(loadingBox);
    ll->addWidget(connectingBox);
    ll->addStretch(1);
    l->addWidget(layers);
    l->addStretch(1);
    return body;
}

void InputKitGalleryPage::validateForm()
{
    if (validate_) validate_();
}

void InputKitGalleryPage::showSampleToast(int gravity)
{
    AppToast::Options options;
    options.gravity = static_cast<ToastView::Gravity>(gravity);
    options.toastLength = AppToast::Length::longLength;
    AppToast::showToast(QStringLiteral("Phone number copied"), options);
}

void InputKitGalleryPage::showSampleSnackBar()
{
    showSnackBar(QStringLiteral("An error occurred while attempting to connect to the server."), this);
}

void InputKitGalleryPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DesktopUI::sectionBackground(this));
}
