// The six ways a statement's answer is read, against real rows.
#include "tests/database/DatabaseFixture.h"

#include "client/database/ConversionError.h"

#include <cstdint>
#include <limits>
#include <optional>

namespace {

class StatementVariantsTest : public ConnectedDatabaseFixture {
protected:
    // The id the client's server hands out next from from: from itself on a
    // single server; on a Galera node, the next of every third id in that
    // node's own series (auto_increment_increment and _offset). Asked through
    // the client's connection, which may sit on another node than the test's.
    long long next_id_from(long long from) {
        const RowAnswer series = db.first_row("SELECT @@auto_increment_increment, @@auto_increment_offset");
        EXPECT_TRUE(series.has_row());
        if (!series.has_row())
            return from;
        const long long increment = series->integer("@@auto_increment_increment"),
                        offset = series->integer("@@auto_increment_offset");
        long long next = from;
        while ((next - offset) % increment != 0)
            ++next;
        return next;
    }

    void three_espaces() {
        server.exec(
            "INSERT INTO `tab_config` VALUES (11, 'Médiathèque', 1), (12, 'Mairie', 0), (13, 'École', 1)");
    }
};

TEST_F(StatementVariantsTest, FirstRowReadWithoutRowGivesNoRowAndNoFailure) {
    three_espaces();
    std::int32_t id_espace = -5;
    QString nom_espace = "inchangé";

    const RowAnswer row =
        db.first_row("SELECT `id_espace`, `nom_espace` FROM `tab_config` WHERE `nom_espace`='%s' LIMIT 0,1",
                     QString("Bibliothèque"));
    if (row) {
        id_espace = row->integer("id_espace");
        nom_espace = row->text("nom_espace");
    }

    EXPECT_FALSE(row.has_row());
    EXPECT_FALSE(row.failed());
    EXPECT_EQ(id_espace, -5);
    EXPECT_EQ(nom_espace, "inchangé");
}

TEST_F(StatementVariantsTest, FailedStatementGivesAFailure) {
    three_espaces();
    const RowAnswer first = db.first_row("SELECT `inconnue` FROM `tab_config`");
    EXPECT_TRUE(first.failed());
    EXPECT_FALSE(first.has_row());
    EXPECT_FALSE(db.all_rows([](const SqlRow &) { FAIL(); }, "SELECT `inconnue` FROM `tab_config`"));
    EXPECT_FALSE(db.write("UPDATE `tab_inconnue` SET `x`='1'"));
    EXPECT_EQ(db.insert_with_id("INSERT INTO `tab_inconnue` VALUES ('')"), std::nullopt);
    EXPECT_FALSE(db.last_error().isEmpty());
}

// The server accepts this statement, then fails on the second row while it
// sends the answer: the statement ran but its result cannot be obtained. That
// is a failed statement, which callers must not take for one without rows.
TEST_F(StatementVariantsTest, AnswerThatCannotBeReadCountsAsFailed) {
    three_espaces();
    constexpr StatementTemplate<> fails_while_sending =
        "SELECT IF(`id_espace`=12, (SELECT `id_espace` FROM `tab_config`), 0) "
        "FROM `tab_config` ORDER BY `id_espace`";

    EXPECT_TRUE(db.first_row(fails_while_sending).failed());
    EXPECT_FALSE(db.all_rows([](const SqlRow &) {}, fails_while_sending));
    EXPECT_FALSE(db.last_error().isEmpty());

    // The connection stays usable.
    const RowAnswer after = db.first_row("SELECT 1");
    EXPECT_TRUE(after.has_row());
    EXPECT_FALSE(after.failed());
}

TEST_F(StatementVariantsTest, AllRowsReadSeesEveryRowInOrderAndTheLastWins) {
    three_espaces();
    QStringList seen;
    std::int32_t id_espace = 0;

    EXPECT_TRUE(db.all_rows(
        [&](const SqlRow &row) {
            id_espace = row.integer("id_espace");
            seen << row.text("nom_espace");
        },
        "SELECT `id_espace`, `nom_espace` FROM `tab_config` ORDER BY `id_espace`"));

    EXPECT_EQ(seen, QStringList({"Médiathèque", "Mairie", "École"}));
    EXPECT_EQ(id_espace, 13);
}

// A walked result stays apart from the statements run for each of its rows.
TEST_F(StatementVariantsTest, AllRowsReadMayRunStatementsPerRow) {
    three_espaces();
    EXPECT_TRUE(db.all_rows(
        [&](const SqlRow &row) {
            EXPECT_TRUE(db.write("INSERT INTO `tab_salle` VALUES ('', '%s', '%d')",
                                 "Salle " + row.text("nom_espace"), row.integer("id_espace")));
        },
        "SELECT `id_espace`, `nom_espace` FROM `tab_config` ORDER BY `id_espace`"));

    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_salle`"), 3);
    EXPECT_EQ(server.value("SELECT `nom_salle` FROM `tab_salle` WHERE `id_espace`=13").toString(),
              "Salle École");
}

// 41 on a single server, the next of the node's series on a Galera cluster.
TEST_F(StatementVariantsTest, InsertWithIdGivesTheNewRowsId) {
    server.exec("ALTER TABLE `tab_config` AUTO_INCREMENT=41");
    const long long expected = next_id_from(41);
    const std::optional<std::int32_t> id =
        db.insert_with_id("INSERT INTO `tab_config` VALUES ('', '%s', '%d')", QString("Espace"), 1);

    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*id, expected);
    EXPECT_EQ(
        server.value(QString("SELECT `nom_espace` FROM `tab_config` WHERE `id_espace`=%1").arg(expected))
            .toString(),
        "Espace");
}

// A statement that answers rows through the write variant leaves the connection usable.
TEST_F(StatementVariantsTest, WriteOfAStatementWithRowsKeepsTheConnectionUsable) {
    EXPECT_TRUE(db.write("SELECT '%s'", QString("ignoré")));
    const RowAnswer row = db.first_row("SELECT '%d'", 2);
    ASSERT_TRUE(row.has_row());
    EXPECT_EQ(row->single_integer(), 2);
}

// The server's default mode is strict; the statements' '' for an auto-increment id still works.
TEST_F(StatementVariantsTest, EmptyAutoIncrementIdWorksOnAStrictServer) {
    ASSERT_TRUE(server.value("SELECT @@GLOBAL.sql_mode").toString().contains("STRICT_TRANS_TABLES"));

    EXPECT_TRUE(
        db.insert_with_id("INSERT INTO `tab_config` VALUES ('', '%s', '0')", QString("Espace")).has_value());
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_config`"), 1);
}

class InsertIdRangeTest : public StatementVariantsTest, public ::testing::WithParamInterface<long long> {};

// An id that does not fit 32 bits raises the conversion error; the largest
// that fits is given.
TEST_P(InsertIdRangeTest, IdAbove32BitsRaisesConversionError) {
    server.exec(QString("ALTER TABLE `%1` AUTO_INCREMENT=%2").arg(probe_table).arg(GetParam()));
    const long long next_id = next_id_from(GetParam());

    if (next_id <= std::numeric_limits<std::int32_t>::max())
        EXPECT_EQ(db.insert_with_id(insert_probe_label, QString("ligne")), next_id);
    else
        EXPECT_THROW(db.insert_with_id(insert_probe_label, QString("ligne")), ConversionError);

    // The connection stays usable, and is replaced by the next one.
    EXPECT_TRUE(db.first_row("SELECT 1").has_row());
    const ScopedConnection next(db);
    ASSERT_TRUE(next.connected());
    EXPECT_TRUE(db.first_row("SELECT 1").has_row());
}

INSTANTIATE_TEST_SUITE_P(Ids, InsertIdRangeTest, ::testing::Values(2147483647LL, 2147483648LL, 5000000000LL));

struct ColumnCase {
    const char *label;
    StatementTemplate<> select;
    std::optional<std::int32_t> value;
};

void PrintTo(const ColumnCase &c, std::ostream *os) {
    *os << c.select.text();
}

const ColumnCase column_cases[] = {
    {"number", "SELECT `activation_forfait` FROM `tab_config`", 7},
    {"negative", "SELECT '-12'", -12},
    {"max", "SELECT '2147483647'", 2147483647},
    {"min", "SELECT '-2147483648'", -2147483647 - 1},
    {"null", "SELECT NULL", std::nullopt},
    {"empty", "SELECT ''", std::nullopt},
    {"letters", "SELECT `nom_espace` FROM `tab_config`", std::nullopt},
    {"trailing_letters", "SELECT '12a'", std::nullopt},
    {"decimal", "SELECT 1.5", std::nullopt},
    {"overflow", "SELECT '2147483648'", std::nullopt},
    {"underflow", "SELECT '-2147483649'", std::nullopt},
};

class ColumnConversionTest : public StatementVariantsTest,
                             public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ColumnConversionTest, ColumnConvertsToA32BitIntegerOrRaises) {
    server.exec("INSERT INTO `tab_config` VALUES (1, 'Mairie', 7)");
    const RowAnswer row = db.first_row(GetParam().select);
    ASSERT_TRUE(row.has_row());

    if (GetParam().value)
        EXPECT_EQ(row->single_integer(), *GetParam().value);
    else
        EXPECT_THROW(row->single_integer(), ConversionError);
}

INSTANTIATE_TEST_SUITE_P(Columns, ColumnConversionTest, ::testing::ValuesIn(column_cases), CaseLabelName());

// The conversion error ends the walk of a result; the rows after it are not read.
TEST_F(StatementVariantsTest, ConversionErrorEndsAnAllRowsRead) {
    server.exec("INSERT INTO `tab_config` VALUES (1, 'Mairie', 7), (2, 'École', 8)");
    int read = 0;
    EXPECT_THROW(db.all_rows(
                     [&](const SqlRow &row) {
                         ++read;
                         row.integer("nom_espace");
                     },
                     "SELECT `id_espace`, `nom_espace` FROM `tab_config` ORDER BY `id_espace`"),
                 ConversionError);
    EXPECT_EQ(read, 1);
}

} // namespace
