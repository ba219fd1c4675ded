#pragma once

#include "platform/ScreenLook.h"
#include "widgets/ScreenScale.h"

#include <QPixmap>
#include <QSize>
#include <QString>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The controls of the login screen that its layout sizes and places.
struct LoginControls {
    QWidget *screen = nullptr;
    QLabel *welcome = nullptr;
    QLabel *espace_name = nullptr;
    QLabel *staff_prompt = nullptr;
    QLabel *workstation_name = nullptr;
    QGroupBox *login_box = nullptr;
    QLineEdit *login_edit = nullptr;
    QLineEdit *password_edit = nullptr;
    QPushButton *connect_button = nullptr;
    QPushButton *registration_button = nullptr;
    QPlainTextEdit *message_memo = nullptr;
    // Quit, power off, reboot, log off: from top to bottom.
    std::array<QPushButton *, 4> power_buttons{};
    QLabel *logo = nullptr;
};

// The login screen's look and geometry: fonts and sizes at a scale, the two
// layouts (the staff-only window and the visitor's full screen), the names cut
// to their places, the espace's logo and its background painted under the
// visitor login.
class LoginLayout {
public:
    // The controls stay the screen's; they must outlive the layout.
    explicit LoginLayout(const LoginControls &controls);

    // Fonts and control sizes at this scale; the next layout places them.
    void set_scale(const widgets::ScreenScale &scale);
    // The espace's logo and background, on the visitor login only.
    void set_look(const platform::ScreenLook &look);

    // The names shown, each cut with an ellipsis to what its place can show.
    void set_workstation_name(const QString &nom_poste);
    void set_espace_name(const QString &nom_espace);
    QString workstation_name() const { return workstation_name_; }
    QString espace_name() const { return espace_name_; }

    // The 950 x 600 window of the staff-only screens.
    void lay_out_for_staff(int window_height);
    // The visitor's full screen.
    void lay_out_for_visitors(QSize screen, int window_height);
    // The visitor login laid out again as last shown, at the scale set since.
    void lay_out_again();

    // The espace's background under the visitor login, covering the screen.
    void paint_background(QPainter &painter);

private:
    // The names cut to what their places on the screen can show.
    void show_names(int espace_width, int workstation_width);
    void set_fonts(const widgets::ScreenScale &scale);
    void set_sizes(const widgets::ScreenScale &scale);
    void lay_out_login_box(const widgets::ScreenScale &scale);
    // The memo left of the login box, narrowed where the screen is too narrow for it.
    void place_memo(QSize screen);
    // The workstation's name right of the centre, kept within the screen.
    void place_workstation_name(QSize screen);
    // The logo in the room between the espace's name and the login box.
    void place_logo();
    // A background of the espace's makes the texts on it need a plain ground.
    void set_plain_ground_under_texts(bool plain);

    const LoginControls &c_;
    QString workstation_name_;
    QString espace_name_;
    int espace_width_ = 900;
    int workstation_width_ = 700;
    QPixmap background_; // the espace's image, cut to the screen
    widgets::ScreenScale scale_;
    platform::ScreenLook look_;
    bool visitor_layout_ = false;
    QSize visitor_screen_;
    int visitor_window_height_ = 0;
};
