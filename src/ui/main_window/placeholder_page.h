#pragma once

#include "ui/main_window/page.h"

namespace pictavo {

// A page whose own widgets are still to come: its name and what it will hold, centred.
class PlaceholderPage : public Page {
    Q_OBJECT
public:
    PlaceholderPage(ProjectSession& session, const QString& title, const QString& description,
                    QWidget* parent = nullptr);
};

} // namespace pictavo
