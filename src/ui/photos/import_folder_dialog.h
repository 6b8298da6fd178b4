#pragma once

// "Import photos from folder": the folders of the computer (the root folder, the home folder
// and the mounted drives below it) in a tree with a check box per folder. OK returns the
// ticked folders in tree order.

#include <QDialog>
#include <QFileSystemModel>
#include <QSet>
#include <QStringList>

class QTreeView;

namespace pictavo {

// Folders only, each with a check box.
class CheckableFolderModel : public QFileSystemModel {
    Q_OBJECT
public:
    explicit CheckableFolderModel(QObject* parent = nullptr);
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    void setChecked(const QString& folder, bool checked);
    void clearChecked();
    // The ticked folders in tree order (a folder before its sub-folders, siblings by name).
    QStringList checkedFolders() const;

private:
    QSet<QString> checked_;
};

class ImportFolderDialog : public QDialog {
    Q_OBJECT
public:
    // Opens at startFolder (the folder last used, or startFolderFor's choice).
    explicit ImportFolderDialog(QWidget* parent = nullptr, const QString& startFolder = QString());
    // Where a folder or file dialog starts: the folder last used when it still exists, else the
    // user's Pictures folder, else the home folder.
    static QString startFolderFor(const QString& lastUsed);
    // The folder shown and selected when the dialog opened.
    QString startFolder() const { return start_; }
    CheckableFolderModel& model() { return *model_; }
    QTreeView* tree() const { return tree_; }
    // Shows the folder (expanded to it) and selects it.
    void reveal(const QString& folder);
    QStringList checkedFolders() const { return model_->checkedFolders(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    CheckableFolderModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QString start_;
};

} // namespace pictavo
