#include "tests/database/DatabaseFixture.h"

void DatabaseFixture::SetUpTestSuite() {
    TestDatabase::instance().exec(
        QString("CREATE TABLE IF NOT EXISTS `%1` (`id` BIGINT NOT NULL AUTO_INCREMENT, "
                "`label` TEXT NOT NULL, PRIMARY KEY (`id`)) DEFAULT CHARSET=latin1")
            .arg(probe_table));
    // The access object's tests use the probe table and a few shared tables as
    // samples of every kind of statement: on this test program's own database
    // the workstation's role may run them (tests/db holds it to
    // its own rights).
    for (const char *table : {probe_table, "tab_config", "tab_salle", "tab_computer", "tab_user", "tab_resa"})
        TestDatabase::instance().exec(
            QString("GRANT SELECT, INSERT, UPDATE, DELETE ON `%1` TO kiolan_workstation").arg(table));
}

void DatabaseFixture::SetUp() {
    server.clear_tables();
    folder.bind_test_database();
}

QString DatabaseFixture::literal(const QByteArray &bytes) {
    return "X'" + QString::fromLatin1(bytes.toHex()) + "'";
}

QByteArray DatabaseFixture::stored_hex(const QString &table, const QString &column, const QString &where) {
    return server.value(QString("SELECT HEX(`%1`) FROM `%2` WHERE %3").arg(column, table, where))
        .toByteArray();
}

void ConnectedDatabaseFixture::SetUp() {
    DatabaseFixture::SetUp();
    connection.emplace(db);
    ASSERT_TRUE(connection->connected()) << db.last_error().toStdString();
}
