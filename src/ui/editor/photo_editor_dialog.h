#pragma once

#include "edit/photo_edit_canvas.h"

#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace pictavo {

class ProjectSession;
class PhotoCanvasView;

// The "Modify" dialog: one photo of a slideshow on the editing canvas with the transform
// buttons, texts and decorations, saving into the photo's working copy, and stepping to the
// previous or next photo.
class PhotoEditorDialog : public QDialog {
    Q_OBJECT
public:
    // Ask for a font or a colour; nullopt when the user cancels. The program uses the Qt
    // dialogs; tests put their own answers in.
    using FontChooser =
        std::function<std::optional<FontDescription>(QWidget*, const FontDescription&)>;
    using ColourChooser = std::function<std::optional<QColor>(QWidget*, const QColor&)>;

    PhotoEditorDialog(ProjectSession& session, int slideshow, int photo, QWidget* parent = nullptr);

    PhotoEditCanvas& canvas() { return canvas_; }
    PhotoCanvasView* view() { return view_; }
    // Where the photo stands in its slideshow now (-1 when it has been removed).
    int photoIndex() const;
    // True while the photo is being decoded (the window keeps painting meanwhile).
    bool isOpening() const { return opening_; }
    // Handles events until the photo being opened is shown (the screenshot tour and tests).
    void waitUntilOpened();
    // True while the working copy is being written (the window keeps painting meanwhile).
    bool isSaving() const { return saving_; }
    // Handles events until the working copy being written is saved.
    void waitUntilSaved();

    void setFontChooser(FontChooser chooser) { fontChooser_ = std::move(chooser); }
    void setColourChooser(ColourChooser chooser) { colourChooser_ = std::move(chooser); }

    void save();
    void resetEdits();
    void previousPhoto();
    void nextPhoto();
    // "Add" and "Add Pics": a text, the decoration chosen in the list.
    void addText();
    void addDecoration();
    // "Delete", "Del Pics" and "Remove": every selected text and decoration.
    void removeSelected();
    void chooseFont();
    void chooseColour();
    // Shows the decorations of a category ("Animal", "Dress", "Face", "Mark", "Other").
    void showCategory(int index);
    QListWidget* decorationList() { return pictures_; }
    QPlainTextEdit* textEdit() { return textEdit_; }
    QTabWidget* pages() { return tabs_; }
    // Escape and the close box: asks about unsaved changes first.
    void reject() override;

private:
    const PhotoItem* photo() const;
    void openCurrent();
    void photoLoaded(PhotoEditCanvas::LoadedPhoto loaded);
    void photoSaved(PhotoEditCanvas::SaveJob job, const PhotoEditCanvas::SavedPhoto& saved);
    // Decodes the photo afresh on a worker when the display needs more detail than the picture
    // decoded for it holds.
    void sharpen();
    // While a photo is opened or saved only Cancel (or nothing) works.
    void setBusy(bool busy, bool cancelWorks);
    void edited();
    void selectionChanged();
    void textTyped();
    void showColour();
    void fillPictures(int category);
    // Asks whether to keep unsaved changes; false when the user cancels.
    bool settleChanges();
    void step(int delta);
    QWidget* transformPage();
    QWidget* textPage();
    QWidget* imagePage();

    ProjectSession& session_;
    int slideshow_;
    // The photo being edited, by identity: undo and edits elsewhere may move it.
    ItemId photo_ = 0;
    // Unsaved edits of the photo shown, and whether they were saved since.
    bool changed_ = false;
    bool saved_ = false;
    PhotoEditCanvas canvas_;
    PhotoCanvasView* view_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QWidget* controls_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QCheckBox* ratioLock_ = nullptr;
    QPlainTextEdit* textEdit_ = nullptr;
    QPushButton* colourButton_ = nullptr;
    QListWidget* categories_ = nullptr;
    QListWidget* pictures_ = nullptr;
    FontChooser fontChooser_;
    ColourChooser colourChooser_;
    // The colour the colour button shows: the last one chosen.
    QColor chosenColour_ = Qt::black;
    bool closingByCancel_ = false;
    bool opening_ = false;
    bool saving_ = false;
    bool sharpening_ = false;
    bool showingText_ = false;
    bool resetting_ = false;
    int openGeneration_ = 0;
};

} // namespace pictavo
