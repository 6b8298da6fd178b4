/*
 * Takes pictures of the main window and the program's dialogs. screenshotDialogs returns an
 * ordered list of file names, each paired with a function that puts the one MainWindow into a
 * state or opens a dialog on it. runScreenshotTour first grabs the window on each page. It then
 * calls each entry, shows what the entry returns, waits with settle and saves a grab of it.
 * Entries work on the window's own session and pages, so what one entry leaves behind (the current
 * page, the aspect ratio, the chosen profile) is what the next one starts from, and their order
 * matters.
 */
#include "ui/main_window/screenshot_tour.h"

#include "core/app_paths.h"
#include "effects/transition_settings_store.h"
#include "model/project.h"
#include "production/remaining_time.h"
#include "session/project_session.h"
#include "ui/create_video/create_video_page.h"
#include "ui/create_video/shutdown_countdown.h"
#include "ui/editor/photo_editor_dialog.h"
#include "ui/effects/effects_page.h"
#include "ui/effects/storyboard_view.h"
#include "ui/effects/transition_list.h"
#include "ui/help/about_dialog.h"
#include "ui/help/help_window.h"
#include "ui/help/tip_dialog.h"
#include "ui/main_window/main_window.h"
#include "ui/music/music_page.h"
#include "ui/music/preview_window.h"
#include "ui/photos/import_folder_dialog.h"
#include "ui/photos/photos_page.h"
#include "ui/settings/settings_dialog.h"
#include "ui/transition_dialogs/transition_settings_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QThread>
#include <memory>

namespace pictavo {

namespace {

// Lets the window system map, lay out and paint what was shown.
void settle(int milliseconds = 300)
{
    QElapsedTimer timer;
    timer.start();
    // Events run in slices of at most 20 ms with a 10 ms sleep between them. A 300 ms wait
    // therefore keeps the event loop turning, so timers and repaints happen before the grab.
    while (timer.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool save(QWidget& widget, const QString& folder, const QString& name, const QString& suffix)
{
    QString file = name;
    // The suffix goes in front of the last ".png": "about.png" with "-2x" becomes "about-2x.png",
    // and an empty suffix leaves the name unchanged.
    file.insert(file.lastIndexOf(QLatin1String(".png")), suffix);
    // False when the PNG cannot be written into folder.
    return widget.grab().save(QDir(folder).filePath(file), "PNG");
}

QString helpFolder()
{
    return QString::fromStdString(applicationFolder()) + QStringLiteral("/help");
}

// The main window on the Photos page in a view mode, once the thumbnails have come.
QWidget* photosPage(MainWindow& window, PhotosPage::ViewMode mode)
{
    window.setCurrentPage(kPhotosPage);
    // When the Photos page has another type, nothing is set up, but the window is still returned
    // and photographed.
    if (auto* page = qobject_cast<PhotosPage*>(window.page(kPhotosPage))) {
        page->hideFirstUseHint();
        // File names are shown only in the thumbnail view.
        page->setShowFileNames(mode == PhotosPage::ViewMode::Thumbnails);
        page->setViewMode(mode);
        // Selects the first photo so that a selection shows in the picture.
        page->selectPhotos({0});
    }
    settle(1500);
    return &window;
}

// The photo editor on its AddText page with a text just added.
PhotoEditorDialog* editorWithNewText(MainWindow& window)
{
    // waitUntilOpened comes before any other call, so the page switch and addText act on an opened
    // editor. The two zero arguments are the ones every editor entry uses.
    auto* dialog = new PhotoEditorDialog(window.session(), 0, 0, &window);
    dialog->waitUntilOpened();
    dialog->pages()->setCurrentIndex(1);
    dialog->addText();
    return dialog;
}

EffectsPage* effectsPage(MainWindow& window)
{
    window.setCurrentPage(kEffectsPage);
    // Null when the page has another type; the entries that use it then return null and are
    // skipped.
    return dynamic_cast<EffectsPage*>(window.page(kEffectsPage));
}

CreateVideoPage* createVideoPage(MainWindow& window)
{
    window.setCurrentPage(kCreateVideoPage);
    return qobject_cast<CreateVideoPage*>(window.page(kCreateVideoPage));
}

// The Create video page in the middle of a job, as its job reports it: about 40 % done after
// 40 seconds.
QWidget* createVideoRunning(MainWindow& window)
{
    CreateVideoPage* page = createVideoPage(window);
    if (page == nullptr)
        return nullptr;
    // The estimate starts with its start time 40 seconds in the past, so it counts 40 seconds as
    // spent. The same position, 27000, then goes to both the estimate and the progress bar, so the
    // two agree.
    RemainingTimeEstimate& time = page->job().remainingTime();
    time.start(150, RemainingTimeEstimate::nowSeconds() - 40);
    time.setPosition(27000);
    page->stateChanged(MakeVideoState::Running, -1);
    page->setProgress(27000);
    return &window;
}

// The same page after the job has ended.
QWidget* createVideoDone(MainWindow& window)
{
    CreateVideoPage* page = createVideoPage(window);
    if (page == nullptr)
        return nullptr;
    // The estimate is stopped before the state change, so it no longer counts from the start the
    // running entry gave it. The bar then goes back to 0.
    page->job().remainingTime().stop();
    page->stateChanged(MakeVideoState::Ended, 0);
    page->setProgress(0);
    return &window;
}

// The settings dialog of a transition template.
QWidget* transitionDialog(MainWindow& window, TransitionType type)
{
    // The template is looked up by pickPositionOfTransition, the same position the effects-preview
    // entry uses to pick a row in the transition list.
    TransitionSettings* value =
        window.session().project().transitionStore().templateAt(pickPositionOfTransition(type));
    return new TransitionSettingsDialog(*value, &window);
}

} // namespace

// musicPage is one lambda, copied into both music entries; only the aspect argument differs.
std::vector<ScreenshotEntry> screenshotDialogs()
{
    // The Music page with the music listed and a preview frame showing, in both aspects.
    auto musicPage = [](MainWindow& window, int aspect) -> QWidget* {
        // The page is checked before anything changes, so when the Music page is missing, the
        // current page and the aspect stay as they were.
        auto* page = dynamic_cast<MusicPage*>(window.page(kMusicPage));
        if (page == nullptr)
            return nullptr;
        window.setCurrentPage(kMusicPage);
        // The aspect stays set in the project's preferences for the entries that follow. The lists
        // are refreshed after it is set, and only then are the cover and the preview started.
        window.session().project().preferences().aspectRatio = aspect;
        page->refreshSlideshowLists();
        page->preview()->showSlideshowCover(0);
        page->previewSlideshow();
        settle(3500); // the opening pause, then a few seconds of frames
        return &window;
    };
    return {
        {QStringLiteral("music-4x3.png"),
         [musicPage](MainWindow& window) { return musicPage(window, 0); }},
        {QStringLiteral("music-16x9.png"),
         [musicPage](MainWindow& window) {
             QWidget* shown = musicPage(window, 1);
             return shown;
         }},
        {QStringLiteral("effects-preview.png"),
         [](MainWindow& window) -> QWidget* {
             EffectsPage* page = effectsPage(window);
             if (page == nullptr)
                 return nullptr;
             // Selects the storyboard item at index 1 before the transition is picked.
             page->storyboard()->selectPhotos({1});
             // Picking a transition previews it; about a second later it is half way.
             page->transitionList()->setCurrentRow(pickPositionOfTransition(kTransitionClock));
             settle(700);
             return &window;
         }},
        // Every photo selected: portrait photos on the selection colour, with their times.
        {QStringLiteral("effects-storyboard-selected.png"),
         [](MainWindow& window) -> QWidget* {
             EffectsPage* page = effectsPage(window);
             if (page == nullptr)
                 return nullptr;
             page->storyboard()->selectAll();
             settle(1200);
             return &window;
         }},
        {QStringLiteral("photos-thumbnails.png"),
         [](MainWindow& window) { return photosPage(window, PhotosPage::ViewMode::Thumbnails); }},
        {QStringLiteral("photos-details.png"),
         [](MainWindow& window) { return photosPage(window, PhotosPage::ViewMode::Details); }},
        {QStringLiteral("import-folders.png"),
         [](MainWindow& window) -> QWidget* { return new ImportFolderDialog(&window); }},
        {QStringLiteral("about.png"),
         [](MainWindow& window) -> QWidget* {
             return new AboutDialog(QStringLiteral("2.0.0"), QString::fromLatin1(kDefaultHomeLink),
                                    &window);
         }},
        {QStringLiteral("tip-of-the-day.png"),
         [](MainWindow& window) -> QWidget* {
             return new TipDialog(helpFolder() + QStringLiteral("/tips.txt"), true, &window);
         }},
        {QStringLiteral("help.png"),
         [](MainWindow& window) -> QWidget* {
             auto* help = new HelpWindow(helpFolder(), &window);
             help->showTopic(QString::fromLatin1(kGettingStartedTopic));
             return help;
         }},
        {QStringLiteral("create-video-idle.png"),
         [](MainWindow& window) -> QWidget* {
             // The idle page needs no setup; the entry is skipped only when the page cannot be
             // found.
             return createVideoPage(window) != nullptr ? &window : nullptr;
         }},
        {QStringLiteral("create-video-running.png"), createVideoRunning},
        {QStringLiteral("create-video-done.png"), createVideoDone},
        {QStringLiteral("shutdown-countdown.png"),
         [](MainWindow& window) -> QWidget* { return new ShutdownCountdown(&window); }},
        {QStringLiteral("editor-transform.png"),
         [](MainWindow& window) -> QWidget* {
             auto* dialog = new PhotoEditorDialog(window.session(), 0, 0, &window);
             dialog->waitUntilOpened();
             PhotoEditCanvas& canvas = dialog->canvas();
             canvas.setCropMode(true);
             // The four values are a sixth and five sixths of the display width and height. For a
             // 600 by 450 display they are 100, 75, 500 and 375.
             canvas.setCropRect({canvas.displayWidth() / 6, canvas.displayHeight() / 6,
                                 canvas.displayWidth() * 5 / 6, canvas.displayHeight() * 5 / 6});
             return dialog;
         }},
        {QStringLiteral("transition-dialog-clock.png"),
         [](MainWindow& window) { return transitionDialog(window, kTransitionClock); }},
        {QStringLiteral("transition-dialog-polygon.png"),
         [](MainWindow& window) { return transitionDialog(window, kTransitionPolygon); }},
        {QStringLiteral("transition-dialog-wipe.png"),
         [](MainWindow& window) { return transitionDialog(window, kTransitionWipe); }},
        {QStringLiteral("editor-text.png"),
         [](MainWindow& window) -> QWidget* {
             PhotoEditorDialog* dialog = editorWithNewText(window);
             OverlayLayer& overlays = dialog->canvas().overlays();
             // The text just added is overlay 0. It is selected alone before its box and font
             // height are set and the colour is chosen.
             overlays.selectOnly(0);
             Overlay& text = overlays.overlays()[0];
             text.x = 40;
             text.y = 40;
             text.cx = 260;
             text.cy = 40;
             text.font.height = 36;
             // The chooser is replaced by one that answers yellow at once, so chooseColour gets a
             // colour without asking the user.
             dialog->setColourChooser(
                 [](QWidget*, const QColor&) { return std::optional<QColor>(QColor(Qt::yellow)); });
             dialog->chooseColour();
             dialog->textEdit()->setPlainText(QStringLiteral("Summer 2026"));
             return dialog;
         }},
        // A new text given a long sentence on two lines, in the box a new text gets.
        {QStringLiteral("editor-long-text.png"),
         [](MainWindow& window) -> QWidget* {
             PhotoEditorDialog* dialog = editorWithNewText(window);
             dialog->textEdit()->setPlainText(
                 QStringLiteral("A long summer by the sea\nwith everyone we love"));
             return dialog;
         }},
        {QStringLiteral("editor-image.png"),
         [](MainWindow& window) -> QWidget* {
             auto* dialog = new PhotoEditorDialog(window.session(), 0, 0, &window);
             dialog->waitUntilOpened();
             // Shows editor page 2 and category 3 before addDecoration is called.
             dialog->pages()->setCurrentIndex(2);
             dialog->showCategory(3);
             dialog->addDecoration();
             return dialog;
         }},
        {QStringLiteral("settings-normal.png"),
         [](MainWindow& window) -> QWidget* {
             return new SettingsDialog(window.session(), &window);
         }},
        {QStringLiteral("settings-option.png"),
         [](MainWindow& window) -> QWidget* {
             auto* dialog = new SettingsDialog(window.session(), &window);
             // Settings page index 1 instead of the first page the other settings entry shows.
             dialog->pages()->setCurrentIndex(1);
             return dialog;
         }},
        // Last, as it leaves another profile chosen: a video without a disc has no size limit.
        {QStringLiteral("create-video-full-hd.png"),
         [](MainWindow& window) -> QWidget* {
             CreateVideoPage* page = createVideoPage(window);
             if (page == nullptr)
                 return nullptr;
             // The profile is found by the start of its caption. When no caption begins with this
             // text, the entry is skipped and the profile stays as it was.
             const int fullHd = page->profileBox()->findText(QStringLiteral("Full HD 1080p - MP4"),
                                                             Qt::MatchStartsWith);
             if (fullHd < 0)
                 return nullptr;
             page->profileBox()->setCurrentIndex(fullHd);
             return &window;
         }},
    };
}

bool runScreenshotTour(MainWindow& window, const QString& folder, const QString& suffix)
{
    // mkpath also makes any missing parent folders. If it fails, the failure shows up as saves
    // that fail.
    QDir().mkpath(folder);
    bool ok = true;
    window.show();
    window.raise();
    // A longer first wait lets the window be mapped and laid out before the first grab.
    settle(800);
    // The names follow PageIndex order, so pages[index] is the picture of page index.
    const char* const pages[] = {"main-photos.png", "main-effects.png", "main-music.png",
                                 "main-create-video.png"};
    for (int index = 0; index < kPageCount; ++index) {
        window.setCurrentPage(index);
        settle();
        // save comes before "&& ok", so every picture is still tried after a failure, and any one
        // failure makes the result false.
        ok = save(window, folder, QString::fromLatin1(pages[index]), suffix) && ok;
    }
    window.setCurrentPage(kPhotosPage);
    for (const ScreenshotEntry& entry : screenshotDialogs()) {
        QWidget* shown = entry.make(window);
        // An entry that returns null is skipped without making the tour fail.
        if (shown == nullptr)
            continue;
        // Dialogs are owned here and deleted at the end of each pass; the main window, returned by
        // the page entries, is never owned.
        std::unique_ptr<QWidget> owned(shown == &window ? nullptr : shown);
        shown->show();
        settle();
        ok = save(*shown, folder, entry.fileName, suffix) && ok;
        // Hidden just before the unique_ptr deletes it.
        if (owned)
            owned->hide();
    }
    // The tour ends on the Photos page whatever the last entry showed.
    window.setCurrentPage(kPhotosPage);
    return ok;
}

} // namespace pictavo
