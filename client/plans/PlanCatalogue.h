#pragma once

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

// 1 when plans are activated for the espace, else 0. id_espace gets the
// espace's id when activated and is left as the caller set it otherwise.
int check_plans_activated(Database &db, const QString &nom_espace, std::int32_t &id_espace);
// Plans linked to the espace that are in force and not of type 2.
int count_offered_plans(Database &db, std::int32_t id_espace);
// Name of the offered plan at the 0-based position, in link order; empty beyond the last.
QString read_offered_plan_name(Database &db, int position, std::int32_t id_espace);
// Names of every offered plan, the same and in the same order as
// read_offered_plan_name gives them position after position, from one statement.
QStringList read_offered_plan_names(Database &db, std::int32_t id_espace);
// Details of the plan of that name; when several share it, the last row wins.
PlanDetails read_plan_details(Database &db, const QString &nom_forfait);
