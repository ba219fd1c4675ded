// The four buttons of the login screen that quit the client or shut down,
// restart or log off the workstation. The start-up sequence hides them; the
// key chord of the login field reveals them.
#include "client/shell/Tlogiciel.h"

#include "platform/CommandInterpreter.h"
#include "platform/Platform.h"

#include <QPushButton>
#include <QTimer>

void Tlogiciel::order_power_buttons() {
    setTabOrder(Identification_bouton_fermer_session, Identification_bouton_quitter_logiciel);
    setTabOrder(Identification_bouton_quitter_logiciel, Identification_bouton_arret_poste);
    setTabOrder(Identification_bouton_arret_poste, Identification_bouton_redemarrer_poste);
}

void Tlogiciel::Identification_bouton_quitter_logicielClick() {
    control_desktop_shell(1);
    set_form_style_normal();
    Timer_premier_plan_application->stop();
    Timer2->stop();
    state.close_allowed = 1;
    close();
}

void Tlogiciel::Identification_bouton_arret_posteClick() {
    run_power_command(platform_.settings.power_off_command);
}

void Tlogiciel::Identification_bouton_redemarrer_posteClick() {
    run_power_command(platform_.settings.reboot_command);
}

void Tlogiciel::Identification_bouton_fermer_sessionClick() {
    run_power_command(platform_.settings.log_off_command);
}

// The command's failure does not keep the client: the window closes anyway.
void Tlogiciel::run_power_command(const QString &command) {
    if (!command.isEmpty())
        platform_.commands->run(command);
    state.close_allowed = 1;
    close();
}
