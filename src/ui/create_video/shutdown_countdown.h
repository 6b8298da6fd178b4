#pragma once

// The box shown before the computer is powered off after a make-video job: it counts down
// from ten seconds, after which it answers OK by itself; Cancel keeps the computer running.

#include <QDialog>
#include <QTimer>

class QLabel;

namespace pictavo {

class ShutdownCountdown : public QDialog {
    Q_OBJECT
public:
    explicit ShutdownCountdown(QWidget* parent = nullptr, int seconds = 10);
    int secondsLeft() const { return left_; }
    QLabel* countLabel() const { return count_; }

private:
    void tick();
    void showCount();

    QTimer timer_;
    QLabel* count_ = nullptr;
    int left_;
};

} // namespace pictavo
