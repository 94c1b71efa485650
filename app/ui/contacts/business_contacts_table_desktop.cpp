/*
 * Shows contacts as a painted table: a header widget above a list whose rows and buttons are drawn
 * by a delegate, not made of widgets. columnsOf() is the one source of column boxes for the
 * header, the rows and the geometry queries, which keeps them aligned. The table pushes its width
 * mode, search text and available callbacks into the delegate and repaints. Clicks come back from
 * the list as a row and a button id, are matched to a contact in the model and passed to the
 * callbacks.
 */
#include "ui/contacts/business_contacts_table_desktop.h"

#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/quorvix_colors_x.h"
#include "ui/base/kit_font.h"
#include "ui/base/list_view/painted_row_delegate.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/base/list_view/row_text.h"
#include "utils/app_utils.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const StringsBase& strings()
{
    return *CustomLocalizationsDelegate::stringsBase;
}

constexpr int kLeftInset = 18;
constexpr int kRightInset = 14;
constexpr int kActionsWidth = 96;
constexpr int kButtonSize = 28;
constexpr int kButtonGap = 4;
constexpr int kEditHeight = 30;

// The column boxes of a row or of the header: name (3), phone (4), e-mail
// (3, wide only) and the actions (96).
struct Columns {
    // The e-mail box stays null in a narrow table, and the header tests for that.
    QRect name, phone, email, actions;
};

// The actions take a fixed width and the rest is shared in whole units. A wide row of 833 has 705
// to share, in units of 70: name 210, phone 280, and e-mail 215 because it takes the remainder.
// The same row when narrow has units of 100: name 300 and phone 400, with 5 left empty before the
// actions.
Columns columnsOf(const QRect& rect, bool wide)
{
    Columns c;
    const int left = rect.left() + kLeftInset;
    // QRect::right() is the last pixel inside the box, so 1 is added to get the edge.
    const int right = rect.right() + 1 - kRightInset;
    c.actions = QRect(right - kActionsWidth, rect.top(), kActionsWidth, rect.height());
    // In a row too narrow for the insets and the actions the other columns shrink to nothing
    // rather than turn negative.
    const int flexible = std::max(0, c.actions.left() - left);
    const int parts = wide ? 10 : 7;
    const int unit = flexible / parts;
    c.name = QRect(left, rect.top(), unit * 3, rect.height());
    c.phone = QRect(c.name.right() + 1, rect.top(), unit * 4, rect.height());
    if (wide) c.email = QRect(c.phone.right() + 1, rect.top(), flexible - unit * 7, rect.height());
    return c;
}

// The header's titles stand over the rows' columns: they are laid out on the
// width of the list's viewport (the rows' width, without the scrollbar).
QRect columnIn(const Columns& c, BusinessContactsTableDesktop::Column column)
{
    switch (column) {
    case BusinessContactsTableDesktop::nameColumn: return c.name;
    case BusinessContactsTableDesktop::phoneColumn: return c.phone;
    case BusinessContactsTableDesktop::emailColumn: return c.email;
    case BusinessContactsTableDesktop::actionsColumn: return c.actions;
    }
    return {};
}

// Paints the titles from the table's present state and keeps no copy of widths or texts, so
// update() is all it needs after a change.
class TableHeader : public QWidget {
public:
    TableHeader(const BusinessContactsTableDesktop* table, QWidget* parent) : QWidget(parent), table_(table)
    {
        setFixedHeight(10 + 16 + 10);
    }

    Columns columns() const
    {
        // The table makes its header before its list; until there is a list, the header's own
        // width stands in.
        const QWidget* rows = table_->list() ? table_->list()->viewport() : nullptr;
        const int rowsWidth = rows ? rows->width() : width();
        return columnsOf(QRect(0, 0, rowsWidth, height()), table_->isWide());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QuorvixColors& c = QuorvixColorsX::colors(this);
        QFont font = KitFont::font(10.5, 700);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        const Columns cols = columns();
        RowText::paintElided(p, cols.name, strings().contactTableName().toUpper(), font, c.textSecondary);
        RowText::paintElided(p, cols.phone, strings().contactTablePhone().toUpper(), font, c.textSecondary);
        if (!cols.email.isNull())
            RowText::paintElided(p, cols.email, strings().email().toUpper(), font, c.textSecondary);
        RowText::paintElided(p, cols.actions, strings().contactTableActions().toUpper(), font, c.textSecondary,
                             Qt::AlignRight);
        // With a height of 36 the line lies at 35.5, so a pen 1 wide fills exactly the last pixel
        // row.
        p.setPen(QPen(c.divider, 1));
        p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
    }
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        // The titles are read while painting, so a repaint is enough to change their language.
        if (event->type() == QEvent::LanguageChange) update();
    }

private:
    const BusinessContactsTableDesktop* table_;
};

}  // namespace

// Paints the table's rows; the buttons follow the callbacks given.
class BusinessContactRowDelegate : public PaintedRowDelegate {
public:
    // The model is only borrowed; the table owns both it and this delegate.
    BusinessContactRowDelegate(const ListRowsModel<QuorvixContact>* model, QObject* parent)
        : PaintedRowDelegate(parent), model_(model)
    {
    }

    // These fields are written by the table, which must repaint the list afterwards because
    // nothing here does.
    bool withCall = false;
    bool withMessage = false;
    bool wide = false;  // the table's width, not the rows', decides
    QString search;

    int rowHeight() const override { return 54; }
    int dividerInset() const override { return 0; }
    bool rowIsClickable() const override { return true; }

    // The ids run from left to right. Edit is there for every contact and comes last, and
    // paintRow() counts on that when it takes 1 off the size to get the number of phone buttons. A
    // contact without a phone has the edit button alone.
    QList<int> buttonIds(const QuorvixContact& contact) const
    {
        QList<int> ids;
        if (!BusinessContactsTableDesktop::firstPhone(contact).isEmpty()) {
            if (withCall) ids.append(BusinessContactsTableDesktop::callButton);
            if (withMessage) ids.append(BusinessContactsTableDesktop::messageButton);
            ids.append(BusinessContactsTableDesktop::historyButton);
        }
        ids.append(BusinessContactsTableDesktop::editButton);
        return ids;
    }

    QList<RowButton> buttons(const QModelIndex& index, const QRect& rect, const QWidget* view) const override
    {
        // An index beyond the model's rows gets no buttons, so rowAt() is never asked for a
        // missing row.
        if (!index.isValid() || index.row() >= model_->rowCount()) return {};
        const QuorvixContact& contact = model_->rowAt(index.row());
        const Columns cols = columnsOf(rect, wide);
        // In a row 54 high the icon buttons start 13 below its top; the edit button, 30 high,
        // starts at 12.
        const int top = rect.top() + (rect.height() - kButtonSize) / 2;
        QList<RowButton> out;
        const QList<int> ids = buttonIds(contact);
        // The phone's actions follow its text at the end of the phone cell.
        int right = cols.phone.right() + 1;
        // The ids are walked backwards because the buttons are packed from the right edge of the
        // phone cell. With that edge at 508, history starts at 480, message at 448 and call at
        // 416. Prepending restores the left to right order.
        for (auto it = ids.crbegin(); it != ids.crend(); ++it) {
            RowButton b;
            b.id = *it;
            if (*it == BusinessContactsTableDesktop::editButton) {
                b.look = RowButton::Look::recording;
                b.label = strings().edit();
                // A long translation of the label cannot push the button out of its column, as the
                // width stops at 96.
                const int width = std::min(kActionsWidth, PaintedRowDelegate::labelledButtonWidth(b.label));
                b.rect = QRect(cols.actions.right() + 1 - width, rect.top() + (rect.height() - kEditHeight) / 2, width,
                               kEditHeight);
                b.glyph = DesktopGlyph::edit();
                b.tooltip = strings().edit();
            } else {
                b.rect = QRect(right - kButtonSize, top, kButtonSize, kButtonSize);
                // Only the phone's buttons move this edge; the edit button has its own place in
                // the actions column.
                right -= kButtonSize + kButtonGap;
                switch (*it) {
                case BusinessContactsTableDesktop::callButton:
                    b.menuIcon = WebMenuIcon::calls;
                    b.tooltip = strings().actionCall();
                    break;
                case BusinessContactsTableDesktop::messageButton:
                    b.menuIcon = WebMenuIcon::conversations;
                    b.tooltip = strings().actionSendMessage();
                    break;
                default:
                    b.menuIcon = WebMenuIcon::history;
                    b.tooltip = strings().history();
                    break;
                }
            }
            out.prepend(b);
        }
        Q_UNUSED(view);
        return out;
    }

protected:
    void paintRow(QPainter& p, const QRect& rect, const QModelIndex& index, const RowState&,
                  const QWidget* view) const override
    {
        if (!index.isValid() || index.row() >= model_->rowCount()) return;
        const QuorvixContact& contact = model_->rowAt(index.row());
        const QuorvixColors& c = QuorvixColorsX::colors(view);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        const Columns cols = columnsOf(rect, wide);
        // The 8 taken off the right keeps a long name from touching the phone column. Only the
        // name is highlighted for the search.
        RowText::paintHighlighted(p, cols.name.adjusted(0, 0, -8, 0), contact.displayName().trimmed(), search,
                                  KitFont::font(13, 600), c.textPrimary, c.warning);
        // The phone text ends where the phone's buttons begin.
        const int buttons = BusinessContactsTableDesktop::firstPhone(contact).isEmpty()
                                ? 0
                                : int(buttonIds(contact).size()) - 1;
        // With the cell's edge at 508 and three buttons the text ends at 508 - 96 - 6 = 406, which
        // is 10 before the call button at 416. Without buttons it may use the whole cell.
        const int textRight = cols.phone.right() + 1 - buttons * (kButtonSize + kButtonGap) - (buttons ? 6 : 0);
        QFont secondary = KitFont::font(12.5);
        // In a narrow cell the buttons can need more than its width; the text then gets a width of
        // 0.
        RowText::paintElided(p, QRectF(cols.phone.left(), cols.phone.top(), std::max(0, textRight - cols.phone.left()),
                                       cols.phone.height()),
                             BusinessContactsTableDesktop::phoneCell(contact), secondary, c.textSecondary);
        if (wide) {
            // A missing e-mail and one of blanks only both show the dash.
            const QString email = contact.contactEmail.value_or(QString()).trimmed();
            RowText::paintElided(p, cols.email.adjusted(0, 0, -8, 0), email.isEmpty() ? QStringLiteral("—") : email,
                                 secondary, c.textSecondary);
        }
    }

private:
    const ListRowsModel<QuorvixContact>* model_;
};

// The order of creation matters: the delegate needs the model, and setCallbacks() writes to the
// delegate and repaints the list, so it comes after both. The model, the delegate and the widgets
// are children of the table and are deleted with it.
BusinessContactsTableDesktop::BusinessContactsTableDesktop(Callbacks callbacks, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new TableHeader(this, this);
    column->addWidget(header_);
    model_ = new ListRowsModel<QuorvixContact>([](const QuorvixContact& c) { return c.displayName(); }, this);
    delegate_ = new BusinessContactRowDelegate(model_, this);
    list_ = new RowListView(this);
    list_->setModel(model_);
    list_->setRowDelegate(delegate_);
    column->addWidget(list_, 1);
    // The header follows the rows' width, which a scrollbar narrows.
    list_->viewport()->installEventFilter(this);
    setCallbacks(std::move(callbacks));
    connect(list_, &RowListView::rowClicked, this, [this](int row) {
        if (row < 0 || row >= model_->rowCount() || !callbacks_.tap) return;
        // The contact is copied so that it stays valid even if the callback replaces the rows
        // through setContacts().
        const QuorvixContact contact = model_->rowAt(row);
        callbacks_.tap(contact, firstPhone(contact));
    });
    // The button's rectangle is dropped, since the actions need only the row and the id.
    connect(list_, &RowListView::buttonClicked, this, [this](int row, int id, const QRect&) { onButton(row, id); });
    connect(list_, &RowListView::reachedEnd, this, &BusinessContactsTableDesktop::reachedEnd);
}

bool BusinessContactsTableDesktop::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport can change its width while the table keeps its own, when a scrollbar comes or
    // goes, so resizeEvent() alone would miss it.
    if (watched == list_->viewport() && event->type() == QEvent::Resize) header_->update();
    return QWidget::eventFilter(watched, event);
}

void BusinessContactsTableDesktop::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The rows are repainted here only when the e-mail column appears or disappears.
    if (delegate_->wide != isWide()) {
        delegate_->wide = isWide();
        list_->viewport()->update();
    }
    header_->update();
}

QRect BusinessContactsTableDesktop::headerColumn(Column column) const
{
    // The header's boxes are in its own coordinates and are moved into the table's. The cast holds
    // because the constructor makes header_ a TableHeader.
    return columnIn(static_cast<const TableHeader*>(header_)->columns(), column).translated(header_->pos());
}

// Answers in the table's coordinates, like headerColumn(), so the two can be compared. A row that
// does not exist or has no valid rectangle gives an empty one.
QRect BusinessContactsTableDesktop::rowColumn(int row, Column column) const
{
    if (row < 0 || row >= model_->rowCount()) return {};
    const QRect rowRect = list_->rowRect(row);
    if (!rowRect.isValid()) return {};
    const QRect box = columnIn(columnsOf(rowRect, delegate_->wide), column);
    // The row's box is relative to the viewport. A null box, as for the e-mail in a narrow table,
    // is returned without being moved.
    return box.isNull() ? box : box.translated(list_->viewport()->mapTo(this, QPoint(0, 0)));
}

void BusinessContactsTableDesktop::setCallbacks(Callbacks callbacks)
{
    callbacks_ = std::move(callbacks);
    // The flags decide which buttons are drawn, so they change together with the callbacks:
    // without a call or message callback that button is not offered. History and edit are offered
    // regardless.
    delegate_->withCall = static_cast<bool>(callbacks_.call);
    delegate_->withMessage = static_cast<bool>(callbacks_.message);
    list_->viewport()->update();
}

void BusinessContactsTableDesktop::setContacts(const QList<QuorvixContact>& contacts)
{
    model_->setRows(contacts);
}

void BusinessContactsTableDesktop::setSearch(const QString& search)
{
    // The text only changes the highlighting; which rows are shown is up to setContacts().
    delegate_->search = search;
    list_->viewport()->update();
}

QList<int> BusinessContactsTableDesktop::rowButtons(int row) const
{
    if (row < 0 || row >= model_->rowCount()) return {};
    // Asks the same function that places the painted buttons, so the answer matches what the row
    // shows.
    return delegate_->buttonIds(model_->rowAt(row));
}

// The row is checked again because it arrives by signal and the rows may have changed. A missing
// callback makes the click do nothing, which matters for history and edit, as their buttons show
// without one.
void BusinessContactsTableDesktop::onButton(int row, int id)
{
    if (row < 0 || row >= model_->rowCount()) return;
    // A copy, for the same reason as in the row click: the callback may replace the model's rows.
    const QuorvixContact contact = model_->rowAt(row);
    const QString phone = firstPhone(contact);
    switch (id) {
    case callButton:
        if (callbacks_.call) callbacks_.call(contact, phone);
        break;
    case messageButton:
        if (callbacks_.message) callbacks_.message(contact, phone);
        break;
    case historyButton:
        if (callbacks_.history) callbacks_.history(contact, phone);
        break;
    case editButton:
        if (callbacks_.edit) callbacks_.edit(contact);
        break;
    default: break;
    }
}

QString BusinessContactsTableDesktop::firstPhone(const QuorvixContact& contact)
{
    // A first entry with an empty number gives the same answer as no entry, so that contact gets
    // no phone buttons even if a later entry has a number.
    return contact.phones.isEmpty() ? QString() : contact.phones.first().phoneNumber;
}

QString BusinessContactsTableDesktop::phoneCell(const QuorvixContact& contact)
{
    const QString phone = firstPhone(contact);
    if (phone.isEmpty()) return QStringLiteral("—");
    QString cell = AppUtils::showPhoneNumberInFormat(phone);
    // A contact with three phones shows the first one followed by "+2"; with a single phone
    // nothing is added.
    if (contact.phones.size() >= 2) cell += QStringLiteral("  +") + QString::number(contact.phones.size() - 1);
    return cell;
}
