// "Valider" on the real form against the real database: the checks in their
// order, the refusal of a person already known, the default login, the city,
// and the row stored.
#include "client/database/Md5.h"
#include "tests/app/RegistrationFixture.h"
#include "tests/support/CaseLabelName.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <vector>

namespace {

// %1 receives the login chosen. The "8 digits" refer to the day, month and year written DDMMYYYY,
// whose MD5 is the stored password.
const QString stored_message = QString::fromUtf8(
    "Votre inscription est enregistrée. Veuillez dès à présent prévenir votre animateur pour "
    "qu'il la valide. L'identifiant par défaut est %1 et votre mot de passe par défaut se "
    "compose des 8 chiffres de votre date de naissance");

class RegistrationValidationTest : public RegistrationFixture {
protected:
    // Inserts an active account (status 1) by building the statement text. Only the login's
    // backslashes are doubled, so a login such as "jdu\pont" is stored with its backslash. The
    // other values are spliced in as they are.
    void add_account(const QString &login, const QString &name = "AUTRE",
                     const QString &first_name = "Personne", char sex = 'H', int day = 1, int month = 1,
                     int year = 1950) {
        sql.exec(QString("INSERT INTO tab_user (nom_user, prenom_user, sexe_user, jour_naissance_user, "
                         "mois_naissance_user, annee_naissance_user, login_user, status_user) VALUES "
                         "('%1', '%2', '%3', %4, %5, %6, '%7', 1)")
                     .arg(name, first_name, QString(QChar(sex)))
                     .arg(day)
                     .arg(month)
                     .arg(year)
                     .arg(QString(login).replace("\\", "\\\\")));
    }

    // Same as add_account, but the row goes into the pending registrations table, which has no
    // status column.
    void add_registration(const QString &login, const QString &name = "AUTRE",
                          const QString &first_name = "Personne", char sex = 'H', int day = 1, int month = 1,
                          int year = 1950) {
        sql.exec(
            QString(
                "INSERT INTO tab_inscription_user (nom_inscription_user, prenom_inscription_user, "
                "sexe_inscription_user, jour_naissance_inscription_user, mois_naissance_inscription_user, "
                "annee_naissance_inscription_user, login_inscription_user) VALUES "
                "('%1', '%2', '%3', %4, %5, %6, '%7')")
                .arg(name, first_name, QString(QChar(sex)))
                .arg(day)
                .arg(month)
                .arg(year)
                .arg(QString(login).replace("\\", "\\\\")));
    }

    // Runs the whole path of one attempt: open the form, fill it in, press Valider.
    void register_person(const Person &person) {
        open_form();
        fill(person);
        press("Bouton_valider_inscription");
    }

    QString field(const char *name) const { return control<QLineEdit>(name)->text(); }
};

// A form filled in up to a check, in the order of the checks, with "Autres" as
// its city: only the message of that check appears, and nothing is stored.
struct GapCase {
    const char *label;
    int filled; // the checks passed: the fields of the later ones stay empty
    const char *message;
};

void PrintTo(const GapCase &c, std::ostream *os) {
    *os << c.label;
}

class GapTest : public RegistrationValidationTest, public ::testing::WithParamInterface<GapCase> {};

// The complete form, emptied from the field of check `filled + 1` on.
Person filled_through(int filled) {
    Person p;
    p.city = "Autres";
    p.other_city = "PLOUHA";
    p.postcode = "22580";
    p.country = "France";
    p.plan = "Forfait";
    // The fold expression resets every field given to one call, so the day, month and year are
    // emptied together when the birth-date check is not reached.
    const auto empty_from = [&](int check, auto... fields) {
        if (filled < check)
            ((*fields = {}), ...);
    };
    empty_from(1, &p.name);
    empty_from(2, &p.first_name);
    // Check 3 is the civility. A null radio name leaves both radios unchecked.
    if (filled < 3)
        p.sex = nullptr;
    empty_from(4, &p.day, &p.month, &p.year);
    empty_from(5, &p.city);
    empty_from(6, &p.other_city);
    empty_from(7, &p.postcode);
    empty_from(8, &p.country);
    // Checks 9 to 12 are the four radio groups, emptied the same way as the civility.
    const std::pair<int, const char **> radios[] = {
        {9, &p.category}, {10, &p.equipment}, {11, &p.place_of_use}, {12, &p.level}};
    for (const auto &[check, radio] : radios)
        if (filled < check)
            *radio = nullptr;
    empty_from(13, &p.plan);
    return p;
}

// A plan is offered so that check 13, the plan, applies. Only the message of the first gap
// appears.
TEST_P(GapTest, ShowsTheMessageOfTheFirstGapOnly) {
    const GapCase c = GetParam();
    add_offered_plan(4, "Forfait", 15);
    const Person person = filled_through(c.filled);

    register_person(person);

    EXPECT_EQ(fake.messages.messages, QStringList{QString::fromUtf8(c.message)});
    EXPECT_EQ(registrations(), 0);
    EXPECT_EQ(visible_screen(), "Inscription");
    // A refusal keeps what was typed, including the hidden-prone other city.
    EXPECT_EQ(field("Inscription_Nom"), person.name);
    EXPECT_EQ(field("Inscription_ville"), person.other_city);
}

// filled = n yields the message of check n + 1. The city and other-city checks share one message.
INSTANTIATE_TEST_SUITE_P(Checks, GapTest,
                         ::testing::Values(GapCase{"empty form", 0, "remplissez le nom"},
                                           GapCase{"first name", 1, "remplissez le prénom"},
                                           GapCase{"civility", 2, "remplissez la civilité"},
                                           GapCase{"birth date", 3, "remplissez votre date de naissance"},
                                           GapCase{"city", 4, "remplissez votre ville"},
                                           GapCase{"other city", 5, "remplissez votre ville"},
                                           GapCase{"postcode", 6, "remplissez votre code postal"},
                                           GapCase{"country", 7, "remplissez votre pays"},
                                           GapCase{"category", 8,
                                                   "remplissez votre catégorie socio-professionnelle"},
                                           GapCase{"equipment", 9, "remplissez votre équipement"},
                                           GapCase{"place of use", 10, "remplissez le lieu d'utilisation"},
                                           GapCase{"level", 11, "remplissez votre connaissance"},
                                           GapCase{"plan", 12, "choisissez un forfait"}),
                         CaseLabelName());

// One part of the birth date missing, everything else complete.
struct BirthDateCase {
    const char *label;
    const char *day;
    const char *month;
    const char *year;
};

void PrintTo(const BirthDateCase &c, std::ostream *os) {
    *os << c.label;
}

class BirthDateTest : public RegistrationValidationTest,
                      public ::testing::WithParamInterface<BirthDateCase> {};

// Each case blanks one part of an otherwise valid date. Any single blank part gives the date
// message.
TEST_P(BirthDateTest, AnyPartMissingIsAGap) {
    const BirthDateCase c = GetParam();
    Person person;
    person.day = c.day;
    person.month = c.month;
    person.year = c.year;
    register_person(person);
    EXPECT_EQ(fake.messages.messages, QStringList{"remplissez votre date de naissance"});
    EXPECT_EQ(registrations(), 0);
}

INSTANTIATE_TEST_SUITE_P(Parts, BirthDateTest,
                         ::testing::Values(BirthDateCase{"day", "", "Mars", "1980"},
                                           BirthDateCase{"month", "05", "", "1980"},
                                           BirthDateCase{"year", "05", "Mars", ""}),
                         CaseLabelName());

TEST_F(RegistrationValidationTest, ANameOfSpacesIsNotEmpty) {
    Person person = filled_through(1);
    // Three spaces pass the name check. The next gap is the first name, since filled_through(1)
    // empties the first name onward.
    person.name = "   ";
    register_person(person);
    EXPECT_EQ(fake.messages.messages, QStringList{QString::fromUtf8("remplissez le prénom")});
}

TEST_F(RegistrationValidationTest, AYearThatIsNotANumberIsRefusedInFrench) {
    Person person;
    person.year = "19a0";
    register_person(person);
    EXPECT_EQ(fake.messages.messages,
              QStringList{QString::fromUtf8("écrivez l'année de naissance en chiffres")});
    // The refusal arrives as a plain message, not through the error list, and the faulty year
    // stays in its field.
    EXPECT_TRUE(fake.messages.errors.isEmpty());
    EXPECT_EQ(registrations(), 0);
    EXPECT_EQ(field("Inscription_annee"), "19a0");
}

// The default login: the first letters of the first name, then the name, in
// small letters and without spaces; the first one nobody uses.
struct LoginCase {
    const char *label;
    const char *first_name;
    const char *name;
    std::vector<const char *> account_logins;
    std::vector<const char *> registration_logins;
    const char *login; // nullptr: every candidate is taken
};

void PrintTo(const LoginCase &c, std::ostream *os) {
    *os << c.label;
}

class LoginChoiceTest : public RegistrationValidationTest, public ::testing::WithParamInterface<LoginCase> {};

// Taken logins come from accounts, from pending registrations, or from both. A login in either
// table counts as used.
TEST_P(LoginChoiceTest, StoresTheFirstFreeLogin) {
    const LoginCase c = GetParam();
    for (const char *login : c.account_logins)
        add_account(QString::fromUtf8(login));
    for (const char *login : c.registration_logins)
        add_registration(QString::fromUtf8(login));
    // Counted after the set-up rows, since add_registration adds registrations of its own.
    const int before = registrations();
    Person person;
    person.first_name = QString::fromUtf8(c.first_name);
    person.name = QString::fromUtf8(c.name);

    register_person(person);

    // When every candidate is taken, the staff is asked for and nothing is stored.
    if (!c.login) {
        EXPECT_EQ(fake.messages.messages, QStringList{"Contactez l'animateur"});
        EXPECT_EQ(registrations(), before);
        EXPECT_EQ(visible_screen(), "Inscription");
        return;
    }
    const QString login = QString::fromUtf8(c.login);
    EXPECT_EQ(fake.messages.messages, QStringList{stored_message.arg(login)});
    EXPECT_EQ(registrations(), before + 1);
    EXPECT_EQ(stored("login_inscription_user").toString(), login);
    EXPECT_EQ(visible_screen(), "Identification");
}

// Candidates take one, two, three… letters of the first name before the name: "JEAN" gives
// jdupont, jedupont, jeadupont, then jeandupont. The number of tries therefore equals the first
// name's length, and "J" has a single candidate. "Éroux" shows that É is not turned to small
// letters.
INSTANTIATE_TEST_SUITE_P(
    Logins, LoginChoiceTest,
    ::testing::Values(
        LoginCase{"first letter", "JEAN", "DUPONT", {}, {}, "jdupont"},
        LoginCase{"second try", "JEAN", "DUPONT", {"jdupont"}, {}, "jedupont"},
        LoginCase{"third try", "JEAN", "DUPONT", {"jdupont"}, {"jedupont"}, "jeadupont"},
        LoginCase{"whole first name", "JEAN", "DUPONT", {"jdupont", "jeadupont"}, {"jedupont"}, "jeandupont"},
        LoginCase{
            "all taken", "JEAN", "DUPONT", {"jdupont", "jeadupont"}, {"jedupont", "jeandupont"}, nullptr},
        LoginCase{"spaces removed", "ANNE", "LE GALL", {}, {}, "alegall"},
        LoginCase{"accented capital kept", "ÉLODIE", "ROUX", {}, {}, "Éroux"},
        LoginCase{"apostrophe kept", "PATRICK", "O'NEIL", {}, {}, "po'neil"},
        LoginCase{"backslash kept", "JEAN", "DU\\PONT", {}, {}, "jdu\\pont"},
        LoginCase{"one letter, free", "J", "DUPONT", {}, {}, "jdupont"},
        LoginCase{"one letter, taken", "J", "DUPONT", {}, {"jdupont"}, nullptr}),
    CaseLabelName());

// A person whose name, first name, sex and birth date an account or a
// registration already holds: nothing is said and nothing stored.
struct KnownPersonCase {
    const char *label;
    bool account;
};

void PrintTo(const KnownPersonCase &c, std::ostream *os) {
    *os << c.label;
}

class KnownPersonTest : public RegistrationValidationTest,
                        public ::testing::WithParamInterface<KnownPersonCase> {};

// Registers the default Person, whose name, first name, sex and birth date equal the "jd" row.
TEST_P(KnownPersonTest, StopsSilently) {
    if (GetParam().account)
        add_account("jd", "DUPONT", "Jean", 'H', 5, 3, 1980);
    else
        add_registration("jd", "DUPONT", "Jean", 'H', 5, 3, 1980);
    // The same person born another day, or a woman of that name, is someone else.
    add_account("x1", "DUPONT", "Jean", 'H', 6, 3, 1980);
    // x1 differs from the default Person only by its day, and x2 only by its sex.
    add_registration("x2", "DUPONT", "Jean", 'F', 5, 3, 1980);
    const int before = registrations();

    register_person(Person());

    // No message at all: the refusal is silent, and the form keeps its fields.
    EXPECT_TRUE(fake.messages.messages.isEmpty());
    EXPECT_EQ(registrations(), before);
    EXPECT_EQ(visible_screen(), "Inscription");
    EXPECT_EQ(field("Inscription_Nom"), "DUPONT");
}

INSTANTIATE_TEST_SUITE_P(Known, KnownPersonTest,
                         ::testing::Values(KnownPersonCase{"account", true},
                                           KnownPersonCase{"registration", false}),
                         CaseLabelName());

// The city stored: a listed city's id, or for "Autres" the typed city's id
// when the city table knows it, else -1 with the texts as typed.
struct CityCase {
    const char *label;
    const char *city;
    const char *typed_city;
    int id_city;
    const char *other_city;
    const char *postcode;
    const char *country;
};

void PrintTo(const CityCase &c, std::ostream *os) {
    *os << c.label;
}

class CityTest : public RegistrationValidationTest, public ::testing::WithParamInterface<CityCase> {};

TEST_P(CityTest, StoresTheCityFound) {
    const CityCase c = GetParam();
    // The three other-city fields are typed while Autres is chosen, then fill picks the case's
    // city. With Bruz the typed texts remain but are stored empty.
    open_form();
    // Typed while "Autres" was chosen, whatever the city chosen last.
    choose("Inscription_ComboBox_ville", "Autres");
    type("Inscription_ville", QString::fromUtf8(c.typed_city));
    type("Inscription_Code_postal", "22580");
    type("Inscription_pays", "France");
    Person person;
    person.city = c.city;
    fill(person);
    press("Bouton_valider_inscription");

    EXPECT_EQ(fake.messages.messages, QStringList{stored_message.arg("jdupont")});
    EXPECT_EQ(stored("ville_inscription_user").toInt(), c.id_city);
    EXPECT_EQ(stored("commune_inscription_autres").toString(), QString::fromUtf8(c.other_city));
    EXPECT_EQ(stored("code_postal_inscription").toString(), c.postcode);
    EXPECT_EQ(stored("pays_inscription_user").toString(), c.country);
}

INSTANTIATE_TEST_SUITE_P(
    Cities, CityTest,
    ::testing::Values(CityCase{"listed city", "Bruz", "PLOUHA", bruz, "", "", ""},
                      CityCase{"typed city known", "Autres", "rennes", rennes, "", "", ""},
                      CityCase{"typed accented city known", "Autres", "CESSON-SÉVIGNÉ", cesson_sevigne, "",
                               "", ""},
                      CityCase{"typed city unknown", "Autres", "plouha", -1, "PLOUHA", "22580", "France"}),
    CaseLabelName());

// When the record fails the form stays as it is, but for the other-city
// fields, emptied once the typed city was found in the city table.
struct FailedRecordCase {
    const char *label;
    const char *typed_city;
    bool fields_emptied;
};

void PrintTo(const FailedRecordCase &c, std::ostream *os) {
    *os << c.label;
}

class FailedRecordTest : public RegistrationValidationTest,
                         public ::testing::WithParamInterface<FailedRecordCase> {};

TEST_P(FailedRecordTest, KeepsTheFormAndAsksForTheStaff) {
    const FailedRecordCase c = GetParam();
    open_form();
    Person person;
    person.city = "Autres";
    person.other_city = c.typed_city;
    person.postcode = "35000";
    person.country = "France";
    fill(person);
    // An address too long for a statement: the insert is not sent.
    control<QPlainTextEdit>("Inscription_richedit_adresse")->setPlainText(QString(2500, 'a'));
    press("Bouton_valider_inscription");

    EXPECT_EQ(fake.messages.messages,
              (QStringList{"statement longer than 3000 characters", "Contactez l'animateur"}));
    EXPECT_EQ(registrations(), 0);
    EXPECT_EQ(visible_screen(), "Inscription");
    EXPECT_EQ(field("Inscription_Nom"), "DUPONT");
    // RENNES is found in the city table, so its three fields are cleared before the failed insert.
    // PLOUHA is not, so its texts remain.
    EXPECT_EQ(field("Inscription_ville").isEmpty(), c.fields_emptied);
    EXPECT_EQ(field("Inscription_Code_postal").isEmpty(), c.fields_emptied);
    EXPECT_EQ(field("Inscription_pays").isEmpty(), c.fields_emptied);
}

INSTANTIATE_TEST_SUITE_P(Cities, FailedRecordTest,
                         ::testing::Values(FailedRecordCase{"known city", "RENNES", true},
                                           FailedRecordCase{"unknown city", "PLOUHA", false}),
                         CaseLabelName());

TEST_F(RegistrationValidationTest, StoresTheRowAsTypedAndGoesBackToTheLogin) {
    // The clock fixes the day, stored as "05/03/2026" for the registration and "2026-03-05" for
    // the last visit.
    fake.clock.set(2026, 3, 5);
    Person person;
    person.name = "O'NEIL";
    person.first_name = "PATRICK";
    person.sex = "Inscription_radio_femme";
    person.address = {"12 rue d'Antrain\\B", "Appartement 3"};
    person.category = "Inscription_radio_retraite";
    person.equipment = "Inscription_radio_aucun";
    person.place_of_use = "Inscription_radio_maison_bureau";
    person.level = "Inscription_radio_Intermediaire";

    register_person(person);

    EXPECT_EQ(fake.messages.messages, QStringList{stored_message.arg("po'neil")});
    EXPECT_EQ(visible_screen(), "Identification");
    // Stored values as typed or translated: the capitalised first name becomes "Patrick", each
    // address line ends with CRLF and keeps its backslash, and the password is the MD5 of
    // "05031980". The radios map to codes (retraite 11, aucun 0, maison_bureau 3), and the level
    // is stored as its word.
    const std::pair<const char *, QVariant> columns[] = {
        {"date_inscription_user", "05/03/2026"},
        {"nom_inscription_user", "O'NEIL"},
        {"prenom_inscription_user", "Patrick"},
        {"sexe_inscription_user", "F"},
        {"jour_naissance_inscription_user", 5},
        {"mois_naissance_inscription_user", 3},
        {"annee_naissance_inscription_user", 1980},
        {"adresse_inscription_user", "12 rue d'Antrain\\B\r\nAppartement 3\r\n"},
        {"code_postal_inscription", ""},
        {"commune_inscription_autres", ""},
        {"ville_inscription_user", rennes},
        {"pays_inscription_user", ""},
        {"tel_inscription_user", "0299000000"},
        {"tel_port_inscription_user", "0611223344"},
        {"mail_inscription_user", "jean.dupont@example.org"},
        {"temps_inscription_user", 999},
        {"login_inscription_user", "po'neil"},
        {"pass_inscription_user", md5_hex("05031980")},
        {"status_inscription_user", 1},
        {"lastvisit_inscription_user", "2026-03-05"},
        {"csp_inscription_user", 11},
        {"equipement_inscription_user", 0},
        {"utilisation_inscription_user", 3},
        {"connaissance_inscription_user", QString::fromUtf8("Intermédiaire")},
        {"info_inscription_user", ""},
        {"id_inscription_computer", 7},
        {"id_lastvisitespace_inscuser", espace_id},
    };
    // Values are compared as strings, so integer columns and text columns are checked alike.
    for (const auto &[column, value] : columns)
        EXPECT_EQ(stored(column).toString(), value.toString()) << column;
    // No plan is offered in this test, so no link row is written.
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM rel_inscription_forfait_user"), 0);
}

TEST_F(RegistrationValidationTest, ADatabaseOutOfReachTakesEveryLoginAndStoresNothing) {
    open_form();
    fill(Person());
    point_at_closed_port();
    // From here on every statement fails to connect.
    press("Bouton_valider_inscription");

    // The look-up of a known person says nothing; each login tried tells why it could not be read.
    const QStringList messages = fake.messages.messages;
    // One message for each of JEAN's four login candidates, then the call for the staff. ASSERT
    // keeps the indexing below within bounds, and the messages are printed joined if the count
    // differs.
    ASSERT_EQ(messages.size(), 5) << messages.join("|").toStdString();
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(messages[i].isEmpty());
    EXPECT_EQ(messages[4], "Contactez l'animateur");
    EXPECT_EQ(visible_screen(), "Inscription");
    EXPECT_EQ(field("Inscription_Nom"), "DUPONT");
}

TEST_F(RegistrationValidationTest, AShortYearIsWrittenOnFourDigitsInThePassword) {
    Person person;
    person.year = "80";
    register_person(person);
    // The year is stored as typed, 80, but the password writes it on four digits: 05, 03, then
    // 0080.
    EXPECT_EQ(stored("annee_naissance_inscription_user").toInt(), 80);
    EXPECT_EQ(stored("pass_inscription_user").toString(), md5_hex("05030080"));
}

// The plan chosen is linked to the registration; without plans none is asked for.
struct PlanLinkCase {
    const char *label;
    bool offered;
    int links;
};

void PrintTo(const PlanLinkCase &c, std::ostream *os) {
    *os << c.label;
}

class PlanLinkTest : public RegistrationValidationTest, public ::testing::WithParamInterface<PlanLinkCase> {};

TEST_P(PlanLinkTest, LinksTheChosenPlanOnly) {
    const PlanLinkCase c = GetParam();
    add_offered_plan(4, "Forfait", 15);
    // With plans not activated, no plan is asked for, so the form is left without one and still
    // stores one registration.
    activate_plans(c.offered);
    Person person;
    if (c.offered)
        person.plan = "Forfait";

    register_person(person);

    ASSERT_EQ(registrations(), 1);
    const int id = stored("id_inscription_user").toInt();
    EXPECT_EQ(sql.count("SELECT COUNT(*) FROM rel_inscription_forfait_user"), c.links);
    if (c.links) {
        EXPECT_EQ(
            sql.value("SELECT CONCAT(id_forfait, ':', id_inscription_user) FROM rel_inscription_forfait_user")
                .toString(),
            QString("4:%1").arg(id));
    }
}

INSTANTIATE_TEST_SUITE_P(Plans, PlanLinkTest,
                         ::testing::Values(PlanLinkCase{"plan chosen", true, 1},
                                           PlanLinkCase{"no plans offered", false, 0}),
                         CaseLabelName());

TEST_F(RegistrationValidationTest, AFailedPlanLinkKeepsTheRegistrationAndAsksForTheStaff) {
    add_offered_plan(4, "Forfait", 15);
    // Renaming the link table makes only the plan link fail, after the registration row has been
    // written.
    sql.exec("RENAME TABLE rel_inscription_forfait_user TO rel_inscription_forfait_user_away");
    Person person;
    person.plan = "Forfait";
    register_person(person);
    // Renamed back at once, so the table is present again for the checks that follow.
    sql.exec("RENAME TABLE rel_inscription_forfait_user_away TO rel_inscription_forfait_user");

    // Two messages: the failed statement, naming the table, then the call for the staff. The
    // ASSERT makes index 1 safe.
    ASSERT_EQ(fake.messages.messages.size(), 2);
    EXPECT_TRUE(fake.messages.messages[0].contains("rel_inscription_forfait_user"))
        << fake.messages.messages[0].toStdString();
    EXPECT_EQ(fake.messages.messages[1], "Contactez l'animateur");
    // The registration itself stays stored even though its plan link failed.
    EXPECT_EQ(registrations(), 1);
    EXPECT_EQ(visible_screen(), "Inscription");
}

} // namespace
