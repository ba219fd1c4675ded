/*
 * Holds the fixed choices of the registration form: its radio-button groups as name and caption
 * pairs, and the month names. The screen builds each group from its table in table order, so a
 * button's position in its span is the code the registration stores for it. level_text turns a
 * level position into the caption text stored for the computer level, and gives nothing for a
 * position outside the table.
 */
#include "client/registration/RegistrationChoices.h"

namespace {

// The order here decides the stored code; swapping the two entries would swap the sex of every new
// registration.
constexpr RegistrationChoice sexes[] = {{"Inscription_radio_homme", "Monsieur"},
                                        {"Inscription_radio_femme", "Madame"}};

// Twelve entries give the codes 0 to 11; inserting one in the middle would shift the code of every
// entry after it.
constexpr RegistrationChoice categories[] = {
    {"Inscription_radio_eleve", "Élève"},
    {"Inscription_radio_collegien", "Collégien"},
    {"Inscription_radio_lyceen", "Lycéen"},
    {"Inscription_radio_etudiant", "Étudiant"},
    {"Inscription_radio_demandeur", "Demandeur d'emploi"},
    {"Inscription_radio_agriculteur", "Agriculteur exploitant"},
    {"Inscription_radio_artisant", "Artisan-commerçant-chef d'entreprise"},
    {"Inscription_radio_cadre", "Cadres et professions libérales"},
    {"Inscription_radio_profinter", "Profession intermédiaire"},
    {"Inscription_radio_employe", "Employé"},
    {"Inscription_radio_ouvrier", "Ouvrier"},
    {"Inscription_radio_retraite", "Retraité"},
};

constexpr RegistrationChoice equipment[] = {
    {"Inscription_radio_aucun", "Aucun équipement"},
    {"Inscription_radio_ordinateur", "Ordinateur seul"},
    {"Inscription_radio_internet", "Ordinateur et Internet"},
};

constexpr RegistrationChoice places_of_use[] = {
    {"Inscription_radio_aucunlieu", "Aucun"},
    {"Inscription_radio_maison", "A la maison"},
    {"Inscription_radio_bureau", "Au bureau ou à l'école"},
    {"Inscription_radio_maison_bureau", "A la maison et au bureau ou à l'école"},
};

constexpr RegistrationChoice levels[] = {
    {"Inscription_radio_debutant", "Débutant"},
    {"Inscription_radio_Intermediaire", "Intermédiaire"},
    {"Inscription_radio_confirme", "Confirmé"},
};

// Twelve names, so month index 0 to 11 maps to months 1 to 12; the screen decodes them from UTF-8
// for the accented names.
constexpr const char *months[] = {"Janvier", "Février", "Mars",      "Avril",   "Mai",      "Juin",
                                  "Juillet", "Août",    "Septembre", "Octobre", "Novembre", "Décembre"};

} // namespace

std::span<const RegistrationChoice> sex_choices() {
    return sexes;
}

std::span<const RegistrationChoice> category_choices() {
    return categories;
}

std::span<const RegistrationChoice> equipment_choices() {
    return equipment;
}

std::span<const RegistrationChoice> place_of_use_choices() {
    return places_of_use;
}

std::span<const RegistrationChoice> level_choices() {
    return levels;
}

std::span<const char *const> month_names() {
    return months;
}

// -1, meaning no button checked, and any position of 3 or more give an empty text; position 1
// gives "Intermédiaire".
QString level_text(int position) {
    if (position < 0 || position >= static_cast<int>(std::size(levels)))
        return {};
    // Decoded as UTF-8, so that the accents of "Débutant" and the others survive.
    return QString::fromUtf8(levels[position].caption);
}
