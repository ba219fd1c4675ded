// The visitor login and the keys of a session, with the real widgets: what is
// typed while the login is hidden never lands in its fields, and the login
// comes back with both fields empty.
#include "client/frame/KioskWindow.h"
#include "tests/support/app/SessionFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

class LoginLockTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        add_user(11, "cmartin", "secret", 1);
        set_settings(false, false, true);
        run_start_up();
        kiosk->window().activateWindow();
        QApplication::setActiveWindow(&kiosk->window());
    }

    // Keys as the window system hands them over: to the window's focus widget.
    void type_into_the_window(const QString &text) const {
        QWidget *focus = kiosk->window().focusWidget();
        QTest::keyClicks(focus ? focus : &kiosk->window(), text);
    }

    void log_out() {
        log_out_at_strip(*kiosk);
        settle();
    }
};

TEST_F(LoginLockTest, KeysTypedDuringASessionNeverReachTheHiddenLogin) {
    log_in("cmartin", "secret");
    ASSERT_EQ(visible_screens(), QStringList{"Compteur_temps"});

    type_into_the_window("cmartin");
    // Even keys sent to the hidden fields themselves.
    QTest::keyClicks(login_field(), "intrus");
    QTest::keyClicks(password_field(), "secret");
    EXPECT_EQ(login_field()->text(), "");
    EXPECT_EQ(password_field()->text(), "");

    log_out();
    ASSERT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_EQ(login_field()->text(), "");
    EXPECT_EQ(password_field()->text(), "");
    EXPECT_EQ(kiosk->window().focusWidget(), login_field());
}

// Whatever a field holds when the login gives way (a session started from a
// filled login, a text set by any path), the login is put up again empty.
TEST_F(LoginLockTest, TheLoginIsPutUpWithEmptyFields) {
    log_in("cmartin", "secret");
    ASSERT_EQ(visible_screens(), QStringList{"Compteur_temps"});
    login_field()->setText("cmartin");
    password_field()->setText("secret");

    log_out();
    ASSERT_EQ(visible_screens(), QStringList{"Identification"});
    EXPECT_EQ(login_field()->text(), "");
    EXPECT_EQ(password_field()->text(), "");
}

} // namespace
