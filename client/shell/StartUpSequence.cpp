// The way into, and back to, the resting state: identify the workstation and
// put up the login screen that fits it, or the set-up path when anything fails.
#include "client/shell/Tlogiciel.h"

#include "client/update/UpdaterFile.h"

#include "platform/Platform.h"
#include "platform/PowerSaving.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// This version is what write_updater_file records whenever a visitor or staff login is put up.
constexpr const char *client_version = "1.3.0";

} // namespace

// Power saving is switched off here, and FormClose switches it back on. Timer7 is not among the
// timers stopped. Two separate ifs follow because show_login_for_usage can itself set
// setup_required to 1 (usage 0 or no usage row), which then falls through to the set-up path; any
// other non-zero value puts up neither screen.
void Tlogiciel::start_up_sequence() {
    platform_.power->set_low_power_active(false);
    platform_.power->set_power_off_active(false);
    Timer6->stop();
    state.startup_reset();
    for (QPushButton *button : {Identification_bouton_arret_poste, Identification_bouton_redemarrer_poste,
                                Identification_bouton_fermer_session, Identification_bouton_quitter_logiciel,
                                Identification_bouton_inscription})
        button->hide();
    for (QTimer *timer : {Timer1, Timer_premier_plan_application, Timer2, Timer3, Timer4, Timer5})
        timer->stop();
    for (QFrame *panel :
         {Identification, Renseignement, Inscription, Compteur_temps, Parametrage, Fenetre_patiente})
        panel->hide();

    identify_workstation();
    if (state.setup_required == 0)
        show_login_for_usage();
    if (state.setup_required == 1)
        enter_setup_path();
}

// Each step runs only while the previous ones left the status at 0. Every text field passes
// through the local text, and the result is written back into the state afterwards.
void Tlogiciel::identify_workstation() {
    Acces_bdd &db = state.acces_bdd;
    QString text = state.adresse_mac;
    db.read_mac_config(text, state.setup_required);
    state.adresse_mac = text;

    if (state.setup_required == 0) {
        QString ip, host;
        db.get_host_identity(ip, host, state.setup_required);
        state.adresse_ip = ip;
        state.nom_hote = host;
    }
    if (state.setup_required == 0)
        db.find_workstation(state.adresse_mac, state.id_computer, state.configurer_kiolan_computer,
                            state.setup_required);
    // The record routines report through an unsigned status, the sequence through setup_required.
    auto status = static_cast<std::uint32_t>(state.setup_required);
    if (status == 0) {
        text = state.nom_poste;
        db.read_computer_name(state.id_computer, text, status);
        state.nom_poste = text;
    }
    if (status == 0) {
        // The station label is filled only after its name was read successfully, and before the
        // layout routines measure it.
        Identification_label_nom_poste->setText(state.nom_poste);
        text = state.nom_espace;
        db.read_computer_espace(state.nom_poste, text, status);
        state.nom_espace = text;
    }
    // The status goes back into setup_required, so a failed name or space lookup sends
    // start_up_sequence to the set-up path.
    state.setup_required = static_cast<std::int32_t>(status);
}

void Tlogiciel::show_login_for_usage() {
    Acces_bdd &db = state.acces_bdd;
    db.read_logiciel_config(state);
    // The inscription button shows only when page_inscription_logiciel is exactly 1;
    // show_visitor_login applies the same test again.
    Identification_bouton_inscription->setVisible(state.page_inscription_logiciel == 1);
    Identification_label_nom_espace->setText(state.nom_espace);

    db.read_workstation_usage(state.id_computer, state.usage_computer, state.setup_required);
    if (state.setup_required != 0)
        return;
    // A usage of 0 means the workstation is not set up, 1 gives the visitor login and 2 the staff
    // login.
    switch (state.usage_computer) {
    case 0:
        state.setup_required = 1;
        break;
    case 1:
        write_updater_file(db, client_version);
        show_visitor_login();
        break;
    case 2:
        write_updater_file(db, client_version);
        show_staff_login();
        break;
    default: // an unknown usage leaves no screen up
        break;
    }
}

// After stopping the timers, a connection attempt decides the path. When the database answers, the
// staff-only login appears in the set-up window. When it does not, the offline set-up panel shows
// and Timer6 retries every 7 seconds.
void Tlogiciel::enter_setup_path() {
    for (QTimer *timer : {Timer6, Timer5, Timer4, Timer3, Timer2, Timer1, Timer_premier_plan_application})
        timer->stop();
    state.setup_db_unreachable = static_cast<std::uint32_t>(state.acces_bdd.connect());
    state.acces_bdd.disconnect();
    if (state.setup_db_unreachable == 0) {
        show_setup_login();
    } else {
        Timer6->start();
        show_setup_offline();
    }
}

void Tlogiciel::enter_setup_window() {
    set_window_mode(2);
    state.setup_required = 1;
    setWindowTitle("Kiolan - Paramétrage");
}

void Tlogiciel::show_setup_login() {
    enter_setup_window();
    state.staff_only_login = 1;
    Parametrage->hide();
    show_staff_only_login();
}

void Tlogiciel::show_setup_offline() {
    enter_setup_window();
    Parametrage->show();
    Identification->hide();
}

void Tlogiciel::show_staff_login() {
    Timer3->start();
    Timer_premier_plan_application->stop();
    set_form_style_normal();
    set_window_mode(2);
    setWindowTitle("Kiolan - Animateur");
    state.staff_only_login = 1;
    show_staff_only_login();
}

void Tlogiciel::show_staff_only_login() {
    Identification->show();
    Identification_memo_message_espace->hide();
    Identification_label_message_animateur->show();
    Identification_bouton_inscription->hide();
    lay_out_staff_login();
}

// Starts the heartbeat, Timer2 (every 30 seconds) and the foreground timer. Mode 1 makes the
// window frameless and full-screen and refuses to close it. The memo shows only when a message was
// found.
void Tlogiciel::show_visitor_login() {
    Timer3->start();
    Timer2->start();
    Timer_premier_plan_application->start();
    set_window_mode(1);
    setWindowTitle("Kiolan");
    state.staff_only_login = 0;
    Identification->show();
    Identification_label_message_animateur->hide();
    Identification_bouton_inscription->setVisible(state.page_inscription_logiciel == 1);
    lay_out_visitor_login();
    Identification_memo_message_espace->setPlainText(
        state.acces_bdd.show_space_message(state.nom_espace, state.message_present));
    Identification_memo_message_espace->setVisible(state.message_present == 1);
}

// Once a connection succeeds, the retries stop and the whole start-up sequence runs again from the
// start.
void Tlogiciel::Timer6Timer() {
    if (state.acces_bdd.connect() == 0) {
        Timer6->stop();
        start_up_sequence();
    }
}
