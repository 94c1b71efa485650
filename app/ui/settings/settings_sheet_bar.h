#pragma once

#include <QString>

class QWidget;
class TXText;

// The bar of a settings sheet: the back button and the centred title.
namespace SettingsSheetBar {
// Builds the bar into `page`'s layout; answers the title text.
QWidget* make(QWidget* page, const QString& title, TXText** titleText = nullptr);
} // namespace SettingsSheetBar
