#pragma once

// The Music page: the project's music (the first slideshow's list) with its start times and
// lengths, adding, deleting, reordering and playing tracks, and a small preview of a whole
// slideshow with the music.

#include "ui/main_window/page.h"
#include "ui/music/playback_backend.h"

#include <QTimer>
#include <array>
#include <memory>

class QPushButton;
class QToolButton;
class QTreeWidget;

namespace pictavo {

class MusicPlayer;
class PreviewWindow;
class ProjectTree;

class MusicPage : public Page {
    Q_OBJECT
public:
    MusicPage(ProjectSession& session, QWidget* parent = nullptr,
              std::unique_ptr<PlaybackBackend> playback = createSystemPlayback());
    ~MusicPage() override;

    void pageShown() override;
    void projectReplaced() override;
    void tabChanging(int newPage) override;
    void stopMusicPreview() override;
    void refreshSlideshowTree() override;
    void refreshSlideshowLists() override;

    // The commands of the buttons.
    void addMusic();
    void deleteMusic();
    void moveUp();
    void moveDown();
    void playMusic();
    void stopMusicPlay();
    void previewSlideshow();
    void stopSlideshowPreview();

    // Refills the list from the first slideshow's music.
    void refillList();
    QTreeWidget* list() const { return list_; }
    ProjectTree* tree() const { return tree_; }
    PreviewWindow* preview() const { return preview_; }
    MusicPlayer& player() { return *player_; }
    int selectedRow() const;
    void selectRow(int row);
    // The six music buttons, in their row's order.
    const std::array<QPushButton*, 6>& musicButtons() const { return musicButtons_; }
    const std::array<QPushButton*, 3>& timingButtons() const { return timingButtons_; }
    QPushButton* previewButton() const { return previewButton_; }
    QPushButton* stopPreviewButton() const { return stopPreviewButton_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setMusicButtonsEnabled(bool enabled);
    void setPreviewButtonsEnabled(bool enabled);
    void showSelectedCover();
    // The still shows the first photo of its slideshow again after the photos changed (an
    // undo, a redo, an edit), unless a preview or music plays.
    void refreshShownCover();
    // Without a sound output, the first press of a button that plays music says so in the
    // window's status line.
    void noteMissingSound();
    void layoutColumns();
    // The slideshow the timing buttons work on (the selected one, else the first) and whether
    // they can.
    int timedSlideshow() const;
    void updateTimingButtons();

    std::unique_ptr<MusicPlayer> player_;
    ProjectTree* tree_ = nullptr;
    PreviewWindow* preview_ = nullptr;
    QTreeWidget* list_ = nullptr;
    std::array<QPushButton*, 6> musicButtons_{};
    // Fit Slideshow to Music, Changes on the Beat, Remove Fine Timing.
    std::array<QPushButton*, 3> timingButtons_{};
    QPushButton* previewButton_ = nullptr;
    QPushButton* stopPreviewButton_ = nullptr;
    QTimer playWatch_;
    bool missingSoundNoted_ = false;
    bool coverRefreshWaiting_ = false;
    int aspect_ = 0;
};

} // namespace pictavo
