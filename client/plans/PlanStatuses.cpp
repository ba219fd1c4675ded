#include "client/plans/PlanStatuses.h"

#include "client/database/Database.h"
#include "client/database/LookUp.h"
#include "client/plans/PlanCodes.h"

#include <QDate>

#include <optional>
#include <vector>

namespace {

// The columns of a plan that decide its status, as the server writes them.
struct PlanValidity {
    QString id_forfait;
    QString nombre_duree_forfait;
    QString unite_duree_forfait;
    QString temps_forfait_illimite;
    QString date_debut_forfait;
    QString status_forfait;
};

// A date compared as the integer year*10000 + month*100 + day.
int day_number(const QDate &date) {
    return date.year() * 10000 + date.month() * 100 + date.day();
}

// The day number of a "yyyy-mm-dd" text; nothing for an empty text, a zero
// date or anything that is not a real calendar date.
std::optional<int> day_number(const QString &date_text) {
    const QDate date = QDate::fromString(date_text, "yyyy-MM-dd");
    return date.isValid() ? std::optional(day_number(date)) : std::nullopt;
}

// Every plan; nothing when the statement failed.
std::optional<std::vector<PlanValidity>> read_all_plans(Database &db) {
    std::vector<PlanValidity> plans;
    const bool answered = db.all_rows(
        [&](const SqlRow &row) {
            plans.push_back({row.text("id_forfait"), row.text("nombre_duree_forfait"),
                             row.text("unite_duree_forfait"), row.text("temps_forfait_illimite"),
                             row.text("date_debut_forfait"), row.text("status_forfait")});
        },
        "SELECT `id_forfait`, `nombre_duree_forfait`, `unite_duree_forfait`, `temps_forfait_illimite`, "
        "`date_debut_forfait`, `status_forfait` FROM `tab_forfait` ORDER BY `nom_forfait`;");
    return answered ? std::optional(std::move(plans)) : std::nullopt;
}

// The end date of a limited plan, computed by the server so that month
// arithmetic follows its rules. The duration is parsed here and formatted in
// as a number: a text from the table never becomes part of the statement.
// None when the unit is unknown, the duration is not a number or the server
// gives no date; failed when its statement failed.
LookUp<int> end_day(Database &db, const PlanValidity &plan) {
    bool is_number = false;
    const std::int64_t count = plan.nombre_duree_forfait.toInt(&is_number);
    if (!is_number)
        return LookUp<int>::none();
    const std::optional<DurationUnit> unit =
        plan_code(plan.unite_duree_forfait, {DurationUnit::days, DurationUnit::weeks, DurationUnit::months});
    if (!unit)
        return LookUp<int>::none();
    RowAnswer end = RowAnswer::no_row();
    switch (*unit) {
    case DurationUnit::days:
        end = db.first_row("SELECT DATE_ADD('%s', INTERVAL %d DAY);", plan.date_debut_forfait, count);
        break;
    case DurationUnit::weeks:
        end = db.first_row("SELECT DATE_ADD('%s', INTERVAL %d DAY);", plan.date_debut_forfait, count * 7);
        break;
    case DurationUnit::months:
        end = db.first_row("SELECT DATE_ADD('%s', INTERVAL %d MONTH);", plan.date_debut_forfait, count);
        break;
    }
    if (end.failed())
        return LookUp<int>::failed(end.reason());
    const std::optional<int> day = end ? day_number(end->single_text()) : std::nullopt;
    return day ? LookUp<int>::found(*day) : LookUp<int>::none();
}

// The status the plan should have today: not started before its start date,
// in force when unlimited or before its end date, ended from its end date on.
// Nothing when its dates do not settle it, and the plan then keeps the status
// it has, so that a plan is never put in force by mistake:
//  - a start date that is empty or not a real year-month-day date;
//  - an unlimited mark other than 0 or 1;
//  - a limited plan whose duration unit is not 1, 2 or 3, whose duration is
//    not a number, or whose end date the server cannot compute.
// A plan whose start date lies ahead is not started, whatever its other
// columns hold, so it becomes 0 even when its end cannot be known. Failed
// when the statement that computes its end failed.
LookUp<PlanStatus> due_status(Database &db, const PlanValidity &plan, int today) {
    const std::optional<int> start = day_number(plan.date_debut_forfait);
    if (!start)
        return LookUp<PlanStatus>::none();
    if (today < *start)
        return LookUp<PlanStatus>::found(PlanStatus::not_started);
    if (plan.temps_forfait_illimite == "1")
        return LookUp<PlanStatus>::found(PlanStatus::in_force);
    if (plan.temps_forfait_illimite != "0")
        return LookUp<PlanStatus>::none();
    const LookUp<int> end = end_day(db, plan);
    if (!end.is_found())
        return end.is_failed() ? LookUp<PlanStatus>::failed(end.failure()) : LookUp<PlanStatus>::none();
    return LookUp<PlanStatus>::found(today < end.value() ? PlanStatus::in_force : PlanStatus::ended);
}

// The plan's current status when it is one this client maintains.
std::optional<PlanStatus> maintained_status(const PlanValidity &plan) {
    return plan_code(plan.status_forfait, {PlanStatus::not_started, PlanStatus::in_force, PlanStatus::ended});
}

} // namespace

bool refresh_plan_statuses(Database &db, const QDate &today_date) {
    const int today = day_number(today_date);
    const ScopedConnection connection(db);
    // Every plan is read before any other statement runs on the connection.
    const std::optional<std::vector<PlanValidity>> plans = read_all_plans(db);
    if (!plans)
        return false;
    bool all_ran = true;
    for (const PlanValidity &plan : *plans) {
        const std::optional<PlanStatus> current = maintained_status(plan);
        if (!current)
            continue;
        const LookUp<PlanStatus> status = due_status(db, plan, today);
        all_ran = all_ran && !status.is_failed();
        if (status.is_found() && status.value() != *current)
            all_ran =
                db.write("UPDATE `tab_forfait` SET `status_forfait`='%d' WHERE `id_forfait` ='%s' LIMIT 1 ;",
                         status.value(), plan.id_forfait) &&
                all_ran;
    }
    return all_ran;
}
