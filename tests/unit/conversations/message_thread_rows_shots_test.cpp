/*
 * Renders the conversation rows in a real list view and reads the pixels back, once for each
 * pairing of theme and language at two widths. The model holds the sample threads,
 * MessageThreadRows turns each one into the texts and flags of a row, and the delegate lays them
 * out and paints them. Theme and strings are shared by the whole process, so each round sets them
 * before it builds a widget, and the end of the test puts light and English back. The expected
 * places come from the delegate's own layout function, so the checks look for colours inside
 * computed boxes rather than at fixed coordinates.
 */
#include "conversation_fakes.h"
#include "support/fakes/call_list_fakes.h"
#include "support/save_shot.h"
#include "res/strings/custom_localizations_delegate.h"
#include "res/theme/animated_app_theme.h"
#include "res/theme/quorvix_colors_x.h"
#include "support/wait.h"
#include "ui/base/list_view/list_rows_model.h"
#include "ui/base/list_view/row_list_view.h"
#include "ui/message/message_thread_row_delegate.h"
#include "ui/message/message_thread_rows.h"

#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A loaded profile photo: a soft two-colour disc.
QImage samplePhoto()
{
    // A new QImage has uninitialised pixels; the gradient fill covers the whole rectangle, so no
    // separate clearing is needed.
    QImage image(76, 76, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 76, 76);
    gradient.setColorAt(0, QColor(0xF4A261));
    gradient.setColorAt(1, QColor(0x2A9D8F));
    p.fillRect(image.rect(), gradient);
    return image;
}

// Whether some pixel of `area` is within `tolerance` of `colour` in each
// channel.
bool showsColour(const QImage& picture, const QRect& area, const QColor& colour, int tolerance = 24)
{
    // Clipping keeps pixelColor inside the picture. A box wholly outside it becomes empty, the
    // loops do not run and the answer is false.
    const QRect box = area.intersected(picture.rect());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The tolerance applies to each channel by itself: with the default 24, a red of 100
            // is matched by 76 to 124. One such pixel is enough.
            if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance
                && std::abs(c.blue() - colour.blue()) <= tolerance)
                return true;
        }
    }
    return false;
}

}  // namespace

// The rows draw in both themes and both languages, in the list pane of the
// wide layout (320) and a narrow window's full width, with the row under the
// pointer and its menu: the selected row on its tint, each name in the text
// colour with the searched part marked, the unread pill in its colour, the
// menu button only on the row under the pointer. With QUORVIX_SHOTS_DIR set
// the pictures are saved there to be looked at.
TEST(MessageThreadRowsPictures, RowsDrawInBothThemesAndLanguages)
{
    // Unset, the variable reads as an empty string: nothing is written to disk, but each picture
    // is still taken and checked.
    const QString dir = qEnvironmentVariable("QUORVIX_SHOTS_DIR");
    if (!dir.isEmpty()) QDir().mkpath(dir);
    const QImage photo = samplePhoto();
    FakeAccessManager roles;
    // With this role the row menu further down includes its delete entry.
    roles.removeTexting = true;
    for (const bool dark : {false, true}) {
        for (const bool spanish : {false, true}) {
            const QString suffix = QStringLiteral("%1-%2").arg(dark ? "dark" : "light", spanish ? "es" : "en");
            const AppLocale locale = spanish ? AppLocale::spanish() : AppLocale::english();
            AnimatedAppTheme::instance().setMode(dark ? ThemeMode::dark : ThemeMode::light, false);
            CustomLocalizationsDelegate().load(locale);
            for (const int width : {320, 560}) {
                QWidget pane;
                // Child widgets inherit the locale, so the view, which is the context for the row
                // texts, gets it from the pane.
                pane.setLocale(locale.toQLocale());
                pane.setAutoFillBackground(true);
                QPalette palette = pane.palette();
                // The pane is filled with the card colour because the rows' untinted backgrounds
                // are compared with exactly that colour.
                palette.setColor(QPalette::Window, QuorvixColorsX::colors(&pane).cardBackground);
                pane.setPalette(palette);
                ListRowsModel<MessageThread> model([](const MessageThread& t) { return MessageThreadRows::name(t); });
                // The view is a child of the pane but lives on the stack. Being declared later it
                // is destroyed first and leaves the pane's child list, so the pane does not delete
                // it a second time.
                RowListView view(&pane);
                MessageThreadRowDelegate delegate(
                    [&](int row) { return MessageThreadRows::row(model.rowAt(row), &view); });
                // Addresses without "northwind" get a null image, meaning that no photo is at
                // hand.
                delegate.setPhotoOf([&](const QString& address) {
                    return address.contains(QStringLiteral("northwind")) ? photo : QImage();
                });
                // Given in lower case on purpose: the check below expects "Lee" to be marked, so
                // the search has to ignore case.
                delegate.setSearch(QStringLiteral("lee"));
                delegate.setSelectedId(QStringLiteral("t-1"));
                model.setRows(sampleThreads());
                view.setModel(&model);
                view.setRowDelegate(&delegate);
                // The loop below checks each row of the model in the grabbed picture, so the
                // sample threads have to fit into this height.
                pane.resize(width, 7 * MessageThreadRowDelegate::kRowHeight + 4);
                view.setGeometry(pane.rect());
                pane.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
                // The checks below take row 2 as the hovered one, so the pointer has to be there
                // before the picture is grabbed.
                QTest::mouseMove(view.viewport(), view.rowRect(2).center());
                spinFor(50);
                const QImage picture = pane.grab().toImage();
                const QString name = QStringLiteral("rows-%1-%2").arg(width).arg(suffix);
                SCOPED_TRACE(name.toStdString());
                EXPECT_GT(shotColourCount(picture), 40);
                const QuorvixColors& c = QuorvixColorsX::colors(&view);
                // Layout boxes are in viewport coordinates while the picture shows the pane, so
                // they are mapped across. A fractional box grows to the smallest whole-pixel box
                // that contains it.
                const auto onPane = [&](const QRectF& r) {
                    const QRect box = r.toAlignedRect();
                    return QRect(view.viewport()->mapTo(&pane, box.topLeft()), box.size());
                };
                for (int row = 0; row < model.rowCount(); ++row) {
                    SCOPED_TRACE(row);
                    const QRect rect = view.rowRect(row);
                    // Built with the same function and context as in the delegate's callback, so
                    // that the layout gives the boxes that were painted.
                    const MessageThreadRow shown = MessageThreadRows::row(model.rowAt(row), &view);
                    const MessageThreadRowDelegate::Layout l = MessageThreadRowDelegate::layout(shown, rect);
                    // The row's own background at its right end, beside its
                    // texts: tinted for the selected row and the one under the pointer.
                    const bool hovered = row == 2;
                    const QPoint edge = view.viewport()->mapTo(&pane, QPoint(rect.right() - 7, rect.center().y()));
                    const QColor background = picture.pixelColor(edge);
                    if (shown.id == QStringLiteral("t-1") || hovered)
                        EXPECT_NE(background.rgb(), c.cardBackground.rgb()) << "tinted";
                    else
                        EXPECT_EQ(background.rgb(), c.cardBackground.rgb());
                    EXPECT_TRUE(showsColour(picture, onPane(l.name), c.textPrimary)) << "the name is written";
                    // Compared in both directions: a name without "Lee" must not contain a single
                    // pixel near the marking colour.
                    EXPECT_EQ(showsColour(picture, onPane(l.name), c.warning, 40),
                              shown.name.contains(QStringLiteral("Lee"))) << "the searched part is marked";
                    if (shown.unreadBadge)
                        EXPECT_TRUE(showsColour(picture, onPane(l.badge), c.badge, 8)) << "the unread pill";
                    // Also compared in both directions: on rows without the pointer, the place of
                    // the button must be free of its colour.
                    EXPECT_EQ(showsColour(picture, onPane(QRectF(l.menuButton)), c.textTertiary, 40), hovered)
                        << "the menu button";
                }
                if (!dir.isEmpty()) picture.save(QDir(dir).filePath(name + QStringLiteral(".png")));

                // The remaining pictures do not depend on the width of the pane, so they are taken
                // at 320 only.
                if (width != 320) continue;
                // The badges carry no translated text, so one sheet per theme is enough.
                if (!spanish) {
                    // The channel badges large enough to judge the drawings.
                    QImage icons(6 * 56, 56, QImage::Format_ARGB32_Premultiplied);
                    icons.fill(QuorvixColorsX::colors(&view).cardBackground);
                    QPainter p(&icons);
                    p.setRenderHint(QPainter::Antialiasing);
                    // Six cells of 56 pixels, each a 48 pixel badge with a margin of 4: they start
                    // at 4, 60, 116 and so on up to 284, and the last ends at 332 of 336.
                    int x = 4;
                    for (auto kind : {MessageChannelIcon::Kind::sms, MessageChannelIcon::Kind::facebook,
                                      MessageChannelIcon::Kind::google, MessageChannelIcon::Kind::instagram,
                                      MessageChannelIcon::Kind::whatsapp, MessageChannelIcon::Kind::livechat}) {
                        MessageChannelIcon::paint(p, QRectF(x, 4, 48, 48), kind, &view);
                        x += 56;
                    }
                    p.end();
                    if (!dir.isEmpty()) icons.save(QDir(dir).filePath(QStringLiteral("channels-%1.png").arg(suffix)));
                }
                // The row has a button only while the pointer is over it, which the mouse move
                // above provides. Were the list empty, value(0) would give a default button
                // instead of asserting.
                const RowButton more = view.buttonsOf(2).value(0);
                const QList<RowMenu::Entry> entries =
                    MessageThreadRows::menuEntries(MessageThreadRows::menu(model.rowAt(2), roles));
                QMenu* menu = RowMenu::open(&view, view.viewport()->mapToGlobal(more.rect.bottomLeft()), entries, {});
                spinFor(50);
                const QImage menuPicture = menu->grab().toImage();
                EXPECT_GT(shotColourCount(menuPicture), 10);
                if (!dir.isEmpty()) menuPicture.save(QDir(dir).filePath(QStringLiteral("menu-%1.png").arg(suffix)));
                // Closed while the view it was opened for still exists; the short wait lets the
                // closing be processed before the next round.
                menu->close();
                spinFor(20);
            }
        }
    }
    AnimatedAppTheme::instance().setMode(ThemeMode::light, false);
    CustomLocalizationsDelegate().load(AppLocale::english());
}
