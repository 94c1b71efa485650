#include "ui/login/form_panel.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/text/tx_text.h"
#include "ui/login/login_icon_tile.h"
#include "ui/login/login_palette.h"
#include "ui/login/login_svg.h"

#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// A 1-high line in the idle border colour.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), LoginPalette::idleBorder());
    }
};

}  // namespace

FormPanel::FormPanel(QWidget* content, QWidget* parent)
    : DesktopWindowDragArea(parent), content_(content), year_(QDate::currentDate().year())
{
    setObjectName(QStringLiteral("FormPanel"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel paints its own background: what lies on it stays clear,
    // whatever the application's theme.
    scroll_->viewport()->setObjectName(QStringLiteral("formPanelViewport"));
    scroll_->setStyleSheet(QStringLiteral("QScrollArea, #formPanelViewport, #formPanelPage"
                                          " { background: transparent; border: none; }"));
    outer->addWidget(scroll_);

    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("formPanelPage"));
    auto* centring = new QHBoxLayout(page);
    centring->setContentsMargins(32, kDragStripHeight, 32, 24);
    auto* column = new QWidget(page);
    column->setMaximumWidth(kMaxContentWidth);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    centring->addWidget(column);
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addStretch(1);

    logoRow_ = new QWidget(column);
    auto* logoLayout = new QHBoxLayout(logoRow_);
    logoLayout->setContentsMargins(0, 0, 0, 28);
    logoLayout->setSpacing(10);
    logoLayout->addWidget(new LoginIconTile({36, 10, std::nullopt, std::nullopt, LoginSvg::kPhoneHandset, 18}, logoRow_));
    auto* logo = new QLabel(logoRow_);
    const QPixmap image(QStringLiteral(":/assets/images/quorvix.png"));
    logo->setPixmap(image);
    logo->setScaledContents(true);
    logo->setFixedSize(100, image.isNull() ? 25 : 100 * image.height() / image.width());
    logoLayout->addWidget(logo, 0, Qt::AlignVCenter);
    logoLayout->addStretch(1);
    logoRow_->hide();
    l->addWidget(logoRow_);

    l->addWidget(content_);
    l->addSpacing(16);
    l->addWidget(new Divider(column));
    l->addSpacing(16);
    TXText::Style footerStyle;
    footerStyle.size = 12;
    footerStyle.color = LoginPalette::icon();
    footerStyle.alignment = Qt::AlignCenter;
    footer_ = new TXText(QString(), footerStyle, column);
    l->addWidget(footer_);
    l->addStretch(1);
    scroll_->setWidget(page);
    retext();
}

void FormPanel::setCompact(bool compact)
{
    compact_ = compact;
    logoRow_->setVisible(compact);
}

QString FormPanel::footerText() const
{
    return footer_->text();
}

void FormPanel::retext()
{
    footer_->setText(CustomLocalizationsDelegate::stringsBase->loginProtectedBy() + QStringLiteral(" · ") +
                     QString::number(year_));
}

void FormPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), LoginPalette::panelBackground());
}

void FormPanel::changeEvent(QEvent* event)
{
    DesktopWindowDragArea::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}

bool FormPanel::inDragStrip(const QPointF& position) const
{
    return position.y() >= 0 && position.y() < kDragStripHeight;
}

// Presses the form leaves to its panel move the window only in the top strip.
void FormPanel::mousePressEvent(QMouseEvent* event)
{
    dragging_ = inDragStrip(event->position());
    if (dragging_) DesktopWindowDragArea::mousePressEvent(event);
    else event->ignore();
}

void FormPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_) DesktopWindowDragArea::mouseMoveEvent(event);
    else event->ignore();
}

void FormPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (inDragStrip(event->position())) DesktopWindowDragArea::mouseDoubleClickEvent(event);
    else event->ignore();
}
