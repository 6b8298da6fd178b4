/*
 * Runs the editing window for one photo of a slideshow. The photo is kept by id and looked up
 * again each time through the session's project. The constructor builds the canvas view, three
 * tool tabs and the command buttons, then opens the photo. Decoding, sharpening and saving each
 * run on the global thread pool and return as queued calls on the application object. A QPointer
 * drops results for a destroyed window, and a generation counter drops results for a photo no
 * longer open. The flags opening_, saving_, changed_, saved_ and resetting_ gate the commands, and
 * settleChanges() asks about unsaved edits before stepping to another photo or closing.
 */
#include "ui/editor/photo_editor_dialog.h"

#include "core/app_paths.h"
#include "edit/decoration_catalogue.h"
#include "edit/overlay.h"
#include "session/project_session.h"
#include "ui/editor/photo_canvas_view.h"
#include "ui/widgets/prompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QThreadPool>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <utility>

namespace pictavo {

namespace {

// Creates a button owned by the given widget and appends it to the given layout.
QPushButton* commandButton(const QString& text, QWidget* parent, QLayout* layout)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false); // Enter must not turn, change or save the photo
    layout->addWidget(button);
    return button;
}

} // namespace

PhotoEditorDialog::PhotoEditorDialog(ProjectSession& session, int slideshow, int photo,
                                     QWidget* parent)
    : QDialog(parent), session_(session), slideshow_(slideshow),
      canvas_(session.project().preferences().aspectRatio)
{
    // Only the photo's id is kept; every later lookup goes through photoById or indexOfPhoto.
    if (const Slideshow* show = session.project().slideshow(slideshow))
        if (const PhotoItem* item = show->photo(photo))
            photo_ = item->id;
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(tr("Modify"));
    // Both choosers return nullopt when their dialog is cancelled (or gives an invalid colour),
    // and callers treat that as no change.
    fontChooser_ = [](QWidget* parent, const FontDescription& start) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, qtFont(start), parent, tr("Font"));
        return ok ? std::optional<FontDescription>(chosenFont(chosen, start)) : std::nullopt;
    };
    colourChooser_ = [](QWidget* parent, const QColor& start) {
        const QColor chosen = QColorDialog::getColor(start, parent);
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    };

    view_ = new PhotoCanvasView(canvas_, this);
    view_->overlaysEdited = [this] { edited(); };
    view_->selectionChanged = [this] { selectionChanged(); };

    controls_ = new QWidget(this);
    tabs_ = new QTabWidget(controls_);
    tabs_->setUsesScrollButtons(false); // the three page names always show in full
    tabs_->addTab(transformPage(), tr("Transform"));
    tabs_->addTab(textPage(), tr("AddText"));
    tabs_->addTab(imagePage(), tr("AddImage"));

    auto* buttons = new QVBoxLayout;
    // Connects each button to a member function and returns the button, so Save can be marked
    // primary.
    const auto command = [this, buttons](const QString& text, auto action) {
        QPushButton* button = commandButton(text, this, buttons);
        connect(button, &QPushButton::clicked, this, action);
        return button;
    };
    command(tr("Save"), &PhotoEditorDialog::save)->setProperty("primary", true);
    command(tr("Remove"), &PhotoEditorDialog::removeSelected);
    command(tr("Reset"), &PhotoEditorDialog::resetEdits);
    command(tr("Previous Pic"), &PhotoEditorDialog::previousPhoto);
    command(tr("Next Pic"), &PhotoEditorDialog::nextPhoto);
    auto* controlsLayout = new QVBoxLayout(controls_);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->addWidget(tabs_, 1);
    controlsLayout->addLayout(buttons);

    // Cancel stays usable while a photo is being opened.
    auto* cancelRow = new QVBoxLayout;
    // Cancel sits outside controls_, so setBusy can disable every other control and the view while
    // leaving Cancel usable.
    cancel_ = commandButton(tr("Cancel"), this, cancelRow);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        // Closes at once without saving.
        closingByCancel_ = true;
        QDialog::reject();
    });

    auto* side = new QVBoxLayout;
    side->addWidget(controls_, 1);
    side->addLayout(cancelRow);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(side);
    // Opening comes last because setBusy, which openCurrent calls at once, uses controls_, view_
    // and cancel_.
    openCurrent();
}

QWidget* PhotoEditorDialog::transformPage()
{
    auto* page = new QWidget(tabs_);
    auto* layout = new QVBoxLayout(page);
    // Adds each transform button to the page and connects it to the given action.
    const auto button = [this, page, layout](const QString& text, auto action) {
        connect(commandButton(text, page, layout), &QPushButton::clicked, this, action);
    };
    button(tr("Rotate left 180"), [this] {
        canvas_.rotate180();
        edited();
    });
    button(tr("Flip horizontally"), [this] {
        canvas_.flipHorizontally();
        edited();
    });
    button(tr("Flip vertically"), [this] {
        canvas_.flipVertically();
        edited();
    });
    button(tr("Crop"), [this] {
        canvas_.cropToRect();
        edited();
    });
    // Circle only switches the canvas into crop mode, which is not an edit, so only a repaint
    // follows. Crop applies the rectangle through cropToRect.
    button(tr("Circle"), [this] {
        canvas_.setCropMode(true);
        view_->update();
    });
    ratioLock_ = new QCheckBox(tr("TV's Screen Ratio"), page);
    // The lock goes to the canvas as soon as the box is ticked. photoLoaded gives it again after
    // each open.
    connect(ratioLock_, &QCheckBox::toggled, this, [this](bool on) {
        canvas_.setScreenRatioLock(on);
        view_->update();
    });
    layout->addWidget(ratioLock_);
    layout->addStretch();
    return page;
}

QWidget* PhotoEditorDialog::textPage()
{
    auto* page = new QWidget(tabs_);
    auto* group = new QGroupBox(tr("Ordinary Text"), page);
    auto* layout = new QVBoxLayout(group);
    auto* row = new QHBoxLayout;
    connect(commandButton(tr("Add"), group, row), &QPushButton::clicked, this,
            &PhotoEditorDialog::addText);
    connect(commandButton(tr("Delete"), group, row), &QPushButton::clicked, this,
            &PhotoEditorDialog::removeSelected);
    layout->addLayout(row);
    auto* styleRow = new QHBoxLayout;
    connect(commandButton(tr("Font"), group, styleRow), &QPushButton::clicked, this,
            &PhotoEditorDialog::chooseFont);
    colourButton_ = commandButton(QString(), group, styleRow);
    colourButton_->setToolTip(tr("Colour"));
    colourButton_->setAccessibleName(tr("Colour"));
    connect(colourButton_, &QPushButton::clicked, this, &PhotoEditorDialog::chooseColour);
    layout->addLayout(styleRow);
    textEdit_ = new QPlainTextEdit(group);
    textEdit_->setTabChangesFocus(true);
    connect(textEdit_, &QPlainTextEdit::textChanged, this, &PhotoEditorDialog::textTyped);
    layout->addWidget(textEdit_, 1);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(group, 1);
    showColour();
    return page;
}

QWidget* PhotoEditorDialog::imagePage()
{
    auto* page = new QWidget(tabs_);
    auto* layout = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    connect(commandButton(tr("Add Pics"), page, row), &QPushButton::clicked, this,
            &PhotoEditorDialog::addDecoration);
    connect(commandButton(tr("Del Pics"), page, row), &QPushButton::clicked, this,
            &PhotoEditorDialog::removeSelected);
    layout->addLayout(row);
    categories_ = new QListWidget(page);
    categories_->setAccessibleName(tr("Picture categories"));
    for (const std::string& category : decorationCategories())
        categories_->addItem(tr(category.c_str()));
    // Sizes the list to show every category without scrolling. With rows 18 high, 6 categories and
    // a frame of 1, that gives 108 + 2 + 2 = 112.
    categories_->setFixedHeight(categories_->sizeHintForRow(0) * categories_->count() +
                                2 * categories_->frameWidth() + 2);
    layout->addWidget(categories_);
    pictures_ = new QListWidget(page);
    pictures_->setAccessibleName(tr("Pictures"));
    pictures_->setViewMode(QListView::IconMode);
    pictures_->setIconSize(QSize(kDecorationThumbnailSide, kDecorationThumbnailSide));
    pictures_->setMovement(QListView::Static);
    pictures_->setResizeMode(QListView::Adjust);
    pictures_->setSpacing(4);
    // Room for a row of thumbnails with their names.
    pictures_->setMinimumHeight(kDecorationThumbnailSide + 2 * pictures_->fontMetrics().height() +
                                4 * 4 + 2 * pictures_->frameWidth());
    connect(pictures_, &QListWidget::itemDoubleClicked, this, &PhotoEditorDialog::addDecoration);
    layout->addWidget(pictures_, 1);
    // Connected before setCurrentRow(0), so choosing the first category fills the picture list.
    connect(categories_, &QListWidget::currentRowChanged, this, &PhotoEditorDialog::fillPictures);
    categories_->setCurrentRow(0);
    return page;
}

const PhotoItem* PhotoEditorDialog::photo() const
{
    // std::as_const selects the const project and slideshow lookups.
    const Slideshow* show = std::as_const(session_).project().slideshow(slideshow_);
    return show ? show->photoById(photo_) : nullptr;
}

int PhotoEditorDialog::photoIndex() const
{
    const Slideshow* show = std::as_const(session_).project().slideshow(slideshow_);
    // A missing slideshow gives -1.
    return show ? show->indexOfPhoto(photo_) : -1;
}

void PhotoEditorDialog::openCurrent()
{
    // With no photo, nothing is opened and the window stays as it is.
    const PhotoItem* item = photo();
    if (item == nullptr)
        return;
    // The photo is decoded on a worker; the window keeps painting and only Cancel works.
    const int generation = ++openGeneration_;
    // Each open raises the generation. If photo A is opened as 1 and the user steps to B (2)
    // before A is decoded, A's result arrives with 1 ≠ 2 and is dropped, and opening_ stays set
    // until B arrives.
    opening_ = true;
    setBusy(true, true);
    QPointer<PhotoEditorDialog> self(this);
    // The worker gets its own copy of the path and never touches the session.
    const std::string path = item->originalPath;
    QThreadPool::globalInstance()->start([self, path, generation] {
        // The decoded photo is held by a shared pointer, so the queued call can carry it and move
        // it out on the user-interface thread.
        auto loaded =
            std::make_shared<PhotoEditCanvas::LoadedPhoto>(PhotoEditCanvas::loadPhoto(path));
        // The call is queued on the application object, so it runs on the user-interface thread
        // even when the dialog is gone; the check inside handles that case.
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, loaded] {
                if (self && self->openGeneration_ == generation)
                    self->photoLoaded(std::move(*loaded));
            },
            Qt::QueuedConnection);
    });
}

void PhotoEditorDialog::photoLoaded(PhotoEditCanvas::LoadedPhoto loaded)
{
    opening_ = false;
    setBusy(false, true);
    const PhotoItem* item = photo();
    // If the photo was removed while it was decoding, the controls are enabled again and nothing
    // is shown.
    if (item == nullptr)
        return;
    const std::string error =
        canvas_.openLoaded(*item, session_.project().folders().tempFolder, std::move(loaded));
    changed_ = false;
    // After a reset, the freshly opened original counts as not saved.
    if (resetting_)
        saved_ = false;
    resetting_ = false;
    if (ratioLock_->isChecked())
        canvas_.setScreenRatioLock(true);
    selectionChanged();
    view_->update();
    // A sharper pass starts once the new picture is in place.
    sharpen();
    if (!error.empty())
        prompt().message(this, windowTitle(), QString::fromStdString(error),
                         Prompt::Icon::Information);
}

// busy disables the tools and the view. cancelWorks keeps Cancel enabled during an open but not
// during a save.
void PhotoEditorDialog::setBusy(bool busy, bool cancelWorks)
{
    controls_->setEnabled(!busy);
    view_->setEnabled(!busy);
    cancel_->setEnabled(!busy || cancelWorks);
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
}

void PhotoEditorDialog::sharpen()
{
    const PhotoItem* item = photo();
    const QSize bound = canvas_.detailBound();
    // An invalid bound means no sharper pass is needed. sharpening_ allows only one pass at a
    // time; requests made meanwhile are caught by the revision check when that pass returns.
    if (item == nullptr || sharpening_ || !bound.isValid())
        return;
    // The display keeps showing the enlarged picture until the sharper one is ready.
    sharpening_ = true;
    QPointer<PhotoEditorDialog> self(this);
    const int generation = openGeneration_;
    // The generation, revision and recorded edits are captured now, so the worker applies the
    // edits as they stood when the pass began.
    const int revision = canvas_.revision();
    const std::string path = item->originalPath;
    const std::vector<PhotoEdit> edits = canvas_.recordedOps();
    QThreadPool::globalInstance()->start([self, path, bound, edits, generation, revision] {
        auto sharper =
            std::make_shared<EditedPicture>(PhotoEditCanvas::loadDetail(path, bound, edits));
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, revision, bound, sharper] {
                if (!self)
                    return;
                // Cleared before the null check, so a failed read does not block later passes.
                self->sharpening_ = false;
                // A file that can no longer be read keeps the picture shown.
                if (sharper->picture().isNull())
                    return;
                // If the generation matches and takeDetail accepts the picture, the view repaints.
                // Otherwise, if the canvas revision has moved on (say from 5 to 6 after a flip), a
                // new pass starts with the current edits.
                if (self->openGeneration_ == generation &&
                    self->canvas_.takeDetail(std::move(*sharper), bound, revision))
                    self->view_->update();
                else if (self->canvas_.revision() != revision)
                    self->sharpen(); // edited or opened afresh meanwhile
            },
            Qt::QueuedConnection);
    });
}

void PhotoEditorDialog::waitUntilOpened()
{
    // Runs the event loop, including input, until the queued photoLoaded call clears opening_.
    while (opening_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

void PhotoEditorDialog::waitUntilSaved()
{
    // settleChanges() uses this to block until photoSaved clears saving_.
    while (saving_) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

void PhotoEditorDialog::edited()
{
    // Without a photo, nothing counts as changed; the view still repaints.
    if (photo() != nullptr) {
        changed_ = true;
        saved_ = false;
    }
    view_->update();
    sharpen();
}

void PhotoEditorDialog::selectionChanged()
{
    // A single selected text shows in the edit box.
    if (const Overlay* text = canvas_.overlays().singleSelectedText()) {
        // showingText_ stops textTyped from writing the shown text back as an edit.
        showingText_ = true;
        textEdit_->setPlainText(QString::fromStdString(text->text));
        showingText_ = false;
    }
    view_->update();
}

void PhotoEditorDialog::textTyped()
{
    if (showingText_)
        return;
    Overlay* text = canvas_.overlays().singleSelectedText();
    if (text == nullptr)
        return;
    text->text = textEdit_->toPlainText().toStdString();
    edited();
}

void PhotoEditorDialog::addText()
{
    OverlayLayer& layer = canvas_.overlays();
    // When the layer refuses a new text, the selection and the edit box stay as they were.
    if (layer.addText() == nullptr)
        return;
    // The new text is the one the user goes on with: selected alone, its words in the edit box,
    // ready to be typed over.
    layer.selectOnly(int(layer.overlays().size()) - 1);
    selectionChanged();
    textEdit_->setFocus(Qt::OtherFocusReason);
    textEdit_->selectAll();
    edited();
}

void PhotoEditorDialog::addDecoration()
{
    const QListWidgetItem* item = pictures_->currentItem();
    if (item == nullptr)
        return;
    // The path comes from the UserRole data set in fillPictures.
    if (canvas_.overlays().addDecoration(item->data(Qt::UserRole).toString().toStdString()) ==
        nullptr)
        return;
    edited();
}

void PhotoEditorDialog::removeSelected()
{
    // Only a nonzero removal count marks the photo changed.
    if (canvas_.overlays().removeSelected() > 0)
        edited();
}

void PhotoEditorDialog::chooseFont()
{
    const std::optional<FontDescription> font =
        fontChooser_(this, canvas_.overlays().fontDialogStart());
    if (!font)
        return;
    // The font is passed to the layer even with nothing selected; only a selection makes it an
    // edit.
    canvas_.overlays().setFont(*font);
    if (canvas_.overlays().selectedCount() > 0)
        edited();
}

void PhotoEditorDialog::chooseColour()
{
    const std::optional<QColor> colour =
        colourChooser_(this, colourFromValue(canvas_.overlays().currentColour()));
    if (!colour)
        return;
    canvas_.overlays().setColour(colourValue(*colour));
    // chosenColour_ is what the swatch on the colour button shows.
    chosenColour_ = *colour;
    showColour();
    if (canvas_.overlays().selectedCount() > 0)
        edited();
}

void PhotoEditorDialog::showColour()
{
    const int side = 16;
    QPixmap swatch(side, side);
    swatch.fill(chosenColour_);
    QPainter painter(&swatch);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    // The border is drawn at side − 1, so the 16-pixel swatch keeps its whole outline.
    painter.drawRect(0, 0, side - 1, side - 1);
    // The painter is ended before the pixmap is used for the icon.
    painter.end();
    colourButton_->setIcon(QIcon(swatch));
}

void PhotoEditorDialog::showCategory(int index)
{
    // Through currentRowChanged, this also refills the picture list.
    categories_->setCurrentRow(index);
}

void PhotoEditorDialog::fillPictures(int index)
{
    pictures_->clear();
    const std::vector<std::string>& categories = decorationCategories();
    // An index out of range, such as -1 when no row is current, leaves the list empty.
    if (index < 0 || index >= int(categories.size()))
        return;
    const std::string folder = decorationFolder(applicationFolder(), categories[size_t(index)]);
    for (const DecorationChoice& choice : decorationChoices(folder)) {
        const QString path = QString::fromStdString(choice.path);
        auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(choice.thumbnail)),
                                         QFileInfo(path).completeBaseName(), pictures_);
        item->setData(Qt::UserRole, path);
        item->setToolTip(path);
    }
    if (pictures_->count() > 0)
        pictures_->setCurrentRow(0);
}

void PhotoEditorDialog::save()
{
    const PhotoItem* item = photo();
    // Saving needs a photo with changes and no open or save in progress; a second press while
    // saving does nothing.
    if (item == nullptr || !changed_ || opening_ || saving_)
        return;
    // The original is decoded at full size, edited and written on a worker; the window keeps
    // painting and takes no input until the working copy is saved.
    saving_ = true;
    setBusy(true, false);
    // prepareSave runs on the user-interface thread, so the job carries everything the worker
    // needs and the worker never touches the canvas.
    auto job = std::make_shared<PhotoEditCanvas::SaveJob>(
        canvas_.prepareSave(*item, session_.project().folders().tempFolder));
    QPointer<PhotoEditorDialog> self(this);
    QThreadPool::globalInstance()->start([self, job] {
        auto saved =
            std::make_shared<PhotoEditCanvas::SavedPhoto>(PhotoEditCanvas::writeWorkingCopy(*job));
        QMetaObject::invokeMethod(
            qApp,
            [self, job, saved] {
                // No generation check here: the job carries its own photo data, and photoSaved
                // looks the photo up again by id.
                if (self)
                    self->photoSaved(std::move(*job), *saved);
            },
            Qt::QueuedConnection);
    });
}

void PhotoEditorDialog::photoSaved(PhotoEditCanvas::SaveJob job,
                                   const PhotoEditCanvas::SavedPhoto& saved)
{
    saving_ = false;
    setBusy(false, false);
    const PhotoItem* item = photo();
    if (item == nullptr) {
        // The photo was removed while its copy was written: nothing refers to the copy.
        if (saved.error.empty()) {
            std::error_code ignored;
            std::filesystem::remove(job.workingCopy, ignored);
        }
        return;
    }
    // The canvas fills a copy of the photo; the session puts it into the project as one undoable
    // step.
    PhotoItem edited = *item;
    // canvas_.changed() is read before finishSave and again after it; changed_ stays true only if
    // both reads say so.
    const bool stillChanged = canvas_.changed();
    const std::string error = canvas_.finishSave(edited, std::move(job), saved);
    if (!error.empty()) {
        // After a failed write nothing is committed and changed_ stays set, so Save can be tried
        // again.
        prompt().message(this, windowTitle(), QString::fromStdString(error), Prompt::Icon::Warning);
        return;
    }
    session_.commitPhotoEdit(slideshow_, edited);
    // Edits made while the copy was written are still to be saved.
    changed_ = stillChanged && canvas_.changed();
    saved_ = !changed_;
}

void PhotoEditorDialog::resetEdits()
{
    const PhotoItem* item = photo();
    // A reset is refused while a photo is still being opened.
    if (item == nullptr || opening_)
        return;
    // The photo shows its original file again, without edits, at once everywhere (one undoable
    // step; the working copy stays on disk for the undo); the editor decodes the original again.
    session_.resetPhotoEdits(slideshow_, photo_);
    // photoLoaded reads this flag to mark the reopened photo not saved.
    resetting_ = true;
    openCurrent();
}

bool PhotoEditorDialog::settleChanges()
{
    const PhotoItem* item = photo();
    // True means the caller may go on: with no photo, no changes, or changes already saved there
    // is nothing to ask.
    if (item == nullptr || !changed_ || saved_)
        return true;
    const MessageAnswer answer =
        prompt().question(this, tr("Query"), tr("Do you want to save the pic modify?"), true);
    // Cancel makes the caller abandon the step or the close.
    if (answer == MessageAnswer::Cancel)
        return false;
    if (answer == MessageAnswer::Yes) {
        // Yes saves and blocks until the write ends. If save() declines, the wait returns at once;
        // either way changed_ is then cleared, so No discards the edits.
        save();
        waitUntilSaved();
    }
    changed_ = false;
    return true;
}

void PhotoEditorDialog::step(int delta)
{
    if (!settleChanges())
        return;
    const Slideshow* show = session_.project().slideshow(slideshow_);
    const int at = photoIndex();
    const int target = at + delta;
    // At index 0, delta -1 gives -1 and the "first" message; the current photo stays open.
    if (show == nullptr || target < 0) {
        prompt().message(this, windowTitle(), tr("This is the first Picture!"),
                         Prompt::Icon::Information);
        return;
    }
    // On the last of n photos, delta +1 gives n and the "last" message.
    if (target >= show->photoCount()) {
        prompt().message(this, windowTitle(), tr("This is the last Picture!"),
                         Prompt::Icon::Information);
        return;
    }
    photo_ = show->photo(target)->id;
    // The next photo starts clean; the previous one's edits were settled above.
    changed_ = saved_ = false;
    openCurrent();
}

void PhotoEditorDialog::previousPhoto()
{
    step(-1);
}

void PhotoEditorDialog::nextPhoto()
{
    step(1);
}

void PhotoEditorDialog::reject()
{
    // Nothing closes the window while the working copy is being written.
    if (saving_)
        return;
    // Escape and the close box ask about unsaved changes first.
    if (!closingByCancel_ && !settleChanges())
        return;
    QDialog::reject();
}

} // namespace pictavo
