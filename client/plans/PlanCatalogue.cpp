#include "client/plans/PlanCatalogue.h"

#include "client/database/Database.h"

namespace {

constexpr int type_affectation = 1;
constexpr int type_tout_compris = 3;
constexpr int type_occasionnel = 4;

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
    const int nombre = row.integer("nombre_temps_affectation");
    return QString("%1 %2/%3")
        .arg(nombre)
        .arg(unit_word(row.integer("unite_temps_affectation"), nombre),
             period_word(row.integer("frequence_temps_affectation")));
}

// "30 minutes": the one-off allowance of a plan of type 4.
QString occasional_time_text(const SqlRow &row) {
    const int minutes = row.integer("temps_affectation_occasionnel");
    return QString("%1 %2").arg(minutes).arg(minutes > 1 ? "minutes" : "minute");
}

PlanDetails plan_details(const SqlRow &row) {
    PlanDetails details;
    details.id_forfait = row.integer("id_forfait");
    details.critere = row.text("critere_forfait");
    details.prix_forfait = row.integer("prix_forfait");
    switch (row.integer("type_forfait")) {
    case type_affectation:
        details.type_text = "Forfait d'affectation";
        details.time_text = periodic_time_text(row);
        break;
    case type_tout_compris:
        details.type_text = "Forfait tout compris";
        details.time_text = periodic_time_text(row);
        details.workshop_count = row.integer("nombre_atelier_forfait");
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

std::optional<std::int32_t> check_plans_activated(Database &db, const QString &nom_espace) {
    const ScopedConnection connection(db);
    const RowAnswer row =
        db.first_row("SELECT `id_espace` FROM `tab_config` WHERE `activation_forfait`='1' AND "
                     "`nom_espace`='%s' LIMIT 0,1;",
                     nom_espace);
    if (!row)
        return std::nullopt;
    return row->integer("id_espace");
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
