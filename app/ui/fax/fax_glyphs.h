#pragma once

#include "ui/base/desktop/desktop_glyph.h"

// The glyphs of the fax screens.
namespace FaxGlyphs {
DesktopGlyph fax();          // a fax machine: received and delivered faxes, the fax lines
DesktopGlyph inProgress();   // a fax on its way
DesktopGlyph warning();      // a fax without a status, or failed
DesktopGlyph send();         // New fax
DesktopGlyph resend();       // the resend action
DesktopGlyph edit();         // a fax line's edit button
DesktopGlyph document();     // notes, file rows
DesktopGlyph pdf();          // View PDF
DesktopGlyph bin();          // removing an attached file
DesktopGlyph add();          // the add-file button
DesktopGlyph mail();         // the e-mail field
DesktopGlyph dialpad();      // the recipient-number field
}  // namespace FaxGlyphs
