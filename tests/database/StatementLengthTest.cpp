// A statement longer than 3000 characters once formatted and escaped is never
// sent, not even cut: it counts as failed. 3000 characters run.
#include "tests/database/DatabaseFixture.h"

#include <cstring>

namespace {

struct LengthCase {
    const char *label;
    char filler;
    // Characters of the statement as written, with the filler unescaped.
    std::size_t unescaped_length;
    bool runs;
};

void PrintTo(const LengthCase &c, std::ostream *os) {
    *os << c.label;
}

const LengthCase length_cases[] = {
    {"exactly_3000", 'a', 3000, true},
    {"one_over", 'a', 3001, false},
    {"far_over", 'a', 10000, false},
    // 2000 characters as typed, over 3000 once each apostrophe is escaped.
    {"over_once_escaped", '\'', 2000, false},
};

class StatementLengthTest : public ConnectedDatabaseFixture,
                            public ::testing::WithParamInterface<LengthCase> {};

TEST_P(StatementLengthTest, OnlyStatementsThatFitRun) {
    const LengthCase &c = GetParam();
    const std::size_t fixed = std::strlen(insert_probe_label.text()) - 2; // without %s
    const QString label(static_cast<qsizetype>(c.unescaped_length - fixed), QChar(c.filler));

    EXPECT_EQ(db.write(insert_probe_label, label), c.runs);
    EXPECT_EQ(db.insert_with_id(insert_probe_label, label).has_value(), c.runs);
    EXPECT_EQ(db.sql_text().size(), c.runs ? c.unescaped_length : 0);

    const int rows = server.count(QString("SELECT COUNT(*) FROM `%1`").arg(probe_table));
    EXPECT_EQ(rows, c.runs ? 2 : 0);
    if (c.runs) {
        EXPECT_EQ(server.value(QString("SELECT MIN(`label`) FROM `%1`").arg(probe_table)).toString(), label);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, StatementLengthTest, ::testing::ValuesIn(length_cases), CaseLabelName());

} // namespace
