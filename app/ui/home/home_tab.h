#pragma once

#include "res/theme/web_menu_icon.h"

#include <QString>

class AccessManager;

// The home shell's five page slots, by index.
enum class HomeTab { calls = 0, messages = 1, fax = 2, settings = 3, contacts = 4 };

class HomeTabs {
public:
    static constexpr int kCount = 5;

    // Calls, Conversations and Fax need their role; Settings and Contacts none.
    static bool needsRole(int index);
    // Whether the user may open the slot, with the flags as they are now.
    static bool isGranted(int index, const AccessManager* access);
    // The first page: Calls with the call role, else Conversations with the
    // texting role, else Fax with the fax role, else Settings.
    static int initialPage(const AccessManager* access);
    // The entry's label in the current language.
    static QString label(int index);
    static WebMenuIcon icon(int index);
    // The key of the page built in a slot: "tab_" + index + "_" + generation.
    static QString pageKey(int index, int generation);
};
