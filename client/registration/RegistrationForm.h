#pragma once

#include <QString>
#include <QStringList>

// What the registration form holds, read when "Valider" is pressed. An index is
// -1 when nothing is selected in its list or checked in its group.
struct RegistrationForm {
    QString nom;
    QString prenom;
    int civilite = -1; // 0 "Monsieur", 1 "Madame"
    int jour = -1;     // 0 for "01"
    int mois = -1;     // 0 for "Janvier"
    QString annee;
    int ville_index = -1;
    QString ville; // the selected city's text
    // The three other-city fields, shown or not.
    QString autre_ville;
    QString code_postal;
    QString pays;
    QStringList adresse_lines;
    QString tel;
    QString tel_port;
    QString mail;
    // Position of the checked button in its group, in the order the groups list them.
    int csp = -1;
    int equipement = -1;
    int utilisation = -1;
    int connaissance = -1;
    bool plan_selected = false;
    QString plan_cell; // the plan grid's row 1, column 0: the chosen plan's id
};
