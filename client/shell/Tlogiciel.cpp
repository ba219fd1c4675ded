/*
 * Builds the client's main window: one frame with six panels stacked in a single grid cell, eight
 * timers, the tray menu and the login screen. The constructor order matters, because
 * order_power_buttons and connect_handlers use buttons that build_login_screen creates. Each timer
 * and button signal goes through run_guarded, so a std::exception from a handler becomes an error
 * message and stays inside the handler. set_window_mode picks one of four window shapes and sets
 * close_allowed. closeEvent honours that flag and then quits the application.
 */
#include "client/shell/Tlogiciel.h"

#include "client/shell/TrayIcon.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"
#include "platform/PowerSaving.h"
#include "platform/ScreenInfo.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

Tlogiciel *logiciel = nullptr;

namespace {

// FormKeyPress turns a key with this code into 0, and keyPressEvent then treats the press as
// consumed.
constexpr char ctrl_q = 17;

// Each panel paints its own window-coloured background. Since all of them share cell (0, 0), the
// one shown covers the others.
QFrame *make_panel(QWidget *parent, QGridLayout *stack, const char *name) {
    auto *panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Window);
    stack->addWidget(panel, 0, 0);
    return panel;
}

// Timers are created stopped with only their interval set; the start-up and screen routines start
// them.
QTimer *make_timer(QObject *parent, const char *name, int interval_ms) {
    auto *timer = new QTimer(parent);
    timer->setObjectName(name);
    timer->setInterval(interval_ms);
    return timer;
}

} // namespace

// The window ends on the waiting screen with only Timer7 running; every other screen is reached
// from there.
Tlogiciel::Tlogiciel(platform::Platform &platform, QWidget *parent)
    : QWidget(parent), state(platform), platform_(platform) {
    setObjectName("logiciel");
    build_window();
    build_waiting_screen();
    build_timers();
    build_tray_menu();
    build_login_screen();
    order_power_buttons();
    connect_handlers();
    show_waiting_screen();
}

Tlogiciel::~Tlogiciel() = default;

void Tlogiciel::build_window() {
    setWindowTitle("Kiolan");
    // This geometry lasts only until the first set_window_mode call, which the constructor makes
    // through show_waiting_screen.
    setGeometry(100, 0, 1261, 728);
    setFont(QFont("MS Sans Serif", 8));

    auto *outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Fond_principale = new QFrame(this);
    Fond_principale->setObjectName("Fond_principale");
    outer->addWidget(Fond_principale, 0, 0);

    // All six screens share one cell; only the visible one takes the space.
    auto *stack = new QGridLayout(Fond_principale);
    stack->setContentsMargins(0, 0, 0, 0);
    Identification = make_panel(Fond_principale, stack, "Identification");
    Renseignement = make_panel(Fond_principale, stack, "Renseignement");
    Compteur_temps = make_panel(Fond_principale, stack, "Compteur_temps");
    Inscription = make_panel(Fond_principale, stack, "Inscription");
    Parametrage = make_panel(Fond_principale, stack, "Parametrage");
    Fenetre_patiente = make_panel(Fond_principale, stack, "Fenetre_patiente");
    Renseignement->setFrameShape(QFrame::NoFrame);
}

void Tlogiciel::build_waiting_screen() {
    Label1 = new QLabel("Synchronisation avec la base de données", Fenetre_patiente);
    Label1->setObjectName("Label1");
    QFont big = Label1->font();
    big.setPixelSize(25);
    Label1->setFont(big);
    Label1->setForegroundRole(QPalette::WindowText);

    Label2 = new QLabel("Veuillez patientez ...", Fenetre_patiente);
    Label2->setObjectName("Label2");
    QFont medium = Label2->font();
    medium.setPixelSize(20);
    Label2->setFont(medium);

    ProgressBar1 = new QProgressBar(Fenetre_patiente);
    ProgressBar1->setObjectName("ProgressBar1");
    // The bar counts from 0 to 15, and lay_out_waiting_screen puts it back to 0 each time the
    // waiting window is shaped.
    ProgressBar1->setRange(0, 15);
    ProgressBar1->setTextVisible(false);
}

void Tlogiciel::build_timers() {
    Timer1 = make_timer(this, "Timer1", 1000);
    Timer2 = make_timer(this, "Timer2", 30000);
    Timer3 = make_timer(this, "Timer3", 5000);
    Timer4 = make_timer(this, "Timer4", 10000);
    Timer5 = make_timer(this, "Timer5", 1000);
    Timer6 = make_timer(this, "Timer6", 7000);
    Timer7 = make_timer(this, "Timer7", 1000);
    Timer_premier_plan_application = make_timer(this, "Timer_premier_plan_application", 1000);
    // The heartbeat runs from creation in the window's design; the waiting
    // screen switches it off at once.
    Timer3->start();
}

void Tlogiciel::build_tray_menu() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    Paramtres1 = PopupMenu1->addAction("Paramètres");
    Paramtres1->setObjectName("Paramtres1");
    Deconnexion1 = PopupMenu1->addAction("Déconnexion");
    Deconnexion1->setObjectName("Deconnexion1");
    TrayIcon1 = new QSystemTrayIcon(this);
    TrayIcon1->setObjectName("TrayIcon1");
    TrayIcon1->setContextMenu(PopupMenu1);
    // TrayIcon is given both the system tray icon and its menu.
    tray_icon = new TrayIcon(TrayIcon1, PopupMenu1, this);
}

void Tlogiciel::connect_handlers() {
    on_tick(Timer6, &Tlogiciel::Timer6Timer);
    on_tick(Timer7, &Tlogiciel::Timer7Timer);
    on_tick(Timer_premier_plan_application, &Tlogiciel::Timer_premier_plan_applicationTimer);
    on_tick(Timer3, &Tlogiciel::Timer3Timer);
    on_tick(Timer4, &Tlogiciel::Timer4Timer);
    on_click(Identification_bouton_quitter_logiciel, &Tlogiciel::Identification_bouton_quitter_logicielClick);
    on_click(Identification_bouton_arret_poste, &Tlogiciel::Identification_bouton_arret_posteClick);
    on_click(Identification_bouton_redemarrer_poste, &Tlogiciel::Identification_bouton_redemarrer_posteClick);
    on_click(Identification_bouton_fermer_session, &Tlogiciel::Identification_bouton_fermer_sessionClick);
}

// The member-function pointer is captured by value. Because the window is the connection's context
// object, Qt drops the connection when the window is destroyed.
void Tlogiciel::on_tick(QTimer *timer, void (Tlogiciel::*handler)()) {
    connect(timer, &QTimer::timeout, this,
            [this, handler] { run_guarded([this, handler] { (this->*handler)(); }); });
}

void Tlogiciel::on_click(QAbstractButton *button, void (Tlogiciel::*handler)()) {
    connect(button, &QAbstractButton::clicked, this,
            [this, handler] { run_guarded([this, handler] { (this->*handler)(); }); });
}

// Only std::exception and its subclasses are caught and shown; any other thrown value leaves the
// handler.
void Tlogiciel::run_guarded(const std::function<void()> &handler) {
    try {
        handler();
    } catch (const std::exception &error) {
        platform_.messages->show_error(QString::fromLocal8Bit(error.what()));
    }
}

// Mode 1 gives a frameless window; modes 2 to 4 give a title bar and a close button. Out-of-range
// modes change nothing.
void Tlogiciel::set_window_mode(int mode) {
    const QSize screen = platform_.screen->primary_size();
    const bool frameless = mode == 1;
    if (mode < 1 || mode > 4)
        return;
    const Qt::WindowFlags flags =
        frameless ? Qt::Window | Qt::FramelessWindowHint
                  : Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    // Changing the flags hides a visible widget in Qt, so the window is shown again. Skipping the
    // change when the flags already match avoids hiding and showing it again.
    if (windowFlags() != flags) {
        const bool visible = isVisible();
        setWindowFlags(flags);
        if (visible)
            show();
    }
    switch (mode) {
    case 1:
        move(0, 0);
        resize(screen);
        state.close_allowed = 0;
        break;
    // A 950 x 600 window centred horizontally at y 209; on a 1920-pixel-wide screen it goes to x
    // 485. This is the only mode that allows closing.
    case 2:
        resize(950, 600);
        move(screen.width() / 2 - width() / 2, 209);
        state.close_allowed = 1;
        break;
    // Mode 3 puts a 319 x 200 window against the top-right corner of the screen.
    case 3:
        move(screen.width() - 319, 0);
        resize(319, 200);
        state.close_allowed = 0;
        break;
    case 4:
        resize(900, 400);
        move(screen.width() / 2 - width() / 2, screen.height() / 2 - height() / 2);
        lay_out_waiting_screen();
        state.close_allowed = 0;
        break;
    }
}

// Centres the 700-pixel bar and both labels horizontally, then stacks them vertically. total is
// the bar's height plus both label heights plus 100. For example, in a 400-pixel-high window with
// labels 30 and 24 high, total is 194, Label1 goes to y 103, Label2 to 173 and the bar to 203.
void Tlogiciel::lay_out_waiting_screen() {
    ProgressBar1->setValue(0);
    ProgressBar1->setGeometry(width() / 2 - 700 / 2, ProgressBar1->y(), 700, 40);
    Label1->adjustSize();
    Label2->adjustSize();
    Label1->move(width() / 2 - Label1->width() / 2, Label1->y());
    Label2->move(width() / 2 - Label2->width() / 2, Label2->y());
    const int total = ProgressBar1->height() + Label1->height() + Label2->height() + 100;
    Label1->move(Label1->x(), height() / 2 - total / 2);
    Label2->move(Label2->x(), Label1->y() + 70);
    ProgressBar1->move(ProgressBar1->x(), Label2->y() + 30);
}

// Every timer stops, including the heartbeat build_timers started, and the update counters reset
// before Timer7 alone starts.
void Tlogiciel::show_waiting_screen() {
    set_window_mode(4);
    for (QTimer *timer :
         {Timer1, Timer_premier_plan_application, Timer2, Timer3, Timer4, Timer5, Timer6, Timer7})
        timer->stop();
    for (QFrame *panel : {Identification, Renseignement, Inscription, Compteur_temps, Parametrage})
        panel->hide();
    Fenetre_patiente->show();
    state.update_ticks = 0;
    state.update_available = 0;
    state.update_check_done = 0;
    Timer7->start();
}

void Tlogiciel::FormCloseQuery(bool &can_close) {
    can_close = state.close_allowed == 1;
}

void Tlogiciel::FormClose() {
    platform_.power->set_low_power_active(true);
    platform_.power->set_power_off_active(true);
}

// The key arrives by reference; setting it to 0 tells keyPressEvent to swallow the press.
void Tlogiciel::FormKeyPress(char &key) {
    if (key == ctrl_q)
        key = 0;
}

// A refused close ignores the event, so the window stays open. An accepted one turns power saving
// back on through FormClose and quits the application.
void Tlogiciel::closeEvent(QCloseEvent *event) {
    bool can_close = false;
    FormCloseQuery(can_close);
    if (!can_close) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    QApplication::quit();
}

void Tlogiciel::keyPressEvent(QKeyEvent *event) {
    const QString text = event->text();
    // Only single characters with codes from 1 to 255 go through FormKeyPress; any other key press
    // goes straight to QWidget.
    if (text.size() == 1 && text[0].unicode() > 0 && text[0].unicode() < 256) {
        char key = static_cast<char>(text[0].unicode());
        FormKeyPress(key);
        if (key == 0) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}
