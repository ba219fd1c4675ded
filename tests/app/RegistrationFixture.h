#pragma once

#include "client/registration/RegistrationScreen.h"
#include "tests/support/NamedChild.h"
#include "tests/support/app/KioskProbe.h"
#include "tests/support/app/SessionFixture.h"

#include <QStringList>

// A person as the visitor fills the form in; an empty text or a null name
// leaves its field or group untouched.
struct Person {
    QString name = "DUPONT";
    QString first_name = "JEAN";
    const char *sex = "Inscription_radio_homme";
    QString day = "05";
    QString month = "Mars";
    QString year = "1980";
    QString city = "Rennes";
    QString other_city;
    QString postcode;
    QString country;
    QStringList address{"12 rue de la Paix"};
    QString phone = "0299000000";
    QString mobile = "0611223344";
    QString email = "jean.dupont@example.org";
    const char *category = "Inscription_radio_demandeur";
    const char *equipment = "Inscription_radio_internet";
    const char *place_of_use = "Inscription_radio_maison";
    const char *level = "Inscription_radio_debutant";
    QString plan;
};

// The visitor login of espace 2 with the registration button shown and the
// cities Rennes, Bruz, Autres and Cesson-Sévigné (ids 1 to 4); the form is
// reached and filled through the real widgets.
inline constexpr int rennes = 1;
inline constexpr int bruz = 2;
inline constexpr int cesson_sevigne = 4;

class RegistrationFixture : public SessionFixture {
protected:
    void SetUp() override;

    // A plan in force of espace 2 (whose plans are then activated), linked in the order of the calls.
    void add_offered_plan(int id_forfait, const QString &nom_forfait, int prix, int type = 1, int status = 1);
    void activate_plans(bool active);

    // "Inscription" on the login screen, and the database's answer.
    void open_form();
    void press(const char *button);
    void type(const char *edit, const QString &text);
    static void type_into(QWidget *widget, const QString &text);
    // Picks the item from the open list with the keyboard, as a visitor does.
    void choose(const char *list, const QString &item);
    void check(const char *radio);
    void fill(const Person &person);

    RegistrationScreen &screen() const { return part_of<RegistrationScreen>(*kiosk); }
    template <typename T = QWidget> T *control(const char *name) const {
        return named_child<T>(screen(), name);
    }
    QString visible_screen() const;

    int registrations();
    // A column of the last registration stored.
    QVariant stored(const char *column);
};
