#pragma once

#include "client/database/LookUp.h"

#include <QString>

#include <cstdint>

class Database;
class QDate;

// A visitor's time credit: the minutes left of the allowance of their active
// plan in the espace (never below 0), or unlimited time when the espace uses
// no plans.
struct TimeCredit {
    std::int32_t credit_minutes = 0;
    bool unlimited_credit = false;
};

// Brings the plan statuses up to date first, then computes the credit for
// today. Failed when any statement it needs failed: a credit computed from a
// look-up that failed could grant time the visitor does not have.
LookUp<TimeCredit> compute_credit(Database &db, std::uint32_t id_user, const QString &nom_espace,
                                  const QDate &today);
