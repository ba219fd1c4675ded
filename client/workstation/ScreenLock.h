#pragma once

#include <QObject>
#include <QTimer>

#include <memory>
#include <vector>

class KioskWindow;
class QScreen;
class QWidget;

// While the visitor login (or the survey or the registration form reached from
// it) is up, nothing of the desktop can be reached: the login covers the
// primary screen and a plain cover each other screen (also one plugged in
// meanwhile), and the window holds the keyboard so that the window manager's
// shortcuts reach no other window. A grab the window system refuses (another
// program holds the keyboard, or the window is not mapped yet) is asked for
// again on a timer until it holds, and again whenever it is lost, the window
// raised and given the focus meanwhile so that keys come to the login once the
// other program lets go. Everything is released as soon as the login gives way
// to a session, a staff or set-up window, the tray, or the end of the client.
class ScreenLock : public QObject {
    Q_OBJECT

public:
    // locked_screens: the screens of a locked workstation (the login and what a
    // visitor reaches from it before a session starts).
    ScreenLock(KioskWindow &window, std::vector<QWidget *> locked_screens, QObject *parent = nullptr);
    ~ScreenLock() override;

    bool locked() const { return locked_; }

    // Locks or releases after whatever changed the window.
    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool login_is_up() const;
    void lock();
    void take_keyboard();
    void release();
    void cover_other_screens();

    KioskWindow &window_;
    std::vector<QWidget *> locked_screens_;
    bool locked_ = false;
    bool keyboard_held_ = false;
    // Runs while locked: takes the keyboard again until it holds, and again
    // whenever it was given back (Qt lets go of it as a list or a menu of the
    // client closes; an unmapped window loses it).
    // Not a duty of the client: the lock's own, outside the client's timers.
    QTimer keyboard_retry_;
    std::vector<std::unique_ptr<QWidget>> covers_;
};
