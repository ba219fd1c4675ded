#pragma once

#include "client/login/LoginLayout.h"

#include <QFrame>
#include <QKeySequence>

class QKeyEvent;

// The login screen: the espace's and the workstation's names, the login box,
// the espace's message, and the four buttons that quit the client or shut
// down, restart or log off the workstation (hidden until revealed).
//
// Two layouts: full screen for visitors, 950 x 600 for the staff-only screens.
// Texts that come from the database are shown as plain text, cut with an
// ellipsis where they would run off the screen. The visitor login grows with
// the screen (set_scale) and may carry the espace's logo and background; its
// look and geometry are the LoginLayout's.
class LoginScreen : public QFrame {
    Q_OBJECT

public:
    explicit LoginScreen(QWidget *parent = nullptr);

    void set_workstation_name(const QString &nom_poste);
    void set_espace_name(const QString &nom_espace);
    // The memo's whole content; shown only when visible.
    void set_space_message(const QString &text, bool visible);
    void set_registration_visible(bool visible);
    // The four power buttons and the registration button, as every start-up leaves them.
    void hide_buttons();
    // The key chord of the login field reveals the power buttons.
    void show_power_buttons();
    // Off while a power command runs, so that it cannot be sent twice.
    void set_power_buttons_enabled(bool enabled);

    // Staff-only: no message, no registration, the staff prompt shown.
    void show_staff_only(int window_height);
    // Visitors: the prompt hidden, registration as the espace's settings say.
    void show_for_visitors(QSize screen, int window_height, bool registration);

    // Fonts and control sizes at this scale; the next layout places them.
    void set_scale(const widgets::ScreenScale &scale);
    // The espace's logo above the login box and its background, on the
    // visitor login only.
    void set_look(const platform::ScreenLook &look);

    // The visitor login laid out again as last shown, at the scale set since.
    void lay_out_again();

    // What the screen shows, for whoever checks it.
    QString workstation_name() const;
    // The espace's message when it is shown; empty otherwise.
    QString space_message() const;
    QString espace_name() const;

    // The chord typed in the login field that reveals the power buttons, and
    // whether the espace allows it; any other key there hides them again.
    void set_power_chord(const QKeySequence &chord) { power_chord_ = chord; }
    void set_power_menu_allowed(bool allowed) { power_menu_allowed_ = allowed; }

    // Both fields emptied, the focus back in the login field while the screen
    // is up (a hidden field given the focus would take the keys typed in the
    // window's other screens).
    void clear_fields();
    // While a login or the opening of the registration form waits for its
    // answer: neither can be sent again.
    void set_waiting(bool waiting);

signals:
    // "connexion", or Enter in the password field.
    void login_requested(const QString &login, const QString &password);
    void registration_requested();
    void quit_requested();
    void power_off_requested();
    void reboot_requested();
    void log_off_requested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Whenever the screen is put up, it comes with both fields empty.
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void request_login();
    bool is_field(const QObject *object) const;
    bool is_power_chord(const QKeyEvent &event) const;
    QLabel *make_label(const char *name, const QString &text, const QString &family, int pixels, bool bold);
    void build_login_box();
    void build_power_buttons();

    LoginControls controls_;
    LoginLayout layout_{controls_};
    QKeySequence power_chord_;
    bool power_menu_allowed_ = false;
};
