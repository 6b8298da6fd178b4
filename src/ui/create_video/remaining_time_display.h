#pragma once

// The digit face that shows the time left in a make-video job: hours and minutes in large
// digits, seconds in small ones. It reads the job's estimate and refreshes itself ten times a
// second on the user-interface thread while it runs.

#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace pictavo {

class RemainingTimeEstimate;

class RemainingTimeDisplay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFaceWidth = 151;
    static constexpr int kFaceHeight = 41;

    explicit RemainingTimeDisplay(QWidget* parent = nullptr);

    // The estimate the display shows (the job's); kept alive by the caller.
    void setEstimate(RemainingTimeEstimate* estimate) { estimate_ = estimate; }
    // Wall-clock seconds (the system clock unless a test gives its own).
    using Clock = std::function<std::int64_t()>;
    void setClock(Clock clock) { clock_ = std::move(clock); }

    // A job started: refresh at once and then every 100 ms; the display is shown.
    void start();
    // A job ended: the refreshes stop and the display is hidden. Nothing happens when it is not
    // running.
    void stop();
    bool running() const { return timer_.isActive(); }

    // One refresh from the estimate.
    void refresh();
    // The seconds last shown, and their text "hh:mm:ss".
    int remainingSeconds() const { return remaining_; }
    QString text() const { return text_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void show(int seconds);

    RemainingTimeEstimate* estimate_ = nullptr;
    Clock clock_;
    QTimer timer_;
    int remaining_ = 0;
    QString text_ = QStringLiteral("00:00:00");
};

} // namespace pictavo
