#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;

namespace pictavo {

// Tips for the day: one tip at a time with previous and next, and the "show at start" box
// that is stored in the per-user settings. Tips are the paragraphs of the tips file.
class TipDialog : public QDialog {
    Q_OBJECT
public:
    TipDialog(const QString& tipsFile, bool showAtStart, QWidget* parent = nullptr);
    int currentTip() const { return current_; }
    int tipCount() const { return static_cast<int>(tips_.size()); }
    QString tipText() const;
    bool showAtStart() const;

    // The tips of a file: paragraphs separated by empty lines, lines of one paragraph joined.
    static QStringList readTips(const QString& path);

signals:
    void showAtStartChanged(bool show);

private:
    void showTip(int index);

    QStringList tips_;
    int current_ = 0;
    QLabel* text_;
    QLabel* counter_;
    QCheckBox* showAtStart_;
};

} // namespace pictavo
