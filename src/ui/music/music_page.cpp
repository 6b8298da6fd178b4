/*
 * Builds the Music page's widgets and turns its buttons into calls on the project session. It then
 * keeps the page in step with the session's signals: the track list is refilled from the first
 * slideshow's music, the timing buttons are enabled or disabled, and the preview still is redrawn.
 * One MusicPlayer, owned here, is shared by the single-track Play Music button and the slideshow
 * preview. Most commands first call the preview's stopPreviewAndMusic, so only one of them plays
 * at a time. While a track plays the preview buttons stay disabled, and the playWatch_ timer turns
 * them back on once the player stops.
 */
#include "ui/music/music_page.h"

#include "audio/music_list.h"
#include "core/app_paths.h"
#include "render/preview_control.h"
#include "session/project_session.h"
#include "ui/music/music_player.h"
#include "ui/music/preview_window.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/project_tree.h"
#include "ui/widgets/prompt.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace pictavo {

namespace {

// Shown by deleteMusic when the first slideshow has exactly one track; that track is then kept.
constexpr const char* kLastTrackMessage = "This is last audio, you can not delete it!";

// Makes a push button owned by parent, with the program icon of that name and the given tooltip.
QPushButton* button(QWidget* parent, const QString& text, const QString& icon, const QString& tip)
{
    auto* result = new QPushButton(programIcon(icon), text, parent);
    result->setToolTip(tip);
    return result;
}

} // namespace

MusicPage::MusicPage(ProjectSession& session, QWidget* parent,
                     std::unique_ptr<PlaybackBackend> playback)
    : Page(session, parent)
{
    setObjectName(QStringLiteral("musicPage"));
    Project& project = session.project();
    // The loop callback reads the LoopAudio preference each time a list ends, so a change applies
    // at the next end. It holds a reference, so this Project object must outlive the player.
    player_ = std::make_unique<MusicPlayer>(std::move(playback),
                                            [&project] { return project.preferences().loopAudio; });
    // Remembered so refreshSlideshowLists rebuilds the preview only when the aspect ratio has
    // really changed.
    aspect_ = project.preferences().aspectRatio;

    // The project tree: choosing a slideshow only chooses what the preview plays.
    tree_ = new ProjectTree(session, this);
    // With its menus off, the tree here only selects a slideshow.
    tree_->setMenusEnabled(false);
    auto* treeButtons = new QHBoxLayout;
    treeButtons->setSpacing(2);
    // The four slideshow commands appear as disabled buttons, connected to nothing, whose tooltips
    // name the Photos page.
    for (const auto& [icon, tip] :
         {std::pair{"slideshow-add", "Add Slideshow"},
          std::pair{"slideshow-delete", "Delete Slideshow"}, std::pair{"move-up", "Move Up"},
          std::pair{"move-down", "Move Down"}}) {
        auto* disabled = new QToolButton(this);
        disabled->setIcon(programIcon(QString::fromLatin1(icon)));
        disabled->setToolTip(tr("%1 (on the Photos page)").arg(QString::fromLatin1(tip)));
        // The icon-only buttons have no text, so the tooltip also serves as their accessible name.
        disabled->setAccessibleName(disabled->toolTip());
        disabled->setEnabled(false);
        treeButtons->addWidget(disabled);
    }
    treeButtons->addStretch(1);
    auto* treeColumn = new QVBoxLayout;
    treeColumn->addLayout(treeButtons);
    treeColumn->addWidget(tree_, 1);

    // The preview in its frame, with its two buttons.
    QWidget* mainWindow = parent ? parent->window() : nullptr;
    // player_ is created above because the preview keeps a raw pointer to it for the slideshow's
    // music.
    preview_ = new PreviewWindow(project, player_.get(), mainWindow, this);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("previewFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(3, 3, 3, 3);
    frameLayout->addWidget(preview_, 0, Qt::AlignCenter);
    previewButton_ = button(this, tr("Preview Slideshow"), QStringLiteral("preview-play"),
                            QStringLiteral("Play slideshow preview"));
    stopPreviewButton_ = button(this, tr("Stop Preview"), QStringLiteral("preview-stop"),
                                QStringLiteral("Stop slideshow preview"));
    auto* previewButtons = new QHBoxLayout;
    previewButtons->addStretch(1);
    previewButtons->addWidget(previewButton_);
    previewButtons->addWidget(stopPreviewButton_);
    previewButtons->addStretch(1);
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(frame, 0, Qt::AlignHCenter);
    previewColumn->addLayout(previewButtons);
    previewColumn->addStretch(1);

    auto* top = new QHBoxLayout;
    top->addLayout(treeColumn, 1);
    top->addSpacing(12);
    top->addLayout(previewColumn, 0);

    // The six music buttons and the list.
    const bool canPlay = player_->available();
    const QString noSound = tr("No sound output was found: music cannot be played here");
    musicButtons_ = {
        button(this, QStringLiteral("Add"), QStringLiteral("music-add"), tr("Add music files")),
        button(this, QStringLiteral("Del"), QStringLiteral("music-delete"),
               tr("Delete the selected music")),
        button(this, QStringLiteral("Up"), QStringLiteral("move-up"),
               tr("Play the selected music earlier")),
        button(this, QStringLiteral("Down"), QStringLiteral("move-down"),
               tr("Play the selected music later")),
        button(this, QStringLiteral("Play Music"), QStringLiteral("music-play"),
               canPlay ? tr("Play the selected music") : noSound),
        button(this, QStringLiteral("Stop Music Play"), QStringLiteral("music-stop"),
               tr("Stop the music")),
    };
    // The preview still runs without a sound output, so its tooltip only adds that it will be
    // silent.
    if (!canPlay)
        previewButton_->setToolTip(QStringLiteral("Play slideshow preview") + QStringLiteral(" (") +
                                   tr("silent: no sound output was found") + QStringLiteral(")"));
    auto* buttons = new QHBoxLayout;
    // The connections below use the indexes of musicButtons_, so the order of the array above
    // matters.
    for (QPushButton* b : musicButtons_)
        buttons->addWidget(b);
    buttons->addStretch(1);

    // Timing the selected slideshow to the music.
    timingButtons_ = {
        new QPushButton(tr("Fit Slideshow to Music"), this),
        new QPushButton(tr("Changes on the Beat"), this),
        new QPushButton(tr("Remove Fine Timing"), this),
    };
    timingButtons_[0]->setToolTip(
        tr("Set the display times so that the slideshow ends with its music"));
    timingButtons_[1]->setToolTip(tr("Move every photo change to the nearest beat of the music"));
    timingButtons_[2]->setToolTip(tr("Bring the photos back to whole seconds"));
    auto* timingRow = new QHBoxLayout;
    for (QPushButton* b : timingButtons_)
        timingRow->addWidget(b);
    timingRow->addStretch(1);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("musicList"));
    list_->setAccessibleName(tr("Music"));
    list_->setColumnCount(4);
    list_->setHeaderLabels({QStringLiteral("Index"), QStringLiteral("File Name"),
                            QStringLiteral("Track Start"), QStringLiteral("Track Duration")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAllColumnsShowFocus(true);
    list_->setUniformRowHeights(true);
    list_->header()->setStretchLastSection(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 3);
    layout->addLayout(buttons);
    layout->addWidget(list_, 2);
    layout->addLayout(timingRow);

    connect(musicButtons_[0], &QPushButton::clicked, this, &MusicPage::addMusic);
    connect(musicButtons_[1], &QPushButton::clicked, this, &MusicPage::deleteMusic);
    connect(musicButtons_[2], &QPushButton::clicked, this, &MusicPage::moveUp);
    connect(musicButtons_[3], &QPushButton::clicked, this, &MusicPage::moveDown);
    connect(musicButtons_[4], &QPushButton::clicked, this, &MusicPage::playMusic);
    connect(musicButtons_[5], &QPushButton::clicked, this, &MusicPage::stopMusicPlay);
    // Each timing button works on timedSlideshow() as it is at the moment of the click.
    connect(timingButtons_[0], &QPushButton::clicked, this, [this, &session] {
        session.timeToMusic(timedSlideshow(), ProjectSession::MusicTiming::FitToMusic);
    });
    connect(timingButtons_[1], &QPushButton::clicked, this, [this, &session] {
        session.timeToMusic(timedSlideshow(), ProjectSession::MusicTiming::ChangesOnBeat);
    });
    connect(timingButtons_[2], &QPushButton::clicked, this,
            [this, &session] { session.removeFineTiming(timedSlideshow()); });
    // A change of timing, music, slideshows, the whole project, music reading or the tree
    // selection can change which timing buttons may be used.
    for (auto signal : {&ProjectSession::timingChanged, &ProjectSession::musicChanged,
                        &ProjectSession::slideshowRemoved})
        connect(&session, signal, this, [this] { updateTimingButtons(); });
    connect(&session, &ProjectSession::projectReset, this, [this] { updateTimingButtons(); });
    connect(&session, &ProjectSession::musicReadingChanged, this,
            [this] { updateTimingButtons(); });
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] { updateTimingButtons(); });
    connect(previewButton_, &QPushButton::clicked, this, &MusicPage::previewSlideshow);
    connect(stopPreviewButton_, &QPushButton::clicked, this, &MusicPage::stopSlideshowPreview);
    connect(preview_, &PreviewWindow::musicButtonsEnabled, this,
            &MusicPage::setMusicButtonsEnabled);
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &MusicPage::showSelectedCover);
    // The list shows the first slideshow's music, so moving or removing slideshows can change it,
    // as well as music edits.
    connect(&session, &ProjectSession::musicChanged, this, [this] { refillList(); });
    connect(&session, &ProjectSession::projectReset, this, [this] { refillList(); });
    connect(&session, &ProjectSession::slideshowRemoved, this, [this] { refillList(); });
    connect(&session, &ProjectSession::slideshowMoved, this, [this] { refillList(); });
    // Every photo or cover change asks for a redraw; refreshShownCover folds the ones that arrive
    // together into one.
    connect(&session, &ProjectSession::photosReset, this, &MusicPage::refreshShownCover);
    connect(&session, &ProjectSession::photosAdded, this, &MusicPage::refreshShownCover);
    connect(&session, &ProjectSession::photosRemoved, this, &MusicPage::refreshShownCover);
    connect(&session, &ProjectSession::photosMoved, this, &MusicPage::refreshShownCover);
    connect(&session, &ProjectSession::photosChanged, this, &MusicPage::refreshShownCover);
    connect(&session, &ProjectSession::coverChanged, this, &MusicPage::refreshShownCover);
    connect(&session, &ProjectSession::projectReset, this, &MusicPage::refreshShownCover);

    // Polled twice a second after Play Music: once the player has stopped, the timer stops itself
    // and enables the preview buttons again.
    playWatch_.setInterval(500);
    connect(&playWatch_, &QTimer::timeout, this, [this] {
        if (player_->playing())
            return;
        playWatch_.stop();
        setPreviewButtonsEnabled(true);
    });

    // The first fill, since the session signals only report later changes.
    tree_->refresh();
    refillList();
    updateTimingButtons();
}

int MusicPage::timedSlideshow() const
{
    const int selected = tree_->selectedSlideshow();
    return selected >= 0 ? selected : 0;
}

// Fit and Beat need at least two photos in the timed slideshow, music in the first slideshow and
// no music being read. Remove Fine Timing needs only fine timing on the timed slideshow and no
// reading. For example, a slideshow of one photo keeps Fit disabled even when there is music.
void MusicPage::updateTimingButtons()
{
    const ProjectSession& session = this->session();
    const Project& project = session.project();
    const Slideshow* show = project.slideshow(timedSlideshow());
    const bool ready = show != nullptr && show->photoCount() > 1 &&
                       project.slideshow(0) != nullptr && !project.slideshow(0)->music().empty() &&
                       !session.musicBeingRead();
    timingButtons_[0]->setEnabled(ready);
    timingButtons_[1]->setEnabled(ready);
    timingButtons_[2]->setEnabled(!session.musicBeingRead() &&
                                  session.hasFineTiming(timedSlideshow()));
}

// Qt deletes child widgets only in the base QWidget destructor, after player_ has already been
// destroyed; deleting the preview here lets its own destructor still stop the player.
MusicPage::~MusicPage()
{
    delete preview_; // stops a preview that draws into it while the player still exists
    preview_ = nullptr;
}

// Connected to the preview's musicButtonsEnabled: off when a preview starts, on again when it has
// ended.
void MusicPage::setMusicButtonsEnabled(bool enabled)
{
    for (QPushButton* b : musicButtons_)
        b->setEnabled(enabled);
}

void MusicPage::setPreviewButtonsEnabled(bool enabled)
{
    previewButton_->setEnabled(enabled);
    stopPreviewButton_->setEnabled(enabled);
}

// With no slideshow selected, the still keeps what it shows.
void MusicPage::showSelectedCover()
{
    const int index = tree_->selectedSlideshow();
    if (index >= 0)
        preview_->showSlideshowCover(index);
}

void MusicPage::refreshShownCover()
{
    // Many notifications come with one undo: the still is drawn once after them.
    if (coverRefreshWaiting_)
        return;
    coverRefreshWaiting_ = true;
    QTimer::singleShot(0, this, [this] {
        coverRefreshWaiting_ = false;
        const int shown = preview_->selectedSlideshow();
        // Skipped while a preview or music plays, since showSlideshowCover would stop them.
        if (shown < 0 || previewRunning || player_->playing())
            return;
        // The shown slideshow may have been removed in the meantime; then the first one is shown.
        preview_->showSlideshowCover(session().project().slideshow(shown) != nullptr ? shown : 0);
    });
}

void MusicPage::noteMissingSound()
{
    // At most one status message in the page's lifetime, and none when a sound output exists.
    if (player_->available() || missingSoundNoted_)
        return;
    missingSoundNoted_ = true;
    session().showStatus(tr("No sound output was found: the music is not played"));
}

int MusicPage::selectedRow() const
{
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // With single selection the first selected item is the only one; -1 when there is none.
    return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.front());
}

void MusicPage::selectRow(int row)
{
    list_->clearSelection();
    // A row out of range leaves the list with nothing selected.
    if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
        item->setSelected(true);
        list_->setCurrentItem(item);
    }
}

void MusicPage::refillList()
{
    // Cleared first so the rows always match the track order; with no slideshow the list stays
    // empty.
    list_->clear();
    const Slideshow* first = session().project().slideshow(0);
    if (first == nullptr)
        return;
    const std::vector<AudioTrack>& tracks = first->music();
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const AudioTrack& track = tracks[i];
        auto* item = new QTreeWidgetItem(list_);
        // Index is the 0-based track position, the same row number selectedRow returns; the full
        // path is shown as the name's tooltip.
        item->setText(0, QString::number(static_cast<int>(i)));
        item->setText(1, QString::fromStdString(track.name));
        item->setText(2, QString::fromStdString(track.startText));
        item->setText(3, QString::fromStdString(track.durationText));
        item->setToolTip(1, QString::fromStdString(track.originalPath));
    }
}

// The columns share the viewport width in 64ths, and the last one stretches over the rest. For a
// width of 640: index max(40, heading hint + 12), name 300, start 150, duration the remaining
// width.
void MusicPage::layoutColumns()
{
    const int width = list_->viewport()->width();
    // The index column keeps room for its heading.
    const int indexWidth = std::max(width * 4 / 64, list_->header()->sectionSizeHint(0) + 12);
    list_->header()->resizeSection(0, indexWidth);
    list_->header()->resizeSection(1, width * 30 / 64);
    list_->header()->resizeSection(2, width * 15 / 64);
}

void MusicPage::resizeEvent(QResizeEvent* event)
{
    Page::resizeEvent(event);
    // Column widths follow the viewport, so they are set again after every resize.
    layoutColumns();
}

void MusicPage::addMusic()
{
    // Any preview or music is stopped before the dialog opens, even when nothing is added.
    preview_->stopPreviewAndMusic();
    if (session().project().slideshow(0) == nullptr)
        return;
    const QStringList files =
        prompt().openFileNames(this, tr("Add Music"), QString::fromStdString(writableFolder()),
                               QStringLiteral("All Support Files (*.mp3 *.mp2 *.wav)"));
    // A cancelled dialog returns no files and changes nothing.
    if (files.isEmpty())
        return;
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(file.toStdString());
    // Measured on a worker; the list fills in when the session says the music changed.
    session().addMusic(paths);
}

void MusicPage::deleteMusic()
{
    preview_->stopPreviewAndMusic();
    const Slideshow* first = session().project().slideshow(0);
    if (first == nullptr)
        return;
    // The last remaining track is never deleted; the user is told instead.
    if (first->music().size() == 1) {
        prompt().message(this, QString(), QString::fromLatin1(kLastTrackMessage),
                         Prompt::Icon::Information);
        return;
    }
    const int row = selectedRow();
    if (row < 0)
        return;
    // List rows and tracks share their index, because refillList writes them in track order.
    session().removeMusicTrack(row);
    refillList();
}

void MusicPage::moveUp()
{
    preview_->stopPreviewAndMusic();
    const int row = selectedRow();
    if (row <= 0)
        return;
    session().moveMusicTrackUp(row);
    refillList();
    // The selection follows the moved track: when row 2 moves up, row 1 is selected.
    selectRow(row - 1);
}

void MusicPage::moveDown()
{
    preview_->stopPreviewAndMusic();
    const int row = selectedRow();
    // The last row cannot move down, just as row 0 cannot move up.
    if (row < 0 || row >= list_->topLevelItemCount() - 1)
        return;
    session().moveMusicTrackDown(row);
    refillList();
    selectRow(row + 1);
}

void MusicPage::playMusic()
{
    const int row = selectedRow();
    const Slideshow* first = session().project().slideshow(0);
    // Also checked against the first slideshow's music, in case the list and the music differ in
    // length.
    if (row < 0 || first == nullptr || row >= static_cast<int>(first->music().size()))
        return;
    preview_->stopPreviewAndMusic();
    noteMissingSound();
    // Only the selected track, as a one-track list; whether it repeats depends on the loop
    // preference.
    player_->playMusic({first->music()[static_cast<std::size_t>(row)]});
    // The preview buttons stay off while the track plays; playWatch_ turns them on again.
    setPreviewButtonsEnabled(false);
    playWatch_.start();
}

void MusicPage::stopMusicPlay()
{
    preview_->stopPreviewAndMusic();
    // Enabled at once, without waiting for playWatch_, which stops itself at its next tick.
    setPreviewButtonsEnabled(true);
}

void MusicPage::previewSlideshow()
{
    // The missing-sound note is given only when the preview has music to play.
    if (session().project().slideshow(0) != nullptr &&
        !session().project().slideshow(0)->music().empty())
        noteMissingSound();
    preview_->previewSelected();
}

void MusicPage::stopSlideshowPreview()
{
    preview_->stopPreviewAndMusic();
    // Enabled here at once, rather than when the preview's watch sees that the run has ended.
    setMusicButtonsEnabled(true);
}

void MusicPage::pageShown()
{
    // Other pages may have changed the project while this one was hidden.
    tree_->refresh();
    refillList();
    layoutColumns();
    // Shows the selected slideshow's still. On a first visit with no selection, this falls through
    // to slideshow 0 below; a still already shown is kept when nothing is selected.
    if (preview_->selectedSlideshow() < 0 || tree_->selectedSlideshow() >= 0)
        showSelectedCover();
    if (preview_->selectedSlideshow() < 0)
        preview_->showSlideshowCover(0);
}

void MusicPage::projectReplaced()
{
    // The old project's preview and music stop before the new project's first still is shown.
    preview_->stopPreviewAndMusic();
    tree_->refresh();
    refillList();
    preview_->showSlideshowCover(0);
}

void MusicPage::tabChanging(int newPage)
{
    // Leaving the page stops any preview and music.
    if (newPage != kMusicPage)
        preview_->stopPreviewAndMusic();
}

void MusicPage::stopMusicPreview()
{
    player_->stopMusic();
}

void MusicPage::refreshSlideshowTree()
{
    tree_->refresh();
}

void MusicPage::refreshSlideshowLists()
{
    tree_->refresh();
    refillList();
    const int aspect = session().project().preferences().aspectRatio;
    // Only a changed aspect ratio rebuilds the preview's request and size; other updates just
    // refill the tree and the list.
    if (aspect != aspect_) {
        aspect_ = aspect;
        preview_->applyAspect();
    }
}

} // namespace pictavo
