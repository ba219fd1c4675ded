#pragma once

class Database;
class QDate;

// Brings status_forfait of every plan in line with its validity period and
// today's local date, writing only the statuses that change. false when a
// statement failed: a status may then be out of date.
bool refresh_plan_statuses(Database &db, const QDate &today);
