#pragma once

#include <QString>
#include <QStringList>

// What the registration form holds, read when "Valider" is pressed. An index is
// -1 when nothing is selected in its list or checked in its group.
struct RegistrationForm {
    QString name;
    QString first_name;
    int sex = -1;   // 0 "Monsieur", 1 "Madame"
    int day = -1;   // 0 for "01"
    int month = -1; // 0 for "Janvier"
    QString year;
    int city_index = -1;
    QString city; // the selected city's text
    // The three other-city fields, shown or not.
    QString other_city;
    QString postcode;
    QString country;
    QStringList address_lines;
    QString phone;
    QString mobile;
    QString email;
    // Position of the checked button in its group, in the order the groups list them.
    int category = -1;
    int equipment = -1;
    int place_of_use = -1;
    int level = -1;
    bool plan_selected = false;
    QString plan_cell; // the plan grid's row 1, column 0: the chosen plan's id
};
