#pragma once

#include "ui/base/desktop/desktop_primary_action.h"
#include "ui/base/text/tx_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>

// Every text a user can read in `root`'s tree: labels, buttons, field hints
// and the toolbar's actions.
inline QStringList shownTexts(QWidget* root)
{
    QStringList out;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root)) continue;
        if (auto* t = qobject_cast<TXText*>(w)) out << t->text();
        else if (auto* l = qobject_cast<QLabel*>(w)) out << l->text();
        else if (auto* a = qobject_cast<DesktopPrimaryAction*>(w)) out << a->label();
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) out << b->text();
        else if (auto* e = qobject_cast<QLineEdit*>(w)) out << e->placeholderText();
    }
    out.removeAll(QString());
    return out;
}
