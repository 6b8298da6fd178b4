#pragma once

#include "ui/main_window/page.h"

#include <QString>
#include <functional>

namespace pictavo {

// Makes the page of a tab index; the main window owns what it returns.
using PageFactory = std::function<Page*(int index, ProjectSession& session, QWidget* parent)>;

// The program's four pages.
Page* createProgramPage(int index, ProjectSession& session, QWidget* parent);

// The tab captions, in tab order.
QString pageCaption(int index);
// The icon file name of a tab (in the program's icon folder).
QString pageIconName(int index);

} // namespace pictavo
