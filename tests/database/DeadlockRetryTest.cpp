// A statement that InnoDB rolls back as a deadlock's victim (as a Galera
// cluster also refuses a write that conflicts with another node's) is run once
// again when it stood alone, and not when it was part of a transaction, whose
// earlier statements were rolled back with it.
#include "tests/database/DatabaseFixture.h"

#include "tests/support/ServerAdministrator.h"

#include <future>

namespace {

struct DeadlockCase {
    const char *label;
    bool within_transaction;
    bool written;          // what the client's statement answers
    const char *first_row; // the labels once both sides are done
    const char *second_row;
};

void PrintTo(const DeadlockCase &c, std::ostream *os) {
    *os << c.label;
}

const DeadlockCase deadlock_cases[] = {
    {"alone", false, true, "aoc", "boc"},
    {"within_a_transaction", true, false, "ao", "bo"},
};

class DeadlockRetryTest : public DatabaseFixture, public ::testing::WithParamInterface<DeadlockCase> {
protected:
    // Rows 1 and 2, which both sides lock crosswise, and more that the other
    // side changes too, so that its transaction weighs more and InnoDB picks
    // the client's as the victim.
    void SetUp() override {
        DatabaseFixture::SetUp();
        server.exec("INSERT INTO `database_probe` (`id`, `label`) VALUES (1, 'a'), (2, 'b')");
        for (int id = 3; id <= 40; ++id)
            server.exec(QString("INSERT INTO `database_probe` (`id`, `label`) VALUES (%1, 'x')").arg(id));
    }
    QString label(int id) {
        return server.value(QString("SELECT `label` FROM `database_probe` WHERE `id` = %1").arg(id))
            .toString();
    }
};

TEST_P(DeadlockRetryTest, VictimRunsOnceAgainOnlyWhenItStoodAlone) {
    const DeadlockCase &c = GetParam();
    ServerAdministrator other = ServerAdministrator::over_socket();
    other.run("USE `" + server.name() + "`");
    const int deadlocks_before = other.status("Innodb_deadlocks").toInt();
    other.run("START TRANSACTION");
    // Row by row, each found by its key: a scan of the whole table, which the
    // optimizer may choose for a range over nearly every row, would lock row 1 too.
    for (int id = 2; id <= 40; ++id)
        other.run(
            QString("UPDATE `database_probe` SET `label` = CONCAT(`label`, 'o') WHERE `id` = %1").arg(id));

    // The client locks row 1, then waits for row 2.
    auto client = std::async(std::launch::async, [&] {
        const ScopedConnection connection(db);
        if (!connection.connected() || (c.within_transaction && !db.write("START TRANSACTION")))
            return false;
        const bool written =
            db.write("UPDATE `database_probe` SET `label` = CONCAT(`label`, 'c') WHERE `id` IN (1, 2)");
        if (c.within_transaction)
            db.write("COMMIT");
        return written;
    });
    ASSERT_TRUE(other.wait_until_blocking());
    // Row 1 closes the circle: InnoDB rolls the client's statement back.
    other.run("UPDATE `database_probe` SET `label` = CONCAT(`label`, 'o') WHERE `id` = 1");
    other.run("COMMIT");

    EXPECT_EQ(client.get(), c.written) << db.last_error().toStdString();
    EXPECT_EQ(other.status("Innodb_deadlocks").toInt(), deadlocks_before + 1);
    EXPECT_EQ(label(1), c.first_row);
    EXPECT_EQ(label(2), c.second_row);
}

INSTANTIATE_TEST_SUITE_P(Statements, DeadlockRetryTest, ::testing::ValuesIn(deadlock_cases), CaseLabelName());

} // namespace
