#pragma once

#include "client/shell/ClientState.h"

#include <QWidget>

#include <exception>
#include <functional>

class QCloseEvent;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QKeyEvent;
class QLabel;
class QMenu;
class QAction;
class QProgressBar;
class QSystemTrayIcon;
class QTimer;
class QAbstractButton;
class TrayIcon;

namespace platform {
struct Platform;
}

// The client's one main window. Its screens are panels shown one at a time;
// its timers drive everything else. The members are defined in the folder of
// the subsystem they belong to.
class Tlogiciel : public QWidget {
    Q_OBJECT

public:
    explicit Tlogiciel(platform::Platform &platform, QWidget *parent = nullptr);
    ~Tlogiciel() override;

    ClientState state;

    // --- Window and screens (client/shell/Tlogiciel.cpp) ---
    void set_window_mode(int mode);
    void show_waiting_screen();
    void FormCloseQuery(bool &can_close);
    void FormClose();
    // Clears key (sets it to 0) when the window swallows it.
    void FormKeyPress(char &key);

    // Runs a handler so that an error in it is shown by the standard error
    // display and ends only that handler.
    void run_guarded(const std::function<void()> &handler);

    // --- Start-up sequence (client/shell/StartUpSequence.cpp) ---
    void start_up_sequence();
    void enter_setup_path();
    void show_setup_login();
    void show_setup_offline();
    void show_staff_login();
    void show_visitor_login();
    void Timer6Timer();

    // --- Waiting screen and update check (client/update/UpdateCheck.cpp) ---
    void check_for_update();
    void Timer7Timer();

    // --- Desktop lock and power buttons (client/shell/DesktopLock.cpp, client/shell/PowerButtons.cpp) ---
    // Mode 0 stops the desktop shell (and the lock's timer once none is left);
    // mode 1 starts it when none runs.
    void control_desktop_shell(int mode);
    void Timer_premier_plan_applicationTimer();
    void Identification_bouton_quitter_logicielClick();
    void Identification_bouton_arret_posteClick();
    void Identification_bouton_redemarrer_posteClick();
    void Identification_bouton_fermer_sessionClick();
    // The window is never kept above the others.
    void set_form_style_normal();

    // --- Heartbeat and tray icon (client/shell/Heartbeat.cpp, client/shell/TrayIcon.h) ---
    void Timer3Timer();
    void Timer4Timer();
    // The operations on TrayIcon1.
    TrayIcon *tray_icon = nullptr;

    // --- Login screen (client/shell/LoginScreen.cpp) ---
    QLabel *Identification_label_bienvenue = nullptr;
    QLabel *Identification_label_nom_espace = nullptr;
    QLabel *Identification_label_message_animateur = nullptr;
    QLabel *Identification_label_nom_poste = nullptr;
    QLabel *Identification_image_logo_kiolan = nullptr;
    QLabel *Identification_image_logo1 = nullptr;
    QLabel *Identification_image_logo2 = nullptr;
    QLabel *Identification_logo3 = nullptr;
    QGroupBox *group_box_Identification = nullptr;
    QLineEdit *Identification_labeledit_identifiant = nullptr;
    QLineEdit *Identification_labeledit_mot_de_passe = nullptr;
    QPushButton *Identification_bouton_connexion = nullptr;
    QPushButton *Identification_bouton_inscription = nullptr;
    QPlainTextEdit *Identification_memo_message_espace = nullptr;
    QPushButton *Identification_bouton_quitter_logiciel = nullptr;
    QPushButton *Identification_bouton_arret_poste = nullptr;
    QPushButton *Identification_bouton_redemarrer_poste = nullptr;
    QPushButton *Identification_bouton_fermer_session = nullptr;

    QFrame *Fond_principale = nullptr;
    QFrame *Identification = nullptr;
    QFrame *Renseignement = nullptr;
    QFrame *Compteur_temps = nullptr;
    QFrame *Inscription = nullptr;
    QFrame *Parametrage = nullptr;
    QFrame *Fenetre_patiente = nullptr;

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;

    QTimer *Timer1 = nullptr;
    QTimer *Timer2 = nullptr;
    QTimer *Timer3 = nullptr;
    QTimer *Timer4 = nullptr;
    QTimer *Timer5 = nullptr;
    QTimer *Timer6 = nullptr;
    QTimer *Timer7 = nullptr;
    QTimer *Timer_premier_plan_application = nullptr;

    QSystemTrayIcon *TrayIcon1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Paramtres1 = nullptr;
    QAction *Deconnexion1 = nullptr;

    platform::Platform &platform() { return platform_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build_window();
    void build_waiting_screen();
    void build_timers();
    void build_tray_menu();
    void build_login_screen();
    QLabel *make_login_label(const char *name, const QString &text, const QString &family, int pixels,
                             bool bold);
    void lay_out_staff_login();
    // Reads the MAC file and finds the workstation's row, name and espace;
    // setup_required tells whether any step failed.
    void identify_workstation();
    // Reads the espace's settings and the workstation's usage, and puts up its login screen.
    void show_login_for_usage();
    // The staff window titled for the set-up of an unknown workstation.
    void enter_setup_window();
    // The login panel as the staff-only screens show it: no message, no registration.
    void show_staff_only_login();
    void lay_out_visitor_login();
    void lay_out_waiting_screen();
    void skip_to_last_tick();
    // Wires every timer, button and menu item to its handler.
    void connect_handlers();
    // Connects a timer's tick to a handler of this window through the guard.
    void on_tick(QTimer *timer, void (Tlogiciel::*handler)());
    // Connects a button's click to a handler of this window through the guard.
    void on_click(QAbstractButton *button, void (Tlogiciel::*handler)());
    // Power buttons (client/shell/PowerButtons.cpp).
    void order_power_buttons();
    void run_power_command(const QString &command);

    platform::Platform &platform_;
};

// The window of the running program, created by program entry.
extern Tlogiciel *logiciel;
