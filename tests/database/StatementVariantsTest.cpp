// The six ways a statement's answer is read, against real rows.
#include "tests/database/AccesBddFixture.h"

#include "client/database/ConversionError.h"

#include <optional>

namespace {

class StatementVariantsTest : public AccesBddFixture {
protected:
    void SetUp() override {
        AccesBddFixture::SetUp();
        ASSERT_EQ(db.connect(), 0);
    }
    void TearDown() override { db.disconnect(); }
    void three_espaces() {
        server.exec(
            "INSERT INTO `tab_config` VALUES (11, 'Médiathèque', 1), (12, 'Mairie', 0), (13, 'École', 1)");
    }
};

TEST_F(StatementVariantsTest, FirstRowReadWithoutRowGivesNothing) {
    three_espaces();
    std::int32_t id_espace = -5;
    QString nom_espace = "inchangé";

    const auto row =
        db.first_row("SELECT `id_espace`, `nom_espace` FROM `tab_config` WHERE `nom_espace`='%s' LIMIT 0,1",
                     QString("Bibliothèque"));
    if (row) {
        id_espace = row->integer(0);
        nom_espace = row->text(1);
    }

    EXPECT_FALSE(row.has_value());
    EXPECT_EQ(id_espace, -5);
    EXPECT_EQ(nom_espace, "inchangé");
}

TEST_F(StatementVariantsTest, FailedStatementGivesNothing) {
    three_espaces();
    EXPECT_FALSE(db.first_row("SELECT `inconnue` FROM `tab_config`").has_value());
    EXPECT_FALSE(db.all_rows([](const SqlRow &) { FAIL(); }, "SELECT `inconnue` FROM `tab_config`"));
    EXPECT_EQ(db.row_count("SELECT `inconnue` FROM `tab_config`"), 0);
    EXPECT_FALSE(db.write("UPDATE `tab_inconnue` SET `x`='1'"));
    EXPECT_FALSE(db.last_error().isEmpty());
}

// The server accepts this statement, then fails on the second row while it
// sends the answer: the statement ran but its result cannot be obtained. That
// is a failed statement, which callers must not take for one without rows.
TEST_F(StatementVariantsTest, AnswerThatCannotBeReadCountsAsFailed) {
    three_espaces();
    const char *fails_while_sending = "SELECT IF(`id_espace`=12, (SELECT `id_espace` FROM `tab_config`), 0) "
                                      "FROM `tab_config` ORDER BY `id_espace`";

    EXPECT_FALSE(db.first_row(fails_while_sending).has_value());
    EXPECT_FALSE(db.last_statement_ok());
    EXPECT_FALSE(db.all_rows([](const SqlRow &) {}, fails_while_sending));
    EXPECT_FALSE(db.last_statement_ok());
    EXPECT_EQ(db.row_count(fails_while_sending), 0);
    EXPECT_FALSE(db.last_statement_ok());
    EXPECT_FALSE(db.indexed_row(0, fails_while_sending).has_value());
    EXPECT_FALSE(db.last_statement_ok());
    EXPECT_FALSE(db.last_error().isEmpty());

    // The connection stays usable.
    EXPECT_TRUE(db.first_row("SELECT 1").has_value());
    EXPECT_TRUE(db.last_statement_ok());
}

TEST_F(StatementVariantsTest, AllRowsReadSeesEveryRowInOrderAndTheLastWins) {
    three_espaces();
    QStringList seen;
    std::int32_t id_espace = 0;

    EXPECT_TRUE(db.all_rows(
        [&](const SqlRow &row) {
            id_espace = row.integer(0);
            seen << row.text(1);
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
            EXPECT_TRUE(db.write("INSERT INTO `tab_salle` VALUES ('', '%s', '%d')", "Salle " + row.text(1),
                                 row.integer(0)));
        },
        "SELECT `id_espace`, `nom_espace` FROM `tab_config` ORDER BY `id_espace`"));

    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_salle`"), 3);
    EXPECT_EQ(server.value("SELECT `nom_salle` FROM `tab_salle` WHERE `id_espace`=13").toString(),
              "Salle École");
}

TEST_F(StatementVariantsTest, RowCountCountsTheAnswer) {
    three_espaces();
    EXPECT_EQ(db.row_count("SELECT `nom_espace` FROM `tab_config` WHERE `activation_forfait`='%d'", 1), 2);
    EXPECT_EQ(db.row_count("SELECT `nom_espace` FROM `tab_config` WHERE `activation_forfait`='%d'", 7), 0);
}

struct IndexCase {
    int index;
    std::optional<const char *> name;
};

void PrintTo(const IndexCase &c, std::ostream *os) {
    *os << "index " << c.index;
}

class IndexedRowTest : public StatementVariantsTest, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(IndexedRowTest, GivesTheRowAtTheIndex) {
    three_espaces();
    const auto row =
        db.indexed_row(GetParam().index, "SELECT `nom_espace` FROM `tab_config` ORDER BY `id_espace`");

    ASSERT_EQ(row.has_value(), GetParam().name.has_value());
    if (row) {
        EXPECT_EQ(row->text(0), QString(*GetParam().name));
    }
}

INSTANTIATE_TEST_SUITE_P(Indexes, IndexedRowTest,
                         ::testing::Values(IndexCase{0, "Médiathèque"}, IndexCase{1, "Mairie"},
                                           IndexCase{2, "École"}, IndexCase{3, std::nullopt},
                                           IndexCase{-1, std::nullopt}));

TEST_F(StatementVariantsTest, InsertWithIdGivesTheNewRowsId) {
    server.exec("ALTER TABLE `tab_config` AUTO_INCREMENT=41");
    const auto id =
        db.insert_with_id("INSERT INTO `tab_config` VALUES ('', '%s', '%d')", QString("Espace"), 1);

    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(*id, 41);
    EXPECT_EQ(server.value("SELECT `nom_espace` FROM `tab_config` WHERE `id_espace`=41").toString(),
              "Espace");
}

// A statement that answers rows through the write variant leaves the connection usable.
TEST_F(StatementVariantsTest, WriteOfAStatementWithRowsKeepsTheConnectionUsable) {
    EXPECT_TRUE(db.write("SELECT '%s'", QString("ignoré")));
    const auto row = db.first_row("SELECT '%d'", 2);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->integer(0), 2);
}

// The server's default mode is strict; the statements' '' for an auto-increment id still works.
TEST_F(StatementVariantsTest, EmptyAutoIncrementIdWorksOnAStrictServer) {
    ASSERT_TRUE(server.value("SELECT @@GLOBAL.sql_mode").toString().contains("STRICT_TRANS_TABLES"));

    EXPECT_TRUE(
        db.insert_with_id("INSERT INTO `tab_config` VALUES ('', '%s', '0')", QString("Espace")).has_value());
    EXPECT_EQ(server.count("SELECT COUNT(*) FROM `tab_config`"), 1);
}

struct IdCase {
    long long next_id;
    bool converts;
};

void PrintTo(const IdCase &c, std::ostream *os) {
    *os << "next id " << c.next_id;
}

class InsertIdRangeTest : public StatementVariantsTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(InsertIdRangeTest, IdAbove32BitsRaisesConversionError) {
    server.exec(QString("ALTER TABLE `%1` AUTO_INCREMENT=%2").arg(probe_table).arg(GetParam().next_id));
    const QString insert = QString("INSERT INTO `%1` (`label`) VALUES ('%s')").arg(probe_table);
    const QByteArray tmpl = insert.toUtf8();

    if (GetParam().converts)
        EXPECT_EQ(db.insert_with_id(tmpl.constData(), QString("ligne")), GetParam().next_id);
    else
        EXPECT_THROW(db.insert_with_id(tmpl.constData(), QString("ligne")), ConversionError);

    // The handle stays usable and is replaced by the next connect.
    ASSERT_EQ(db.connect(), 0);
    EXPECT_TRUE(db.first_row("SELECT 1").has_value());
}

INSTANTIATE_TEST_SUITE_P(Ids, InsertIdRangeTest,
                         ::testing::Values(IdCase{2147483647LL, true}, IdCase{2147483648LL, false},
                                           IdCase{5000000000LL, false}));

struct ColumnCase {
    const char *name;
    const char *select;
    std::optional<std::int32_t> value;
};

void PrintTo(const ColumnCase &c, std::ostream *os) {
    *os << c.select;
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
    const auto row = db.first_row(GetParam().select);
    ASSERT_TRUE(row.has_value());

    if (GetParam().value)
        EXPECT_EQ(row->integer(0), *GetParam().value);
    else
        EXPECT_THROW(row->integer(0), ConversionError);
}

INSTANTIATE_TEST_SUITE_P(Columns, ColumnConversionTest, ::testing::ValuesIn(column_cases), CaseName());

// The conversion error ends the walk of a result; the rows after it are not read.
TEST_F(StatementVariantsTest, ConversionErrorEndsAnAllRowsRead) {
    server.exec("INSERT INTO `tab_config` VALUES (1, 'Mairie', 7), (2, 'École', 8)");
    int read = 0;
    EXPECT_THROW(db.all_rows(
                     [&](const SqlRow &row) {
                         ++read;
                         row.integer(1);
                     },
                     "SELECT `id_espace`, `nom_espace` FROM `tab_config` ORDER BY `id_espace`"),
                 ConversionError);
    EXPECT_EQ(read, 1);
}

} // namespace
