#pragma once

#include "client/frame/WindowMode.h"

#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QGridLayout;

namespace platform {
class MessageBoxes;
class PowerSaving;
class ScreenInfo;
} // namespace platform

// The client's one main window: only the frame. It places the window for each
// mode, holds the screens and shows one at a time, refuses to close unless
// closing is allowed, swallows Ctrl+Q, and shows an error raised by a handler
// with the standard error display.
class KioskWindow : public QWidget {
    Q_OBJECT

public:
    KioskWindow(const platform::ScreenInfo &screen, platform::PowerSaving &power,
                platform::MessageBoxes &messages, QWidget *parent = nullptr);
    // Gives back the busy cursor of an answer it no longer waits for.
    ~KioskWindow() override;

    // Screens share the whole client area; each starts hidden.
    void add_screen(QWidget *screen);
    // Hides every screen but this one, which is shown.
    void show_screen(QWidget *screen);
    void hide_screens();
    // The screen shown, if any.
    QWidget *visible_screen() const;

    void set_window_mode(WindowMode mode);
    std::optional<WindowMode> window_mode() const { return mode_; }

    bool close_allowed() const { return close_allowed_; }
    // Lets the next close request through; the modes set it back as they need.
    void allow_close() { close_allowed_ = true; }

    // The window is never kept above the others, but as the counter strip.
    void set_form_style_normal();

    // A person's action that waits for its answer: a busy cursor meanwhile.
    void set_busy(bool busy);

    // Runs a handler so that an error in it is shown by the standard error
    // display and ends only that handler.
    void run_guarded(const std::function<void()> &handler);

signals:
    // The window has taken the place and size of a mode.
    void window_mode_set(WindowMode mode);
    // Another screen is shown, or none.
    void screen_changed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Shows the window again after a change of its flags, active if it had the focus.
    void show_again();

    const platform::ScreenInfo &screen_;
    platform::PowerSaving &power_;
    platform::MessageBoxes &messages_;
    QFrame *background_;
    QGridLayout *stack_;
    QList<QWidget *> screens_;
    std::optional<WindowMode> mode_;
    bool close_allowed_ = false;
    bool busy_ = false;
};
