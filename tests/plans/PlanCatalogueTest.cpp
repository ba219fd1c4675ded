#include "client/plans/PlanCatalogue.h"
#include "client/configuration/ConfigFiles.h"
#include "client/database/Database.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/WorkingFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PlanRow {
    QString name;
    int type = 1;
    int status = 1;
    int nombre = 2;
    int unite = 2;
    int frequence = 1;
    int occasionnel = 0;
    int ateliers = 0;
    QString critere = "Tout public";
    int prix = 15;
};

class PlanCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        folder.bind_test_database();
        db().clear_tables();
    }

    static TestDatabase &db() { return TestDatabase::instance(); }

    static QString quoted(QString text) { return "'" + text.replace("'", "''") + "'"; }

    // Plans here are unlimited and started long ago, so their stored status is what they keep.
    static int add_plan(const PlanRow &p) {
        db().exec(
            QString("INSERT INTO tab_forfait (nom_forfait, type_forfait, status_forfait, "
                    "nombre_temps_affectation, unite_temps_affectation, frequence_temps_affectation, "
                    "temps_affectation_occasionnel, nombre_atelier_forfait, critere_forfait, prix_forfait, "
                    "date_debut_forfait, temps_forfait_illimite) "
                    "VALUES (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, '2020-01-01', 1)")
                .arg(quoted(p.name))
                .arg(p.type)
                .arg(p.status)
                .arg(p.nombre)
                .arg(p.unite)
                .arg(p.frequence)
                .arg(p.occasionnel)
                .arg(p.ateliers)
                .arg(quoted(p.critere))
                .arg(p.prix));
        return db().count("SELECT LAST_INSERT_ID()");
    }

    static void link(int id_forfait, int id_espace) {
        db().exec(QString("INSERT INTO rel_forfait_espace (id_forfait, id_espace) VALUES (%1, %2)")
                      .arg(id_forfait)
                      .arg(id_espace));
    }

    static int add_espace(const QString &nom_espace, int activation_forfait) {
        db().exec(QString("INSERT INTO tab_config (nom_espace, activation_forfait) VALUES (%1, %2)")
                      .arg(quoted(nom_espace))
                      .arg(activation_forfait));
        return db().count("SELECT LAST_INSERT_ID()");
    }

    WorkingFolder folder;
    Database database{test_database_settings()};
};

TEST_F(PlanCatalogue, OnlyAnActivePlanOfAnOfferedTypeIsOffered) {
    const int espace = 7;
    link(add_plan({.name = "Pas encore", .status = 0}), espace);
    link(add_plan({.name = "Ateliers seuls", .type = 2}), espace);
    link(add_plan({.name = "Mensuel"}), espace);
    link(add_plan({.name = "Autre espace"}), espace + 1);

    EXPECT_EQ(read_offered_plan_names(database, espace).value(), QStringList({"Mensuel"}));
}

TEST_F(PlanCatalogue, OfferedPlansFollowTheLinkOrder) {
    const int espace = 3;
    const int a = add_plan({.name = "Annuel"}), b = add_plan({.name = "Bimestriel"}),
              c = add_plan({.name = "Cinq heures"}), d = add_plan({.name = "Découverte"}),
              e = add_plan({.name = "Étudiant"}), ended = add_plan({.name = "Ancien", .status = 2});
    for (int id : {d, a, ended, e, c, b})
        link(id, espace);

    EXPECT_EQ(read_offered_plan_names(database, espace).value(),
              QStringList({"Découverte", "Annuel", "Étudiant", "Cinq heures", "Bimestriel"}));
}

TEST_F(PlanCatalogue, OnlyOfferedPlansAreListedAndOneLinkedTwiceComesTwice) {
    const int espace = 3;
    const int a = add_plan({.name = "Annuel"}), b = add_plan({.name = "Bimestriel"}),
              typed = add_plan({.name = "Ateliers", .type = 2}),
              later = add_plan({.name = "Été", .status = 0}), e = add_plan({.name = "Étudiant"});
    // Out of id order, with plans not offered and a plan linked twice between them.
    for (int id : {e, typed, a, later, b, a, 999})
        link(id, espace);
    link(b, espace + 1);

    EXPECT_EQ(read_offered_plan_names(database, espace).value(),
              QStringList({"Étudiant", "Annuel", "Bimestriel", "Annuel"}));
    EXPECT_EQ(read_offered_plan_names(database, espace + 2).value(), QStringList());
}

TEST_F(PlanCatalogue, AnEspaceWithoutLinksOffersNothing) {
    EXPECT_EQ(read_offered_plan_names(database, 4).value(), QStringList());
}

struct DetailsCase {
    const char *label;
    PlanRow plan;
    const char *type_text;
    const char *time_text;
    int workshop_count;
};

void PrintTo(const DetailsCase &c, std::ostream *os) {
    *os << c.label;
}

class PlanDetailsText : public PlanCatalogue, public ::testing::WithParamInterface<DetailsCase> {};

TEST_P(PlanDetailsText, ShowsTypeTimeAndWorkshops) {
    const DetailsCase &c = GetParam();
    const int id = add_plan(c.plan);

    const PlanDetails details = read_plan_details(database, c.plan.name);

    EXPECT_EQ(details.id_forfait, id);
    EXPECT_EQ(details.type_text, QString::fromUtf8(c.type_text));
    EXPECT_EQ(details.time_text, QString::fromUtf8(c.time_text));
    EXPECT_EQ(details.workshop_count, c.workshop_count);
    EXPECT_EQ(details.critere, c.plan.critere);
    EXPECT_EQ(details.prix_forfait, c.plan.prix);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanDetailsText,
    ::testing::Values(
        DetailsCase{"one hour a week",
                    {.name = "Hebdo", .nombre = 1, .unite = 2, .frequence = 2, .ateliers = 3},
                    "Forfait d'affectation",
                    "1 heure/semaine",
                    0},
        DetailsCase{"ninety minutes a day",
                    {.name = "Quotidien", .nombre = 90, .unite = 1, .frequence = 1},
                    "Forfait d'affectation",
                    "90 minutes/jour",
                    0},
        DetailsCase{"one minute a month",
                    {.name = "Minute", .nombre = 1, .unite = 1, .frequence = 3},
                    "Forfait d'affectation",
                    "1 minute/mois",
                    0},
        DetailsCase{
            "all in, with workshops",
            {.name = "Tout compris", .type = 3, .nombre = 10, .unite = 2, .frequence = 3, .ateliers = 4},
            "Forfait tout compris",
            "10 heures/mois",
            4},
        DetailsCase{"one occasional minute",
                    {.name = "Essai", .type = 4, .occasionnel = 1, .ateliers = 2},
                    "Forfait d'affectation occasionnel",
                    "1 minute",
                    0},
        DetailsCase{"thirty occasional minutes",
                    {.name = "Passage", .type = 4, .occasionnel = 30},
                    "Forfait d'affectation occasionnel",
                    "30 minutes",
                    0},
        DetailsCase{"unknown unit and period",
                    {.name = "Bizarre", .nombre = 5, .unite = 7, .frequence = 0},
                    "Forfait d'affectation",
                    "5 /",
                    0},
        DetailsCase{"workshops only", {.name = "Ateliers", .type = 2, .ateliers = 6}, "", "", 0},
        DetailsCase{"a name with an apostrophe and accents",
                    {.name = "Forfait d'été \"spécial\"",
                     .nombre = 2,
                     .unite = 2,
                     .frequence = 1,
                     .critere = "Moins de 25 ans"},
                    "Forfait d'affectation",
                    "2 heures/jour",
                    0}),
    CaseLabelName());

TEST_F(PlanCatalogue, PlansSharingANameGiveTheLastRow) {
    add_plan({.name = "Jeunes", .type = 4, .occasionnel = 30, .critere = "ancien", .prix = 5});
    const int last = add_plan(
        {.name = "Jeunes", .nombre = 2, .unite = 2, .frequence = 1, .critere = "nouveau", .prix = 20});

    const PlanDetails details = read_plan_details(database, "Jeunes");

    EXPECT_EQ(details.id_forfait, last);
    EXPECT_EQ(details.type_text, "Forfait d'affectation");
    EXPECT_EQ(details.time_text, "2 heures/jour");
    EXPECT_EQ(details.critere, "nouveau");
    EXPECT_EQ(details.prix_forfait, 20);
}

TEST_F(PlanCatalogue, AnUnknownPlanGivesTheDetailsOfAPlanNotFound) {
    add_plan({.name = "Jeunes"});

    const PlanDetails details = read_plan_details(database, "Jeune");

    EXPECT_EQ(details.id_forfait, 0);
    EXPECT_EQ(details.type_text, "");
    EXPECT_EQ(details.critere, "");
    EXPECT_EQ(details.time_text, "");
    EXPECT_EQ(details.workshop_count, 0);
    EXPECT_EQ(details.prix_forfait, 0);
}

struct ActivationCase {
    const char *label;
    const char *stored_name;
    int activation_forfait;
    const char *asked_name;
    bool activated;
};

void PrintTo(const ActivationCase &c, std::ostream *os) {
    *os << c.label;
}

class PlanActivation : public PlanCatalogue, public ::testing::WithParamInterface<ActivationCase> {};

TEST_P(PlanActivation, TellsWhetherTheEspaceUsesPlans) {
    const ActivationCase &c = GetParam();
    add_espace("Autre espace", 1);
    const int id = add_espace(QString::fromUtf8(c.stored_name), c.activation_forfait);
    const LookUp<std::int32_t> activated = check_plans_activated(database, QString::fromUtf8(c.asked_name));
    EXPECT_EQ(activated.is_found(), c.activated);
    EXPECT_FALSE(activated.is_failed());
    if (c.activated) {
        EXPECT_EQ(activated.value_or(0), id);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlanActivation,
    ::testing::Values(ActivationCase{"activated", "Médiathèque", 1, "Médiathèque", true},
                      ActivationCase{"not activated", "Médiathèque", 0, "Médiathèque", false},
                      ActivationCase{"other value", "Médiathèque", 2, "Médiathèque", false},
                      ActivationCase{"unknown espace", "Médiathèque", 1, "Mairie", false},
                      ActivationCase{"apostrophe", "L'Atelier", 1, "L'Atelier", true},
                      ActivationCase{"quote left open", "L'Atelier", 1, "L' OR '1'='1", false}),
    CaseLabelName());

// Failed, not "no plans": an espace that uses plans is not taken for one without.
TEST_F(PlanCatalogue, UnreachableDatabaseFailsTheActivationAndThePlansAndGivesNoDetails) {
    const int espace = add_espace("Médiathèque", 1);
    link(add_plan({.name = "Mensuel"}), espace);
    QFile::remove(folder.file(config_files::db_file_name));
    EXPECT_TRUE(check_plans_activated(database, "Médiathèque").is_failed());
    EXPECT_TRUE(read_offered_plan_names(database, espace).is_failed());
    EXPECT_EQ(read_plan_details(database, "Mensuel").id_forfait, 0);
}

} // namespace
