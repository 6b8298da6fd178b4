#pragma once

// A new user's hint: a small framed note whose tail points at a button. It keeps pointing at
// the button as the window is laid out and resized, and goes away at the first click or key
// anywhere in the program (the click or key still does what it does), or after a while.

#include <QPointer>
#include <QString>
#include <QWidget>

namespace pictavo {

class HintBalloon : public QWidget {
    Q_OBJECT
public:
    // Shown at once over parent, pointing at target (a child of parent); gone after
    // lifetimeMs milliseconds.
    HintBalloon(const QString& text, QWidget* target, QWidget* parent, int lifetimeMs = 15000);
    ~HintBalloon() override;

    QString text() const { return text_; }
    // Where the tail's tip is, in the parent's coordinates.
    QPoint tipPosition() const;

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    QString text_;
    QPointer<QWidget> target_;
};

} // namespace pictavo
