#include "client/plans/TimeCredit.h"

#include "client/database/Database.h"
#include "client/database/DateTexts.h"
#include "client/plans/PlanCatalogue.h"
#include "client/plans/PlanCodes.h"
#include "client/plans/PlanStatuses.h"

#include <QDate>

#include <algorithm>
#include <limits>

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
// force and not of type 2.
LookUp<ActivePlan> read_active_plan(Database &db, std::uint32_t id_user, std::int32_t id_espace) {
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
    return look_up_row(row, [](const SqlRow &plan) {
        return ActivePlan{plan_code<PlanType>(plan, "type_forfait"), plan.integer("nombre_temps_affectation"),
                          plan_code<AllowanceUnit>(plan, "unite_temps_affectation"),
                          plan_code<AllowancePeriod>(plan, "frequence_temps_affectation"),
                          plan.integer("temps_affectation_occasionnel")};
    });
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

// The server's DAYOFWEEK of a day.
LookUp<std::int32_t> day_of_week(Database &db, const QDate &day) {
    const ScopedConnection connection(db);
    return look_up_row(db.first_row("SELECT DAYOFWEEK('%s');", date_text(day)),
                       [](const SqlRow &row) { return row.single_integer(); });
}

// The most recent Monday on or before today, asked of the server day by day;
// failed when a day's answer failed. When no day answers Monday the week
// starts on the oldest day asked, seven days back: that span holds the week's
// Monday whatever today is, so no charged minute of the week is left out.
LookUp<QDate> week_start(Database &db, const QDate &today) {
    constexpr int days_asked = 8;
    for (int back = 0; back < days_asked; ++back) {
        const QDate day = today.addDays(-back);
        const LookUp<std::int32_t> weekday = day_of_week(db, day);
        if (weekday.is_failed())
            return LookUp<QDate>::failed(weekday.failure());
        if (weekday.value_or(0) == dayofweek_monday)
            return LookUp<QDate>::found(day);
    }
    return LookUp<QDate>::found(today.addDays(-(days_asked - 1)));
}

// Sum of the charged minutes the usage statement selects. Only closed visitor
// sessions are selected: open rows and staff rows count for nothing. A
// negative duration (a damaged row) is not allowed to add time. Failed when
// the statement fails: no minute counted would leave the whole allowance.
template <typename... A>
LookUp<std::int64_t> charged_minutes(Database &db, StatementTemplate<std::type_identity_t<A>...> statement,
                                     const A &...args) {
    std::int64_t used = 0;
    const ScopedConnection connection(db);
    if (!db.all_rows([&](const SqlRow &row) { used += std::max(0, row.integer("duree_resa")); }, statement,
                     args...))
        return LookUp<std::int64_t>::failed(db.last_error());
    return LookUp<std::int64_t>::found(used);
}

// The minutes already charged in the plan's current period. A period code
// other than day, week or month has no period to start from: every charged
// minute of the visitor counts, so such a plan grants its allowance once and
// never more.
LookUp<std::int64_t> used_minutes(Database &db, std::uint32_t id_user, AllowancePeriod frequence,
                                  const QDate &today) {
    constexpr const char *since = "SELECT `duree_resa` FROM `tab_resa` WHERE `id_user_resa`= '%d' AND "
                                  "`date_resa`>='%s' AND `status_resa`='1';";
    switch (frequence) {
    case AllowancePeriod::day:
        return charged_minutes(db,
                               "SELECT `duree_resa` FROM `tab_resa` WHERE `id_user_resa`= '%d' AND "
                               "`date_resa`='%s' AND `status_resa`='1';",
                               id_user, date_text(today));
    case AllowancePeriod::week: {
        const LookUp<QDate> monday = week_start(db, today);
        if (monday.is_failed())
            return LookUp<std::int64_t>::failed(monday.failure());
        return charged_minutes<std::uint32_t, QString>(db, since, id_user, date_text(monday.value()));
    }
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

LookUp<TimeCredit> compute_credit(Database &db, std::uint32_t id_user, const QString &nom_espace,
                                  const QDate &today) {
    if (!refresh_plan_statuses(db, today))
        return LookUp<TimeCredit>::failed(db.last_error());
    TimeCredit credit;
    const LookUp<std::int32_t> id_espace = check_plans_activated(db, nom_espace);
    if (id_espace.is_failed())
        return LookUp<TimeCredit>::failed(id_espace.failure());
    if (id_espace.is_none()) {
        // The espace does not use plans: time is not counted against anything.
        credit.unlimited_credit = true;
        return LookUp<TimeCredit>::found(credit);
    }
    const LookUp<ActivePlan> plan = read_active_plan(db, id_user, id_espace.value());
    if (plan.is_failed())
        return LookUp<TimeCredit>::failed(plan.failure());
    if (plan.is_found()) {
        const LookUp<std::int64_t> used =
            used_minutes(db, id_user, plan.value().frequence_temps_affectation, today);
        if (used.is_failed())
            return LookUp<TimeCredit>::failed(used.failure());
        credit.credit_minutes = remaining_minutes(allowance_minutes(plan.value()), used.value());
    }
    return LookUp<TimeCredit>::found(credit);
}
