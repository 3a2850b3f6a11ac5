#pragma once
// The application's icon, given to its windows once the first of them has
// been drawn: reading the picture costs about a tenth of the work before
// the main window can appear, and nothing on the screen waits for it.
#include <QString>
#include <chrono>

namespace tagwright {

// Sets file as every window's icon once a first window has been painted
// and that picture handed to the screen, or after at most `latest` when no
// window is painted (one that starts minimised still gets its icon);
// called before any window shows.
void SetWindowIconWhenShown(const QString& file, std::chrono::milliseconds latest = std::chrono::seconds(1));

}  // namespace tagwright
