#pragma once

#include <QFrame>

class QLabel;
class QProgressBar;

// The waiting screen shown from the start until the workstation is identified:
// two lines of text over a progress bar that the update check advances.
class WaitingScreen : public QFrame {
    Q_OBJECT

public:
    static constexpr int last_tick = 15;

    explicit WaitingScreen(QWidget *parent = nullptr);

    // Centres the texts and the bar in a window of that size, the bar back at 0.
    void lay_out(QSize window);
    void set_progress(int ticks);
    int progress() const;

private:
    QLabel *title_;
    QLabel *please_wait_;
    QProgressBar *progress_;
};
