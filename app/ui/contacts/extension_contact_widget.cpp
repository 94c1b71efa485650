#include "ui/contacts/extension_contact_widget.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/base/list_view/painted_row_delegate.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/base/list_view/row_text.h"

#include <QPainter>
#include <QVBoxLayout>

class ExtensionRowDelegate : public PaintedRowDelegate {
public:
    ExtensionRowDelegate(const ListRowsModel<Extension>* model, QObject* parent)
        : PaintedRowDelegate(parent), model_(model)
    {
    }

    QString search;

    int rowHeight() const override { return 48; }
    int dividerInset() const override { return 14; }
    bool rowIsClickable() const override { return false; }

    QList<RowButton> buttons(const QModelIndex& index, const QRect& rect, const QWidget*) const override
    {
        if (!index.isValid()) return {};
        RowButton b;
        b.id = 1;
        b.rect = QRect(rect.right() + 1 - 14 - 28, rect.top() + (rect.height() - 28) / 2, 28, 28);
        b.glyph = DesktopGlyph::call();
        b.tooltip = CustomLocalizationsDelegate::stringsBase->actionCall();
        return {b};
    }

protected:
    void paintRow(QPainter& p, const QRect& rect, const QModelIndex& index, const RowState&,
                  const QWidget* view) const override
    {
        if (!index.isValid() || index.row() >= model_->rowCount()) return;
        const QuorvixColors& c = QuorvixColorsX::colors(view);
        p.setRenderHint(QPainter::TextAntialiasing);
        const ExtensionContactWidget::RowTexts texts = ExtensionContactWidget::rowTexts(model_->rowAt(index.row()));
        const qreal width = std::max(0, rect.width() - 14 - 5 - 28 - 14);
        if (texts.subtitle.isEmpty()) {
            RowText::paintHighlighted(p, QRectF(rect.left() + 14, rect.top(), width, rect.height()), texts.title,
                                      search, KitFont::font(13, 500), c.textPrimary, c.warning);
            return;
        }
        // Two lines, centred together: the name, the number under it.
        const qreal top = rect.top() + (rect.height() - 34) / 2.0;
        RowText::paintHighlighted(p, QRectF(rect.left() + 14, top, width, 18), texts.title, search,
                                  KitFont::font(13, 500), c.textPrimary, c.warning);
        const QFont small = KitFont::font(12, 400);
        RowText::paintHighlighted(p, QRectF(rect.left() + 14, top + 18, width, 16), texts.subtitle, search, small,
                                  c.textSecondary, c.warning);
    }

private:
    const ListRowsModel<Extension>* model_;
};

ExtensionContactWidget::RowTexts ExtensionContactWidget::rowTexts(const Extension& extension)
{
    const QString name = extension.description.trimmed();
    const QString number = extension.extension.trimmed();
    if (name.isEmpty() || name == number) return {number, QString()};
    if (number.isEmpty()) return {name, QString()};
    return {name, CustomLocalizationsDelegate::stringsBase->extAbbr() + QLatin1Char(' ') + number};
}

ExtensionContactWidget::ExtensionContactWidget(std::function<void(const Extension&)> call, QWidget* parent)
    : QWidget(parent), call_(std::move(call))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 5, 0, 0);
    model_ = new ListRowsModel<Extension>(
        [](const Extension& e) {
            const RowTexts texts = rowTexts(e);
            return texts.subtitle.isEmpty() ? texts.title : texts.title + QStringLiteral(", ") + texts.subtitle;
        },
        this);
    delegate_ = new ExtensionRowDelegate(model_, this);
    list_ = new RowListView(this);
    list_->setModel(model_);
    list_->setRowDelegate(delegate_);
    column->addWidget(list_);
    connect(list_, &RowListView::buttonClicked, this, [this](int row, int, const QRect&) {
        if (row < 0 || row >= model_->rowCount() || !call_) return;
        call_(model_->rowAt(row));
    });
}

void ExtensionContactWidget::setExtensions(const QList<Extension>& extensions)
{
    model_->setRows(extensions);
}

void ExtensionContactWidget::setSearch(const QString& search)
{
    delegate_->search = search;
    list_->viewport()->update();
}
