/*
 * Reads the plan data the registration screen needs: whether an espace uses plans, which plans it
 * offers, and one plan's details as display texts. Each public function holds a ScopedConnection
 * for its statements. plan_details decodes the stored type, unit and period codes into French
 * labels. A code this client does not know leaves those texts empty.
 */
#include "client/plans/PlanCatalogue.h"

#include "client/database/Database.h"
#include "client/database/LookUp.h"
#include "client/plans/PlanCodes.h"

namespace {

// Singular for 0 or 1, plural above: 1 gives "heure", 2 gives "heures".
QString unit_word(AllowanceUnit unite, int nombre) {
    switch (unite) {
    case AllowanceUnit::minutes:
        return nombre <= 1 ? "minute" : "minutes";
    case AllowanceUnit::hours:
        return nombre <= 1 ? "heure" : "heures";
    }
    // A stored number outside the enum matches no case and yields an empty word.
    return {};
}

QString period_word(AllowancePeriod frequence) {
    switch (frequence) {
    case AllowancePeriod::day:
        return "jour";
    case AllowancePeriod::week:
        return "semaine";
    case AllowancePeriod::month:
        return "mois";
    }
    return {};
}

// "2 heures/jour": the allowance of a plan of type 1 or 3 and its period.
QString periodic_time_text(const SqlRow &row) {
    const int nombre = row.integer("nombre_temps_affectation");
    // With nombre 2, unit 2 (hours) and period 1 (day), this gives "2 heures/jour".
    return QString("%1 %2/%3")
        .arg(nombre)
        .arg(unit_word(plan_code<AllowanceUnit>(row, "unite_temps_affectation"), nombre),
             period_word(plan_code<AllowancePeriod>(row, "frequence_temps_affectation")));
}

// "30 minutes": the one-off allowance of a plan of type 4.
QString occasional_time_text(const SqlRow &row) {
    const int minutes = row.integer("temps_affectation_occasionnel");
    // Plural only above 1: 30 gives "30 minutes", while 1 and 0 give "1 minute" and "0 minute".
    return QString("%1 %2").arg(minutes).arg(minutes > 1 ? "minutes" : "minute");
}

PlanDetails plan_details(const SqlRow &row) {
    PlanDetails details;
    details.id_forfait = row.integer("id_forfait");
    details.critere = row.text("critere_forfait");
    details.prix_forfait = row.integer("prix_forfait");
    // Type 2 and unknown codes leave type_text and time_text empty; workshop_count is read only
    // for type 3 and stays 0 otherwise.
    switch (plan_code<PlanType>(row, "type_forfait")) {
    case PlanType::affectation:
        details.type_text = "Forfait d'affectation";
        details.time_text = periodic_time_text(row);
        break;
    case PlanType::tout_compris:
        details.type_text = "Forfait tout compris";
        details.time_text = periodic_time_text(row);
        details.workshop_count = row.integer("nombre_atelier_forfait");
        break;
    case PlanType::occasionnel:
        details.type_text = "Forfait d'affectation occasionnel";
        details.time_text = occasional_time_text(row);
        break;
    case PlanType::never_offered:
        break;
    }
    return details;
}

} // namespace

LookUp<std::int32_t> check_plans_activated(Database &db, const QString &nom_espace) {
    const ScopedConnection connection(db);
    // Only a row whose activation_forfait is exactly '1' counts, and at most one row is asked for.
    return look_up_row(db.first_row("SELECT `id_espace` FROM `tab_config` WHERE `activation_forfait`='1' AND "
                                    "`nom_espace`='%s' LIMIT 0,1;",
                                    nom_espace),
                       [](const SqlRow &row) { return row.integer("id_espace"); });
}

LookUp<QStringList> read_offered_plan_names(Database &db, std::int32_t id_espace) {
    QStringList names;
    const ScopedConnection connection(db);
    // The outer statement is the walk over the espace's links, so the server
    // returns them in the same order; a link to a plan not offered gives NULL.
    const bool answered = db.all_rows(
        [&](const SqlRow &link) {
            // The subquery yields NULL when the linked plan is not in force or is of type 2, so
            // such links add no name.
            if (!link.single_is_null())
                names << link.single_text();
        },
        "SELECT (SELECT `tab_forfait`.`nom_forfait` FROM `tab_forfait` WHERE "
        "`tab_forfait`.`id_forfait`=`rel_forfait_espace`.`id_forfait` AND "
        "`tab_forfait`.`status_forfait`='%d' "
        "AND `tab_forfait`.`type_forfait`!='%d' LIMIT 1) FROM `rel_forfait_espace` WHERE "
        "`rel_forfait_espace`.`id_espace`='%d';",
        PlanStatus::in_force, PlanType::never_offered, id_espace);
    // On failure the names gathered so far are dropped with the rest.
    return answered ? LookUp<QStringList>::found(names) : LookUp<QStringList>::failed(db.last_error());
}

PlanDetails read_plan_details(Database &db, const QString &nom_forfait) {
    PlanDetails details;
    const ScopedConnection connection(db);
    // A name that matches no row leaves every field at its default.
    db.all_rows([&](const SqlRow &row) { details = plan_details(row); },
                "SELECT `id_forfait`, `type_forfait`, `critere_forfait`, `nombre_temps_affectation`, "
                "`unite_temps_affectation`, `frequence_temps_affectation`, `temps_affectation_occasionnel`, "
                "`nombre_atelier_forfait`, `prix_forfait` FROM `tab_forfait` WHERE `nom_forfait`='%s';",
                nom_forfait);
    return details;
}
