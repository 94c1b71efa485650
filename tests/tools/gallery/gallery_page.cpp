#include "gallery_page.h"

#include "res/theme/animated_app_theme.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/desktop/desktop_action_button.h"
#include "ui/base/desktop/desktop_back_button.h"
#include "ui/base/desktop/desktop_card.h"
#include "ui/base/desktop/desktop_content_card.h"
#include "ui/base/desktop/desktop_filter_menu_button.h"
#include "ui/base/desktop/desktop_format.h"
#include "ui/base/desktop/desktop_glyph.h"
#include "ui/base/desktop/desktop_glyph_view.h"
#include "ui/base/desktop/desktop_hairline.h"
#include "ui/base/desktop/desktop_hover.h"
#include "ui/base/desktop/desktop_pane_divider.h"
#include "ui/base/desktop/desktop_primary_action.h"
#include "ui/base/desktop/desktop_recording_button.h"
#include "ui/base/desktop/desktop_refresh_button.h"
#include "ui/base/desktop/desktop_row_action.h"
#include "ui/base/desktop/desktop_segmented_control.h"
#include "ui/base/desktop/desktop_text.h"
#include "ui/base/desktop/desktop_title_bar_inset.h"
#include "ui/base/desktop/desktop_toolbar.h"
#include "ui/base/desktop/desktop_toolbar_button.h"
#include "ui/base/desktop/desktop_ui.h"
#include "ui/common/navigation/desktop_bottom_sheet_view.h"
#include "ui/common/navigation/desktop_wide_sheet.h"
#include "ui/common/navigation/navigation_utils.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPromise>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QWidget* text(const QString& t, DesktopText::StyleFn style)
{
    return new DesktopText(t, std::move(style));
}

DesktopText::StyleFn secondaryStyle()
{
    return [](const QWidget* w) { return DesktopUI::secondary(w); };
}

DesktopText::StyleFn bodyStyle(int weight = 400)
{
    return [weight](const QWidget* w) { return DesktopUI::body(w, std::nullopt, weight); };
}

QWidget* row(std::initializer_list<QWidget*> widgets)
{
    auto* w = new QWidget();
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    for (QWidget* x : widgets) l->addWidget(x, 0, Qt::AlignVCenter);
    l->addStretch(1);
    return w;
}

// A circle with initials in the avatar colours.
class Avatar : public QWidget {
public:
    Avatar() { setFixedSize(36, 36); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(DesktopUI::avatarBackground(this));
        p.drawEllipse(rect());
        p.setPen(DesktopUI::avatarForeground(this));
        p.setFont(DesktopUI::font(13, 600));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("AL"));
    }
};

// A page for the sheets: a header with the back button and a form.
class SheetPage : public QWidget {
public:
    explicit SheetPage(const QString& title)
    {
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 16);
        auto* header = new QWidget();
        auto* hl = new QHBoxLayout(header);
        hl->setContentsMargins(8, 8, 16, 8);
        hl->addWidget(new DesktopBackButton());
        hl->addWidget(text(title, [](const QWidget* w) { return DesktopUI::title(w); }), 1);
        l->addWidget(header);
        auto* form = new QWidget();
        auto* fl = new QVBoxLayout(form);
        fl->setContentsMargins(24, 8, 24, 0);
        fl->setSpacing(10);
        fl->addWidget(text(QStringLiteral("First name"), secondaryStyle()));
        auto* field = new QLineEdit(QStringLiteral("Ada"));
        fl->addWidget(field);
        fl->addWidget(text(QStringLiteral("Press Escape or Cancel to close this sheet."), bodyStyle()));
        fl->addStretch(1);
        fl->addWidget(row({new DesktopActionButton(DesktopGlyph::check(), QStringLiteral("Save"),
                                                   [this] { NavigationUtils::pop(this, QStringLiteral("saved")); },
                                                   true)}));
        l->addWidget(form, 1);
    }
};

class WideSheetPage : public SheetPage, public DesktopWideSheet {
public:
    using SheetPage::SheetPage;
};

// What the bottom popup shows: a small player-like card.
QWidget* bottomContent()
{
    auto* card = new QWidget();
    auto* l = new QVBoxLayout(card);
    l->setContentsMargins(20, 20, 20, 20);
    l->addWidget(text(QStringLiteral("Voice message"), [](const QWidget* w) { return DesktopUI::title(w); }));
    l->addWidget(text(QStringLiteral("0:12 / 0:48"), secondaryStyle()));
    auto* closeButton = new DesktopActionButton(DesktopGlyph::close(), QStringLiteral("Close"), {}, false);
    closeButton->setAction([closeButton] { NavigationUtils::pop(closeButton); });
    l->addWidget(row({new DesktopRecordingButton(WebMenuIcon::play, QStringLiteral("Play"), [] {}),
                      new DesktopRecordingButton(WebMenuIcon::download, QStringLiteral("Download"), [] {}),
                      closeButton}));
    return card;
}

}  // namespace

GalleryPage::GalleryPage(QWidget* parent) : QWidget(parent)
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);

    auto* inset = new DesktopTitleBarInset();
    auto* il = new QHBoxLayout(inset);
    il->setContentsMargins(16, 0, 16, 0);
    il->addWidget(text(QStringLiteral("DesktopTitleBarInset: drag here to move the window, double-click to maximise"),
                       secondaryStyle()));
    l->addWidget(inset);

    filter_ = DesktopFilterMenuButton::create<QString>(
        {{QStringLiteral("ALL"), QStringLiteral("All")},
         {QStringLiteral("SMS"), QStringLiteral("sms")},
         {QStringLiteral("WHATSAPP"), QStringLiteral("WHATSAPP")},
         {QStringLiteral("FACEBOOK"), QStringLiteral("facebook")}},
        QStringLiteral("WHATSAPP"), QStringLiteral("ALL"), [this](const QString& v) { filter_->setSelected(v); });
    auto* refresh = new DesktopRefreshButton([] {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        QTimer::singleShot(1500, [promise] { promise->finish(); });
        return promise->future();
    });
    l->addWidget(new DesktopToolbar(
        QStringLiteral("Calls"),
        {new DesktopPrimaryAction(DesktopGlyph::add(), QStringLiteral("NEW CONTACT"), [] {}), filter_, refresh,
         new DesktopToolbarButton(DesktopGlyph::close(), QStringLiteral("Close"), [] {})},
        WebMenuIcon::calls));

    auto* tabs = new QTabBar();
    tabs->addTab(QStringLiteral("Recents"));
    tabs->addTab(QStringLiteral("Voicemail"));
    themeSwitch_ = new DesktopSegmentedControl({QStringLiteral("Light"), QStringLiteral("Dark")},
                                               AnimatedAppTheme::instance().mode() == ThemeMode::dark ? 1 : 0,
                                               [this](int i) {
                                                   themeSwitch_->setSelectedIndex(i);
                                                   AnimatedAppTheme::instance().setMode(
                                                       i == 1 ? ThemeMode::dark : ThemeMode::light);
                                               });
    l->addWidget(new DesktopToolbar(QStringLiteral("Conversations with a bottom bar"), {themeSwitch_},
                                    WebMenuIcon::conversations, tabs));

    l->addWidget(DesktopUI::framed(buildBody()), 1);
}

QWidget* GalleryPage::buildBody()
{
    auto* body = new QWidget();
    auto* split = new QHBoxLayout(body);
    split->setContentsMargins(0, 0, 0, 0);
    split->setSpacing(0);

    auto* left = new QWidget();
    auto* g = new QGridLayout(left);
    g->setContentsMargins(20, 16, 20, 16);
    g->setHorizontalSpacing(16);
    g->setVerticalSpacing(12);
    int r = 0;
    auto add = [&](const QString& name, QWidget* w) {
        g->addWidget(text(name, secondaryStyle()), r, 0);
        g->addWidget(w, r, 1);
        ++r;
    };
    add(QStringLiteral("Text styles"), row({text(QStringLiteral("Title"), [](const QWidget* w) { return DesktopUI::title(w); }),
                                            text(QStringLiteral("Body"), bodyStyle()),
                                            text(QStringLiteral("Body 500"), bodyStyle(500)),
                                            text(QStringLiteral("Secondary"), secondaryStyle()), new Avatar()}));
    add(QStringLiteral("Row actions"),
        row({new DesktopRowAction(DesktopGlyph::call(), QStringLiteral("Call"), [] {}),
             new DesktopRowAction(WebMenuIcon::conversations, QStringLiteral("Message"), [] {}),
             new DesktopRowAction(DesktopGlyph::edit(), QStringLiteral("Edit"), [] {}),
             new DesktopRowAction(DesktopGlyph::remove(), QStringLiteral("Delete (disabled)"), {})}));
    add(QStringLiteral("Recording buttons"),
        row({new DesktopRecordingButton(WebMenuIcon::play, QStringLiteral("Play"), [] {}),
             new DesktopRecordingButton(WebMenuIcon::download, QStringLiteral("Download"), [] {})}));
    add(QStringLiteral("Action buttons"),
        row({new DesktopActionButton(DesktopGlyph::message(), QStringLiteral("Filled"), [] {}, true),
             new DesktopActionButton(DesktopGlyph::message(), QStringLiteral("Filled, no action"), {}, true),
             new DesktopActionButton(DesktopGlyph::edit(), QStringLiteral("Outlined"), [] {}, false),
             new DesktopActionButton(DesktopGlyph::edit(), QStringLiteral("Outlined, no action"), {}, false)}));
    add(QStringLiteral("Primary actions"),
        row({new DesktopPrimaryAction(DesktopGlyph::add(), QStringLiteral("NEW FAX"), [] {}),
             new DesktopPrimaryAction(DesktopGlyph::add(), QStringLiteral("Disabled"), {})}));
    auto* segmented = new DesktopSegmentedControl(
        {QStringLiteral("All"), QStringLiteral("Unread"), QStringLiteral("Pinned")}, 1, nullptr);
    add(QStringLiteral("Segmented control"), row({segmented}));
    auto* neutral = DesktopFilterMenuButton::create<int>({{0, QStringLiteral("All")}, {1, QStringLiteral("Instagram")}},
                                                         0, 0, [](const int&) {});
    // The promise lives as long as the button's action, so its future never
    // ends and the button stays busy.
    auto promise = std::make_shared<QPromise<void>>();
    auto* busy = new DesktopRefreshButton([promise] {
        promise->start();
        return promise->future();
    });
    busy->run();
    add(QStringLiteral("Filter and refresh"),
        row({neutral, new DesktopRefreshButton([] { return QFuture<void>(); }), busy,
             text(QStringLiteral("neutral filter, idle refresh, busy refresh"), secondaryStyle())}));
    add(QStringLiteral("Hover"), row({new DesktopHover([](QWidget*, bool hovered) {
            auto* w = new DesktopActionButton(DesktopGlyph::person(),
                                              hovered ? QStringLiteral("Hovered") : QStringLiteral("Point at me"),
                                              [] {}, hovered);
            return w;
        })}));
    auto* card = new DesktopCard();
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(16, 12, 16, 12);
    auto* cardTitle = new QHBoxLayout();
    cardTitle->setSpacing(8);
    cardTitle->addWidget(new DesktopGlyphView(DesktopGlyph::call(), 18, &QuorvixColors::primary, card));
    cardTitle->addWidget(text(QStringLiteral("A card with a glyph"), bodyStyle(600)), 1);
    cardColumn->addLayout(cardTitle);
    cardColumn->addWidget(new DesktopHairline(1, card));
    cardColumn->addWidget(text(QStringLiteral("under a hairline"), secondaryStyle()));
    card->setFixedWidth(260);
    add(QStringLiteral("Card, glyph, hairline"), row({card}));
    add(QStringLiteral("Back buttons"),
        row({new DesktopBackButton(), new DesktopBackButton(DesktopBackButton::Kind::Close)}));

    const QDateTime now = QDateTime::currentDateTime();
    QStringList dates;
    for (int days : {0, 1, 3, 10, 400}) dates << desktopRelativeDate(this, now.addDays(-days));
    add(QStringLiteral("Date labels"), text(dates.join(QStringLiteral("  ·  ")), bodyStyle()));
    add(QStringLiteral("Message times"),
        text(desktopMessageTime(this, now) + QStringLiteral("  ·  ") + desktopMessageTime(this, now.addDays(-2)) +
                 QStringLiteral("  ·  ") + desktopMessageTime(this, now.addDays(-400)),
             bodyStyle()));
    add(QStringLiteral("Sheets"),
        row({new DesktopActionButton(DesktopGlyph::add(), QStringLiteral("Open sheet"), [this] { openSheet(false); },
                                     false),
             new DesktopActionButton(DesktopGlyph::add(), QStringLiteral("Open wide sheet"),
                                     [this] { openSheet(true); }, false),
             new DesktopActionButton(DesktopGlyph::add(), QStringLiteral("Bottom popup"), [this] { openBottomPopup(); },
                                     false)}));
    g->setRowStretch(r, 1);
    g->setColumnStretch(1, 1);

    auto* right = new QWidget();
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(16, 16, 16, 16);
    rl->addWidget(text(QStringLiteral("Second pane"), bodyStyle(600)));
    rl->addWidget(text(QStringLiteral("DesktopPaneDivider on the left"), secondaryStyle()));
    rl->addStretch(1);
    right->setFixedWidth(240);

    split->addWidget(left, 1);
    split->addWidget(new DesktopPaneDivider());
    split->addWidget(right);
    return body;
}

void GalleryPage::openSheet(bool wide)
{
    QWidget* page = wide ? static_cast<QWidget*>(new WideSheetPage(QStringLiteral("Wide sheet (780)")))
                         : new SheetPage(QStringLiteral("Contact (540)"));
    NavigationUtils::push(this, page);
}

void GalleryPage::openBottomPopup()
{
    showQModalBottomSheet2(this, [] { return bottomContent(); },
                           std::function<QColor()>([this] { return QuorvixColorsX::colors(this).cardBackground; }));
}

void GalleryPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), DesktopUI::sectionBackground(this));
}
