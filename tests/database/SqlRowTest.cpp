// A row's columns read by the names the statement gives them, and the single
// value of an answer of one unnamed expression, against real answers.
#include "tests/database/DatabaseFixture.h"

#include "client/database/ConversionError.h"

#include <stdexcept>

namespace {

class SqlRowTest : public ConnectedDatabaseFixture {
protected:
    void SetUp() override {
        ConnectedDatabaseFixture::SetUp();
        server.exec("INSERT INTO `tab_config` VALUES (11, 'Médiathèque', 1)");
    }
};

// The order of the select list does not matter to a reader by name.
TEST_F(SqlRowTest, ColumnsAreReadByNameWhateverTheirOrder) {
    const RowAnswer id_first = db.first_row("SELECT `id_espace`, `nom_espace` FROM `tab_config`");
    const RowAnswer name_first = db.first_row("SELECT `nom_espace`, `id_espace` FROM `tab_config`");
    // A column of a join is named without its table.
    const RowAnswer joined =
        db.first_row("SELECT `tab_config`.`activation_forfait`, `tab_config`.`id_espace` FROM `tab_config`");

    for (const RowAnswer *row : {&id_first, &name_first}) {
        ASSERT_TRUE(row->has_row());
        EXPECT_EQ((*row)->integer("id_espace"), 11);
        EXPECT_EQ((*row)->text("nom_espace"), "Médiathèque");
    }
    ASSERT_TRUE(joined.has_row());
    EXPECT_EQ(joined->integer("id_espace"), 11);
    EXPECT_EQ(joined->integer("activation_forfait"), 1);
}

TEST_F(SqlRowTest, ANameTheAnswerLacksRaises) {
    const RowAnswer row = db.first_row("SELECT `id_espace` FROM `tab_config`");
    ASSERT_TRUE(row.has_row());

    EXPECT_THROW(row->text("nom_espace"), std::out_of_range);
    EXPECT_THROW(row->integer("id"), std::out_of_range);
    EXPECT_THROW(row->is_null("`id_espace`"), std::out_of_range);
}

// An unnamed expression is read as the row's single value, NULL included.
TEST_F(SqlRowTest, TheSingleValueOfAnUnnamedExpression) {
    const RowAnswer count = db.first_row("SELECT COUNT(*) FROM `tab_config` WHERE `id_espace`=%d", 11);
    const RowAnswer day = db.first_row("SELECT DAYOFWEEK('%s');", QString("2026-12-14"));
    const RowAnswer none =
        db.first_row("SELECT (SELECT `nom_espace` FROM `tab_config` WHERE `id_espace`=12)");

    ASSERT_TRUE(count.has_row());
    EXPECT_EQ(count->single_integer(), 1);
    ASSERT_TRUE(day.has_row());
    EXPECT_EQ(day->single_integer(), 2); // a Monday
    ASSERT_TRUE(none.has_row());
    EXPECT_TRUE(none->single_is_null());
    EXPECT_EQ(none->single_text(), QString());
    EXPECT_THROW(none->single_integer(), ConversionError);
}

// A single-value read of a row of two columns would pick one of them by
// position: it raises instead.
TEST_F(SqlRowTest, TheSingleValueOfARowOfTwoColumnsRaises) {
    const RowAnswer row = db.first_row("SELECT COUNT(*), MAX(`id_espace`) FROM `tab_config`");
    ASSERT_TRUE(row.has_row());

    EXPECT_THROW(row->single_integer(), std::out_of_range);
    EXPECT_THROW(row->single_text(), std::out_of_range);
    EXPECT_THROW(row->single_is_null(), std::out_of_range);
}

} // namespace
