// The tray icons of the GTK build, over libayatana-appindicator. Main thread only.

#pragma once

#include "shell/tray/tray_service.hpp"

namespace kelu {

// Tray icons as StatusNotifier items over libayatana-appindicator, each with a GTK menu. The
// icon pictures are written as PNG files into a folder of this process's own (mode 0700, a
// name no one can guess, in the user's runtime folder), removed when the last icon goes.
//
// The notification area reports no plain click on such an item: it opens the menu on a click,
// and its secondary activation (a middle click) activates the menu's first enabled item.
//
// The application's identifier prefixes the item's id. Main thread only.
TrayIconFactory appindicator_tray_factory();

}  // namespace kelu
