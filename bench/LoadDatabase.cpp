/*
 * Builds and reads back the load simulator's database on the server named by the environment.
 * create_load_database drops and recreates it from the project's schema and grant scripts. It then
 * fills in one espace, one room, one software configuration, and one computer and one visitor
 * account per workstation. closed_charges reads the reservation rows that were left closed, to
 * compare with what the simulated sessions charged.
 */
#include "bench/LoadDatabase.h"

#include "bench/ServerConnection.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace bench {

void create_load_database(int workstations) {
    // Multi-statement mode is needed because schema.sql and the grants file are each sent as a
    // single query that holds many statements.
    const Connection admin = connect_utf8(server_from_environment(), CLIENT_MULTI_STATEMENTS);
    run_or_throw(admin.get(), std::string("DROP DATABASE IF EXISTS `") + load_database + "`");
    run_or_throw(admin.get(), std::string("CREATE DATABASE `") + load_database + "` CHARACTER SET latin1");
    run_or_throw(admin.get(), std::string("USE `") + load_database + "`");
    run_or_throw(admin.get(), file_text(KIOLAN_SOURCE_DIR "/db/schema.sql"));
    run_or_throw(admin.get(), file_text(KIOLAN_SOURCE_DIR "/db/workstation-grants.sql"));
    // The espace, room and software configuration all use id 1 so they point at each other, and
    // every computer is put in room 1.
    run_or_throw(admin.get(), std::string("INSERT INTO tab_config VALUES (1, '") + load_espace + "', 0)");
    run_or_throw(admin.get(), "INSERT INTO tab_salle VALUES (1, 'Salle', 1)");
    run_or_throw(admin.get(), "INSERT INTO tab_config_logiciel (id_espace) VALUES (1)");
    std::string computers = "INSERT INTO tab_computer (id_computer, nom_computer, id_salle, usage_computer, "
                            "configurer_kiolan_computer) VALUES ";
    std::string users =
        "INSERT INTO tab_user (id_user, nom_user, login_user, pass_user, status_user) VALUES ";
    // Rows are batched into one INSERT per table. With 2 workstations the computers are (1, 'Poste
    // 1', 1, 1, 1), (2, 'Poste 2', 1, 1, 1), and the users log in as v1 and v2 with passwords p1
    // and p2, hashed by the server's MD5().
    for (int i = 1; i <= workstations; ++i) {
        const std::string n = std::to_string(i), sep = i > 1 ? ", " : "";
        computers += sep + "(" + n + ", 'Poste " + n + "', 1, 1, 1)";
        users += sep + "(" + n + ", 'Visiteur " + n + "', 'v" + n + "', MD5('p" + n + "'), 1)";
    }
    run_or_throw(admin.get(), computers);
    run_or_throw(admin.get(), users);
}

std::map<std::uint32_t, std::uint32_t> closed_charges() {
    const Connection admin = connect_utf8(server_from_environment());
    run_or_throw(admin.get(), std::string("USE `") + load_database + "`");
    // Only rows with status_resa 1 are read; ids and minutes come back as text and are turned into
    // numbers with atol.
    const std::string sql = "SELECT id_resa, duree_resa FROM tab_resa WHERE status_resa = 1";
    if (mysql_real_query(admin.get(), sql.data(), sql.size()) != 0)
        throw std::runtime_error(mysql_error(admin.get()));
    // When there is no result set, the loop's guard yields no rows and the map comes back empty.
    std::unique_ptr<MYSQL_RES, Free> result(mysql_store_result(admin.get()));
    std::map<std::uint32_t, std::uint32_t> rows;
    while (MYSQL_ROW row = result ? mysql_fetch_row(result.get()) : nullptr)
        rows[static_cast<std::uint32_t>(std::atol(row[0]))] = static_cast<std::uint32_t>(std::atol(row[1]));
    return rows;
}

} // namespace bench
