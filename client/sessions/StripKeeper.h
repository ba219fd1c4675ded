#pragma once

#include <QObject>
#include <QRect>

class CounterStrip;
class KioskWindow;

namespace platform {
class StackingWatch;
}

// Keeps the counter strip where a session shows it, as it is shown: its
// window has no frame, a fixed size, stays above the others and never takes
// the keyboard; should anything move, resize, minimise, hide or cover it
// all the same (the window manager, another program of the client's
// display), it is put back at once. A picture of the login drawn by the
// visitor's programs then never shows without the strip over it.
class StripKeeper : public QObject {
    Q_OBJECT

public:
    StripKeeper(KioskWindow &window, CounterStrip &strip, QObject *parent = nullptr);

    // The strip's place and state as shown, and on top, when it is up.
    void put_back();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the strip of a session is up.
    bool keeping() const;
    // Whether the window is anywhere but in its place, as shown.
    bool moved() const;
    void put_back_soon();

    KioskWindow &window_;
    CounterStrip &strip_;
    platform::StackingWatch *stacking_;
    QRect place_;
    bool pending_ = false;
};
