#pragma once

class Database;
class QDate;

// Brings status_forfait of every plan in line with its validity period and
// today's local date, writing only the statuses that change.
void refresh_plan_statuses(Database &db, const QDate &today);
