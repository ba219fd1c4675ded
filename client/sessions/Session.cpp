#include "client/sessions/Session.h"

void Session::reset() {
    const QString last_nom = nom_user, last_prenom = prenom_user;
    const bool unlimited = unlimited_credit;
    *this = Session();
    nom_user = last_nom;
    prenom_user = last_prenom;
    unlimited_credit = unlimited;
}
