#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

// The waiting screen shown from the start until the workstation is identified:
// two lines of text over a progress bar that the update check advances. While
// what a session left on the workstation cannot be cleared, it says instead
// that the workstation is momentarily unavailable.
class WaitingScreen : public QFrame {
    Q_OBJECT

public:
    static constexpr int last_tick = 15;

    explicit WaitingScreen(QWidget *parent = nullptr);

    // Centres the texts and the bar in a window of that size, the bar back at 0.
    void lay_out(QSize window);
    void set_progress(int ticks);
    int progress() const;
    // The unavailable notice instead of the usual texts and bar, or back.
    void set_unavailable(bool unavailable);
    bool unavailable() const;

private:
    QLabel *title_;
    QLabel *please_wait_;
    QProgressBar *progress_;
    QLabel *unavailable_;
};
