// The client's account on the test server holds only the workstation's rights
// (db/workstation-grants.sql): a statement outside them is refused by the
// server, and the refusal is what the access object reports.
#include "tests/db/ClientAccountFixture.h"

namespace {

struct ForbiddenCase {
    const char *label;
    StatementTemplate<> statement;
    const char *table; // whose row count must not change
};

void PrintTo(const ForbiddenCase &c, std::ostream *os) {
    *os << c.label;
}

const ForbiddenCase forbidden_cases[] = {
    {"delete_account", "DELETE FROM `tab_user`", "tab_user"},
    {"change_password", "UPDATE `tab_user` SET `pass_user`='x'", "tab_user"},
    // UPDATE reaches only the columns the client sets.
    {"rename_computer", "UPDATE `tab_computer` SET `nom_computer`='Autre'", "tab_computer"},
    {"move_reservation", "UPDATE `tab_resa` SET `id_user_resa`='2'", "tab_resa"},
    {"reprice_plan", "UPDATE `tab_forfait` SET `prix_forfait`='0'", "tab_forfait"},
    {"new_space", "INSERT INTO `tab_config` (`nom_espace`) VALUES ('Ailleurs')", "tab_config"},
    {"delete_reservation", "DELETE FROM `tab_resa`", "tab_resa"},
    {"drop_table", "DROP TABLE `tab_resa`", "tab_resa"},
    {"new_table", "CREATE TABLE `kiolan_extra` (`id` INT)", "tab_config"},
};

class ForbiddenStatementTest : public ClientAccountFixture,
                               public ::testing::WithParamInterface<ForbiddenCase> {};

TEST_P(ForbiddenStatementTest, FailsAndNamesTheDenial) {
    server.exec("INSERT INTO `tab_config` (`id_espace`, `nom_espace`) VALUES (1, 'Espace')");
    server.exec(
        "INSERT INTO `tab_user` (`id_user`, `nom_user`, `login_user`) VALUES (1, 'Martin', 'martin')");
    server.exec("INSERT INTO `tab_resa` (`id_resa`, `id_user_resa`) VALUES (1, 1)");
    const QString count = QString("SELECT COUNT(*) FROM `%1`").arg(GetParam().table);
    const int before = server.count(count);
    const ScopedConnection connection(db);
    ASSERT_TRUE(connection.connected()) << db.last_error().toStdString();

    EXPECT_FALSE(db.write(GetParam().statement));

    EXPECT_TRUE(db.last_error().contains("command denied to user '" + server.user() + "'"))
        << db.last_error().toStdString();
    EXPECT_EQ(server.count(count), before);
}

INSTANTIATE_TEST_SUITE_P(OutsideTheWorkstationsRights, ForbiddenStatementTest,
                         ::testing::ValuesIn(forbidden_cases), CaseLabelName());

// What the client does run is allowed: a reading and a writing of its own tables.
TEST_F(ClientAccountFixture, StatementsWithinTheRightsRun) {
    const ScopedConnection connection(db);
    ASSERT_TRUE(connection.connected()) << db.last_error().toStdString();
    server.exec("INSERT INTO `tab_computer` (`id_computer`, `nom_computer`) VALUES (7, 'Poste-7')");
    EXPECT_TRUE(
        db.first_row("SELECT `nom_computer` FROM `tab_computer` WHERE `id_computer`='%d'", 7).has_row());
    EXPECT_TRUE(db.write("UPDATE `tab_computer` SET `usage_computer`='%d' WHERE `id_computer`='%d'", 2, 7));
    EXPECT_EQ(server.count("SELECT `usage_computer` FROM `tab_computer` WHERE `id_computer`=7"), 2);
}

} // namespace
