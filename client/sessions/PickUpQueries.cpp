/*
 * Reads what the visitor-login poll may take up on a workstation: its open reservation row, with
 * elapsed time and credit, and a running workshop booked on it. find_open_reservation reads the
 * row and its account on one connection, then computes a visitor's credit once that connection's
 * scope has ended. A staff account's row skips the credit and is left for close_staff_row. Each
 * workshop check holds its own connection.
 */
#include "client/sessions/PickUpQueries.h"

#include "client/database/Database.h"
#include "client/database/DateTexts.h"
#include "client/sessions/AccountKind.h"
#include "client/sessions/ReservationQueries.h"
#include "client/sessions/ReservationStatus.h"

#include <QDateTime>

#include <algorithm>

namespace {

// tab_atelier's status_atelier: a workshop runs while it is 1, and any other
// number ends it.
enum class WorkshopStatus : std::int32_t { running = 1 };
// tab_atelier's cloturer_atelier: 0 until the workshop is closed.
enum class WorkshopClosing : std::int32_t { open = 0 };

int minutes_since_midnight(const QTime &time) {
    // For example, 14:05 gives 845, the unit that debut_resa and heure_atelier are compared in.
    return time.hour() * 60 + time.minute();
}

std::uint32_t elapsed_since(int debut_resa, const QTime &now) {
    // Seconds above 30 add a minute, but exactly 30 does not. Example: debut_resa 840 at 14:05:45
    // gives 845 - 840 + 1 = 6 minutes, so 360 seconds.
    const int minutes = minutes_since_midnight(now) - debut_resa + (now.second() > 30 ? 1 : 0);
    // The value is clamped before the cast, so a start later than now gives 0 instead of wrapping
    // the unsigned value.
    return static_cast<std::uint32_t>(std::max(minutes, 0)) * 60;
}

} // namespace

LookUp<OpenReservation> find_open_reservation(Database &db, std::uint32_t id_computer,
                                              const QString &nom_espace, const QDateTime &now) {
    OpenReservation found;
    {
        const ScopedConnection connection(db);
        const RowAnswer row =
            db.first_row("SELECT `id_resa`, `debut_resa`, `id_user_resa` FROM `tab_resa` WHERE "
                         "`id_computer_resa`= '%d' AND `status_resa`='%d' LIMIT 0,1;",
                         id_computer, ReservationStatus::open);
        // A missing row and a failed statement are told apart, and only the failure is reported as
        // failed.
        if (!row)
            return row.failed() ? LookUp<OpenReservation>::failed(row.reason())
                                : LookUp<OpenReservation>::none();
        found.id_resa = static_cast<std::uint32_t>(row->integer("id_resa"));
        found.elapsed_seconds = elapsed_since(row->integer("debut_resa"), now.time());
        const std::int32_t id_user = row->integer("id_user_resa");
        // A row of nobody keeps the workstation occupied, but no session runs on it.
        if (id_user <= 0)
            return LookUp<OpenReservation>::none();
        found.id_user = static_cast<std::uint32_t>(id_user);
        const LookUp<AccountKind> kind = look_up_row(
            db.first_row("SELECT `status_user` FROM `tab_user` WHERE `id_user`='%d' LIMIT 0,1;", id_user),
            [](const SqlRow &account) { return account_kind_of(account.integer("status_user")); });
        // A failed account read fails the whole look-up. A missing account is not staff, so its
        // credit is still computed.
        if (kind.is_failed())
            return LookUp<OpenReservation>::failed(kind.failure());
        found.staff_row = kind.is_found() && is_staff(kind.value());
    }
    if (found.staff_row)
        return LookUp<OpenReservation>::found(found);
    // This runs after the scope above has ended, so the row's connection is already released.
    const LookUp<TimeCredit> credit = compute_credit(db, found.id_user, nom_espace, now.date());
    if (credit.is_failed())
        return LookUp<OpenReservation>::failed(credit.failure());
    found.credit = credit.value();
    return LookUp<OpenReservation>::found(found);
}

bool close_staff_row(Database &db, std::uint32_t id_resa) {
    return close_reservation(db, {id_resa, 0, ReservationStatus::uncharged});
}

std::optional<std::uint32_t> find_running_workshop(Database &db, std::uint32_t id_computer,
                                                   const QDateTime &now) {
    const ScopedConnection connection(db);
    std::optional<std::uint32_t> id_atelier;
    // The callback runs once per row, and LIMIT 0,1 keeps it to at most one. A failing statement
    // leaves nullopt, the same as finding none.
    db.all_rows(
        [&id_atelier](const SqlRow &row) {
            id_atelier = static_cast<std::uint32_t>(row.integer("id_atelier"));
        },
        "SELECT `tab_atelier`.`id_atelier` FROM `tab_atelier`, `rel_atelier_computer` WHERE "
        "`tab_atelier`.`id_atelier`=`rel_atelier_computer`.`id_atelier_rel` AND "
        "`tab_atelier`.`date_atelier`= '%s' AND `tab_atelier`.`heure_atelier`<='%d' AND "
        "`tab_atelier`.`cloturer_atelier`='%d' AND `tab_atelier`.`status_atelier`='%d' AND "
        "`rel_atelier_computer`.`id_computer_rel`='%d' LIMIT 0,1;",
        date_text(now.date()), minutes_since_midnight(now.time()), WorkshopClosing::open,
        WorkshopStatus::running, id_computer);
    return id_atelier;
}

bool workshop_closed(Database &db, std::uint32_t id_atelier) {
    const ScopedConnection connection(db);
    // Any status other than running counts as closed. An unknown id gives false.
    return db
        .first_row(
            "SELECT `id_atelier` FROM `tab_atelier` WHERE `id_atelier`= '%d' AND `status_atelier`!='%d' "
            "LIMIT 0,1;",
            id_atelier, WorkshopStatus::running)
        .has_row();
}
