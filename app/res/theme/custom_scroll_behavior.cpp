/*
 * Lets each axis show its scrollbar only on overflow; a null scrollable is ignored.
 */
#include "res/theme/custom_scroll_behavior.h"

#include <QAbstractScrollArea>

void CustomScrollBehavior::apply(QAbstractScrollArea* scrollable)
{
    if (!scrollable) return;
    scrollable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollable->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}
