#include "ui/editor/photo_editor_dialog.h"

#include "session/project_session.h"
#include "ui/widgets/prompt.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace pictavo {

// Shows the canvas centred in the 660 x 480 picture area and hands the pointer to its crop
// rectangle.
class PhotoCanvasView : public QWidget {
public:
    PhotoCanvasView(PhotoEditCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas)
    {
        setMinimumSize(PhotoEditCanvas::kAreaWidth, PhotoEditCanvas::kAreaHeight);
        setMouseTracking(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(origin(), canvas_.composed());
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            canvas_.pressCrop(canvasPoint(event));
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint point = canvasPoint(event);
        if (event->buttons() & Qt::LeftButton) {
            canvas_.dragCrop(point);
            update();
        }
        using Grip = PhotoEditCanvas::CropGrip;
        const Grip grip = canvas_.cropMode() ? canvas_.cropGripAt(point) : Grip::None;
        if (grip == Grip::TopLeft || grip == Grip::BottomRight)
            setCursor(Qt::SizeFDiagCursor);
        else if (grip == Grip::TopRight || grip == Grip::BottomLeft)
            setCursor(Qt::SizeBDiagCursor);
        else if (grip == Grip::Move)
            setCursor(Qt::SizeAllCursor);
        else
            unsetCursor();
    }
    void mouseReleaseEvent(QMouseEvent*) override { canvas_.releaseCrop(); }

private:
    QPoint origin() const
    {
        return QPoint((width() - canvas_.displayWidth()) / 2,
                      (height() - canvas_.displayHeight()) / 2);
    }
    QPoint canvasPoint(QMouseEvent* event) const { return event->position().toPoint() - origin(); }

    PhotoEditCanvas& canvas_;
};

PhotoEditorDialog::PhotoEditorDialog(ProjectSession& session, int slideshow, int photo,
                                     QWidget* parent)
    : QDialog(parent), session_(session), slideshow_(slideshow), photo_(photo),
      canvas_(session.project().preferences().aspectRatio)
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(tr("Modify"));
    view_ = new PhotoCanvasView(canvas_, this);

    auto* tabs = new QTabWidget(this);
    auto* transform = new QWidget(tabs);
    auto* transformLayout = new QVBoxLayout(transform);
    const auto button = [this, transformLayout](const QString& text, auto action) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false); // Enter must not turn or save the photo
        connect(b, &QPushButton::clicked, this, action);
        transformLayout->addWidget(b);
        return b;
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
    button(tr("Circle"), [this] {
        canvas_.setCropMode(true);
        view_->update();
    });
    ratioLock_ = new QCheckBox(tr("TV's Screen Ratio"), transform);
    connect(ratioLock_, &QCheckBox::toggled, this, [this](bool on) {
        canvas_.setScreenRatioLock(on);
        view_->update();
    });
    transformLayout->addWidget(ratioLock_);
    transformLayout->addStretch();
    tabs->addTab(transform, tr("Transform"));

    auto* buttons = new QVBoxLayout;
    const auto command = [this, buttons](const QString& text, auto action) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false); // Enter must not turn or save the photo
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
        return b;
    };
    command(tr("Save"), &PhotoEditorDialog::save)->setProperty("primary", true);
    command(tr("Cancel"), [this] {
        // Closes at once without saving.
        closingByCancel_ = true;
        QDialog::reject();
    });
    command(tr("Reset"), &PhotoEditorDialog::resetEdits);
    command(tr("Previous Pic"), &PhotoEditorDialog::previousPhoto);
    command(tr("Next Pic"), &PhotoEditorDialog::nextPhoto);
    buttons->addStretch();

    auto* side = new QVBoxLayout;
    side->addWidget(tabs, 1);
    side->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(view_, 1);
    layout->addLayout(side);
    openCurrent();
}

PhotoItem* PhotoEditorDialog::photo()
{
    Slideshow* show = session_.project().slideshow(slideshow_);
    return show ? show->photo(photo_) : nullptr;
}

void PhotoEditorDialog::openCurrent()
{
    PhotoItem* item = photo();
    if (item == nullptr)
        return;
    setCursor(Qt::WaitCursor);
    const std::string error = canvas_.openPhoto(*item, session_.project().folders().tempFolder);
    unsetCursor();
    item->changedInEditor = false;
    if (ratioLock_->isChecked())
        canvas_.setScreenRatioLock(true);
    view_->update();
    if (!error.empty())
        prompt().message(this, windowTitle(), QString::fromStdString(error),
                         Prompt::Icon::Information);
}

void PhotoEditorDialog::edited()
{
    if (PhotoItem* item = photo()) {
        item->changedInEditor = true;
        item->savedInEditor = false;
    }
    view_->update();
}

void PhotoEditorDialog::save()
{
    PhotoItem* item = photo();
    if (item == nullptr || !item->changedInEditor)
        return;
    const std::string error =
        canvas_.savePhotoEdits(*item, session_.project().folders().tempFolder);
    if (!error.empty()) {
        prompt().message(this, windowTitle(), QString::fromStdString(error), Prompt::Icon::Warning);
        return;
    }
    item->changedInEditor = false;
    session_.project().setModified(true);
    session_.photoEdited(slideshow_, photo_);
}

void PhotoEditorDialog::resetEdits()
{
    PhotoItem* item = photo();
    if (item == nullptr)
        return;
    const std::string error = canvas_.resetPhotoEdits(*item);
    item->changedInEditor = true;
    item->savedInEditor = false;
    view_->update();
    if (!error.empty())
        prompt().message(this, windowTitle(), QString::fromStdString(error),
                         Prompt::Icon::Information);
}

bool PhotoEditorDialog::settleChanges()
{
    PhotoItem* item = photo();
    if (item == nullptr || !item->changedInEditor || item->savedInEditor)
        return true;
    const MessageAnswer answer =
        prompt().question(this, tr("Query"), tr("Do you want to save the pic modify?"), true);
    if (answer == MessageAnswer::Cancel)
        return false;
    if (answer == MessageAnswer::Yes)
        save();
    item->changedInEditor = false;
    return true;
}

void PhotoEditorDialog::step(int delta)
{
    if (!settleChanges())
        return;
    const Slideshow* show = session_.project().slideshow(slideshow_);
    const int target = photo_ + delta;
    if (show == nullptr || target < 0) {
        prompt().message(this, windowTitle(), tr("This is the first Picture!"),
                         Prompt::Icon::Information);
        return;
    }
    if (target >= show->photoCount()) {
        prompt().message(this, windowTitle(), tr("This is the last Picture!"),
                         Prompt::Icon::Information);
        return;
    }
    photo_ = target;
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
    // Escape and the close box ask about unsaved changes first.
    if (!closingByCancel_ && !settleChanges())
        return;
    QDialog::reject();
}

} // namespace pictavo
