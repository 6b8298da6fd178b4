#pragma once

// The project structure tree shared by the Photos, Effects and Music pages: the root
// "VideoDisc" with one node per slideshow in project order. Selecting a node makes that
// slideshow current; a node is renamed in place (at most 15 characters) through the session.
// The context menus act on the session; what needs a page ("Add Slideshow") is a signal.

#include <QTreeWidget>

namespace pictavo {

class ProjectSession;

class ProjectTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit ProjectTree(ProjectSession& session, QWidget* parent = nullptr);

    // Rebuilds the nodes from the project and selects the current slideshow.
    void refresh();
    // The slideshow of the selected node, or -1 (the root or nothing selected).
    int selectedSlideshow() const;
    QTreeWidgetItem* rootItem() const { return topLevelItem(0); }
    QTreeWidgetItem* slideshowItem(int index) const;

    // The commands behind the menus, also used by the pages' buttons.
    // Asks, then removes the slideshow; false when nothing was removed.
    bool deleteSlideshow(int index);
    bool deleteAllSlideshows();
    void startRename(int index);

    // Whether the root and node menus are offered (pages may turn them off).
    void setMenusEnabled(bool enabled) { menusEnabled_ = enabled; }

signals:
    void addSlideshowRequested();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void selectionMoved();
    void itemEdited(QTreeWidgetItem* item, int column);

    ProjectSession& session_;
    bool refreshing_ = false;
    bool menusEnabled_ = true;
};

} // namespace pictavo
