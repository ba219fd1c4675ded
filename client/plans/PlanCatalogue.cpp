#include "client/plans/PlanCatalogue.h"

#include "client/database/Database.h"

#include <functional>

namespace {

constexpr int type_affectation = 1;
constexpr int type_tout_compris = 3;
constexpr int type_occasionnel = 4;

// Walks the espace's plan links in the order the server returns them and
// calls each with the answer of plan_statement (which selects the linked plan
// only when it is offered) for every offered plan. each returns false once it
// has what it needs; the remaining links are then skipped.
void walk_offered_plans(Database &db, std::int32_t id_espace, StatementTemplate<QString> plan_statement,
                        const std::function<bool(const SqlRow &)> &each) {
    bool wanted = true;
    const ScopedConnection connection(db);
    db.all_rows(
        [&](const SqlRow &link) {
            if (!wanted)
                return;
            if (const auto plan = db.first_row(plan_statement, link.text(0)))
                wanted = each(*plan);
        },
        "SELECT `id_forfait` FROM `rel_forfait_espace` WHERE `id_espace`='%d';", id_espace);
}

QString unit_word(int unite, int nombre) {
    switch (unite) {
    case 1:
        return nombre <= 1 ? "minute" : "minutes";
    case 2:
        return nombre <= 1 ? "heure" : "heures";
    default:
        return {};
    }
}

QString period_word(int frequence) {
    switch (frequence) {
    case 1:
        return "jour";
    case 2:
        return "semaine";
    case 3:
        return "mois";
    default:
        return {};
    }
}

// "2 heures/jour": the allowance of a plan of type 1 or 3 and its period.
QString periodic_time_text(const SqlRow &row) {
    const int nombre = row.integer(3);
    return QString("%1 %2/%3")
        .arg(nombre)
        .arg(unit_word(row.integer(4), nombre), period_word(row.integer(5)));
}

// "30 minutes": the one-off allowance of a plan of type 4.
QString occasional_time_text(const SqlRow &row) {
    const int minutes = row.integer(6);
    return QString("%1 %2").arg(minutes).arg(minutes > 1 ? "minutes" : "minute");
}

// Columns as selected by read_plan_details.
PlanDetails plan_details(const SqlRow &row) {
    PlanDetails details;
    details.id_forfait = row.integer(0);
    details.critere = row.text(2);
    details.prix_forfait = row.integer(8);
    switch (row.integer(1)) {
    case type_affectation:
        details.type_text = "Forfait d'affectation";
        details.time_text = periodic_time_text(row);
        break;
    case type_tout_compris:
        details.type_text = "Forfait tout compris";
        details.time_text = periodic_time_text(row);
        details.workshop_count = row.integer(7);
        break;
    case type_occasionnel:
        details.type_text = "Forfait d'affectation occasionnel";
        details.time_text = occasional_time_text(row);
        break;
    default:
        break;
    }
    return details;
}

} // namespace

int check_plans_activated(Database &db, const QString &nom_espace, std::int32_t &id_espace) {
    const ScopedConnection connection(db);
    const RowAnswer row =
        db.first_row("SELECT `id_espace` FROM `tab_config` WHERE `activation_forfait`='1' AND "
                     "`nom_espace`='%s' LIMIT 0,1;",
                     nom_espace);
    if (!row)
        return 0;
    id_espace = row->integer(0);
    return 1;
}

int count_offered_plans(Database &db, std::int32_t id_espace) {
    int count = 0;
    walk_offered_plans(
        db, id_espace,
        "SELECT `id_forfait` FROM `tab_forfait` WHERE `id_forfait`='%s' AND `status_forfait`='1' "
        "AND `type_forfait`!='2';",
        [&](const SqlRow &) {
            ++count;
            return true;
        });
    return count;
}

QString read_offered_plan_name(Database &db, int position, std::int32_t id_espace) {
    QString name;
    int index = 0;
    walk_offered_plans(
        db, id_espace,
        "SELECT `nom_forfait` FROM `tab_forfait` WHERE `id_forfait`='%s' AND `status_forfait`='1' "
        "AND `type_forfait`!='2';",
        [&](const SqlRow &plan) {
            if (index++ != position)
                return true;
            name = plan.text(0);
            return false;
        });
    return name;
}

QStringList read_offered_plan_names(Database &db, std::int32_t id_espace) {
    QStringList names;
    const ScopedConnection connection(db);
    // The outer statement is the walk over the espace's links, so the server
    // returns them in the same order; a link to a plan not offered gives NULL.
    db.all_rows(
        [&](const SqlRow &link) {
            if (!link.is_null(0))
                names << link.text(0);
        },
        "SELECT (SELECT `tab_forfait`.`nom_forfait` FROM `tab_forfait` WHERE "
        "`tab_forfait`.`id_forfait`=`rel_forfait_espace`.`id_forfait` AND `tab_forfait`.`status_forfait`='1' "
        "AND `tab_forfait`.`type_forfait`!='2' LIMIT 1) FROM `rel_forfait_espace` WHERE "
        "`rel_forfait_espace`.`id_espace`='%d';",
        id_espace);
    return names;
}

PlanDetails read_plan_details(Database &db, const QString &nom_forfait) {
    PlanDetails details;
    const ScopedConnection connection(db);
    db.all_rows([&](const SqlRow &row) { details = plan_details(row); },
                "SELECT `id_forfait`, `type_forfait`, `critere_forfait`, `nombre_temps_affectation`, "
                "`unite_temps_affectation`, `frequence_temps_affectation`, `temps_affectation_occasionnel`, "
                "`nombre_atelier_forfait`, `prix_forfait` FROM `tab_forfait` WHERE `nom_forfait`='%s';",
                nom_forfait);
    return details;
}
