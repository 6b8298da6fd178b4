#pragma once

// The Effects page: a slideshow's photos in the storyboard, the motion mode, the photo time, the
// transition and the transition time given to all photos or to the selected ones, and a preview
// of every transition on two sample photos.

#include "render/render_requests.h"
#include "ui/main_window/page.h"

class QComboBox;
class QPushButton;

#include <memory>

namespace pictavo {

class ProjectTree;
class StoryboardView;
class TransitionList;
class TransitionPreviewArea;

class EffectsPage : public Page {
    Q_OBJECT
public:
    explicit EffectsPage(ProjectSession& session, QWidget* parent = nullptr);
    ~EffectsPage() override;

    void pageShown() override;
    void projectReplaced() override;
    void tabChanging(int newPage) override;
    void refreshSlideshowTree() override;
    void refreshSlideshowLists() override;
    void storyboardNotice(long long first, long long second) override;

    // The four "Apply to ..." commands; selectedOnly = "Apply to selected images".
    void applyMotion(bool selectedOnly);
    void applyDisplaySeconds(bool selectedOnly);
    void applyTransition(bool selectedOnly);
    void applyTransitionSeconds(bool selectedOnly);
    // Previews the transition picked in the list.
    void previewPicked();
    void customizeTransition();
    // Previews the transition that leads into a photo of the storyboard's slideshow, from the
    // photo before it (or the photo itself, for the first) to the photo.
    void previewPhoto(int photo);

    QComboBox* motionCombo() const { return motion_; }
    QComboBox* displayCombo() const { return display_; }
    QComboBox* transitionSecondsCombo() const { return transitionSeconds_; }
    TransitionList* transitionList() const { return transitions_; }
    TransitionPreviewArea* previewArea() const { return preview_; }
    StoryboardView* storyboard() const { return storyboard_; }
    const TransitionPreviewRequest& request() const { return request_; }

protected:
    bool event(QEvent* event) override;

private:
    void showCurrentSlideshow();
    void resetPreview();
    void fillTransitionList();
    void durationsChanged();
    QPushButton* applyButton(const QString& allText, void (EffectsPage::*command)(bool));

    ProjectTree* tree_ = nullptr;
    QComboBox* motion_ = nullptr;
    QComboBox* display_ = nullptr;
    QComboBox* transitionSeconds_ = nullptr;
    TransitionList* transitions_ = nullptr;
    TransitionPreviewArea* preview_ = nullptr;
    StoryboardView* storyboard_ = nullptr;
    TransitionPreviewRequest request_;
    // The transition a photo's preview plays: a copy, so the photo can change meanwhile.
    std::unique_ptr<TransitionSettings> photoTransition_;
};

} // namespace pictavo
