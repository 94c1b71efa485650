#include "ui/login/brand_panel.h"

#include "res/strings/custom_localizations_delegate.h"
#include "ui/base/text/tx_text.h"
#include "ui/login/blob.h"
#include "ui/login/login_icon_tile.h"
#include "ui/login/login_palette.h"
#include "ui/login/login_svg.h"
#include "ui/login/phone_wave.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kSubMaxWidth = 384;
// The clear space kept between the phone wave and any text or tile.
constexpr int kWaveClearance = 12;

// The part of a text that holds its lines (a text may be laid out wider).
QRect drawnArea(const TXText* text)
{
    const QFontMetrics metrics(text->textFont());
    int widest = 0;
    for (const QString& line : text->visibleLines(text->width())) widest = std::max(widest, metrics.horizontalAdvance(line));
    QRect area = text->geometry();
    area.setWidth(std::min(area.width(), widest));
    return area;
}

TXText* whiteText(qreal size, int weight, const QColor& color, QWidget* parent)
{
    TXText::Style style;
    style.size = size;
    style.weight = weight;
    style.color = color;
    auto* t = new TXText(QString(), style, parent);
    t->setAttribute(Qt::WA_TransparentForMouseEvents);
    return t;
}

}  // namespace

BrandPanel::BrandPanel(QWidget* parent) : DesktopWindowDragArea(parent)
{
    setObjectName(QStringLiteral("BrandPanel"));
    wave_ = new PhoneWave(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(48, 40, 48, 32);
    column->setSpacing(0);

    auto* logoRow = new QHBoxLayout();
    logoRow->setSpacing(12);
    logoRow->addWidget(new LoginIconTile({40, 10, LoginPalette::withAlpha(Qt::white, 20),
                                          LoginPalette::withAlpha(Qt::white, 30), LoginSvg::kPhoneHandset, 20},
                                         this));
    auto* logo = new QLabel(this);
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QPixmap image(QStringLiteral(":/assets/images/quorvix-logo-white.png"));
    logo->setPixmap(image.scaledToWidth(120 * 2, Qt::SmoothTransformation));
    logo->setScaledContents(true);
    logo->setFixedSize(120, image.isNull() ? 30 : 120 * image.height() / image.width());
    logoRow->addWidget(logo, 0, Qt::AlignVCenter);
    logoRow->addStretch(1);
    column->addLayout(logoRow);
    column->addStretch(1);

    title1_ = whiteText(36, 600, Qt::white, this);
    title2_ = whiteText(36, 600, LoginPalette::lilac(), this);
    sub_ = whiteText(16, 400, LoginPalette::withAlpha(Qt::white, 80), this);
    sub_->setMaximumWidth(kSubMaxWidth);
    column->addWidget(title1_);
    column->addWidget(title2_);
    column->addSpacing(16);
    column->addWidget(sub_);
    column->addSpacing(32);
    const QByteArray icons[] = {LoginSvg::kPhoneHandset, LoginSvg::kHeadset, LoginSvg::kLightningBolt,
                                LoginSvg::kShield, LoginSvg::kSignalArcs};
    for (const QByteArray& icon : icons) {
        auto* row = new QHBoxLayout();
        row->setSpacing(12);
        row->addWidget(new LoginIconTile({28, 8, LoginPalette::withAlpha(Qt::white, 15), std::nullopt, icon, 16}, this));
        auto* text = whiteText(14, 400, LoginPalette::withAlpha(Qt::white, 90), this);
        features_ << text;
        row->addWidget(text, 1);
        column->addLayout(row);
        column->addSpacing(14);
    }
    column->addStretch(1);
    retext();
}

void BrandPanel::retext()
{
    const auto* s = CustomLocalizationsDelegate::stringsBase;
    title1_->setText(s->loginBrandTitle1());
    title2_->setText(s->loginBrandTitle2());
    sub_->setText(s->loginBrandSub());
    const QString features[] = {s->loginFeatureVoice(), s->loginFeatureOmnichannel(), s->loginFeatureAi(),
                                s->loginFeatureSecurity(), s->loginFeatureAnalytics()};
    for (int i = 0; i < features_.size(); ++i) features_[i]->setText(features[i]);
    placeWave();
}

void BrandPanel::placeWave()
{
    if (layout()) layout()->activate();
    // What the wave must keep clear of: every text where it has lines, the
    // tiles and the logo.
    QList<QRect> areas;
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (child == wave_ || child->isHidden()) continue;
        const auto* text = qobject_cast<TXText*>(child);
        areas << (text ? drawnArea(text) : child->geometry());
    }
    // The centre first; else the free column right of the texts, then the
    // free bands above and below them; without room the wave stays hidden.
    const int headlineTop = title1_->geometry().top();
    int right = 0;
    int logoBottom = 0;
    int lastBottom = 0;
    for (const QRect& area : areas) {
        right = std::max(right, area.right());
        if (area.bottom() < headlineTop) logoBottom = std::max(logoBottom, area.bottom());
        lastBottom = std::max(lastBottom, area.bottom());
    }
    const QPoint centres[] = {
        rect().center(),
        {(right + width()) / 2, height() / 2},
        {width() / 2, (logoBottom + headlineTop) / 2},
        {width() / 2, (lastBottom + height()) / 2},
    };
    for (const QPoint& centre : centres) {
        QRect spot(QPoint(0, 0), wave_->size());
        spot.moveCenter(centre);
        if (!rect().contains(spot)) continue;
        const QRect kept = spot.adjusted(-kWaveClearance, -kWaveClearance, kWaveClearance, kWaveClearance);
        const bool clear = std::none_of(areas.cbegin(), areas.cend(), [&](const QRect& r) { return r.intersects(kept); });
        if (!clear) continue;
        wave_->move(spot.topLeft());
        wave_->lower();
        wave_->show();
        return;
    }
    wave_->hide();
}

QStringList BrandPanel::texts() const
{
    QStringList all{title1_->text(), title2_->text(), sub_->text()};
    for (const TXText* t : features_) all << t->text();
    return all;
}

void BrandPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, width(), height());
    gradient.setColorAt(0, LoginPalette::panelStart());
    gradient.setColorAt(0.45, LoginPalette::brandStart());
    gradient.setColorAt(1, LoginPalette::brandEnd());
    p.fillRect(rect(), gradient);
    p.setClipRect(rect());
    // Each circle reaches 128 beyond its corner.
    const qreal r = Blob::kDiameter / 2;
    Blob(LoginPalette::withAlpha(Qt::white, 5)).paint(p, QPointF(width() + 128 - r, -128 + r));
    Blob(LoginPalette::withAlpha(LoginPalette::purpleBlob(), 30)).paint(p, QPointF(-128 + r, height() + 128 - r));
}

void BrandPanel::resizeEvent(QResizeEvent* event)
{
    DesktopWindowDragArea::resizeEvent(event);
    placeWave();
}

void BrandPanel::changeEvent(QEvent* event)
{
    DesktopWindowDragArea::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) retext();
}
