#include "client/login/LoginCheck.h"

#include "client/database/Database.h"
#include "client/database/Md5.h"

QString password_hash(const QString &password) {
    return md5_hex(password);
}

LoginCheck check_login(Database &db, const QString &login, const QString &hash, std::uint32_t id_computer,
                       bool setup_required) {
    const ScopedConnection connection(db);
    LoginCheck check;
    const RowAnswer occupied =
        db.first_row("SELECT `id_resa` FROM `tab_resa` WHERE `id_computer_resa`= '%d' AND `status_resa`='0' "
                     "LIMIT 0,1;",
                     id_computer);
    if (occupied.failed()) {
        check.login_result = LoginResult::unreachable;
        return check;
    }
    if (occupied) {
        check.login_result = LoginResult::occupied;
        return check;
    }
    const RowAnswer account =
        db.first_row("SELECT `id_user`, `nom_user`, `prenom_user`, `status_user` FROM "
                     "`tab_user` WHERE `login_user`= '%s' AND `pass_user`= '%s' LIMIT 0,1",
                     login, hash);
    if (account.failed())
        check.login_result = LoginResult::unreachable;
    if (!account)
        return check;
    check.id_user = static_cast<std::uint32_t>(account->integer("id_user"));
    check.nom_user = account->text("nom_user");
    check.prenom_user = account->text("prenom_user");
    check.status_user = account_kind_of(account->integer("status_user"));
    check.login_result = LoginResult::accepted;
    if (!setup_required) {
        const RowAnswer open = db.first_row(
            "SELECT COUNT(*) FROM tab_resa WHERE `id_user_resa` = %d AND `status_resa`=0", check.id_user);
        if (open.failed())
            check.login_result = LoginResult::unreachable;
        else if (open && open->integer(0) != 0)
            check.login_result = LoginResult::already_connected;
    }
    return check;
}
