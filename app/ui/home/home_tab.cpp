#include "ui/home/home_tab.h"

#include "access/access_manager.h"
#include "res/strings/custom_localizations_delegate.h"

bool HomeTabs::needsRole(int index)
{
    return index == static_cast<int>(HomeTab::calls) || index == static_cast<int>(HomeTab::messages)
           || index == static_cast<int>(HomeTab::fax);
}

bool HomeTabs::isGranted(int index, const AccessManager* access)
{
    switch (static_cast<HomeTab>(index)) {
    case HomeTab::calls: return access && access->hasCallAccess();
    case HomeTab::messages: return access && access->hasTextingAccess();
    case HomeTab::fax: return access && access->hasFaxAccess();
    case HomeTab::settings:
    case HomeTab::contacts: return true;
    }
    return false;
}

int HomeTabs::initialPage(const AccessManager* access)
{
    if (access && access->hasCallAccess()) return static_cast<int>(HomeTab::calls);
    if (access && access->hasTextingAccess()) return static_cast<int>(HomeTab::messages);
    if (access && access->hasFaxAccess()) return static_cast<int>(HomeTab::fax);
    return static_cast<int>(HomeTab::settings);
}

QString HomeTabs::label(int index)
{
    const StringsBase& s = *CustomLocalizationsDelegate::stringsBase;
    switch (static_cast<HomeTab>(index)) {
    case HomeTab::calls: return s.call();
    case HomeTab::messages: return s.messages();
    case HomeTab::fax: return s.fax();
    case HomeTab::settings: return s.settingsMenu();
    case HomeTab::contacts: return s.contactsTab();
    }
    return {};
}

WebMenuIcon HomeTabs::icon(int index)
{
    switch (static_cast<HomeTab>(index)) {
    case HomeTab::calls: return WebMenuIcon::calls;
    case HomeTab::messages: return WebMenuIcon::conversations;
    case HomeTab::fax: return WebMenuIcon::fax;
    case HomeTab::settings: return WebMenuIcon::settings;
    case HomeTab::contacts: return WebMenuIcon::contacts;
    }
    return WebMenuIcon::more;
}

QString HomeTabs::pageKey(int index, int generation)
{
    return QStringLiteral("tab_%1_%2").arg(index).arg(generation);
}
