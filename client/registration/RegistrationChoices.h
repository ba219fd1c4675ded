#pragma once

#include <QString>

#include <span>

// A radio button of the registration form: its objectName and its caption.
struct RegistrationChoice {
    const char *name;
    const char *caption;
};

// The choices of the registration form, each group in the order of its
// buttons: a button's position in its group is the code stored for it, so
// these tables decide what a registration holds.

// "Monsieur" at 0, "Madame" at 1: the sex stored.
std::span<const RegistrationChoice> sex_choices();
// The socio-professional category code, 0 to 11.
std::span<const RegistrationChoice> category_choices();
// The personal equipment code, 0 to 2.
std::span<const RegistrationChoice> equipment_choices();
// Where the visitor uses the Internet, 0 to 3.
std::span<const RegistrationChoice> place_of_use_choices();
// The computer level; stored as its caption (level_text).
std::span<const RegistrationChoice> level_choices();
// The month names of the birth date, "Janvier" first: position + 1 is the month stored.
std::span<const char *const> month_names();

// The level text stored for the button at that position; empty for none.
QString level_text(int position);
