/*
 * Checks which espace message the visitor login's memo shows after the start-up sequence. Each
 * parameterised case binds a usage-1 workstation, posts its messages in order with add_message,
 * runs the sequence, then compares the memo's visibility and text. A null expected text means the
 * memo is both hidden and empty. Two more tests run the sequence twice: one checks the text is not
 * doubled, the other checks that a message withdrawn between the runs disappears.
 */
#include "client/startup/StartUp.h"
#include "tests/support/CaseLabelName.h"
#include "tests/support/app/KioskFixture.h"
#include "tests/support/app/KioskProbe.h"

#include <QPlainTextEdit>

#include <vector>

namespace {

struct Message {
    // The cases use 2 as the bound workstation's own espace and 5 as another espace, whose message
    // is never shown.
    int espace; // 0: every espace
    const char *text;
    // Any non-zero status, such as 1 or 2 in the cases, counts as withdrawn and is never shown.
    int status; // 0: open
};

// Messages in the order they were posted, and what the visitor login shows.
struct MessageCase {
    const char *label;
    std::vector<Message> messages;
    const char *shown; // nullptr: the memo is hidden
};

// Lets gtest print the case's label instead of the raw bytes of the struct.
void PrintTo(const MessageCase &c, std::ostream *os) {
    *os << c.label;
}

class SpaceMessageTest : public KioskFixture, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(SpaceMessageTest, MemoShowsTheMessageThatWins) {
    const MessageCase c = GetParam();
    bind_workstation(1);
    for (const Message &m : c.messages)
        add_message(m.espace, QString::fromUtf8(m.text), m.status);
    run_start_up();
    const auto *memo = login_control<QPlainTextEdit>("Identification_memo_message_espace");
    EXPECT_EQ(memo->isVisible(), c.shown != nullptr);
    // A null expected text is compared as an empty string, so a hidden memo must also have been
    // cleared.
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8(c.shown ? c.shown : ""));
}

// Taken together, a message for every espace wins over the workstation's own whichever was posted
// first. Among its own open messages the later one wins, and a withdrawn newer one lets the older
// open one show.
INSTANTIATE_TEST_SUITE_P(
    Messages, SpaceMessageTest,
    ::testing::Values(
        MessageCase{
            "two for the espace", {{2, "Ancien message", 0}, {2, "Nouveau message", 0}}, "Nouveau message"},
        MessageCase{"one for every espace", {{0, "Pour tous les espaces", 0}}, "Pour tous les espaces"},
        MessageCase{"every espace over a newer own",
                    {{0, "Pour tous les espaces", 0}, {2, "Le nôtre", 0}},
                    "Pour tous les espaces"},
        MessageCase{"every espace over an older own",
                    {{2, "Le nôtre", 0}, {0, "Pour tous les espaces", 0}},
                    "Pour tous les espaces"},
        MessageCase{"none", {}, nullptr},
        MessageCase{"only withdrawn ones", {{2, "Retiré", 1}, {0, "Retiré aussi", 2}}, nullptr},
        MessageCase{"another espace's", {{5, "Ailleurs", 0}}, nullptr},
        MessageCase{"newer one withdrawn", {{2, "Toujours là", 0}, {2, "Retiré", 1}}, "Toujours là"},
        MessageCase{"quote and line break",
                    {{2, "Atelier d'écriture\nmardi à 14 h", 0}},
                    "Atelier d'écriture\nmardi à 14 h"}),
    CaseLabelName());

using SpaceMessageRerunTest = KioskFixture;

TEST_F(SpaceMessageRerunTest, RunningTheSequenceTwiceLeavesOneCopy) {
    bind_workstation(1);
    add_message(espace_id, "Fermeture à 18 h");
    run_start_up();
    // The second run must replace the memo's text, not append to it.
    run_start_up();
    EXPECT_EQ(login_control<QPlainTextEdit>("Identification_memo_message_espace")->toPlainText(),
              "Fermeture à 18 h");
}

TEST_F(SpaceMessageRerunTest, AWithdrawnMessageIsGoneAtTheNextStartUp) {
    bind_workstation(1);
    add_message(espace_id, "Fermeture à 18 h");
    run_start_up();
    // Withdraws every message (status 1) in the database only, between runs, so only the next
    // start-up can hide it.
    sql.exec("UPDATE tab_message_kiolan SET status_message = 1");
    run_start_up();
    const auto *memo = login_control<QPlainTextEdit>("Identification_memo_message_espace");
    EXPECT_FALSE(memo->isVisible());
    EXPECT_EQ(memo->toPlainText(), "");
}

} // namespace
