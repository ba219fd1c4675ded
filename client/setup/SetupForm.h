#pragma once

#include <QString>

#include <cstdint>

// The working values of the workstation set-up screen.
struct SetupForm {
    // Back to what a new set-up starts from; the texts typed are kept.
    void reset() {
        setup_usage = 0;
        setup_db_unreachable = false;
        setup_usage_read = 0;
        setup_query_status = 0;
    }

    std::uint32_t setup_usage = 0; // 1 = "usager", 2 = "animateur"
    QString setup_mac;
    QString setup_db_password;
    bool setup_db_unreachable = false;
    std::uint32_t setup_usage_read = 0;
    std::uint32_t setup_query_status = 0;
    QString setup_nom_computer;
    QString db_name;
    QString db_host;
    QString db_user;
    QString db_password_stored;
};
