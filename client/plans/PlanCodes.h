#pragma once

#include "client/database/SqlRow.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>

// The numbers tab_forfait stores for a plan's closed sets of values. A number
// the client does not know is kept as it is read: it matches no case here.

// type_forfait.
enum class PlanType : std::int32_t {
    affectation = 1,   // "Forfait d'affectation": an allowance per period
    never_offered = 2, // never chosen here, never gives credit
    tout_compris = 3,  // "Forfait tout compris": an allowance per period, workshops included
    occasionnel = 4,   // "Forfait d'affectation occasionnel": one fixed allowance
};

// unite_temps_affectation: the unit of the allowance per period.
enum class AllowanceUnit : std::int32_t { minutes = 1, hours = 2 };

// frequence_temps_affectation: the period of the allowance.
enum class AllowancePeriod : std::int32_t { day = 1, week = 2, month = 3 };

// unite_duree_forfait: the unit of a limited plan's duration.
enum class DurationUnit : std::int32_t { days = 1, weeks = 2, months = 3 };

// status_forfait, kept up to date by refresh_plan_statuses.
enum class PlanStatus : std::int32_t { not_started = 0, in_force = 1, ended = 2 };

// A coded column of the row, read as a number.
template <typename Code> Code plan_code(const SqlRow &row, const char *column) {
    return static_cast<Code>(row.integer(column));
}

// A coded column stored as text (the columns of a plan's validity): the code
// whose number the text is, among those known; nothing for any other text.
template <typename Code>
std::optional<Code> plan_code(const QString &stored, std::initializer_list<Code> known) {
    for (const Code code : known)
        if (stored == QString::number(static_cast<std::int32_t>(code)))
            return code;
    return std::nullopt;
}
