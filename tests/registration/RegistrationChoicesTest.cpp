// The choice tables decide the codes a registration stores: each button of the
// form, found by its name, gives its code through the form's values.
#include "client/registration/RegistrationChoices.h"
#include "client/registration/RegistrationValidation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>
#include <vector>

namespace {

// A form that passes every check; each case then changes one choice.
RegistrationForm complete_form() {
    // Every choice index starts at 0, the first button of its group.
    RegistrationForm form;
    form.name = "DUPONT";
    form.first_name = "JEAN";
    form.sex = 0;
    form.day = 4;
    form.month = 2;
    form.year = "1980";
    form.city_index = 0;
    form.city = "Rennes";
    form.category = 0;
    form.equipment = 0;
    form.place_of_use = 0;
    form.level = 0;
    return form;
}

RegistrationRow values_of(const RegistrationForm &form) {
    // If validation gives a message instead of a row, std::get throws std::bad_variant_access, and
    // gtest reports the exception as a failure of the test.
    const std::variant<RegistrationRow, QString> values = RegistrationValidation(form, false).values();
    return std::get<RegistrationRow>(values);
}

// A linear search that compares names as byte strings. It gives the button's index in its table,
// or -1 when no button has that name.
int position_of(std::span<const RegistrationChoice> group, const char *name) {
    for (std::size_t i = 0; i < group.size(); ++i)
        if (QByteArray(group[i].name) == name)
            return static_cast<int>(i);
    return -1;
}

struct StoredCode {
    const char *button;
    int code;
};

// One radio group. It holds its table, plus member pointers to the form field with the checked
// index and the row field with the stored code, so one loop serves every group.
struct CodeGroup {
    const char *label;
    std::span<const RegistrationChoice> choices;
    int RegistrationForm::*checked;
    int RegistrationRow::*stored;
    std::vector<StoredCode> codes; // every button of the group
};

TEST(RegistrationChoicesTest, EachButtonStoresItsCode) {
    // Each code is tied to a button's name, not its position. If a table were reordered,
    // position_of would find the new index and the stored code would still have to match.
    const CodeGroup groups[] = {
        {"sex",
         sex_choices(),
         &RegistrationForm::sex,
         &RegistrationRow::sex,
         {{"Inscription_radio_homme", 0}, {"Inscription_radio_femme", 1}}},
        {"category",
         category_choices(),
         &RegistrationForm::category,
         &RegistrationRow::category,
         {{"Inscription_radio_eleve", 0},
          {"Inscription_radio_collegien", 1},
          {"Inscription_radio_lyceen", 2},
          {"Inscription_radio_etudiant", 3},
          {"Inscription_radio_demandeur", 4},
          {"Inscription_radio_agriculteur", 5},
          {"Inscription_radio_artisant", 6},
          {"Inscription_radio_cadre", 7},
          {"Inscription_radio_profinter", 8},
          {"Inscription_radio_employe", 9},
          {"Inscription_radio_ouvrier", 10},
          {"Inscription_radio_retraite", 11}}},
        {"equipment",
         equipment_choices(),
         &RegistrationForm::equipment,
         &RegistrationRow::equipment,
         {{"Inscription_radio_aucun", 0},
          {"Inscription_radio_ordinateur", 1},
          {"Inscription_radio_internet", 2}}},
        {"place of use",
         place_of_use_choices(),
         &RegistrationForm::place_of_use,
         &RegistrationRow::place_of_use,
         {{"Inscription_radio_aucunlieu", 0},
          {"Inscription_radio_maison", 1},
          {"Inscription_radio_bureau", 2},
          {"Inscription_radio_maison_bureau", 3}}},
    };
    for (const CodeGroup &group : groups) {
        // Each listed name is only looked up in the table. A button in the table that the list
        // leaves out therefore shows up only as this size mismatch.
        EXPECT_EQ(group.choices.size(), group.codes.size()) << group.label;
        for (const StoredCode &code : group.codes) {
            RegistrationForm form = complete_form();
            // Writes through the member pointer. For example, Inscription_radio_femme sets
            // form.sex to that button's index in sex_choices(), and the row's sex must then be 1.
            form.*group.checked = position_of(group.choices, code.button);
            // Stops this case when the name is missing, before an index of -1 reaches validation.
            ASSERT_GE(form.*group.checked, 0) << code.button;
            EXPECT_EQ(values_of(form).*group.stored, code.code) << code.button;
        }
    }
}

TEST(RegistrationChoicesTest, EachLevelStoresItsText) {
    const std::pair<const char *, const char *> levels[] = {
        {"Inscription_radio_debutant", "Débutant"},
        {"Inscription_radio_Intermediaire", "Intermédiaire"},
        {"Inscription_radio_confirme", "Confirmé"},
    };
    // The table must hold exactly these three buttons, no more.
    EXPECT_EQ(level_choices().size(), std::size(levels));
    for (const auto &[button, text] : levels) {
        RegistrationForm form = complete_form();
        form.level = position_of(level_choices(), button);
        ASSERT_GE(form.level, 0) << button;
        EXPECT_EQ(values_of(form).level, QString::fromUtf8(text)) << button;
    }
}

TEST(RegistrationChoicesTest, EachMonthStoresItsNumber) {
    const std::span<const char *const> months = month_names();
    ASSERT_EQ(months.size(), 12U);
    const std::pair<const char *, int> cases[] = {{"Janvier", 1}, {"Août", 8}, {"Décembre", 12}};
    for (const auto &[name, number] : cases) {
        RegistrationForm form = complete_form();
        // The index is found by name, so the check holds whatever the table's order. A name absent
        // from the table would give 12, one past the end.
        form.month = static_cast<int>(
            std::find_if(months.begin(), months.end(), [&](const char *m) { return QByteArray(m) == name; }) -
            months.begin());
        EXPECT_EQ(values_of(form).month, number) << name;
    }
}

} // namespace
