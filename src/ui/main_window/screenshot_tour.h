#pragma once

// Pictures of every page and dialog for looking at the program as a user sees it: the main
// window on each page, then each dialog the program can open, saved as PNG files. Run by
// `pictavo --screenshots DIR` (scripts/screenshots runs it under Xvfb at two scales).

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace pictavo {

class MainWindow;

struct ScreenshotEntry {
    QString fileName; // "about.png"
    // Makes the window to photograph (shown, not run modally); the tour deletes it afterwards
    // unless it is the main window itself (a page in a state worth showing).
    std::function<QWidget*(MainWindow& window)> make;
};

// The dialogs of the tour (each dialog's own folder adds its entry here).
std::vector<ScreenshotEntry> screenshotDialogs();

// Writes the pictures into folder; suffix goes before ".png" ("-2x"). False when a picture
// could not be written.
bool runScreenshotTour(MainWindow& window, const QString& folder, const QString& suffix);

} // namespace pictavo
