#pragma once

#include <cstdint>

// The espace's settings for its workstations (tab_config_logiciel), read at
// every start-up. A setting is on when its column holds 1.
struct SpaceSettings {
    bool config_menu_logiciel = false;          // the key chord may reveal the power buttons
    bool page_inscription_logiciel = false;     // the login offers self-registration
    bool page_renseignement_logiciel = false;   // a visitor session starts with the visit survey
    std::uint32_t bloquage_touche_logiciel = 0; // kept as read; nothing depends on it
    bool affichage_temps_logiciel = false;      // the counter shows the time left, not the time used
    bool deconnexion_auto_logiciel = false;     // the session ends by itself at the end of the credit
};
