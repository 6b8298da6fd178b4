// The storyboard strip: its cells, selection, in-place editing of the two times, deleting,
// reordering by drag and drop (synthetic drop events carrying the strip's MIME data), dropping
// transitions, the context menus and the thumbnails it asks for.

#include "core/app_events.h"
#include "effects/transition_settings.h"
#include "model_fixtures.h"
#include "session/project_session.h"
#include "ui/effects/image_line_data.h"
#include "ui/effects/storyboard_view.h"
#include "ui/effects/transition_list.h"
#include "ui_test_environment.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <fstream>
#include <functional>
#include <memory>

using namespace pictavo;

namespace {

// Counts the timing-edited messages the strip posts to its owner.
class OwnerRecorder : public QObject {
public:
    // Incremented once for each kTimingEdited event the strip sends to this object.
    int timingEdits = 0;

protected:
    // Timing messages are counted and accepted here; all other events take the normal QObject
    // path.
    bool event(QEvent* event) override
    {
        if (isAppEvent(event, kTimingEdited)) {
            ++timingEdits;
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace

// Each test builds its own strip with makeStrip(), which replaces the session, owner and view, so
// a case table can rebuild from scratch for every case.
class StoryboardViewTest : public QObject {
    Q_OBJECT

private:
    // Provides the app folder the test pictures are written into and the writable folder handed to
    // the session.
    std::unique_ptr<test::UiTestEnvironment> env_;
    std::unique_ptr<ProjectSession> session_;
    std::unique_ptr<OwnerRecorder> owner_;
    std::unique_ptr<StoryboardView> view_;
    // Holds the action that the strip set on the last drop event, so a test can check copy versus
    // move.
    Qt::DropAction lastDropAction_ = Qt::IgnoreAction;

    const Slideshow& show() { return *session_->project().slideshow(0); }

    // A fresh strip on a slideshow of photos "p0.png" ... .
    void makeStrip(int photos, int width = 600)
    {
        // The old strip is destroyed before the session it was built on is replaced.
        view_.reset();
        session_ = std::make_unique<ProjectSession>();
        session_->startUp(env_->app.path(), env_->writable.path());
        std::vector<std::string> paths;
        for (int i = 0; i < photos; ++i) {
            paths.push_back(env_->app.file("p" + std::to_string(i) + ".png"));
            // Each photo is a small 40×30 picture named p0.png, p1.png, … so order() can read the
            // order back.
            QVERIFY(test::writePicture(paths.back(), QSize(40, 30)));
        }
        QCOMPARE(session_->addSlideshow("Show"), 0);
        QCOMPARE(session_->addPhotos(0, paths), photos);
        // Adding the photos leaves undo steps; clearing them lets tests count only the steps they
        // cause themselves.
        session_->undoStack().clear();
        owner_ = std::make_unique<OwnerRecorder>();
        view_ = std::make_unique<StoryboardView>(*session_, nullptr, owner_.get());
        // The height comes from the strip's own hint, while the width decides how many cells are
        // visible.
        view_->resize(width, view_->sizeHint().height());
        view_->attachSlideshow(0);
        view_->show();
        // Waiting for exposure makes the geometry and painting real before any cell is hit or
        // grabbed.
        QVERIFY(QTest::qWaitForWindowExposed(view_.get()));
    }

    // Gives the order as names without their extension, e.g. "p0 p2 p1".
    QString order()
    {
        QStringList names;
        for (int i = 0; i < show().photoCount(); ++i)
            names.append(QString::fromStdString(show().photo(i)->displayName).section('.', 0, 0));
        return names.join(' ');
    }

    // Offset (90,45) falls inside the picture rect (54,17,80,60) used in the cell-text test, and
    // (20,40) falls in the area to its left that the same test calls the cover.
    QPoint pictureOf(int cell) { return view_->cellRect(cell).topLeft() + QPoint(90, 45); }
    QPoint transitionOf(int cell) { return view_->cellRect(cell).topLeft() + QPoint(20, 40); }

    // If the enter event is refused, no move or drop is sent and false comes back; otherwise the
    // result is whether the drop itself was accepted.
    bool drop(const QByteArray& bytes, const char* format, QPoint at)
    {
        // As a drag does it: enter (which makes the strip the drop target), move, drop.
        QMimeData data;
        data.setData(QString::fromLatin1(format), bytes);
        // Both actions are offered so the strip can choose one; a transition drop is expected to
        // choose copy.
        const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
        QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view_.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view_.get(), &move);
        QDropEvent event(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view_.get(), &event);
        lastDropAction_ = event.dropAction();
        return event.isAccepted();
    }

    // Leaves out separators, so the lists compared below hold only the command texts.
    QStringList menuTexts(QMenu* menu)
    {
        QStringList texts;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                texts.append(action->text());
        return texts;
    }

    // Returns null when no action has exactly this text; the tests call trigger() on the result
    // directly.
    QAction* menuAction(QMenu* menu, const QString& text)
    {
        for (QAction* action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

private slots:
    void init() { env_ = std::make_unique<test::UiTestEnvironment>(); }

    // The view is destroyed before its owner and the session.
    void cleanup()
    {
        view_.reset();
        owner_.reset();
        session_.reset();
        env_.reset();
    }

    void cellsCoverThePhotosAndTheWidth()
    {
        struct Case {
            int photos;
            int width;
            int cells;
        };
        // visible cells = width / 138 + 1; two more than the photos or the visible ones
        const Case cases[] = {{3, 600, 7}, {0, 600, 7}, {6, 138, 8}, {6, 1000, 10}};
        for (const Case& c : cases) {
            makeStrip(c.photos);
            view_->resize(c.width, view_->height());
            QCOMPARE(view_->cellCount(), c.cells);
            // The scroll range is the number of cells that do not fit, e.g. 7 − 5 = 2.
            QCOMPARE(view_->scrollBar()->maximum(), c.cells - view_->visibleCellCount());
        }
        // Slideshow −1 detaches the strip, which then shows no photos.
        view_->attachSlideshow(-1);
        QCOMPARE(view_->photoCount(), 0);
    }

    void clicksSelectWithShiftAndControl()
    {
        makeStrip(4);
        struct Step {
            int cell;
            Qt::KeyboardModifiers modifiers;
            std::vector<int> selected;
        };
        // Ctrl toggles one photo and moves the anchor, and Shift selects from the anchor to the
        // click, dropping whatever lies outside; so the Shift click on 2 after the Ctrl click on 0
        // gives {0,1,2}, and photo 3 falls out.
        const Step steps[] = {
            {1, Qt::NoModifier, {1}},          {3, Qt::ShiftModifier, {1, 2, 3}},
            {2, Qt::ControlModifier, {1, 3}},  {0, Qt::ControlModifier, {0, 1, 3}},
            {2, Qt::ShiftModifier, {0, 1, 2}}, // the range starts at the last Ctrl click
            {4, Qt::NoModifier, {}},           // an empty cell
        };
        for (const Step& step : steps) {
            QTest::mouseClick(view_.get(), Qt::LeftButton, step.modifiers, transitionOf(step.cell));
            QCOMPARE(view_->selectedPhotos(), step.selected);
        }
        QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(view_->selectedPhotos(), (std::vector<int>{0, 1, 2, 3}));
    }

    void inPlaceEditingClampsTheTypedTime()
    {
        makeStrip(3);
        struct Case {
            bool display;
            const char* typed;
            int stored;
        };
        // photos start with 3 seconds shown and 2 seconds of transition
        const Case cases[] = {
            {true, "0", 1}, {true, "99", 60}, {false, "15", 10}, {true, "", 3},
            {false, "", 2}, {false, "-4", 0}, {true, "7\"", 7},  {true, "x", 1},
        };
        for (const Case& c : cases) {
            const QString label = QString::fromLatin1(c.typed);
            const int before = owner_->timingEdits;
            if (c.display)
                view_->editDisplaySeconds(1);
            else
                view_->editTransitionSeconds(1);
            QLineEdit* editor = view_->editor();
            QVERIFY2(editor->isVisible(), qPrintable(label));
            // The editor opens with the current value, written with a trailing ".
            QCOMPARE(editor->text(), c.display ? QStringLiteral("3\"") : QStringLiteral("2\""));
            editor->setText(label);
            QTest::keyClick(editor, Qt::Key_Return);
            QVERIFY(!editor->isVisible());
            const PhotoEffect& effect = show().photo(1)->settings.effect;
            QCOMPARE(c.display ? effect.displaySeconds : effect.transitionSeconds, c.stored);
            QCoreApplication::processEvents();
            // Every commit posts exactly one timing message, even the ones that keep the value.
            QCOMPARE(owner_->timingEdits, before + 1);
            // put the photo back for the next case
            while (session_->undoStack().canUndo())
                session_->undoStack().undo();
            QCOMPARE(show().photo(1)->settings.effect.displaySeconds, 3);
        }
        // Escape leaves the time as it was
        view_->editDisplaySeconds(2);
        view_->editor()->setText(QStringLiteral("30"));
        QTest::keyClick(view_->editor(), Qt::Key_Escape);
        QVERIFY(!view_->editor()->isVisible());
        QCOMPARE(show().photo(2)->settings.effect.displaySeconds, 3);
        // Escape pushes no undo step, so the stack is still at its cleared start.
        QCOMPARE(session_->undoStack().index(), 0);
    }

    void droppingDraggedPhotosMovesThemBesideTheTarget()
    {
        struct Case {
            const char* name;
            std::vector<int> dragged;
            int target;
            bool leftHalf;
            const char* order;
            std::vector<int> selected;
        };
        // The dragged photos go before the target on its left half and after it on its right half,
        // and the selection then moves to them at their new places, e.g. {0,1} after photo 4 gives
        // p2 p3 p4 p0 p1 p5 with selection {3,4}; a drop onto a dragged photo, or a list holding
        // an index past the six photos, leaves the order and the old selection untouched.
        const Case cases[] = {
            {"before photo 0", {2, 3}, 0, true, "p2 p3 p0 p1 p4 p5", {0, 1}},
            {"after photo 4", {0, 1}, 4, false, "p2 p3 p4 p0 p1 p5", {3, 4}},
            {"after the last", {1, 4}, 5, false, "p0 p2 p3 p5 p1 p4", {4, 5}},
            {"on a dragged photo", {2, 3}, 3, true, "p0 p1 p2 p3 p4 p5", {2, 3}},
            {"an index outside", {2, 9}, 0, true, "p0 p1 p2 p3 p4 p5", {2, 3}},
        };
        for (const Case& c : cases) {
            makeStrip(6, 900);
            // The selection is set before the drop, so the no-op cases show that it survives.
            view_->selectPhotos({2, 3});
            const QPoint cell = view_->cellRect(c.target).topLeft();
            // x offset 20 falls in the left half of the 138-wide cell and 120 in the right half.
            const QPoint at = cell + QPoint(c.leftHalf ? 20 : 120, 40);
            drop(encodeImageLineData(c.dragged), kImageLineMimeType, at);
            QCOMPARE(order(), QString::fromLatin1(c.order));
            QCOMPARE(view_->selectedPhotos(), c.selected);
        }
        // one undo puts the order back
        makeStrip(6, 900);
        QVERIFY(drop(encodeImageLineData({1, 4}), kImageLineMimeType, pictureOf(5)));
        QCOMPARE(order(), QStringLiteral("p0 p2 p3 p5 p1 p4"));
        session_->undoStack().undo();
        QCOMPARE(order(), QStringLiteral("p0 p1 p2 p3 p4 p5"));
        // malformed blocks carry nothing
        const QByteArray truncated = encodeImageLineData({1, 2}).left(8);
        QVERIFY(decodeImageLineData(truncated).empty());
        QVERIFY(decodeImageLineData(QByteArray()).empty());
        QCOMPARE(decodeImageLineData(encodeImageLineData({4, 0})), (std::vector<int>{4, 0}));
    }

    // Changes made elsewhere (the Photos page, undo, redo) keep the selection on its photos.
    void theSelectionFollowsItsPhotos()
    {
        struct Case {
            const char* name;
            std::function<void(ProjectSession&)> change;
            const char* order;
            std::vector<int> selected; // p1 and p3 where they stand now
        };
        // Each expected selection is where p1 and p3 stand after the change, e.g. a descending
        // sort puts p3 at 2 and p1 at 4; when p1 itself is removed, only p3 remains selected, now
        // at index 2.
        const std::vector<Case> cases = {
            {"sort",
             [](ProjectSession& s) { s.sortPhotos(0, PhotoOrder::NameDescending); },
             "p5 p4 p3 p2 p1 p0",
             {2, 4}},
            {"sort undone",
             [](ProjectSession& s) {
                 s.sortPhotos(0, PhotoOrder::NameDescending);
                 s.undo();
             },
             "p0 p1 p2 p3 p4 p5",
             {1, 3}},
            {"move redone",
             [](ProjectSession& s) {
                 s.movePhotosTo(0, {4, 5}, 0);
                 s.undo();
                 s.redo();
             },
             "p4 p5 p0 p1 p2 p3",
             {3, 5}},
            {"another photo removed",
             [](ProjectSession& s) {
                 s.removePhotos(0, {0, 2});
             },
             "p1 p3 p4 p5",
             {0, 1}},
            {"a selected photo removed",
             [](ProjectSession& s) { s.removePhotos(0, {1}); },
             "p0 p2 p3 p4 p5",
             {2}},
        };
        for (const Case& c : cases) {
            makeStrip(6, 900);
            view_->selectPhotos({1, 3});
            c.change(*session_);
            QVERIFY2(order() == QString::fromLatin1(c.order), c.name);
            QVERIFY2(view_->selectedPhotos() == c.selected, c.name);
        }
    }

    void aDroppedTransitionGoesToThePhotoUnderThePointer()
    {
        makeStrip(4);
        // new photos may have drawn any transition: start from Alpha everywhere
        const auto alpha = TransitionSettings::createDefault(kTransitionAlpha);
        // After this the undo stack is cleared, so the only step left at the end is the one the
        // drop makes.
        session_->setTransition(0, session_->allPhotos(0), *alpha);
        session_->undoStack().clear();
        TransitionList list;
        // The list gets one row per transition type, so the row that pickPositionOfTransition
        // gives for Fly exists.
        for (int i = 0; i < kTransitionTypeCount; ++i)
            list.addItem(QString::number(i));
        const int flyPosition = pickPositionOfTransition(kTransitionFly);
        std::unique_ptr<QMimeData> data(
            list.model()->mimeData({list.model()->index(flyPosition, 0)}));
        QVERIFY(data != nullptr);
        const QByteArray bytes = data->data(QString::fromLatin1(kTransitionEffectMimeType));
        QCOMPARE(decodeTransitionEffectData(bytes), flyPosition);
        QVERIFY(drop(bytes, kTransitionEffectMimeType, pictureOf(2)));
        QCOMPARE(lastDropAction_, Qt::CopyAction); // the list keeps its item
        for (int i = 0; i < 4; ++i)
            QCOMPARE(show().photo(i)->settings.effect.transitionType(),
                     i == 2 ? kTransitionFly : kTransitionAlpha);
        // on an empty cell nothing happens
        QVERIFY(!drop(bytes, kTransitionEffectMimeType, pictureOf(4)));
        QCOMPARE(session_->undoStack().count(), 1);
    }

    void deletingPhotosAndTheLastOneTakesTheSlideshow()
    {
        makeStrip(4);
        view_->selectPhotos({1, 2});
        QTest::keyClick(view_.get(), Qt::Key_Delete);
        QCOMPARE(order(), QStringLiteral("p0 p3"));
        QVERIFY(view_->selectedPhotos().empty());
        QCoreApplication::processEvents();
        // Deleting two photos posts one timing message, not one per photo.
        QCOMPARE(owner_->timingEdits, 1);

        QTest::keyClick(view_.get(), Qt::Key_A, Qt::ControlModifier);
        // Deleting every photo also removes the slideshow, and the strip detaches to −1 with only
        // the empty cells.
        QTest::keyClick(view_.get(), Qt::Key_Delete);
        QCOMPARE(session_->project().slideshowCount(), 0);
        QCOMPARE(view_->slideshow(), -1);
        QCOMPARE(view_->photoCount(), 0);
        QCOMPARE(view_->cellCount(), view_->visibleCellCount() + 2);
        // one undo gives back the slideshow with its two photos
        session_->undoStack().undo();
        QCOMPARE(session_->project().slideshowCount(), 1);
        QCOMPARE(order(), QStringLiteral("p0 p3"));
    }

    void contextMenusActOnTheWholeSlideshow()
    {
        makeStrip(5);
        view_->selectPhotos({0});
        // A right click on an unselected photo selects only that photo, and its position in the
        // cell decides which menu comes back.
        QMenu* menu = view_->prepareMenu(transitionOf(2));
        QCOMPARE(menu, view_->transitionMenu());
        QCOMPARE(view_->selectedPhotos(), std::vector<int>{2});
        QCOMPARE(menuTexts(menu),
                 (QStringList{"Edit transition duration", "Delete image", "Preview",
                              "Randomize Image effect (Pan/Zoom/Rotate)",
                              "Randomize transition effect"}));
        menu = view_->prepareMenu(pictureOf(2));
        QCOMPARE(menu, view_->pictureMenu());
        QCOMPARE(menuTexts(menu), (QStringList{"Edit image duration", "Delete image",
                                               "Delete Image effect (No Pan/Zoom/Ratate)",
                                               "Randomize Image effect (Pan/Zoom/Rotate)",
                                               "Randomize transition effect"}));
        // At width 600 only five cells are visible, so cell 5 comes into view only after
        // scrolling; being past the five photos, it is empty and yields no menu.
        view_->setFirstVisible(3);
        QVERIFY(view_->prepareMenu(pictureOf(5)) == nullptr); // an empty cell
        view_->setFirstVisible(0);

        // a right click on a selected photo keeps the selection
        view_->selectPhotos({1, 2, 3});
        menu = view_->prepareMenu(pictureOf(3));
        QCOMPARE(view_->selectedPhotos(), (std::vector<int>{1, 2, 3}));

        // Although only three photos are selected, the randomize and delete commands below change
        // all five photos.
        menuAction(menu, "Randomize Image effect (Pan/Zoom/Rotate)")->trigger();
        for (int i = 0; i < 5; ++i) {
            const PhotoEffect& effect = show().photo(i)->settings.effect;
            QVERIFY(effect.imageEffectId >= 0 && effect.imageEffectId < kImageEffectNone);
        }
        menuAction(menu, "Delete Image effect (No Pan/Zoom/Ratate)")->trigger();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(show().photo(i)->settings.effect.imageEffectId, kImageEffectNone);
        menuAction(menu, "Randomize transition effect")->trigger();
        for (int i = 0; i < 5; ++i)
            QVERIFY(isConcreteTransition(show().photo(i)->settings.effect.transitionType()));
        // The duration editor opens over photo 3, the photo under the menu, at a point below its
        // picture.
        menuAction(menu, "Edit image duration")->trigger();
        QVERIFY(view_->editor()->isVisible());
        QVERIFY(
            view_->editor()->geometry().contains(view_->cellRect(3).topLeft() + QPoint(60, 87)));
        // The editor is at least as tall as its line of text needs.
        QVERIFY(view_->editor()->height() >= view_->editor()->minimumSizeHint().height());
        QVERIFY(view_->editor()->height() >= QFontMetrics(view_->editor()->font()).height() + 4);
        // Cancelling adds no undo step, which the count of 3 below relies on.
        view_->cancelEdit();
        // Preview asks the owner to play the transition into the photo under the menu.
        QSignalSpy previews(view_.get(), &StoryboardView::previewRequested);
        menuAction(view_->transitionMenu(), "Preview")->trigger();
        QCOMPARE(previews.size(), 1);
        // The preview carries the index of the photo the menu was opened on, not the first
        // selected one.
        QCOMPARE(previews.at(0).at(0).toInt(), 3);
        // The three steps are randomize motion, delete motion and randomize transition; editing
        // and preview add none.
        QCOMPARE(session_->undoStack().count(), 3);
    }

    // The widest number, times and start time fit their boxes in the font the cell uses, drawn
    // at 100 % and at 200 %, and the boxes keep clear of each other and of the two pictures.
    void cellTextsShowWholeAtBothScales()
    {
        makeStrip(1);
        // These rects are relative to the cell's top-left corner, the same space as the fixed
        // picture and cover rects below.
        const StoryboardView::CellTexts& texts = view_->cellTexts();
        const QRect cell(0, 0, StoryboardView::kCellWidth, StoryboardView::kCellHeight);
        const QRect picture(54, 17, 80, 60);
        const QRect cover(6, 25, 40, 30);
        struct Box {
            const char* name;
            QRect rect;
            QString pattern; // 'd' stands for every digit in turn
        };
        const Box boxes[] = {
            {"index", texts.index, QStringLiteral("dddd")},
            {"transition", texts.transition, QStringLiteral("dd\"")},
            {"display", texts.display, QStringLiteral("dd\"")},
            {"start", texts.start, QStringLiteral("dd:dd:dd")},
        };
        for (const Box& box : boxes) {
            QVERIFY2(cell.contains(box.rect), box.name);
            QVERIFY2(!box.rect.intersects(picture) && !box.rect.intersects(cover), box.name);
            for (const Box& other : boxes)
                QVERIFY2(&other == &box || !box.rect.intersects(other.rect), box.name);
            for (const int scale : {1, 2}) {
                QFont font = texts.font;
                // At scale 2 the pixel size is doubled and the measured width is divided by 2
                // again, so both scales are compared against the same logical box.
                font.setPixelSize(texts.font.pixelSize() * scale);
                const QFontMetricsF metrics(font);
                for (char digit = '0'; digit <= '9'; ++digit) {
                    QString text = box.pattern;
                    text.replace(QLatin1Char('d'), QLatin1Char(digit));
                    // The larger of advance and ink width is taken, so glyphs whose ink reaches
                    // past their advance still have to fit.
                    const qreal width = std::max(metrics.horizontalAdvance(text),
                                                 metrics.boundingRect(text).width()) /
                                        scale;
                    QVERIFY2(width <= box.rect.width(), qPrintable(text + " " + box.name));
                    QVERIFY2(metrics.height() / scale <= box.rect.height(), box.name);
                }
            }
        }
        // The start time of the cell in view is drawn whole: its ink lies inside its box and
        // does not touch the box's left edge.
        QImage drawn = view_->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect start = texts.start.translated(view_->cellRect(0).topLeft());
        // The search starts at the right edge and moves left to the first dark pixel; any ink on
        // the box's left column fails the check.
        int left = start.right();
        for (int y = start.top(); y <= start.bottom(); ++y)
            for (int x = start.left(); x <= start.right(); ++x)
                if (qGray(drawn.pixel(x, y)) < 128)
                    left = std::min(left, x);
        QVERIFY(left > start.left());
    }

    // A selected portrait photo sits on the cell's selection colour, without white bars.
    void aSelectedPortraitCellHasNoWhiteBars()
    {
        makeStrip(1);
        const std::string tall = env_->app.file("tall.png");
        QVERIFY(test::writePicture(tall, QSize(30, 60)));
        QCOMPARE(session_->addPhotos(0, {tall}), 1);
        view_->selectPhotos({1});
        // A 30×60 picture fitted into the 80×60 picture area is 30 wide with 25 px on each side,
        // so x offset 4 lies beside it and 40 lies on it.
        const QPoint beside = view_->cellRect(1).topLeft() + QPoint(54 + 4, 17 + 30);
        const QPoint inside = view_->cellRect(1).topLeft() + QPoint(54 + 40, 17 + 30);
        // Thumbnails arrive asynchronously, so the test waits until the picture itself is drawn
        // before checking the margin.
        QTRY_COMPARE(view_->grab().toImage().pixelColor(inside), QColor(200, 30, 30));
        QCOMPARE(view_->grab().toImage().pixelColor(beside), QColor(0, 0, 255));
    }

    void tooltipNamesTheMotionOfThePhoto()
    {
        makeStrip(2);
        session_->setImageEffectMode(0, {1}, kImageEffectModePan);
        // Pan mode picks a concrete effect id, whose name the tooltip shows; the index in the
        // tooltip counts from 1.
        const QString motion =
            QString::fromStdString(imageEffectName(show().photo(1)->settings.effect.imageEffectId));
        QCOMPARE(view_->toolTipAt(pictureOf(1)),
                 QStringLiteral("Index:2   Single Effect: %1.").arg(motion));
        QCOMPARE(view_->toolTipAt(pictureOf(0)), QStringLiteral("Index:1   Single Effect: none."));
        // With two photos, cell 3 is empty and has no tooltip.
        QVERIFY(view_->toolTipAt(pictureOf(3)).isEmpty());
    }

    void onlyTheVisibleCellsAskForThumbnails()
    {
        makeStrip(40);
        ThumbnailService& thumbnails = session_->thumbnails();
        // A photo counts as requested once an 80×60 thumbnail for its working path is in the
        // cache.
        auto cached = [&](int photo) {
            return !thumbnails
                        .cached(QString::fromStdString(show().photo(photo)->workingPath),
                                QSize(80, 60))
                        .isNull();
        };
        const int visible = view_->visibleCellCount();
        view_->grab();
        QTRY_VERIFY(cached(visible - 1));
        // Waiting for the service and then the event loop makes sure no late request can fill a
        // cell past the visible ones before the loop checks.
        thumbnails.waitForIdle();
        QCoreApplication::processEvents();
        for (int i = 0; i < 40; ++i)
            QCOMPARE(cached(i), i < visible);
        view_->setFirstVisible(30);
        QCOMPARE(view_->firstVisible(), 30);
        view_->grab();
        QTRY_VERIFY(cached(30) && cached(34));
        // After scrolling to 30, cells 30–34 are painted, while 20 and 29, which were never
        // visible, stay uncached.
        QVERIFY(!cached(20) && !cached(29));
    }

    void aPictureThatCannotBeDecodedIsNotAskedForAgain()
    {
        makeStrip(3);
        ThumbnailService& thumbnails = session_->thumbnails();
        const QString broken = QString::fromStdString(show().photo(1)->workingPath);
        // The working file is overwritten with text, so decoding it fails.
        std::ofstream(broken.toStdString(), std::ios::trunc) << "not a picture";
        QSignalSpy failed(&thumbnails, &ThumbnailService::thumbnailFailed);
        view_->grab();
        QTRY_VERIFY(std::any_of(failed.begin(), failed.end(), [&](const QList<QVariant>& args) {
            return args.at(0).toString() == broken;
        }));
        thumbnails.waitForIdle();
        QCoreApplication::processEvents();
        const int decodes = thumbnails.decodeCount();
        for (int i = 0; i < 3; ++i)
            view_->grab();
        thumbnails.waitForIdle();
        // Repeated repaints do not ask for the failed picture again, so the decode count stays
        // where it was.
        QCOMPARE(thumbnails.decodeCount(), decodes);
    }
};

QTEST_MAIN(StoryboardViewTest)
#include "storyboard_view_test.moc"
