#pragma once

#include "client/database/Acces_bdd.h"
#include "client/shell/FixedText.h"

#include <cstdint>

// Every working value of the client, owned by the main window and living as
// long as it. Routines read and write the fields directly. Integers start at 0
// and texts empty; the capacities of the texts count a terminator. The six
// espace settings (config_menu_logiciel to deconnexion_auto_logiciel) are the
// fields of LogicielSettings, read into the state as one.
struct ClientState : LogicielSettings {
    explicit ClientState(const platform::Platform &platform) : acces_bdd(platform) {}

    // The start-up reset, first step of every start-up sequence. It leaves the
    // texts, acces_bdd, unlimited_credit, plans_offered and the update fields alone.
    void startup_reset();

    std::int32_t close_allowed = 0;
    std::int32_t staff_only_login = 0;
    std::int32_t setup_required = 0;
    Acces_bdd acces_bdd;
    FixedText<16> adresse_ip;
    FixedText<100> nom_hote;
    FixedText<32> adresse_mac;
    std::uint32_t id_computer = 0;
    std::uint32_t configurer_kiolan_computer = 0;
    std::uint32_t usage_computer = 0;
    std::uint32_t id_user = 0;
    std::uint32_t status_user = 0;
    std::int32_t staff_session_open = 0;
    std::int32_t login_result = 0;
    std::uint32_t id_resa = 0;
    std::uint32_t duree_resa = 0;
    std::int32_t status_resa_end = 0;
    std::uint32_t setup_usage = 0;
    FixedText<100> nom_poste;
    FixedText<70> setup_mac;
    FixedText<202> setup_db_password;
    std::uint32_t setup_db_unreachable = 0;
    std::uint32_t setup_usage_read = 0;
    std::uint32_t setup_query_status = 0;
    FixedText<500> nom_espace;
    FixedText<500> setup_nom_computer;
    FixedText<255> db_name;
    FixedText<255> db_host;
    FixedText<70> db_user;
    FixedText<72> db_password_stored;
    std::uint32_t message_present = 0;
    std::uint32_t elapsed_seconds = 0;
    std::uint32_t remaining_seconds = 0;
    std::int32_t credit_minutes = 0;
    std::uint32_t unlimited_credit = 0;
    std::uint32_t resa_status_check = 0;
    FixedText<255> nom_user;
    FixedText<255> prenom_user;
    FixedText<22> counter_text;
    std::int32_t counter_hours = 0;
    std::int32_t counter_minutes = 0;
    std::int32_t counter_rest = 0;
    std::int32_t counter_seconds = 0;
    std::uint32_t id_atelier = 0;
    std::int32_t update_ticks = 0;
    std::int32_t plans_offered = 0;
    std::uint32_t update_available = 0;
    std::int32_t update_check_done = 0;
};
