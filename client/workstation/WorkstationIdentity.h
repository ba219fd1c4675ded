#pragma once

#include <QString>

#include <cstdint>

// What the workstation's usage_computer says it is for. A value the client does
// not know is kept as it is: such a workstation shows no screen at all.
enum class Usage : std::uint32_t {
    not_set = 0, // set-up needed
    visitor = 1, // "usager": the full-screen visitor login
    staff = 2,   // "animateur": the staff-only login
};

// Who the workstation is: its network identity, its row of the computer table,
// its name and its espace. Filled by the start-up sequence.
struct WorkstationIdentity {
    QString adresse_ip;
    QString nom_hote;
    QString adresse_mac;
    std::uint32_t id_computer = 0;
    std::uint32_t configurer_kiolan_computer = 0;
    Usage usage_computer = Usage::not_set;
    QString nom_poste;
    QString nom_espace;
};
