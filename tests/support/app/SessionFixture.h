#pragma once

#include "tests/support/app/KioskFixture.h"

class QLineEdit;

// A visitor workstation (computer 7 "poste-07" of espace 2) on its login
// screen, with accounts added by the tests and typed in through the real
// login fields.
class SessionFixture : public KioskFixture {
protected:
    void SetUp() override;

    // An account of the given kind; its password is stored as the accounts table holds it.
    void add_user(int id_user, const QString &login, const QString &password, int status_user,
                  const QString &nom = "Martin", const QString &prenom = "Claire");
    // Plans in force for espace 2, giving the visitor that many minutes a day.
    void give_daily_credit(int id_user, int minutes);
    // One row of tab_config_logiciel for espace 2.
    void set_settings(bool survey, bool count_down, bool automatic_end, bool registration = false);

    // Types the login and the password and presses Enter in the password field,
    // then waits for the database's answers.
    void log_in(const QString &login, const QString &password);
    QLineEdit *login_field() const;
    QLineEdit *password_field() const;

    // A second passes, one beat of the session counter, and its answer from the database.
    void tick();
    // That many seconds, one beat each, the answers waited for at the end.
    void count_seconds(int seconds);
    QString counter_text() const;

    // The reservation rows, as "id_user:duree:status" in id order.
    QStringList reservations();
};
