#include "ui/base/list_view/list_search.h"

QString listSearchTerms(const QString& typed)
{
    if (typed.startsWith(QLatin1Char('+'))) return typed.mid(2);
    return typed;
}
