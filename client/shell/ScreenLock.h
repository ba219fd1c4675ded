#pragma once

#include <QObject>

#include <memory>
#include <vector>

class KioskWindow;
class QScreen;
class QWidget;

// While the visitor login is up, nothing of the desktop can be reached: the
// login covers the primary screen and a plain cover each other screen (also
// one plugged in meanwhile), and the window holds the keyboard so that the
// window manager's shortcuts reach no other window. Everything is released as
// soon as the login gives way to a session, a staff or set-up window, the tray,
// or the end of the client.
class ScreenLock : public QObject {
    Q_OBJECT

public:
    ScreenLock(KioskWindow &window, QWidget &login_screen, QObject *parent = nullptr);
    ~ScreenLock() override;

    bool locked() const { return locked_; }
    // Whether the window system gave the keyboard to the window (an offscreen
    // test platform has none to give).
    bool keyboard_held() const { return keyboard_held_; }
    int cover_count() const { return static_cast<int>(covers_.size()); }

    // Locks or releases after whatever changed the window.
    void update();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool login_is_up() const;
    void lock();
    void release();
    void cover_other_screens();

    KioskWindow &window_;
    QWidget &login_screen_;
    bool locked_ = false;
    bool keyboard_held_ = false;
    std::vector<std::unique_ptr<QWidget>> covers_;
};
