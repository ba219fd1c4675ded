#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class Database;

// What the registration screen shows of a plan. A plan not found keeps these defaults.
struct PlanDetails {
    std::int32_t id_forfait = 0;
    QString type_text;
    QString critere;
    QString time_text;
    std::int32_t workshop_count = 0;
    std::int32_t prix_forfait = 0;
};

// The espace's id when plans are activated for it; nothing when they are not,
// or the statement failed.
std::optional<std::int32_t> check_plans_activated(Database &db, const QString &nom_espace);
// Names of the plans linked to the espace that are in force and not of type 2,
// in link order (a plan linked twice comes twice), from one statement.
QStringList read_offered_plan_names(Database &db, std::int32_t id_espace);
// Details of the plan of that name; when several share it, the last row wins.
PlanDetails read_plan_details(Database &db, const QString &nom_forfait);
