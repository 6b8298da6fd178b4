#pragma once

// What the page and dialog tests share: the program started on the build's application folder
// with a temporary writable folder, every prompt and core message answered by script, and
// generated photos in a slideshow.

#include "core/app_paths.h"
#include "core/notifier.h"
#include "model_fixtures.h"
#include "session/project_session.h"
#include "support/temp_dir.h"
#include "ui/main_window/program_start.h"
#include "ui/widgets/prompt.h"

#include <QEvent>
#include <QList>
#include <QSize>
#include <QStandardPaths>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace pictavo::test {

class ProgramFixture {
public:
    ProgramFixture()
    {
        QStandardPaths::setTestModeEnabled(true);
        setApplicationFolder(PICTAVO_TEST_APP_DIR);
        setWritableFolder(writable.path());
        previousPrompt_ = installPrompt(&prompt);
        previousNotifier_ = installNotifier(&notifier);
        session = std::make_unique<ProjectSession>();
        startProgram(*session);
    }
    ~ProgramFixture()
    {
        session.reset();
        installPrompt(previousPrompt_);
        installNotifier(previousNotifier_);
        setApplicationFolder({});
        setWritableFolder({});
    }
    ProgramFixture(const ProgramFixture&) = delete;
    ProgramFixture& operator=(const ProgramFixture&) = delete;

    Project& project() { return session->project(); }

    // A slideshow "Show" of `count` generated photos (64 x 48).
    bool addSlideshow(int count)
    {
        std::vector<std::string> paths;
        for (int i = 0; i < count; ++i) {
            paths.push_back(photos.file("photo" + std::to_string(i) + ".png"));
            if (!writePicture(paths.back(), QSize(64, 48)))
                return false;
        }
        return session->addSlideshow("Show") == 0 &&
               session->addPhotos(session->currentSlideshow(), paths) == count;
    }

    // The texts of the message boxes shown so far.
    QStringList messages() const
    {
        QStringList texts;
        for (const auto& asked : prompt.asked())
            texts << asked.text;
        return texts;
    }

    TempDir writable;
    TempDir photos;
    ScriptedPrompt prompt;
    RecordingNotifier notifier;
    std::unique_ptr<ProjectSession> session;

private:
    Prompt* previousPrompt_ = nullptr;
    Notifier* previousNotifier_ = nullptr;
};

// Stands in for the main window: remembers the notifications its children post to it.
class RecordingWindow : public QWidget {
public:
    struct Notice {
        int type;
        long long first;
    };
    bool event(QEvent* event) override;
    bool received(int type, long long first) const
    {
        for (const Notice& notice : notices)
            if (notice.type == type && notice.first == first)
                return true;
        return false;
    }
    QList<Notice> notices;
};

} // namespace pictavo::test
