#include "tests/database/DatabaseFixture.h"

void DatabaseFixture::SetUpTestSuite() {
    TestDatabase::instance().exec(
        QString("CREATE TABLE IF NOT EXISTS `%1` (`id` BIGINT NOT NULL AUTO_INCREMENT, "
                "`label` TEXT NOT NULL, PRIMARY KEY (`id`)) DEFAULT CHARSET=latin1")
            .arg(probe_table));
    // The probe table is the tests' own: the client's account may read and write it.
    TestDatabase::instance().exec(QString("GRANT SELECT, INSERT, UPDATE ON `%1` TO kiolan_workstation").arg(probe_table));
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
