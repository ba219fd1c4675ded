// Every text value reaches the server escaped: whatever it holds, it is matched
// and stored literally, never read as part of the statement.
#include "tests/database/DatabaseFixture.h"

namespace {

struct EscapingCase {
    const char *label;
    QString value;
    // What a value mangled on its way would become: a row holding it must not match.
    QString decoy;
};

void PrintTo(const EscapingCase &c, std::ostream *os) {
    *os << c.label;
}

QString with(const char *before, QChar c, const char *after) {
    return QString(before) + c + QString(after);
}

const EscapingCase escaping_cases[] = {
    {"apostrophe", "O'Brien", "OBrien"},
    {"backslash", "C:\\temp\\new", "C:\temp\new"},
    {"trailing_backslash", "fin\\", "fin"},
    {"double_quote", "dit \"bonjour\"", "dit bonjour"},
    {"line_feed", "ligne\nsuite", "lignesuite"},
    {"carriage_return", "ligne\rsuite", "lignesuite"},
    {"nul", with("avant", QChar(0), "apres"), "avant"},
    {"ctrl_z", with("ctrl", QChar(0x1A), "z"), "ctrlz"},
    {"injection", "x' OR '1'='1", "quelqu'un d'autre"},
};

class EscapingTest : public ConnectedDatabaseFixture, public ::testing::WithParamInterface<EscapingCase> {};

TEST_P(EscapingTest, LoginIsMatchedLiterally) {
    const EscapingCase &c = GetParam();
    server.exec(QString("INSERT INTO `tab_user` (`id_user`, `login_user`) VALUES (3, %1), (7, %2)")
                    .arg(literal(c.decoy.toLatin1()), literal(c.value.toLatin1())));

    const RowAnswer row = db.first_row(
        "SELECT `id_user`, `login_user` FROM `tab_user` WHERE `login_user`= '%s' LIMIT 0,1", c.value);

    ASSERT_TRUE(row.has_row());
    EXPECT_EQ(row->integer("id_user"), 7);
    EXPECT_EQ(row->text("login_user"), c.value);
}

TEST_P(EscapingTest, WrittenTextIsStoredByteForByte) {
    const EscapingCase &c = GetParam();
    server.exec("INSERT INTO `tab_user` (`id_user`) VALUES (5)");

    EXPECT_TRUE(db.write("UPDATE `tab_user` SET `nom_user`='%s' WHERE `id_user`='%d'", c.value, 5));

    EXPECT_EQ(stored_hex("tab_user", "nom_user", "`id_user`=5"), c.value.toLatin1().toHex().toUpper());
}

// An espace name read from the database goes into a later statement escaped the same way.
TEST_P(EscapingTest, NameReadFromTheDatabaseIsUsedLiterally) {
    const EscapingCase &c = GetParam();
    server.exec(QString("INSERT INTO `tab_config` (`id_espace`, `nom_espace`) VALUES (3, %1), (7, %2)")
                    .arg(literal(c.decoy.toLatin1()), literal(c.value.toLatin1())));

    const RowAnswer name = db.first_row("SELECT `nom_espace` FROM `tab_config` WHERE `id_espace`='%d'", 7);
    ASSERT_TRUE(name.has_row());
    const RowAnswer espace = db.first_row("SELECT `id_espace` FROM `tab_config` WHERE `nom_espace`='%s';",
                                          name->text("nom_espace"));

    ASSERT_TRUE(espace.has_row());
    EXPECT_EQ(espace->integer("id_espace"), 7);
}

INSTANTIATE_TEST_SUITE_P(Values, EscapingTest, ::testing::ValuesIn(escaping_cases), CaseLabelName());

using CharacterEscapingTest = ConnectedDatabaseFixture;

// A single character (%c) sits between quotes like a text and is escaped like one.
TEST_F(CharacterEscapingTest, SingleCharacterIsEscaped) {
    server.exec("INSERT INTO `tab_user` (`id_user`, `sexe_user`) VALUES (4, 'F'), (9, X'27')");

    const RowAnswer quote = db.first_row("SELECT `id_user` FROM `tab_user` WHERE `sexe_user`= '%c'", '\'');
    const RowAnswer letter = db.first_row("SELECT `id_user` FROM `tab_user` WHERE `sexe_user`= '%c'", 'F');

    ASSERT_TRUE(quote.has_row());
    EXPECT_EQ(quote->integer("id_user"), 9);
    ASSERT_TRUE(letter.has_row());
    EXPECT_EQ(letter->integer("id_user"), 4);
}

} // namespace
