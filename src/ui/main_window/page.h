#pragma once

// What the main window asks of each of its four pages. A page is a widget that works on the
// project session; the main window tells it when it is shown, when the project was replaced and
// what to do when the user moves to another page, and passes on the notifications meant for it.

#include <QStringList>
#include <QWidget>

namespace pictavo {

class ProjectSession;

// The pages in tab order.
enum PageIndex : int { kPhotosPage = 0, kEffectsPage = 1, kMusicPage = 2, kCreateVideoPage = 3 };
inline constexpr int kPageCount = 4;

class Page : public QWidget {
    Q_OBJECT
public:
    explicit Page(ProjectSession& session, QWidget* parent = nullptr)
        : QWidget(parent), session_(session)
    {
    }

    // The page became the current one: it refreshes itself from the model.
    virtual void pageShown() {}
    // New or Open replaced the project: forget selections, previews and views of the old one.
    virtual void projectReplaced() {}
    // The user moves from this page set to page newPage: the duties of the page (the Effects
    // page empties its storyboard, the previews stop) that the main window runs on every
    // page for a tab change.
    virtual void tabChanging(int /*newPage*/) {}

    // Notifications passed on by the main window.
    virtual void stopMusicPreview() {}
    virtual void refreshTotalDuration() {}
    virtual void storyboardNotice(long long /*first*/, long long /*second*/) {}
    virtual void refreshSlideshowTree() {}
    virtual void refreshSlideshowLists() {}
    // The hint shown to a new user during the first runs (the Photos page).
    virtual void showFirstUseHint() {}
    // Folders and photo files from outside the page (the command line, a drop elsewhere in the
    // window): every folder becomes a slideshow named after it, the loose photos one more
    // slideshow, as one undo step (the Photos page). False when the page takes none.
    virtual bool importPhotos(const QStringList& /*paths*/) { return false; }

    // A make-video job (the Create video page): whether one runs, and stopping it.
    virtual bool jobRunning() const { return false; }
    virtual void stopJob() {}

protected:
    ProjectSession& session() { return session_; }
    const ProjectSession& session() const { return session_; }

private:
    ProjectSession& session_;
};

} // namespace pictavo
