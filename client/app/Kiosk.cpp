#include "client/app/Kiosk.h"

#include "client/database/DatabaseWorker.h"
#include "client/database/StateEpoch.h"
#include "client/frame/KioskWindow.h"
#include "client/frame/WaitingScreen.h"
#include "client/login/Login.h"
#include "client/login/LoginScreen.h"
#include "client/login/PowerActions.h"
#include "client/registration/Registration.h"
#include "client/registration/RegistrationScreen.h"
#include "client/sessions/ChargeKeeper.h"
#include "client/sessions/CounterStrip.h"
#include "client/sessions/HandOver.h"
#include "client/sessions/ReservationPoll.h"
#include "client/sessions/Session.h"
#include "client/sessions/SessionEnd.h"
#include "client/sessions/SessionQueries.h"
#include "client/sessions/SessionStart.h"
#include "client/sessions/SessionTick.h"
#include "client/sessions/StaffScreen.h"
#include "client/sessions/SurveyScreen.h"
#include "client/sessions/WorkshopWatch.h"
#include "client/setup/Setup.h"
#include "client/setup/SetupScreen.h"
#include "client/startup/DatabaseRetry.h"
#include "client/startup/StartUp.h"
#include "client/update/UpdateCheck.h"
#include "client/workstation/DesktopLock.h"
#include "client/workstation/Heartbeat.h"
#include "client/workstation/ScreenLock.h"
#include "client/workstation/TrayIcon.h"
#include "client/workstation/TrayKeeper.h"
#include "client/workstation/WorkstationState.h"
#include "platform/CommandWorker.h"
#include "platform/FocusRing.h"
#include "platform/KeyboardUse.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"
#include "platform/ScreenInfo.h"

Kiosk::Kiosk(platform::Platform &platform, QObject *parent) : QObject(parent), platform_(platform) {
    worker_ = std::make_unique<DatabaseWorker>(
        database_settings(platform.settings),
        [&platform](const QString &error) { platform.messages->show_error(error); });
    commands_ = std::make_unique<platform::CommandWorker>();
    window_ = std::make_unique<KioskWindow>(*platform.screen, *platform.power, *platform.messages);
    state_ = std::make_unique<WorkstationState>();
    charges_ = std::make_unique<ChargeKeeper>();
    session_queries_ = std::make_shared<const SessionQueries>();
    epoch_ = std::make_unique<StateEpoch>();
    session_ = std::make_unique<Session>();
    build_screens();

    heartbeat_ = new Heartbeat(*worker_, *platform.clock, state_->identity, this);
    desktop_lock_ = new DesktopLock(platform, *commands_, *window_, this);
    tray_keeper_ = new TrayKeeper(*tray_icon_, this);
    database_retry_ = new DatabaseRetry(*worker_, this);
    update_check_ = new UpdateCheck(platform, *worker_, *commands_, *waiting_screen_, this);
    power_actions_ = new PowerActions(platform, *commands_, *window_, *login_screen_, *desktop_lock_, this);
    hand_over_ = new HandOver(*platform.screen, *window_, *tray_icon_, *tray_keeper_, *staff_screen_, this);
    start_up_ =
        new StartUp({platform, *worker_, *window_, *login_screen_, *waiting_screen_, *setup_screen_, *state_,
                     *charges_, *epoch_, *heartbeat_, *desktop_lock_, *database_retry_, *session_},
                    this);
    session_tick_ = new SessionTick({*worker_, *session_, *state_, *counter_strip_, *window_,
                                     platform.settings, *epoch_, session_queries_},
                                    this);
    reservation_poll_ = new ReservationPoll(*worker_, *platform.clock, state_->identity, *epoch_, *charges_,
                                            session_queries_, this);
    start_up_->stop_at_start_up(tray_keeper_);
    start_up_->stop_at_start_up(session_tick_);
    start_up_->start_on_visitor_login(reservation_poll_);
    power_actions_->stop_on_quit(reservation_poll_);
    build_sessions();
    wire();
    show_waiting_screen();
}

Kiosk::~Kiosk() {
    // First, so that no answer of the database or of a command reaches a part being destroyed.
    worker_.reset();
    commands_.reset();
    // The keyboard and the other screens are given back before the window goes.
    delete screen_lock_;
}

void Kiosk::build_screens() {
    waiting_screen_ = new WaitingScreen;
    login_screen_ = new LoginScreen;
    survey_screen_ = new SurveyScreen;
    counter_strip_ = new CounterStrip;
    setup_screen_ = new SetupScreen;
    staff_screen_ = new StaffScreen;
    registration_screen_ = new RegistrationScreen;
    for (QWidget *screen :
         std::initializer_list<QWidget *>{login_screen_, survey_screen_, counter_strip_, registration_screen_,
                                          setup_screen_, waiting_screen_, staff_screen_})
        window_->add_screen(screen);
    login_screen_->set_power_chord(QKeySequence(platform_.settings.power_buttons_chord));
    build_look();
    tray_icon_ = new TrayIcon(window_.get());
    screen_lock_ = new ScreenLock(*window_, {login_screen_, survey_screen_, registration_screen_}, this);
}

void Kiosk::build_look() {
    // The whole window, its small modes included, takes the contrast asked for.
    if (platform_.look.high_contrast())
        window_->setPalette(platform_.look.palette(window_->palette()));
    login_screen_->set_look(platform_.look);
    for (QWidget *screen :
         std::initializer_list<QWidget *>{login_screen_, survey_screen_, registration_screen_, setup_screen_,
                                          counter_strip_, staff_screen_})
        platform::prepare_for_keyboard(screen);
    focus_ring_ = new platform::FocusRing(window_.get());
}

void Kiosk::apply_scale(WindowMode mode) {
    // The full-screen screens grow with the screen; the small windows keep their design size.
    const QSize screen = platform_.screen->primary_size();
    const platform::ScreenScale scale =
        mode == WindowMode::visitor_login
            ? platform::ScreenScale::for_screen(screen, platform_.settings.display_scale,
                                                platform_.look.text_factor())
            : platform::ScreenScale();
    login_screen_->set_scale(scale);
    if (mode == WindowMode::visitor_login) {
        survey_screen_->set_scale(scale, screen);
        registration_screen_->set_scale(scale, screen);
    }
    focus_ring_->set_thickness(scale(focus_ring_thickness));
}

void Kiosk::build_sessions() {
    session_start_ = new SessionStart({*worker_, *platform_.clock, *window_, *survey_screen_, *counter_strip_,
                                       *desktop_lock_, *session_tick_, *state_, *session_, *reservation_poll_,
                                       session_queries_},
                                      this);
    session_end_ = new SessionEnd(*session_, *session_tick_, *charges_, *hand_over_, this);
    login_ = new Login({platform_, *worker_, *window_, *login_screen_, *state_, *session_, *session_start_,
                        *desktop_lock_, *hand_over_, *reservation_poll_, *epoch_},
                       this);
    workshop_watch_ = new WorkshopWatch(
        {*worker_, *window_, *desktop_lock_, *hand_over_, *session_end_, *session_, session_queries_}, this);
    start_up_->stop_at_start_up(workshop_watch_);
    registration_ = new Registration(
        {platform_, *worker_, *window_, *login_screen_, *registration_screen_, *state_}, this);
    setup_ = new Setup(
        {platform_, *worker_, *window_, *setup_screen_, *state_, *session_, *hand_over_, *charges_, *epoch_},
        this);
}

void Kiosk::wire() {
    connect(window_.get(), &KioskWindow::window_mode_set, this, [this](WindowMode mode) {
        apply_scale(mode);
        if (mode == WindowMode::waiting)
            waiting_screen_->lay_out(window_->size());
    });
    connect(update_check_, &UpdateCheck::waiting_over, start_up_, &StartUp::start_up_sequence);
    connect(database_retry_, &DatabaseRetry::database_answers, start_up_, &StartUp::start_up_sequence);
    connect(counter_strip_, &CounterStrip::log_out_requested, session_end_, &SessionEnd::end_session);
    connect(tray_icon_, &TrayIcon::log_out_requested, session_end_, &SessionEnd::log_out_staff);
    connect(staff_screen_, &StaffScreen::log_out_requested, session_end_, &SessionEnd::log_out_staff);
    connect(session_end_, &SessionEnd::session_closed, start_up_, &StartUp::end_session_then_start_up);
    connect(start_up_, &StartUp::setup_screen_opened, setup_, &Setup::fill_setup_screen);
    connect(login_, &Login::setup_requested, setup_, &Setup::open_after_staff_login);
    connect(login_, &Login::staff_only_login_left, start_up_, &StartUp::leave_staff_only_login);
    connect(survey_screen_, &SurveyScreen::returned, login_, &Login::show_login_again);
    connect(session_start_, &SessionStart::account_in_use, login_, &Login::refuse_account_in_use);
    connect(setup_, &Setup::start_up_requested, start_up_, &StartUp::start_up_sequence);
    connect(setup_, &Setup::reopening_setup_screen, start_up_, &StartUp::reopen_setup_screen);
    connect(tray_icon_, &TrayIcon::settings_requested, setup_, &Setup::open_settings);
    connect(staff_screen_, &StaffScreen::settings_requested, setup_, &Setup::open_settings);
    connect(reservation_poll_, &ReservationPoll::reservation_found, session_start_,
            &SessionStart::start_reserved_session);
    // A client started again during a session (after a crash, say) takes the
    // session back at once, before anyone can log in over it.
    connect(start_up_, &StartUp::finished, this, [this] {
        if (!first_login_polled_ && reservation_poll_->is_running()) {
            first_login_polled_ = true;
            reservation_poll_->tick();
        }
    });
    connect(reservation_poll_, &ReservationPoll::workshop_found, this, [this](std::uint32_t id_atelier) {
        reservation_poll_->stop();
        workshop_watch_->start_workshop(id_atelier);
    });
}

const WorkstationIdentity &Kiosk::identity() const {
    return state_->identity;
}

void Kiosk::show_waiting_screen() {
    window_->set_window_mode(WindowMode::waiting);
    for (Duty *duty :
         std::initializer_list<Duty *>{heartbeat_, desktop_lock_, tray_keeper_, database_retry_,
                                       update_check_, session_tick_, reservation_poll_, workshop_watch_})
        duty->stop();
    window_->show_screen(waiting_screen_);
    update_check_->begin();
}
