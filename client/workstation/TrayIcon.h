#pragma once

#include <QObject>
#include <QString>
#include <QSystemTrayIcon>

class QMenu;
class QWidget;

// The main window's notification-area icon with its menu ("Paramètres",
// "Déconnexion"), and the operations the staff sessions, the workshops and the
// set-up use on it. Its state can be read back even where the system has no
// notification area.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    enum class PopupTrigger { None, RightButtonRelease };
    enum class RestoreTrigger { None, DoubleClick };
    static constexpr qsizetype max_hint_length = 63;

    // As designed: hidden, no hint, menu on the right button, restore on a double click.
    explicit TrayIcon(QWidget *window);

    // The window leaves the screen and the taskbar; only the icon leads back.
    void minimize();
    // The window comes back, in front of the others.
    void restore();
    bool window_in_tray() const { return in_tray_; }

    void show();
    void hide();
    bool is_shown() const;

    // A hint longer than max_hint_length characters is ignored.
    void set_hint(const QString &hint);
    QString hint() const;

    // The workshops switch both off so that the icon leads nowhere.
    void set_popup_trigger(PopupTrigger trigger);
    void set_restore_trigger(RestoreTrigger trigger);

signals:
    void settings_requested();
    void log_out_requested();

protected:
    // While the icon is shown, minimising the window sends it to the tray.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void on_activated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon *icon_;
    QMenu *menu_;
    QWidget *window_;
    RestoreTrigger restore_trigger_ = RestoreTrigger::DoubleClick;
    bool in_tray_ = false;
};
