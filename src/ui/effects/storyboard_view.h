#pragma once

// The photos of the current slideshow in a row, each with its thumbnail, its photo time, its
// transition and its motion; several may be selected for "Apply to selected images".

#include <QListWidget>
#include <vector>

namespace pictavo {

class ProjectSession;

class StoryboardView : public QListWidget {
    Q_OBJECT
public:
    StoryboardView(ProjectSession& session, QWidget* parent = nullptr);

    // Shows the photos of a slideshow (-1: none).
    void showSlideshow(int index);
    int slideshow() const { return slideshow_; }
    // The selected photos, in slideshow order.
    std::vector<int> selectedPhotos() const;
    // Refreshes the texts of the items (after an effect or a time changed).
    void refreshTexts();

private:
    void thumbnailArrived(const QString& path, QSize box, const QImage& image);

    ProjectSession& session_;
    int slideshow_ = -1;
};

} // namespace pictavo
