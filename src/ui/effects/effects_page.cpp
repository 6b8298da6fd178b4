/*
 * The effects page shows a slideshow tree, a storyboard of the chosen slideshow, a list of
 * transition types with cover icons, a preview area, and combo boxes for the motion effect, photo
 * duration and transition duration. Each "Apply to ..." button opens a menu that hands the combo's
 * value to the storyboard, for all photos or only the selected ones. Duration changes are
 * announced to the window and refresh the tree. Every preview is played from the single request_
 * member, which previewPicked and previewPhoto refill after stopping the preview already running.
 */
#include "ui/effects/effects_page.h"

#include "core/app_events.h"
#include "core/app_paths.h"
#include "effects/effect_catalogue.h"
#include "effects/transition_settings.h"
#include "model/slideshow.h"
#include "render/preview_control.h"
#include "session/project_session.h"
#include "ui/effects/storyboard_view.h"
#include "ui/effects/transition_list.h"
#include "ui/effects/transition_preview_area.h"
#include "ui/widgets/project_tree.h"
#include "ui/widgets/prompt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace pictavo {

namespace {

// Size used both when requesting cover thumbnails and when filtering thumbnailReady signals, so
// only covers of this size replace list icons.
const QSize kCoverIcon(72, 54);
constexpr int kCoverGroup = 0xEF;

// Builds the path of a sample picture in the menu_pic folder of the application folder; "0.jpg"
// and "1.jpg" are the two pictures a picked transition plays between.
QString sample(const char* name)
{
    return QString::fromStdString(applicationFolder()) + QStringLiteral("/menu_pic/") +
           QLatin1String(name);
}

} // namespace

EffectsPage::EffectsPage(ProjectSession& session, QWidget* parent) : Page(session, parent)
{
    setObjectName(QStringLiteral("effectsPage"));
    const PhotoSettings& defaults = session.project().defaults();

    tree_ = new ProjectTree(session, this);
    tree_->setMenusEnabled(false);
    tree_->setMaximumWidth(240);

    motion_ = new QComboBox(this);
    // One entry per image-effect mode, so a combo index is also a mode number.
    for (int mode = 0; mode < kImageEffectModeCount; ++mode)
        motion_->addItem(QString::fromStdString(imageEffectModeName(mode)));
    motion_->setCurrentIndex(defaults.effect.imageEffectMode);
    display_ = new QComboBox(this);
    // Entries run from 1 to 60 seconds, so index = seconds - 1; the clamp maps a default of 0 to
    // index 0 and a default of 90 to index 59.
    for (int seconds = 1; seconds <= 60; ++seconds)
        display_->addItem(QString::number(seconds));
    display_->setCurrentIndex(std::clamp(defaults.effect.displaySeconds - 1, 0, 59));
    transitionSeconds_ = new QComboBox(this);
    // Entries run from 0 to 10 seconds, so index and seconds are equal.
    for (int seconds = 0; seconds <= 10; ++seconds)
        transitionSeconds_->addItem(QString::number(seconds));
    transitionSeconds_->setCurrentIndex(std::clamp(defaults.effect.transitionSeconds, 0, 10));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Effet:"), this));
    top->addWidget(motion_);
    top->addWidget(applyButton(QStringLiteral("Apply to all images"), &EffectsPage::applyMotion));
    top->addSpacing(16);
    top->addWidget(new QLabel(QStringLiteral("Photo Duration:"), this));
    top->addWidget(display_);
    top->addWidget(
        applyButton(QStringLiteral("Apply to all images"), &EffectsPage::applyDisplaySeconds));
    top->addStretch(1);

    transitions_ = new TransitionList(this);
    transitions_->setIconSize(kCoverIcon);
    transitions_->setGridSize(QSize(96, 86));
    fillTransitionList();
    // Picking a transition in the list plays it at once on the sample pictures.
    connect(transitions_, &TransitionList::picked, this, &EffectsPage::previewPicked);

    preview_ = new TransitionPreviewArea(this);
    auto* previewBox = new QGroupBox(this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->setContentsMargins(3, 3, 3, 3);
    previewLayout->addWidget(preview_, 0, Qt::AlignCenter);
    auto* custom = new QPushButton(QStringLiteral("Transition Effect Custom"), this);
    connect(custom, &QPushButton::clicked, this, &EffectsPage::customizeTransition);
    auto* side = new QGridLayout;
    side->addWidget(previewBox, 0, 0, 1, 3, Qt::AlignHCenter);
    side->addWidget(custom, 1, 0, 1, 2);
    side->addWidget(
        applyButton(QStringLiteral("Apply to all images"), &EffectsPage::applyTransition), 1, 2);
    side->addWidget(new QLabel(QStringLiteral("Effect Duration:"), this), 2, 0);
    side->addWidget(transitionSeconds_, 2, 1);
    side->addWidget(
        applyButton(QStringLiteral("Apply to all imges"), &EffectsPage::applyTransitionSeconds), 2,
        2);
    side->setRowStretch(3, 1);

    auto* middle = new QHBoxLayout;
    middle->addWidget(transitions_, 1);
    middle->addLayout(side);

    storyboard_ = new StoryboardView(session, this, this);
    connect(storyboard_, &StoryboardView::previewRequested, this, &EffectsPage::previewPhoto);

    auto* right = new QVBoxLayout;
    right->addLayout(top);
    right->addLayout(middle, 1);
    right->addWidget(storyboard_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tree_);
    layout->addLayout(right, 1);

    // Selecting something other than a slideshow gives a negative index and is ignored;
    // reselecting the shown slideshow does not reattach it.
    connect(tree_, &QTreeWidget::itemSelectionChanged, this, [this] {
        const int index = tree_->selectedSlideshow();
        if (index >= 0 && index != storyboard_->slideshow())
            storyboard_->attachSlideshow(index);
    });
    // A hidden page skips the update; pageShown catches up when the page appears.
    connect(&session, &ProjectSession::currentSlideshowChanged, this, [this] {
        if (isVisible())
            showCurrentSlideshow();
    });

    // The first request plays the sample pictures with no motion, using the durations shown in the
    // combo boxes; frames go to the preview area's mailbox.
    request_.videoStandard = defaults.videoStandard;
    request_.aspect = 0;
    request_.firstImagePath = sample("0.jpg").toStdString();
    request_.secondImagePath = sample("1.jpg").toStdString();
    request_.motionEffect = kImageEffectNone;
    request_.displaySeconds = display_->currentIndex() + 1;
    request_.transitionSeconds = transitionSeconds_->currentIndex();
    request_.frames = preview_->mailbox();
    request_.background = kDefaultBackground;
    // The still stays until a preview is played.
    preview_->showStill(sample("0.jpg"));
}

EffectsPage::~EffectsPage()
{
    // A running transition preview reads the request and draws into the preview area.
    shutdownPreview();
}

bool EffectsPage::event(QEvent* event)
{
    // The timing-edited event is consumed here, so Page::event never sees it.
    if (isAppEvent(event, kTimingEdited)) {
        durationsChanged();
        return true;
    }
    return Page::event(event);
}

// command is a member taking selectedOnly: the first menu action calls it with false, "Apply to
// selected images" with true. The menu is parented to the button and is deleted with it.
QPushButton* EffectsPage::applyButton(const QString& allText, void (EffectsPage::*command)(bool))
{
    auto* button = new QPushButton(QStringLiteral("Apply to ..."), this);
    auto* menu = new QMenu(button);
    menu->addAction(allText, this, [this, command] { (this->*command)(false); });
    menu->addAction(QStringLiteral("Apply to selected images"), this,
                    [this, command] { (this->*command)(true); });
    button->setMenu(menu);
    return button;
}

// Row position is the transition type's position. Each item keeps its cover path in Qt::UserRole,
// so a thumbnail arriving later can find its row; a white placeholder stands in until the
// thumbnail service returns a picture.
void EffectsPage::fillTransitionList()
{
    transitions_->clear();
    ThumbnailService& thumbnails = session().thumbnails();
    for (int position = 0; position < kTransitionTypeCount; ++position) {
        auto* item =
            new QListWidgetItem(QString::fromStdString(transitionPickName(position)), transitions_);
        const QString cover = QString::fromStdString(coverPath(position));
        item->setData(Qt::UserRole, cover);
        QImage white(kCoverIcon, QImage::Format_RGB32);
        white.fill(Qt::white);
        const QImage picture = thumbnails.request(cover, kCoverIcon, kCoverGroup);
        item->setIcon(QPixmap::fromImage(picture.isNull() ? white : picture));
    }
    // The connection uses transitions_ as its context, so it is dropped when the list is
    // destroyed.
    connect(&thumbnails, &ThumbnailService::thumbnailReady, transitions_,
            [this](const QString& path, QSize box, const QImage& image) {
                if (box != kCoverIcon)
                    return;
                for (int i = 0; i < transitions_->count(); ++i)
                    if (transitions_->item(i)->data(Qt::UserRole).toString() == path)
                        transitions_->item(i)->setIcon(QPixmap::fromImage(image));
            });
}

// Posts kDurationsChanged to the top-level window and refreshes the tree.
void EffectsPage::durationsChanged()
{
    postAppMessage(window(), kDurationsChanged);
    tree_->refresh();
}

void EffectsPage::applyMotion(bool selectedOnly)
{
    storyboard_->applyImageEffectMode(selectedOnly, motion_->currentIndex());
}

void EffectsPage::applyDisplaySeconds(bool selectedOnly)
{
    // The durations are announced only when the storyboard reports that the new value was applied.
    if (storyboard_->applyDisplaySeconds(selectedOnly, display_->currentIndex() + 1))
        durationsChanged();
}

void EffectsPage::applyTransition(bool selectedOnly)
{
    // When templateAt returns null, nothing is applied.
    const TransitionSettings* chosen =
        session().project().transitionStore().templateAt(transitions_->pickedPosition());
    if (chosen != nullptr)
        storyboard_->applyTransition(selectedOnly, *chosen);
}

void EffectsPage::applyTransitionSeconds(bool selectedOnly)
{
    if (storyboard_->applyTransitionSeconds(selectedOnly, transitionSeconds_->currentIndex()))
        durationsChanged();
}

void EffectsPage::previewPicked()
{
    int position = transitions_->pickedPosition();
    // Nothing is done while nothing is picked or while an earlier preview is still stopping.
    if (position < 0 || previewStopping)
        return;
    stopPreview();
    // The request is refilled from the combo boxes, so the preview shows settings that have not
    // been applied yet.
    request_.displaySeconds = display_->currentIndex() + 1;
    request_.transitionSeconds = transitionSeconds_->currentIndex();
    request_.motionEffect = imageEffectForMode(motion_->currentIndex());
    request_.videoStandard = session().project().defaults().videoStandard;
    request_.firstImagePath = sample("0.jpg").toStdString();
    request_.secondImagePath = sample("1.jpg").toStdString();
    // Row 0 is Random, so a concrete type is shifted by one: a random type of 3 plays the template
    // at position 4.
    if (position == 0) // Random shows one concrete transition, with that type's template
        position = randomTransitionType() + 1;
    // The request points at the template owned by the transition store, not at a copy.
    request_.transition = session().project().transitionStore().templateAt(position);
    startTransitionPreview(request_);
}

void EffectsPage::customizeTransition()
{
    const int position = transitions_->pickedPosition();
    // With nothing picked, only a message is shown.
    if (position < 0) {
        prompt().message(this, QString(), QStringLiteral("No select Transtion Effect in list!"),
                         Prompt::Icon::Information);
        return;
    }
    // The preview reads the template while it plays: it stops before the dialog may change it
    // and plays again with what the dialog kept.
    stopPreview();
    session().editTransitionTemplate(position);
    // The preview plays again with the template the dialog kept.
    previewPicked();
}

// Plays the transition from the previous photo into the given one with that photo's own settings;
// the first photo uses itself as both pictures.
void EffectsPage::previewPhoto(int photo)
{
    const Slideshow* show = session().project().slideshow(storyboard_->slideshow());
    const PhotoItem* item = show != nullptr ? show->photo(photo) : nullptr;
    if (item == nullptr || previewStopping)
        return;
    stopPreview();
    const PhotoItem* before = photo > 0 ? show->photo(photo - 1) : item;
    const PhotoEffect& effect = item->settings.effect;
    // The request points at this clone, which the page owns, rather than at the photo's
    // transition.
    photoTransition_ = effect.transition->clone();
    request_.firstImagePath = before->workingPath;
    request_.secondImagePath = item->workingPath;
    request_.displaySeconds = effect.displaySeconds;
    request_.transitionSeconds = effect.transitionSeconds;
    request_.motionEffect = imageEffectForMode(effect.imageEffectMode);
    request_.videoStandard = item->settings.videoStandard;
    request_.transition = photoTransition_.get();
    startTransitionPreview(request_);
}

void EffectsPage::showCurrentSlideshow()
{
    tree_->refresh();
    if (session().project().slideshowCount() > 0)
        storyboard_->attachSlideshow(std::max(0, session().currentSlideshow()));
    else
        storyboard_->attachSlideshow(-1);
}

// Only the video standard, the aspect and the still are reset; the other request fields keep the
// values of the last preview.
void EffectsPage::resetPreview()
{
    stopPreview();
    request_.videoStandard = session().project().defaults().videoStandard;
    request_.aspect = 0;
    preview_->showStill(sample("0.jpg"));
}

void EffectsPage::pageShown()
{
    showCurrentSlideshow();
}

void EffectsPage::projectReplaced()
{
    resetPreview();
    showCurrentSlideshow();
}

void EffectsPage::tabChanging(int newPage)
{
    // Leaving the page detaches the storyboard, and a running preview is stopped and replaced by
    // the still.
    if (newPage != kEffectsPage) {
        storyboard_->attachSlideshow(-1);
        if (previewRunning)
            resetPreview();
    }
}

void EffectsPage::refreshSlideshowTree()
{
    tree_->refresh();
}

// Only the first value is used, narrowed to int, as the photo from which the storyboard refreshes
// its pictures.
void EffectsPage::storyboardNotice(long long first, long long)
{
    storyboard_->refreshPictures(int(first));
}

void EffectsPage::refreshSlideshowLists()
{
    resetPreview();
    showCurrentSlideshow();
}

} // namespace pictavo
