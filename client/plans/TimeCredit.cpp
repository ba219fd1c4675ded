#include "client/plans/TimeCredit.h"

#include "client/database/Database.h"
#include "client/database/DateTexts.h"
#include "client/plans/PlanCatalogue.h"
#include "client/plans/PlanCodes.h"
#include "client/plans/PlanStatuses.h"

#include <QDate>

#include <algorithm>
#include <limits>
#include <optional>

namespace {

// The columns of the visitor's active plan that make the allowance.
struct ActivePlan {
    PlanType type_forfait{};
    std::int32_t nombre_temps_affectation = 0;
    AllowanceUnit unite_temps_affectation{};
    AllowancePeriod frequence_temps_affectation{};
    std::int32_t temps_affectation_occasionnel = 0;
};

constexpr int dayofweek_monday = 2; // the server's DAYOFWEEK counts from 1 = Sunday

// The first plan row the server gives for the visitor in this espace, in
// force and not of type 2; nothing when there is none or the statement fails.
std::optional<ActivePlan> read_active_plan(Database &db, std::uint32_t id_user, std::int32_t id_espace) {
    const ScopedConnection connection(db);
    const RowAnswer row = db.first_row(
        "SELECT `tab_forfait`.`type_forfait`, `tab_forfait`.`nombre_temps_affectation`, "
        "`tab_forfait`.`unite_temps_affectation`, `tab_forfait`.`frequence_temps_affectation`, "
        "`tab_forfait`.`temps_affectation_occasionnel` FROM `rel_forfait_user`, `tab_forfait`, "
        "`rel_forfait_espace` WHERE `rel_forfait_user`.`id_forfait`=`tab_forfait`.`id_forfait` AND "
        "`rel_forfait_espace`.`id_forfait`=`tab_forfait`.`id_forfait` AND `rel_forfait_user`.`id_user`='%d' "
        "AND `tab_forfait`.`status_forfait`='%d'AND `tab_forfait`.`type_forfait`!='%d' AND "
        "`rel_forfait_espace`.`id_espace`='%d' LIMIT 0,1;",
        id_user, PlanStatus::in_force, PlanType::never_offered, id_espace);
    if (!row)
        return std::nullopt;
    return ActivePlan{plan_code<PlanType>(*row, "type_forfait"), row->integer("nombre_temps_affectation"),
                      plan_code<AllowanceUnit>(*row, "unite_temps_affectation"),
                      plan_code<AllowancePeriod>(*row, "frequence_temps_affectation"),
                      row->integer("temps_affectation_occasionnel")};
}

// The allowance of one period, in minutes; 0 for an unknown type or unit.
std::int64_t allowance_minutes(const ActivePlan &plan) {
    switch (plan.type_forfait) {
    case PlanType::affectation:
    case PlanType::tout_compris:
        if (plan.unite_temps_affectation == AllowanceUnit::minutes)
            return plan.nombre_temps_affectation;
        if (plan.unite_temps_affectation == AllowanceUnit::hours)
            return std::int64_t{plan.nombre_temps_affectation} * 60;
        return 0;
    case PlanType::occasionnel:
        return plan.temps_affectation_occasionnel;
    case PlanType::never_offered:
        return 0;
    }
    return 0;
}

// The server's DAYOFWEEK of a day; nothing when it does not answer.
std::optional<std::int32_t> day_of_week(Database &db, const QDate &day) {
    const ScopedConnection connection(db);
    const RowAnswer row = db.first_row("SELECT DAYOFWEEK('%s');", date_text(day));
    return row ? std::optional(row->single_integer()) : std::nullopt;
}

// The most recent Monday on or before today, asked of the server day by day.
// When no day answers Monday (the server failing throughout) the week starts
// on the oldest day asked, seven days back: that span holds the week's Monday
// whatever today is, so no charged minute of the week is left out.
QDate week_start(Database &db, const QDate &today) {
    constexpr int days_asked = 8;
    for (int back = 0; back < days_asked; ++back) {
        const QDate day = today.addDays(-back);
        if (day_of_week(db, day) == dayofweek_monday)
            return day;
    }
    return today.addDays(-(days_asked - 1));
}

// Sum of the charged minutes the usage statement selects. Only closed visitor
// sessions are selected: open rows and staff rows count for nothing. A
// negative duration (a damaged row) is not allowed to add time. 0 when the
// statement fails.
template <typename... A>
std::int64_t charged_minutes(Database &db, StatementTemplate<std::type_identity_t<A>...> statement,
                             const A &...args) {
    std::int64_t used = 0;
    const ScopedConnection connection(db);
    db.all_rows([&](const SqlRow &row) { used += std::max(0, row.integer("duree_resa")); }, statement,
                args...);
    return used;
}

// The minutes already charged in the plan's current period. A period code
// other than day, week or month has no period to start from: every charged
// minute of the visitor counts, so such a plan grants its allowance once and
// never more.
std::int64_t used_minutes(Database &db, std::uint32_t id_user, AllowancePeriod frequence,
                          const QDate &today) {
    constexpr const char *since = "SELECT `duree_resa` FROM `tab_resa` WHERE `id_user_resa`= '%d' AND "
                                  "`date_resa`>='%s' AND `status_resa`='1';";
    switch (frequence) {
    case AllowancePeriod::day:
        return charged_minutes(db,
                               "SELECT `duree_resa` FROM `tab_resa` WHERE `id_user_resa`= '%d' AND "
                               "`date_resa`='%s' AND `status_resa`='1';",
                               id_user, date_text(today));
    case AllowancePeriod::week:
        return charged_minutes<std::uint32_t, QString>(db, since, id_user, date_text(week_start(db, today)));
    case AllowancePeriod::month:
        return charged_minutes<std::uint32_t, QString>(db, since, id_user,
                                                       date_text(QDate(today.year(), today.month(), 1)));
    default:
        return charged_minutes(db,
                               "SELECT `duree_resa` FROM `tab_resa` WHERE `id_user_resa`= '%d' AND "
                               "`status_resa`='1';",
                               id_user);
    }
}

// What is left of the allowance, never below 0 and within a 32-bit count.
std::int32_t remaining_minutes(std::int64_t allowance, std::int64_t used) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(allowance - used, 0, std::numeric_limits<std::int32_t>::max()));
}

} // namespace

TimeCredit compute_credit(Database &db, std::uint32_t id_user, const QString &nom_espace,
                          const QDate &today) {
    refresh_plan_statuses(db, today);
    TimeCredit credit;
    const std::optional<std::int32_t> id_espace = check_plans_activated(db, nom_espace);
    if (!id_espace) {
        // The espace does not use plans: time is not counted against anything.
        credit.unlimited_credit = true;
        return credit;
    }
    if (const std::optional<ActivePlan> plan = read_active_plan(db, id_user, *id_espace))
        credit.credit_minutes = remaining_minutes(
            allowance_minutes(*plan), used_minutes(db, id_user, plan->frequence_temps_affectation, today));
    return credit;
}
