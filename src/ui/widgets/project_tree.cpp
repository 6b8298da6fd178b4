/*
 * Keeps a QTreeWidget in step with the session's project. Every session signal about slideshows
 * calls refresh, which reuses existing items, trims extras and rewrites each node's text and
 * index. Each item stores its slideshow index under a custom role, and the root stores -1; user
 * actions read that index to call the session. The refreshing_ flag silences the selection and
 * edit handlers while refresh changes items, so its own changes are not fed back into the session.
 */
#include "ui/widgets/project_tree.h"

#include "core/app_events.h"
#include "model/project.h"
#include "session/project_session.h"
#include "ui/widgets/icons.h"
#include "ui/widgets/prompt.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>

namespace pictavo {

namespace {

// Role that holds a node's slideshow index; the root stores -1, so selectedSlideshow reports the
// root as no slideshow.
constexpr int kSlideshowRole = Qt::UserRole + 1;

// Node names are edited in a box that takes no more characters than a slideshow name keeps.
class NameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Caps the default line editor at the project's name length limit; an editor of any other kind
    // is returned unchanged.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(int(Project::kMaxSlideshowNameLength));
        return editor;
    }
};

} // namespace

ProjectTree::ProjectTree(ProjectSession& session, QWidget* parent)
    : QTreeWidget(parent), session_(session)
{
    setObjectName(QStringLiteral("ProjectTree"));
    setAccessibleName(tr("Slideshows"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Only the platform's edit key starts a rename in place; double clicks do not, and startRename
    // opens the editor for the menu and the pages.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    setItemDelegate(new NameDelegate(this));
    connect(this, &QTreeWidget::itemSelectionChanged, this, &ProjectTree::selectionMoved);
    connect(this, &QTreeWidget::itemChanged, this, &ProjectTree::itemEdited);
    // Any added, removed, renamed or moved slideshow, a reset, or a new current slideshow rebuilds
    // the tree, which also reselects the current slideshow.
    connect(&session_, &ProjectSession::projectReset, this, &ProjectTree::refresh);
    connect(&session_, &ProjectSession::slideshowAdded, this, &ProjectTree::refresh);
    connect(&session_, &ProjectSession::slideshowRemoved, this, &ProjectTree::refresh);
    connect(&session_, &ProjectSession::slideshowRenamed, this, &ProjectTree::refresh);
    connect(&session_, &ProjectSession::slideshowMoved, this, &ProjectTree::refresh);
    connect(&session_, &ProjectSession::currentSlideshowChanged, this, &ProjectTree::refresh);
    refresh();
}

void ProjectTree::refresh()
{
    refreshing_ = true;
    const Project& project = session_.project();
    QTreeWidgetItem* root = rootItem();
    if (root == nullptr) {
        root = new QTreeWidgetItem(this, {QStringLiteral("VideoDisc")});
        root->setIcon(0, programIcon(QStringLiteral("disc")));
        root->setData(0, kSlideshowRole, -1);
    }
    // Extra nodes are removed from the end, and the rest are then relabelled by position, so after
    // a move or removal the same item can stand for a different slideshow.
    while (root->childCount() > project.slideshowCount())
        delete root->takeChild(root->childCount() - 1);
    for (int i = 0; i < project.slideshowCount(); ++i) {
        QTreeWidgetItem* node = root->child(i);
        if (node == nullptr) {
            node = new QTreeWidgetItem(root);
            node->setIcon(0, programIcon(QStringLiteral("slideshow")));
            node->setFlags(node->flags() | Qt::ItemIsEditable);
        }
        node->setText(0, QString::fromStdString(project.slideshow(i)->name()));
        // The index is rewritten on every pass because positions shift after removals and moves.
        node->setData(0, kSlideshowRole, i);
    }
    root->setExpanded(true);
    // When the current index has no node, for example -1 or an index past the last child, the root
    // is selected instead.
    QTreeWidgetItem* current = slideshowItem(project.currentSlideshow());
    if (current != nullptr)
        setCurrentItem(current);
    else
        setCurrentItem(root);
    refreshing_ = false;
}

QTreeWidgetItem* ProjectTree::slideshowItem(int index) const
{
    QTreeWidgetItem* root = rootItem();
    if (root == nullptr || index < 0 || index >= root->childCount())
        return nullptr;
    return root->child(index);
}

int ProjectTree::selectedSlideshow() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty())
        return -1;
    return selected.front()->data(0, kSlideshowRole).toInt();
}

void ProjectTree::selectionMoved()
{
    // Ignored during refresh, where setCurrentItem would otherwise call setCurrentSlideshow back
    // into the session.
    if (refreshing_)
        return;
    const int index = selectedSlideshow();
    // Selecting the root yields -1 and leaves the current slideshow as it is.
    if (index >= 0)
        session_.setCurrentSlideshow(index);
}

void ProjectTree::itemEdited(QTreeWidgetItem* item, int column)
{
    // itemChanged also fires for the setText and setData calls in refresh, hence the flag; the
    // root has no editable flag, and it is skipped here as well.
    if (refreshing_ || column != 0 || item == rootItem())
        return;
    const int index = item->data(0, kSlideshowRole).toInt();
    const Slideshow* slideshow = session_.project().slideshow(index);
    if (slideshow == nullptr)
        return;
    const std::string name = item->text(0).toStdString();
    // An edit that closes with the same text sends nothing to the session.
    if (name != slideshow->name())
        session_.renameSlideshow(index, name);
    // A refused name goes back to the one the slideshow keeps.
    refresh();
}

void ProjectTree::startRename(int index)
{
    if (QTreeWidgetItem* node = slideshowItem(index))
        editItem(node, 0);
}

bool ProjectTree::deleteSlideshow(int index)
{
    if (session_.project().slideshow(index) == nullptr)
        return false;
    if (prompt().question(this, tr("Query"), tr("Do you want really want to del this slideshow?"),
                          false) != MessageAnswer::Yes)
        return false;
    // True only when removeSlideshow returns 0; any other result counts as nothing removed.
    return session_.removeSlideshow(index) == 0;
}

bool ProjectTree::deleteAllSlideshows()
{
    if (session_.project().slideshowCount() == 0)
        return false;
    if (prompt().question(this, tr("Query"), tr("Do you want really want to del this slideshow?"),
                          false) != MessageAnswer::Yes)
        return false;
    // One macro lets a single undo bring every slideshow back; removing from the last index keeps
    // the lower indexes valid while the count drops.
    session_.undoStack().beginMacro(tr("Delete all slideshows"));
    while (session_.project().slideshowCount() > 0)
        session_.removeSlideshow(session_.project().slideshowCount() - 1);
    session_.undoStack().endMacro();
    return true;
}

void ProjectTree::contextMenuEvent(QContextMenuEvent* event)
{
    if (!menusEnabled_)
        return;
    QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    if (item == nullptr)
        return;
    // Making the clicked item current also makes its slideshow current through selectionMoved,
    // before the menu appears.
    setCurrentItem(item);
    QMenu menu(this);
    if (item == rootItem()) {
        // Save and load are posted to the window as application messages rather than run from the
        // tree.
        menu.addAction(tr("Save Project"), this, [this] { postAppMessage(window(), kRunSave); });
        menu.addAction(tr("Load Project"), this, [this] { postAppMessage(window(), kRunOpen); });
        menu.addAction(tr("Add Slideshow"), this, &ProjectTree::addSlideshowRequested);
        menu.addAction(tr("Del All Slideshow"), this, [this] { deleteAllSlideshows(); });
    } else {
        // The node's index is captured by value, and the actions below use it.
        const int index = item->data(0, kSlideshowRole).toInt();
        menu.addAction(tr("Edit capture"), this, [this, index] { startRename(index); });
        menu.addAction(tr("Del"), this, [this, index] { deleteSlideshow(index); });
        menu.addAction(tr("Move Up"), this, [this, index] { session_.moveSlideshowUp(index); });
        menu.addAction(tr("Move Down"), this, [this, index] { session_.moveSlideshowDown(index); });
    }
    menu.exec(event->globalPos());
}

} // namespace pictavo
