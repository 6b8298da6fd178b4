/*
 * Builds a folder picker. CheckableFolderModel lists only folders, from the root folder down, and
 * keeps the ticked ones as a set of cleaned paths apart from which folders are loaded, so a tick
 * holds whatever the tree has read so far. ImportFolderDialog shows the name column in a tree and
 * opens at a start folder; because QFileSystemModel reads folders in the background, it reveals
 * that folder again each time a folder on the way to it finishes loading, and once more after the
 * dialog is laid out.
 */
#include "ui/photos/import_folder_dialog.h"

#include <QCollator>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace pictavo {

CheckableFolderModel::CheckableFolderModel(QObject* parent) : QFileSystemModel(parent)
{
    // Only folders and drives, without the "." and ".." entries.
    setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    setReadOnly(true);
    setRootPath(QDir::rootPath());
}

Qt::ItemFlags CheckableFolderModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QFileSystemModel::flags(index);
    // Only the name column carries a check box.
    if (index.isValid() && index.column() == 0)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant CheckableFolderModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::CheckStateRole && index.isValid() && index.column() == 0)
        return checked_.contains(filePath(index)) ? Qt::Checked : Qt::Unchecked;
    return QFileSystemModel::data(index, role);
}

bool CheckableFolderModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || index.column() != 0)
        return QFileSystemModel::setData(index, value, role);
    // Any value but Qt::Checked, Qt::PartiallyChecked included, unticks the folder.
    setChecked(filePath(index), value.toInt() == Qt::Checked);
    return true;
}

void CheckableFolderModel::setChecked(const QString& folder, bool checked)
{
    // Paths are kept cleaned, so "/data/photos/" and "/data/photos" are one entry.
    const QString path = QDir::cleanPath(folder);
    if (checked)
        checked_.insert(path);
    else
        checked_.remove(path);
    const QModelIndex at = index(path);
    // A folder not loaded yet has no index; its tick is still kept and shows once it loads,
    // because data() looks it up by path.
    if (at.isValid())
        emit dataChanged(at, at, {Qt::CheckStateRole});
}

void CheckableFolderModel::clearChecked()
{
    // The set is emptied before the signals, so views repainting on dataChanged already read
    // Unchecked.
    const QSet<QString> was = std::exchange(checked_, {});
    for (const QString& path : was) {
        const QModelIndex at = index(path);
        if (at.isValid())
            emit dataChanged(at, at, {Qt::CheckStateRole});
    }
}

QStringList CheckableFolderModel::checkedFolders() const
{
    QStringList folders(checked_.begin(), checked_.end());
    // The tree lists siblings by name as people read numbers, without regard to case.
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(folders.begin(), folders.end(), [&collator](const QString& a, const QString& b) {
        // Paths are compared one folder name at a time; the root "/" splits into an empty list and
        // so sorts first.
        const QStringList left = a.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QStringList right = b.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < std::min(left.size(), right.size()); ++i) {
            // Numeric mode puts "img2" before "img10"; case is ignored.
            const int order = collator.compare(left[i], right[i]);
            if (order != 0)
                return order < 0;
            // Names the collator finds equal but spelt differently, such as "a" and "A", still get
            // a fixed order.
            if (left[i] != right[i])
                return left[i] < right[i];
        }
        // With all shared names equal the shorter path is the parent and comes first: "/a" before
        // "/a/b".
        return left.size() < right.size();
    });
    return folders;
}

QString ImportFolderDialog::startFolderFor(const QString& lastUsed)
{
    // A relative lastUsed is made absolute against the current folder.
    if (!lastUsed.isEmpty() && QFileInfo(lastUsed).isDir())
        return QDir::cleanPath(QFileInfo(lastUsed).absoluteFilePath());
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return QDir::cleanPath(pictures);
    return QDir::homePath();
}

ImportFolderDialog::ImportFolderDialog(QWidget* parent, const QString& startFolder)
    : QDialog(parent), start_(startFolderFor(startFolder))
{
    setObjectName(QStringLiteral("Dialog"));
    setWindowTitle(tr("Import photos from folder"));
    model_ = new CheckableFolderModel(this);
    tree_ = new QTreeView(this);
    tree_->setAccessibleName(tr("Folders"));
    tree_->setModel(model_);
    // Only the name column stays; the model's other columns are hidden.
    for (int column = 1; column < model_->columnCount(); ++column)
        tree_->hideColumn(column);
    tree_->setHeaderHidden(true);
    tree_->setUniformRowHeights(true);
    tree_->setRootIndex(QModelIndex()); // the root folder itself is the top node

    auto* clear = new QPushButton(tr("Clear All Select"), this);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setProperty("primary", true);
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    connect(clear, &QPushButton::clicked, model_, &CheckableFolderModel::clearChecked);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clear);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Tick the folders whose photos become slideshows:"), this));
    layout->addWidget(tree_, 1);
    layout->addLayout(buttons);
    resize(420, 460);
    // The folders are read in the background: the start folder is shown again as each folder
    // on the way to it arrives, so the tree opens there and not at the top.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        // The "/" appended to the loaded folder keeps "/data/photo" from counting as a parent of
        // "/data/photos"; a loaded path already ending in "/", as the root does, is used as it is.
        if (start_ == loaded ||
            start_.startsWith(loaded.endsWith(QLatin1Char('/')) ? loaded
                                                                : loaded + QLatin1Char('/')))
            reveal(start_);
    });
    // If the start folder is not loaded yet, reveal finds no index and returns; the
    // directoryLoaded handler tries again.
    reveal(start_);
}

void ImportFolderDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Scrolling needs the tree's final size: the start folder is shown again once laid out.
    QTimer::singleShot(0, this, [this] { reveal(start_); });
}

void ImportFolderDialog::reveal(const QString& folder)
{
    QModelIndex at = model_->index(folder);
    // An unknown or not yet loaded folder is left alone.
    if (!at.isValid())
        return;
    tree_->setCurrentIndex(at);
    // Every ancestor is expanded, from the folder itself up to the top node, so the row is visible
    // before the scroll.
    for (QModelIndex up = at; up.isValid(); up = up.parent())
        tree_->expand(up);
    tree_->scrollTo(at, QAbstractItemView::PositionAtCenter);
}

} // namespace pictavo
