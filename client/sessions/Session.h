#pragma once

#include <QString>

#include <cstdint>

// The current visitor or staff session on the workstation. The start-up
// sequence resets it; the names of the last account and unlimited_credit are
// kept until the next login.
struct Session {
    // Minutes written as the duration of a new reservation row.
    static constexpr std::uint32_t visitor_duree_resa = 90;
    static constexpr std::uint32_t staff_duree_resa = 999;

    void reset();

    std::uint32_t id_user = 0;
    std::uint32_t status_user = 0;
    bool staff_session_open = false;
    std::uint32_t id_resa = 0;
    std::uint32_t duree_resa = visitor_duree_resa;
    std::int32_t status_resa_end = 0;
    std::uint32_t elapsed_seconds = 0;
    std::uint32_t remaining_seconds = 0;
    std::int32_t credit_minutes = 0;
    bool unlimited_credit = false;
    std::uint32_t resa_status_check = 0;
    QString nom_user;
    QString prenom_user;
    std::uint32_t id_atelier = 0;
};
