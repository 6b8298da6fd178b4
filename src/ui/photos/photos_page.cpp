/*
 * Runs the photos page: a toolbar of slideshow and picture commands, the slideshow tree with the
 * total duration under it, and a stack holding two photo views, an icon view backed by
 * PhotoListModel and a detail tree widget filled directly from the current slideshow. Every edit
 * goes through the session, and its signals bring the views up to date, each refresh keeping the
 * selection and the top row by photo identity rather than by row. While the import worker runs,
 * busy() makes most commands do nothing and updateCommands disables their buttons. Files and
 * folders dropped on the page or the icon view end in dropPaths, which sorts them into imports.
 */
#include "ui/photos/photos_page.h"

#include "core/app_events.h"
#include "core/time_text.h"
#include "effects/effect_catalogue.h"
#include "effects/transition_settings.h"
#include "model/photo_item.h"
#include "model/project.h"
#include "ui/editor/photo_editor_dialog.h"
#include "ui/photos/import_folder_dialog.h"
#include "ui/photos/photo_import.h"
#include "ui/photos/photo_list_model.h"
#include "ui/widgets/hint_balloon.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/project_tree.h"
#include "ui/widgets/prompt.h"

#include <QActionGroup>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QMimeDatabase>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace pictavo {

namespace {

// Where a row of the detail list keeps the identity of its photo.
constexpr int kPhotoIdRole = Qt::UserRole + 1;

// The file dialog filter: two entries separated by ";;", the image extensions first, then any
// file.
constexpr const char* kPictureFilter =
    "All Image Files (*.bmp *.gif *.jpg *.jpeg *.png *.tif *.tiff *.ico *.wmf *.emf *.tga *.pcx "
    "*.wbmp *.jp2 *.j2k *.jpc *.j2c *.pgx *.ras *.pnm *.pgm *.ppm *.heic *.heif *.avif *.webp);;"
    "All Files (*)";

// Only this prefix is added here; the time is formatted by timeText.
QString durationText(int seconds)
{
    return QStringLiteral("Total Duration ") + QString::fromStdString(timeText(seconds));
}

// The small icon of a file type, from the desktop's icon theme.
QIcon fileTypeIcon(const QString& path)
{
    // Made on the first call and reused for every detail row after it.
    static QMimeDatabase database;
    // Matching by extension alone reads nothing from the file, so a missing or unreadable file
    // still gets an icon.
    const QMimeType type = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(type.iconName());
    // Falls back from the type's own icon to its generic icon, and from that to a generic image
    // icon when the theme lacks both.
    if (icon.isNull())
        icon = QIcon::fromTheme(type.genericIconName(), QIcon::fromTheme("image-x-generic"));
    return icon;
}

} // namespace

// The order of steps matters: import_ and chooseFolders_ exist before buildLayout, and
// showCurrentSlideshow comes last because it calls updateCommands, which reads import_ and the
// tool buttons buildLayout makes.
PhotosPage::PhotosPage(ProjectSession& session, QWidget* parent) : Page(session, parent)
{
    setObjectName(QStringLiteral("PhotosPage"));
    setAcceptDrops(true);
    import_ = new PhotoImport(session, this);
    connect(import_, &PhotoImport::finished, this, &PhotosPage::updateCommands);
    // The folder picker is a stored callable that importFromFolders calls; this default shows the
    // dialog and gives an empty list on cancel, which importFolders ignores.
    chooseFolders_ = [](QWidget* parent, const QString& startFolder) {
        ImportFolderDialog dialog(parent, startFolder);
        return dialog.exec() == QDialog::Accepted ? dialog.checkedFolders() : QStringList();
    };
    buildLayout();
    connectSession();
    showCurrentSlideshow();
}

PhotosPage::~PhotosPage() = default;

// The icon name doubles as the object name, which toolButton searches. Each button also joins
// tools_, so updateCommands can enable it and the first one added anchors the first-use hint.
QToolButton* PhotosPage::addTool(const QString& icon, const QString& tip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(icon);
    button->setIcon(programIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    tools_.append(button);
    return button;
}

// A linear search that returns the first button with that object name, or nullptr when there is
// none.
QToolButton* PhotosPage::toolButton(const QString& name) const
{
    for (QToolButton* button : tools_)
        if (button->objectName() == name)
            return button;
    return nullptr;
}

void PhotosPage::buildLayout()
{
    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(2);
    // Makes a tool, connects its click to the given callable and places it in the bar in call
    // order; the button is returned so its name or check state can be changed.
    auto add = [&](const QString& icon, const QString& tip, auto slot) {
        QToolButton* button = addTool(icon, tip, bar);
        connect(button, &QToolButton::clicked, this, slot);
        barLayout->addWidget(button);
        return button;
    };
    add(QStringLiteral("slideshow-import-folder"), tr("Add Slideshow, Import Images From Folder"),
        [this] { importFromFolders(); });
    add(QStringLiteral("slideshow-add"), tr("Add Slideshow, Add picture file"),
        [this] { addSlideshowWithPhotos(); });
    add(QStringLiteral("slideshow-delete"), tr("Delete Slideshow"), [this] { deleteSlideshow(); });
    QToolButton* up = add(QStringLiteral("move-up"), tr("Move Up Slideshow"),
                          [this] { session().moveSlideshowUp(tree_->selectedSlideshow()); });
    // addTool named this button "move-up", the same as the picture's move button below; renaming
    // it keeps the two apart for toolButton.
    up->setObjectName(QStringLiteral("slideshow-up"));
    QToolButton* down = add(QStringLiteral("move-down"), tr("Move Down Slideshow"),
                            [this] { session().moveSlideshowDown(tree_->selectedSlideshow()); });
    down->setObjectName(QStringLiteral("slideshow-down"));
    barLayout->addSpacing(12);
    add(QStringLiteral("photo-add"), tr("Add Picture"), [this] { addPhotos(); });
    add(QStringLiteral("photo-delete"), tr("Delete Picture"), [this] { deleteSelectedPhotos(); });
    // These picture move buttons keep the object names "move-up" and "move-down".
    add(QStringLiteral("move-up"), tr("Move Up Picture"), [this] { movePhoto(true); });
    add(QStringLiteral("move-down"), tr("Move Down Picture"), [this] { movePhoto(false); });

    // A menu tool has no click slot: InstantPopup opens its menu at once on a press.
    auto menuTool = [&](const QString& icon, const QString& tip, QMenu* menu) {
        QToolButton* button = addTool(icon, tip, bar);
        button->setMenu(menu);
        button->setPopupMode(QToolButton::InstantPopup);
        barLayout->addWidget(button);
    };
    auto* arrange = new QMenu(tr("Picture Rearrange"), this);
    arrange->addAction(tr("Ascending by Name"), this,
                       [this] { this->arrange(PhotoOrder::NameAscending); });
    arrange->addAction(tr("Descending by Name"), this,
                       [this] { this->arrange(PhotoOrder::NameDescending); });
    arrange->addAction(tr("Ascending by Date"), this,
                       [this] { this->arrange(PhotoOrder::DateAscending); });
    arrange->addAction(tr("Descending by Date"), this,
                       [this] { this->arrange(PhotoOrder::DateDescending); });
    menuTool(QStringLiteral("photo-arrange"), tr("Arrange Picture"), arrange);
    add(QStringLiteral("photo-rotate-left"), tr("Rotate left Picture"),
        [this] { rotateSelected(true); });
    add(QStringLiteral("photo-rotate-right"), tr("Rotate right Picture"),
        [this] { rotateSelected(false); });
    add(QStringLiteral("photo-edit"), tr("Edit Picture"), [this] { editSelectedPhoto(); });
    barLayout->addSpacing(12);

    auto* display = new QMenu(tr("Display Mode"), this);
    // An action group is exclusive by default, so only one display mode shows checked at a time.
    auto* modes = new QActionGroup(display);
    QAction* big = display->addAction(tr("Big thumbnail"), this,
                                      [this] { setViewMode(ViewMode::Thumbnails); });
    QAction* list =
        display->addAction(tr("Detail list"), this, [this] { setViewMode(ViewMode::Details); });
    for (QAction* action : {big, list}) {
        action->setCheckable(true);
        modes->addAction(action);
    }
    // setViewMode is not called here; the stack starts on its first page, the icon view, which
    // matches this checked item.
    big->setChecked(true);
    menuTool(QStringLiteral("view-mode"), tr("Look up mode"), display);
    auto* sizes = new QMenu(tr("Thumbnail Size"), this);
    auto* sizeGroup = new QActionGroup(sizes);
    // Entry i calls setThumbnailSizeIndex(i), so these four labels must stay in step with the
    // order of kThumbnailSizes; the entry equal to sizeIndex_ starts checked.
    const char* const sizeNames[] = {"40X30", "80X60", "160X120", "320X240"};
    for (int i = 0; i < 4; ++i) {
        QAction* action = sizes->addAction(QString::fromLatin1(sizeNames[i]), this,
                                           [this, i] { setThumbnailSizeIndex(i); });
        action->setCheckable(true);
        action->setChecked(i == sizeIndex_);
        sizeGroup->addAction(action);
    }
    menuTool(QStringLiteral("thumbnail-size"), tr("SIZE"), sizes);
    QToolButton* names = add(QStringLiteral("file-names"), tr("Hide file name or not"),
                             [this] { setShowFileNames(!showNames_); });
    // Clicking toggles the check itself; setShowFileNames then sets the same state again from
    // showNames_.
    names->setCheckable(true);
    barLayout->addStretch(1);

    tree_ = new ProjectTree(session(), this);
    connect(tree_, &ProjectTree::addSlideshowRequested, this, &PhotosPage::addSlideshowWithPhotos);
    duration_ = new QLabel(tr("Slideshow Duration: 00:00:00"), this);
    duration_->setObjectName(QStringLiteral("TotalDuration"));

    model_ = new PhotoListModel(session(), this);
    // Set before the view shows anything, so the first thumbnails are asked for at the screen's
    // device pixel size.
    model_->setPixelRatio(devicePixelRatioF());
    connect(model_, &PhotoListModel::filesDropped, this, &PhotosPage::dropPaths);
    thumbnails_ = new QListView(this);
    thumbnails_->setObjectName(QStringLiteral("ThumbnailList"));
    thumbnails_->setAccessibleName(tr("Photos"));
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setMovement(QListView::Static); // drops go to the model, which moves photos
    thumbnails_->setResizeMode(QListView::Adjust);
    thumbnails_->setWrapping(true);
    thumbnails_->setUniformItemSizes(true);
    // Rows are laid out 100 at a time; scrollToTop forces the full layout before it scrolls.
    thumbnails_->setLayoutMode(QListView::Batched);
    thumbnails_->setBatchSize(100);
    thumbnails_->setSpacing(6);
    thumbnails_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    thumbnails_->setDragDropMode(QAbstractItemView::DragDrop);
    thumbnails_->setDefaultDropAction(Qt::MoveAction);
    thumbnails_->setDragEnabled(true);
    thumbnails_->setAcceptDrops(true);
    thumbnails_->setDropIndicatorShown(true);
    // A static icon view turns drops off on its viewport; the model takes them.
    thumbnails_->viewport()->setAcceptDrops(true);
    thumbnails_->setModel(model_);
    thumbnails_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(thumbnails_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { photoMenu(thumbnails_->viewport()->mapToGlobal(at)); });
    // Filtered for the Delete key; see eventFilter.
    thumbnails_->installEventFilter(this);

    details_ = new QTreeWidget(this);
    details_->setObjectName(QStringLiteral("DetailList"));
    details_->setAccessibleName(tr("Photos"));
    details_->setRootIsDecorated(false);
    details_->setUniformRowHeights(true);
    // One row at a time here, while the icon view allows extended selection; selectPhotos selects
    // only the first row in this view.
    details_->setSelectionMode(QAbstractItemView::SingleSelection);
    details_->setHeaderLabels({tr("FileName"), tr("Size"), tr("Time"), tr("Type"), tr("Duration"),
                               tr("Transition Effect"), tr("Image Effect")});
    details_->header()->setSectionResizeMode(QHeaderView::Interactive);
    details_->header()->setStretchLastSection(true);
    details_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(details_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { photoMenu(details_->viewport()->mapToGlobal(at)); });
    details_->installEventFilter(this);

    views_ = new QStackedWidget(this);
    // Stack index 0 is the icon view and 1 the detail list; setViewMode relies on this order.
    views_->addWidget(thumbnails_);
    views_->addWidget(details_);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(tree_, 1);
    leftLayout->addWidget(duration_);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(left);
    splitter->addWidget(views_);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 600});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(bar);
    layout->addWidget(splitter, 1);
    // Called last, once both thumbnails_ and model_ exist, to give the view its icon and grid
    // sizes and the model its thumbnail box.
    setThumbnailSizeIndex(sizeIndex_);
}

void PhotosPage::connectSession()
{
    // Everything below reacts to the session, so each view change follows an edit, an undo or a
    // redo alike.
    ProjectSession& s = session();
    connect(&s, &ProjectSession::projectReset, this, &PhotosPage::showCurrentSlideshow);
    connect(&s, &ProjectSession::currentSlideshowChanged, this, &PhotosPage::showCurrentSlideshow);
    connect(&s, &ProjectSession::slideshowRemoved, this, &PhotosPage::showCurrentSlideshow);
    // Removing, moving or resetting photos changes the rows, so each of these leads to a full
    // reload in photosChanged.
    for (auto signal : {&ProjectSession::photosRemoved, &ProjectSession::photosMoved,
                        &ProjectSession::photosReset})
        connect(&s, signal, this, &PhotosPage::photosChanged);
    // Added photos are appended to the model without a rebuild, so the icon view keeps its place;
    // the detail list is rebuilt whole.
    connect(&s, &ProjectSession::photosAdded, this, [this](int slideshow, int first, int count) {
        if (slideshow != session().currentSlideshow())
            return;
        model_->photosAdded(first, count);
        refreshDetails();
    });
    // Changed settings or busy states touch only the rows named, handled in place by
    // photoRowsChanged.
    connect(&s, &ProjectSession::photosChanged, this, &PhotosPage::photoRowsChanged);
    connect(&s, &ProjectSession::photosBusyChanged, this, &PhotosPage::photoRowsChanged);
    connect(&s, &ProjectSession::photosTurned, this, &PhotosPage::photosTurned);
    connect(&s, &ProjectSession::timingChanged, this, &PhotosPage::refreshTotalDuration);
    connect(&s, &ProjectSession::slideshowAdded, this, &PhotosPage::refreshTotalDuration);
    connect(&s, &ProjectSession::slideshowRemoved, this, &PhotosPage::refreshTotalDuration);
    connect(&s, &ProjectSession::projectReset, this, &PhotosPage::refreshTotalDuration);
}

// Ignores changes to slideshows other than the one shown.
void PhotosPage::photosChanged(int slideshow)
{
    if (slideshow != session().currentSlideshow())
        return;
    // The selection follows its photos to their new rows; the photo at the top of the view
    // stays there.
    const std::vector<ItemId> selected = selectedPhotoIds();
    const ItemId top = topPhoto();
    model_->reload();
    refreshDetails();
    selectPhotoIds(selected);
    scrollToTop(top);
    updateCommands();
}

// Finds the photo at the top-left cell of the visible view, or 0 when the view is empty there.
ItemId PhotosPage::topPhoto() const
{
    if (viewMode_ == ViewMode::Thumbnails) {
        // The middle of the first cell of the grid.
        const QSize grid = thumbnails_->gridSize();
        // With a 92x72 grid the point is (46, 36); a point on no item gives an invalid index with
        // row -1, and photoAt turns that into 0.
        return model_->photoAt(
            thumbnails_->indexAt(QPoint(grid.width() / 2, grid.height() / 2)).row());
    }
    // A point just inside the viewport's corner hits the first visible row when there is one.
    const QTreeWidgetItem* item = details_->itemAt(QPoint(4, 4));
    return item != nullptr ? item->data(0, kPhotoIdRole).toULongLong() : 0;
}

// Scrolls the shown view so that this photo's row is at the top; photo 0, a photo not in the
// current slideshow, or no slideshow leaves the scrolling as it is.
void PhotosPage::scrollToTop(ItemId photo)
{
    const Slideshow* show = session().project().slideshow(session().currentSlideshow());
    const int row = show != nullptr && photo != 0 ? show->indexOfPhoto(photo) : -1;
    if (row < 0)
        return;
    if (viewMode_ == ViewMode::Thumbnails) {
        thumbnails_->doItemsLayout(); // the rows are laid out in batches after a rebuild
        thumbnails_->scrollTo(model_->index(row), QAbstractItemView::PositionAtTop);
    } else if (QTreeWidgetItem* item = details_->topLevelItem(row))
        details_->scrollToItem(item, QAbstractItemView::PositionAtTop);
}

// Updates the rows named in place where it can, keeping the selection, the current item and the
// scrolling.
void PhotosPage::photoRowsChanged(int slideshow, const QList<int>& rows)
{
    if (slideshow != session().currentSlideshow())
        return;
    // Only these rows change: the selection, the current item and the scrolling stay.
    const std::vector<ItemId> selected = selectedPhotoIds();
    model_->photosChanged(rows);
    const Slideshow* show = session().project().slideshow(slideshow);
    // The detail list is rebuilt when it is hidden (refreshDetails then only clears it), when the
    // slideshow is gone, or when its row count no longer matches the slideshow, where in-place row
    // indexes could point at the wrong photos.
    if (viewMode_ != ViewMode::Details || show == nullptr ||
        details_->topLevelItemCount() != show->photoCount()) {
        refreshDetails();
        // A rebuild loses the detail selection, so it is put back by photo identity.
        selectPhotoIds(selected);
        return;
    }
    // topLevelItem gives null for a row past the end, and such rows are skipped.
    for (int row : rows) {
        QTreeWidgetItem* item = details_->topLevelItem(row);
        if (item != nullptr && show->photo(row) != nullptr)
            fillDetailRow(*item, *show->photo(row));
    }
}

void PhotosPage::showCurrentSlideshow()
{
    // Shown again (an undo names the current slideshow anew): the selection stays on its photos.
    std::vector<ItemId> selected;
    ItemId top = 0;
    // Only when the model still shows the same slideshow; another slideshow starts with nothing
    // selected and is not scrolled, because the empty list clears the selection and photo 0 skips
    // the scroll.
    if (model_->slideshow() == session().currentSlideshow()) {
        selected = selectedPhotoIds();
        top = topPhoto();
    }
    model_->setSlideshow(session().currentSlideshow());
    refreshDetails();
    selectPhotoIds(selected);
    scrollToTop(top);
    updateCommands();
}

// Fills one detail row in the column order of the header labels, and keeps the photo's identity in
// column 0 so that selections survive a rebuild.
void PhotosPage::fillDetailRow(QTreeWidgetItem& row, const PhotoItem& photo)
{
    row.setData(0, kPhotoIdRole, QVariant::fromValue<qulonglong>(photo.id));
    row.setText(0, QString::fromStdString(photo.displayName));
    row.setIcon(0, fileTypeIcon(QString::fromStdString(photo.originalPath)));
    row.setText(1, QString::fromStdString(photo.sizeText));
    // The C locale gives English month names whatever the user's locale, e.g. "March 05 14:07:09".
    row.setText(2, QLocale::c().toString(QDateTime::fromSecsSinceEpoch(photo.modifiedTime),
                                         QStringLiteral("MMMM dd HH:mm:ss")));
    row.setText(3, QString::fromStdString(photo.typeName));
    // A transition of 3 seconds shows as "3sec.".
    row.setText(4, QStringLiteral("%1sec.").arg(photo.settings.effect.transitionSeconds));
    row.setText(5, QString::fromStdString(transitionName(photo.settings.effect.transitionType())));
    row.setText(6, QString::fromStdString(imageEffectName(photo.settings.effect.imageEffectId)));
}

// Clears first, so a hidden detail list keeps no stale rows; it is filled only in detail mode, and
// setViewMode calls this again on each switch.
void PhotosPage::refreshDetails()
{
    details_->clear();
    if (viewMode_ != ViewMode::Details)
        return;
    const Slideshow* show = session().project().slideshow(session().currentSlideshow());
    if (show == nullptr)
        return;
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < show->photoCount(); ++i) {
        auto* row = new QTreeWidgetItem;
        fillDetailRow(*row, *show->photo(i));
        rows.append(row);
    }
    // Added in one batch rather than one item at a time.
    details_->addTopLevelItems(rows);
    // As wide as the cells and the titles, which the skin draws bold with 8 pixels of padding
    // on each side, and no wider, so that more of the columns show at the window's first size.
    QFont bold = details_->header()->font();
    bold.setBold(true);
    const QFontMetrics titles(bold);
    // The first six columns are sized this way; the last, Image Effect, stretches to the remaining
    // width.
    for (int column = 0; column < 6; ++column) {
        details_->resizeColumnToContents(column);
        // A title 60 pixels wide in the bold font gives a minimum of 90, so a column whose cells
        // need 70 ends up 90 wide.
        const int title = titles.horizontalAdvance(details_->headerItem()->text(column)) + 30;
        details_->setColumnWidth(column, std::max(details_->columnWidth(column), title));
    }
}

// Disables every tool except "photo-edit" while the import runs and enables them again after; it
// runs on both sides of each import call and on the import's finished signal, so the buttons
// follow the import whether it ends at once or later.
void PhotosPage::updateCommands()
{
    const bool running = import_->running();
    for (QToolButton* button : tools_)
        if (button->objectName() != QLatin1String("photo-edit"))
            button->setEnabled(!running);
}

// Most commands check this first and do nothing while an import runs.
bool PhotosPage::busy() const
{
    return import_->running();
}

void PhotosPage::pageShown()
{
    // Read again each time the page is shown, since the window may have moved to a screen of
    // another density.
    model_->setPixelRatio(devicePixelRatioF()); // the window may be on another screen now
    tree_->refresh();
    showCurrentSlideshow();
    refreshTotalDuration();
}

void PhotosPage::projectReplaced()
{
    showCurrentSlideshow();
    refreshTotalDuration();
}

void PhotosPage::refreshTotalDuration()
{
    // The session keeps the total fresh after every change.
    duration_->setText(durationText(session().project().totalSeconds()));
}

void PhotosPage::refreshSlideshowTree()
{
    tree_->refresh();
}

// Deleting a null pointer does nothing, so this may be called when no hint is shown.
void PhotosPage::hideFirstUseHint()
{
    delete hint_.data();
}

void PhotosPage::showFirstUseHint()
{
    if (hint_)
        return;
    // Anchored to the first tool added, the import-from-folder button; value(0) gives null when
    // there are no tools.
    hint_ = new HintBalloon(tr("Please add slideshow here!"), tools_.value(0), this);
}

// ---- slideshows ---------------------------------------------------------------------------

void PhotosPage::importFromFolders()
{
    // The hint goes away even when the import cannot start because one is running.
    hideFirstUseHint();
    if (busy())
        return;
    const QStringList folders = chooseFolders_(this, lastFolder_);
    // The last chosen folder is where the picker starts next time; a cancelled picker gives an
    // empty list, which importFolders ignores.
    if (!folders.isEmpty())
        lastFolder_ = folders.back();
    importFolders(folders);
}

// Returns false, starting nothing, when an import is running or there are no paths.
bool PhotosPage::importPhotos(const QStringList& paths)
{
    if (busy() || paths.isEmpty())
        return false;
    hideFirstUseHint();
    updateCommands();
    import_->importPhotos(paths);
    updateCommands();
    return true;
}

void PhotosPage::importFolders(const QStringList& folders)
{
    if (busy() || folders.isEmpty())
        return;
    updateCommands();
    import_->importFolders(folders);
    updateCommands();
}

// Makes a new slideshow with the next free name, gives it the default music and opens the picture
// dialog for it; cancelling that dialog leaves the new slideshow with its music and no photos.
void PhotosPage::addSlideshowWithPhotos()
{
    hideFirstUseHint();
    if (busy())
        return;
    ProjectSession& s = session();
    // A nonzero result from addSlideshow means the slideshow was not added.
    if (s.addSlideshow(s.project().nextSlideshowName()) != 0) {
        prompt().message(this, tr("Message"), tr("Slideshow name conflict or is NULL!"),
                         Prompt::Icon::Warning);
        return;
    }
    s.addDefaultMusic(s.currentSlideshow());
    addPhotos();
}

// Deletes the slideshow selected in the tree, or the current one when none is selected; the tree
// carries out the deletion.
void PhotosPage::deleteSlideshow()
{
    if (busy())
        return;
    int index = tree_->selectedSlideshow();
    if (index < 0)
        index = session().currentSlideshow();
    tree_->deleteSlideshow(index);
}

// ---- photos -------------------------------------------------------------------------------

void PhotosPage::addPhotos()
{
    // Needs a current slideshow to add to.
    if (busy() || session().project().slideshow(session().currentSlideshow()) == nullptr)
        return;
    const QStringList files = prompt().openFileNames(
        this, tr("Add Picture"), ImportFolderDialog::startFolderFor(lastFolder_),
        QString::fromLatin1(kPictureFilter));
    if (files.isEmpty())
        return;
    // The folder of the last chosen file becomes the start folder for the next dialog.
    lastFolder_ = QFileInfo(files.back()).absolutePath();
    addFiles(files);
}

void PhotosPage::addFiles(const QStringList& paths)
{
    const int current = session().currentSlideshow();
    if (busy() || paths.isEmpty() || session().project().slideshow(current) == nullptr)
        return;
    // The import adds the files to the slideshow that is current at this call.
    import_->addFiles(current, paths);
    updateCommands();
}

// Sorts dropped paths into folders and files, dropping paths that are neither, such as ones that
// no longer exist.
void PhotosPage::dropPaths(const QStringList& paths)
{
    if (busy())
        return;
    QStringList files;
    QStringList folders;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir())
            folders.append(info.absoluteFilePath());
        else if (info.isFile())
            files.append(info.absoluteFilePath());
    }
    // Dropping folder A with b.jpg calls importPhotos with both paths; folders alone go to
    // importFolders, and files alone to the current slideshow below.
    if (!folders.isEmpty()) {
        // Folders become slideshows; photos dropped with them make one more.
        if (files.isEmpty())
            importFolders(folders);
        else
            importPhotos(folders + files);
        return;
    }
    if (files.isEmpty())
        return;
    ProjectSession& s = session();
    // With no current slideshow one is made for the files; if that fails the drop is silently
    // dropped.
    if (s.project().slideshow(s.currentSlideshow()) == nullptr) {
        if (s.addSlideshow(s.project().nextSlideshowName()) != 0)
            return;
        s.addDefaultMusic(s.currentSlideshow());
    }
    addFiles(files);
}

// Gives the selected rows of the shown view in ascending order, each row once, e.g. a selection of
// rows 5 and 2 gives {2, 5}; commands that act on one photo take the first.
std::vector<int> PhotosPage::selectedPhotos() const
{
    std::vector<int> rows;
    if (viewMode_ == ViewMode::Thumbnails) {
        for (const QModelIndex& index : thumbnails_->selectionModel()->selectedIndexes())
            rows.push_back(index.row());
    } else {
        for (QTreeWidgetItem* item : details_->selectedItems())
            rows.push_back(details_->indexOfTopLevelItem(item));
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Gives photo identities rather than rows, so the selection can be found again after the rows
// change, with the current item first so that selectPhotos makes it current again.
std::vector<ItemId> PhotosPage::selectedPhotoIds() const
{
    std::vector<ItemId> photos;
    if (viewMode_ == ViewMode::Thumbnails) {
        // The current item first: it stays the current one.
        const QModelIndex current = thumbnails_->selectionModel()->currentIndex();
        if (current.isValid() && thumbnails_->selectionModel()->isSelected(current))
            photos.push_back(model_->photoAt(current.row()));
        for (const QModelIndex& index : thumbnails_->selectionModel()->selectedIndexes())
            if (index != current)
                photos.push_back(model_->photoAt(index.row()));
    } else {
        if (QTreeWidgetItem* current = details_->currentItem(); current && current->isSelected())
            photos.push_back(current->data(0, kPhotoIdRole).toULongLong());
        for (QTreeWidgetItem* item : details_->selectedItems())
            if (item != details_->currentItem())
                photos.push_back(item->data(0, kPhotoIdRole).toULongLong());
    }
    return photos;
}

// Photos no longer in the current slideshow are skipped; an empty list clears the selection.
void PhotosPage::selectPhotoIds(const std::vector<ItemId>& photos)
{
    const Slideshow* show = session().project().slideshow(session().currentSlideshow());
    std::vector<int> rows;
    for (ItemId photo : photos) {
        const int row = show != nullptr ? show->indexOfPhoto(photo) : -1;
        if (row >= 0)
            rows.push_back(row);
    }
    selectPhotos(rows);
}

// In the icon view it replaces the whole selection with these rows and makes the first one current
// without changing the selection; in the detail list only the first row is selected, since that
// list takes one row at a time.
void PhotosPage::selectPhotos(const std::vector<int>& rows)
{
    if (viewMode_ == ViewMode::Thumbnails) {
        QItemSelection selection;
        for (int row : rows) {
            const QModelIndex index = model_->index(row);
            if (index.isValid())
                selection.select(index, index);
        }
        thumbnails_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        if (!rows.empty() && model_->index(rows.front()).isValid())
            thumbnails_->selectionModel()->setCurrentIndex(model_->index(rows.front()),
                                                           QItemSelectionModel::NoUpdate);
    } else {
        details_->clearSelection();
        if (!rows.empty())
            if (QTreeWidgetItem* item = details_->topLevelItem(rows.front())) {
                details_->setCurrentItem(item);
                item->setSelected(true);
            }
    }
}

void PhotosPage::deleteSelectedPhotos()
{
    const int current = session().currentSlideshow();
    const std::vector<int> rows = selectedPhotos();
    if (busy() || rows.empty() || session().project().slideshow(current) == nullptr)
        return;
    // Deleting every photo also removes the now empty slideshow; the macro makes both one undo
    // step.
    session().undoStack().beginMacro(tr("Delete photos"));
    session().removePhotos(current, rows);
    const Slideshow* show = session().project().slideshow(current);
    if (show != nullptr && show->photoCount() == 0)
        session().removeSlideshow(current);
    session().undoStack().endMacro();
}

// Moves exactly one selected photo one row up or down; it does nothing for zero or several
// selected photos or past either end, e.g. row 0 moved up gives target -1.
void PhotosPage::movePhoto(bool up)
{
    const int current = session().currentSlideshow();
    const Slideshow* show = session().project().slideshow(current);
    const std::vector<int> rows = selectedPhotos();
    if (busy() || show == nullptr || rows.size() != 1)
        return;
    const int row = rows.front();
    const int target = up ? row - 1 : row + 1;
    if (target < 0 || target >= show->photoCount())
        return;
    session().movePhotos(current, {row}, target, up);
    // The selection follows the moved photo to its new row.
    selectPhotos({target});
}

// Sorts the photos of the current slideshow in the chosen order through the session.
void PhotosPage::arrange(PhotoOrder order)
{
    const int current = session().currentSlideshow();
    if (busy() || session().project().slideshow(current) == nullptr)
        return;
    session().sortPhotos(current, order);
}

// Turns the selected photos; the result comes back later through photosTurned.
void PhotosPage::rotateSelected(bool left)
{
    const int current = session().currentSlideshow();
    const std::vector<int> rows = selectedPhotos();
    if (busy() || rows.empty())
        return;
    // The turns are written on a worker; photosTurned tells how they went.
    session().rotatePhotos(current, rows, left);
}

// Only the shown slideshow reports. Any failure gets a warning with a plural-aware count; a
// success is announced only in the detail view.
void PhotosPage::photosTurned(int slideshow, int turned, int failed)
{
    if (slideshow != session().currentSlideshow())
        return;
    if (failed > 0)
        prompt().message(this, tr("Message"),
                         tr("%n photo(s) could not be turned: the picture cannot be read or the "
                            "turned copy cannot be written (the log file says more).",
                            nullptr, failed),
                         Prompt::Icon::Warning);
    else if (turned > 0 && viewMode_ == ViewMode::Details)
        prompt().message(this, tr("Message"), tr("Rotate successful!"), Prompt::Icon::Information);
}

// Clears the image effect of the selected photos.
void PhotosPage::resetImageEffect()
{
    const std::vector<int> rows = selectedPhotos();
    if (!busy() && !rows.empty())
        session().setImageEffectMode(session().currentSlideshow(), rows, kImageEffectModeNone);
}

// Gives the selected photos the pan, zoom and rotate image effect mode.
void PhotosPage::randomizeImageEffect()
{
    const std::vector<int> rows = selectedPhotos();
    if (!busy() && !rows.empty())
        session().setImageEffectMode(session().currentSlideshow(), rows,
                                     kImageEffectModePanZoomRotate);
}

// Gives each selected photo the default settings of the random transition.
void PhotosPage::randomizeTransition()
{
    const std::vector<int> rows = selectedPhotos();
    if (busy() || rows.empty())
        return;
    const auto random = TransitionSettings::createDefault(kTransitionRandom);
    session().setTransition(session().currentSlideshow(), rows, *random);
}

// The lowest selected row becomes the slideshow's cover, since the rows are sorted.
void PhotosPage::setAsMenuThumbnail()
{
    const std::vector<int> rows = selectedPhotos();
    if (!busy() && !rows.empty())
        session().setCoverIndex(session().currentSlideshow(), rows.front());
}

// Opens the modal editor on the lowest selected row, over the main window.
void PhotosPage::editSelectedPhoto()
{
    const std::vector<int> rows = selectedPhotos();
    if (busy() || rows.empty())
        return;
    PhotoEditorDialog dialog(session(), session().currentSlideshow(), rows.front(), window());
    dialog.exec();
}

// Shows the photo menu at a global position, only when something is selected and no import runs;
// exec blocks until the menu closes.
void PhotosPage::photoMenu(const QPoint& globalPos)
{
    if (busy() || selectedPhotos().empty())
        return;
    QMenu menu(this);
    menu.addAction(tr("Modify pic"), this, &PhotosPage::editSelectedPhoto);
    menu.addAction(tr("Delete"), this, &PhotosPage::deleteSelectedPhotos);
    menu.addAction(tr("Reset image effect(No Pan/Zoom/Rotate)"), this,
                   &PhotosPage::resetImageEffect);
    menu.addAction(tr("Randomize image effect (Pan/Zoom/Rotate)"), this,
                   &PhotosPage::randomizeImageEffect);
    menu.addAction(tr("Randomize transition effect"), this, &PhotosPage::randomizeTransition);
    menu.addAction(tr("Set as menu thumbnail"), this, &PhotosPage::setAsMenuThumbnail);
    menu.exec(globalPos);
}

// ---- views --------------------------------------------------------------------------------

void PhotosPage::setViewMode(ViewMode mode)
{
    // Switches the stack page and builds the detail list or clears it; the selection is not
    // carried from one view to the other.
    viewMode_ = mode;
    views_->setCurrentIndex(mode == ViewMode::Thumbnails ? 0 : 1);
    refreshDetails();
}

// An index outside kThumbnailSizes is ignored. Each cell is the box plus 12 pixels, a label line
// plus 4 when names show, and at least 96 wide with names: an 80x60 box with a 16-pixel font gives
// a 96x92 grid, or 92x72 without names.
void PhotosPage::setThumbnailSizeIndex(int index)
{
    if (index < 0 || index >= int(kThumbnailSizes.size()))
        return;
    sizeIndex_ = index;
    const QSize box = kThumbnailSizes[std::size_t(index)];
    thumbnails_->setIconSize(box);
    const int label = showNames_ ? thumbnails_->fontMetrics().height() + 4 : 0;
    thumbnails_->setGridSize(
        QSize(std::max(box.width() + 12, showNames_ ? 96 : 0), box.height() + 12 + label));
    model_->setThumbnailSize(box);
}

// The grid is computed again because the label line changes the cell height.
void PhotosPage::setShowFileNames(bool show)
{
    showNames_ = show;
    if (QToolButton* names = toolButton(QStringLiteral("file-names")))
        names->setChecked(show);
    model_->setShowFileNames(show);
    setThumbnailSizeIndex(sizeIndex_);
}

// ---- keys and drops -----------------------------------------------------------------------

bool PhotosPage::eventFilter(QObject* watched, QEvent* event)
{
    // The Delete key on either photo view deletes the selection and is consumed; every other event
    // goes on to the base filter.
    if ((watched == thumbnails_ || watched == details_) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        deleteSelectedPhotos();
        return true;
    }
    return Page::eventFilter(watched, event);
}

// Takes only URL drags and only while no import runs.
void PhotosPage::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() && !busy())
        event->acceptProposedAction();
}

// Only local files are taken; a drop with none is left unaccepted. dropPaths checks again for a
// running import.
void PhotosPage::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    dropPaths(paths);
}

} // namespace pictavo
