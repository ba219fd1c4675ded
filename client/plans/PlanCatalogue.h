#pragma once

#include "client/database/LookUp.h"

#include <QString>
#include <QStringList>

#include <cstdint>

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

// The espace's id when plans are activated for it; none when they are not;
// failed when the statement failed, which says nothing of the espace's plans.
LookUp<std::int32_t> check_plans_activated(Database &db, const QString &nom_espace);
// Names of the plans linked to the espace that are in force and not of type 2,
// in link order (a plan linked twice comes twice), from one statement; failed
// when it failed.
LookUp<QStringList> read_offered_plan_names(Database &db, std::int32_t id_espace);
// Details of the plan of that name; when several share it, the last row wins.
PlanDetails read_plan_details(Database &db, const QString &nom_forfait);
