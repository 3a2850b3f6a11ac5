#pragma once
// The last connection that opened, kept from one run to the next so that
// the main window starts preset to it.
#include "app/main_window.h"

namespace tagwright {

// The stored connection; the defaults for whatever is missing or not one
// of the window's entries (a first start, a file edited by hand).
MainWindowPreset StoredConnection();
void StoreConnection(const MainWindowPreset& preset);

}  // namespace tagwright
