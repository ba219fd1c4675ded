/*
 * Wraps another MessageBoxes: each text is handed to the Announcer first, then shown by the
 * wrapped boxes.
 */
#include "client/accessibility/SpokenMessageBoxes.h"

#include "client/accessibility/Announcer.h"

void SpokenMessageBoxes::show_message(const QString &text) {
    announcer_.read_message(text);
    shown_.show_message(text);
}

void SpokenMessageBoxes::show_error(const QString &text) {
    announcer_.read_message("Erreur : " + text);
    shown_.show_error(text);
}
