#include "client/frame/ScreenControls.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Escape alone is the way back; with a modifier it is some other chord, and
// any other key is the screen's own.
TEST(ScreenControlsTest, OnlyEscapeAloneClicksTheWayBack) {
    QWidget screen;
    QPushButton *back = make_button(&screen, "Bouton_retour", "Retour", {0, 0, 121, 33});
    const QSignalSpy clicks(back, &QPushButton::clicked);
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        bool clicks;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, true},
        {Qt::Key_Escape, Qt::ShiftModifier, false},
        {Qt::Key_Escape, Qt::ControlModifier, false},
        {Qt::Key_Return, Qt::NoModifier, false},
    };
    for (const auto &c : cases) {
        const int before = static_cast<int>(clicks.count());
        const QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(escape_clicks(press, back), c.clicks) << c.key << " " << c.modifiers.toInt();
        EXPECT_EQ(clicks.count() - before, c.clicks ? 1 : 0);
    }
}

// The caption is the field's label: found from the field, and what a screen
// reader says for it.
TEST(ScreenControlsTest, ALabelledEditIsNamedByItsCaption) {
    QWidget screen;
    QLineEdit *first = make_labelled_edit(&screen, "Inscription_Nom", "Nom :", {40, 70, 260, 24}, {40, 50});
    QLineEdit *second =
        make_labelled_edit(&screen, "Inscription_Prenom", "Prénom :", {330, 70, 260, 24}, {330, 50});
    for (const auto &[edit, caption] : {std::pair{first, "Nom :"}, std::pair{second, "Prénom :"}}) {
        QLabel *label = caption_of(edit);
        ASSERT_NE(label, nullptr) << caption;
        EXPECT_EQ(label->text(), caption);
        EXPECT_EQ(label->buddy(), edit);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(edit)->text(QAccessible::Name), caption);
    }
    EXPECT_EQ(caption_of(first)->pos(), QPoint(40, 50));
    EXPECT_EQ(first->geometry(), QRect(40, 70, 260, 24));
}

} // namespace
