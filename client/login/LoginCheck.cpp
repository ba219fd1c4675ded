/*
 * Checks a login against the database over one connection and gives either the accepted account or
 * the reason it was refused. The order of the statements sets which refusal wins. For example, a
 * workstation with an open row answers occupied even for a wrong password. A failed statement at
 * any step gives unreachable and ends the check.
 */
#include "client/login/LoginCheck.h"

#include "client/database/Database.h"
#include "client/database/Md5.h"

QString password_hash(const QString &password) {
    return md5_hex(password);
}

namespace {

// Maps one user row to the account. The status number goes through account_kind_of.
SessionAccount account_of(const SqlRow &row) {
    return {static_cast<std::uint32_t>(row.integer("id_user")), account_kind_of(row.integer("status_user")),
            row.text("nom_user"), row.text("prenom_user")};
}

} // namespace

LoginCheck check_login(Database &db, const QString &login, const QString &hash, std::uint32_t id_computer,
                       bool setup_required) {
    // Held for all three statements, so they run on the same connection.
    const ScopedConnection connection(db);
    const RowAnswer occupied =
        db.first_row("SELECT `id_resa` FROM `tab_resa` WHERE `id_computer_resa`= '%d' AND `status_resa`='%d' "
                     "LIMIT 0,1;",
                     id_computer, ReservationStatus::open);
    // Failure is tested before presence, so a failed statement never reads as a free or occupied
    // workstation.
    if (occupied.failed())
        return LoginRefusal::unreachable;
    if (occupied)
        return LoginRefusal::occupied;
    // The password is compared only in its hashed form, against pass_user.
    const RowAnswer found =
        db.first_row("SELECT `id_user`, `nom_user`, `prenom_user`, `status_user` FROM "
                     "`tab_user` WHERE `login_user`= '%s' AND `pass_user`= '%s' LIMIT 0,1",
                     login, hash);
    if (found.failed())
        return LoginRefusal::unreachable;
    if (!found)
        return LoginRefusal::unknown;
    const SessionAccount account = account_of(*found);
    // While the workstation is being set up, an account with an open row elsewhere is still
    // accepted.
    if (setup_required)
        return account;
    const RowAnswer open =
        db.first_row("SELECT COUNT(*) FROM tab_resa WHERE `id_user_resa` = %d AND `status_resa`=%d",
                     account.id_user, ReservationStatus::open);
    if (open.failed())
        return LoginRefusal::unreachable;
    // A missing count row is taken as no open row.
    if (open && open->single_integer() != 0)
        return LoginRefusal::already_connected;
    return account;
}
