#pragma once

#include <QString>

// The search terms of a paged list for the text typed in its search field:
// a text that begins with "+" is sent without its first two characters (the
// "+" and the country digit after it), anything else unchanged.
QString listSearchTerms(const QString& typed);
