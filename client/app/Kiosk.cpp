/*
 * Builds every part of the kiosk client, owns or parents them, and connects their signals. The
 * order of construction is needed. build_speech first swaps platform_.messages for a spoken
 * wrapper, so every later part reports through it, the window and database worker included. The
 * screens come before ModeKeeper, SessionTick before build_sessions, and every part before wire
 * and wire_accessibility connect them. Startup runs from show_waiting_screen through the update
 * check to StartUp, and closed sessions lead back to StartUp.
 */
#include "client/app/Kiosk.h"

#include "client/accessibility/Announcer.h"
#include "client/accessibility/LockChords.h"
#include "client/accessibility/LockView.h"
#include "client/accessibility/SpokenMessageBoxes.h"
#include "client/database/DatabaseWorker.h"
#include "client/database/StateEpoch.h"
#include "client/frame/KioskWindow.h"
#include "client/frame/ModeKeeper.h"
#include "client/frame/WaitingScreen.h"
#include "client/login/Login.h"
#include "client/login/LoginScreen.h"
#include "client/login/PowerActions.h"
#include "client/registration/Registration.h"
#include "client/registration/RegistrationScreen.h"
#include "client/sessions/ChargeKeeper.h"
#include "client/sessions/CounterStrip.h"
#include "client/sessions/EndChord.h"
#include "client/sessions/HandOver.h"
#include "client/sessions/ReservationPoll.h"
#include "client/sessions/SessionEnd.h"
#include "client/sessions/SessionKeeper.h"
#include "client/sessions/SessionQueries.h"
#include "client/sessions/SessionStart.h"
#include "client/sessions/SessionTick.h"
#include "client/sessions/StaffScreen.h"
#include "client/sessions/StripKeeper.h"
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
#include "client/workstation/VisitorCleanup.h"
#include "client/workstation/WorkstationState.h"
#include "platform/CommandWorker.h"
#include "platform/MessageBoxes.h"
#include "platform/Platform.h"
#include "platform/ScreenInfo.h"
#include "widgets/FocusRing.h"
#include "widgets/KeyboardUse.h"

Kiosk::Kiosk(platform::Platform &platform, QObject *parent) : QObject(parent), platform_(platform) {
    build_speech();
    // The error callback reads platform.messages when it runs, so errors go through the spoken
    // boxes while Kiosk lives.
    worker_ = new DatabaseWorker(
        database_settings(platform.settings),
        [&platform](const QString &error) { platform.messages->show_error(error); }, this);
    commands_ = new platform::CommandWorker(this);
    // Takes *platform.messages after build_speech, so the window's own boxes are spoken too.
    window_ = std::make_unique<KioskWindow>(*platform.screen, *platform.power, *platform.messages);
    state_ = std::make_unique<WorkstationState>();
    charges_ = std::make_unique<ChargeKeeper>();
    // One const SessionQueries shared by SessionTick, ReservationPoll, SessionStart and
    // WorkshopWatch.
    session_queries_ = std::make_shared<const SessionQueries>();
    epoch_ = std::make_unique<StateEpoch>();
    session_ = std::make_unique<SessionKeeper>();
    build_screens();
    // Needs the waiting screen made by build_screens.
    modes_ = new ModeKeeper(*window_, *waiting_screen_, this);

    heartbeat_ = new Heartbeat(*worker_, *platform.clock, state_->identity(), this);
    desktop_lock_ = new DesktopLock(platform, *commands_, *window_, this);
    // A client started again may find what a visitor's session left: cleared before the first login.
    visitor_cleanup_ = new VisitorCleanup({*desktop_lock_, *modes_, *epoch_},
                                          platform.settings.desktop_visitor_account.isEmpty(), this);
    tray_keeper_ = new TrayKeeper(*tray_icon_, this);
    database_retry_ = new DatabaseRetry(*worker_, *epoch_, this);
    update_check_ = new UpdateCheck(platform, *worker_, *epoch_, *commands_, *waiting_screen_, this);
    power_actions_ =
        new PowerActions(platform, *commands_, *window_, *modes_, *login_screen_, *desktop_lock_, this);
    hand_over_ = new HandOver(*platform.screen, *modes_, *tray_icon_, *staff_screen_, this);
    start_up_ = new StartUp({platform, *worker_, *window_, *modes_, *login_screen_, *setup_screen_, *state_,
                             *charges_, *epoch_, *visitor_cleanup_, *session_},
                            this);
    // Made before build_sessions, which hands it to SessionStart and SessionEnd.
    session_tick_ = new SessionTick({*worker_, *session_, *charges_, *state_, *counter_strip_, *window_,
                                     platform.settings, *platform.clock, *epoch_, session_queries_},
                                    this);
    reservation_poll_ = new ReservationPoll(*worker_, *platform.clock, state_->identity(), *epoch_, *charges_,
                                            session_queries_, this);
    // Session parts come after SessionTick, ReservationPoll and HandOver, which they take by
    // reference.
    build_sessions();
    // After build_sessions, since the duties include workshop_watch_.
    give_modes_their_parts();
    wire();
    wire_accessibility();
    // Last, because the update check's waiting_over starts StartUp through a connection made in
    // wire.
    show_waiting_screen();
}

Kiosk::~Kiosk() {
    // First, so that no answer of the database or of a command reaches a part being destroyed.
    delete worker_;
    delete commands_;
    // The keyboard and the other screens are given back before the window goes.
    delete screen_lock_;
    // spoken_messages_ is destroyed with Kiosk, so the platform gets its own boxes back and does
    // not keep a pointer to it.
    platform_.messages = shown_messages_;
}

void Kiosk::build_screens() {
    waiting_screen_ = new WaitingScreen;
    login_screen_ = new LoginScreen;
    survey_screen_ = new SurveyScreen;
    counter_strip_ = new CounterStrip;
    setup_screen_ = new SetupScreen;
    staff_screen_ = new StaffScreen;
    registration_screen_ = new RegistrationScreen;
    // Every screen, the waiting and staff screens included, is placed in the window; ModeKeeper
    // later learns each one's role.
    for (QWidget *screen :
         std::initializer_list<QWidget *>{login_screen_, survey_screen_, counter_strip_, registration_screen_,
                                          setup_screen_, waiting_screen_, staff_screen_})
        window_->add_screen(screen);
    login_screen_->set_power_chord(QKeySequence(platform_.settings.power_buttons_chord));
    build_look();
    tray_icon_ = new TrayIcon(window_.get());
    // Only the login, survey and registration screens are given to the screen lock.
    screen_lock_ = new ScreenLock(*window_, {login_screen_, survey_screen_, registration_screen_}, this);
    // StripKeeper and EndChord live as children of Kiosk; no pointer to them is kept.
    new StripKeeper(*window_, *counter_strip_, this);
    new EndChord(*window_, *counter_strip_, platform_.host_keyboard, this);
}

void Kiosk::build_look() {
    // The whole window, its small modes included, takes the contrast asked for.
    base_palette_ = window_->palette();
    window_->setPalette(platform_.look.palette(base_palette_));
    login_screen_->set_look(platform_.look);
    for (QWidget *screen : std::initializer_list<QWidget *>{
             login_screen_, survey_screen_, registration_screen_, setup_screen_, staff_screen_})
        widgets::prepare_for_keyboard(screen);
    // The strip never has the keyboard: no button of it takes Enter.
    widgets::name_for_screen_readers(counter_strip_);
    // A single focus ring for the window; apply_scale sets its thickness.
    focus_ring_ = new widgets::FocusRing(window_.get());
}

void Kiosk::apply_scale(WindowMode mode) {
    // The full-screen screens grow with the screen; the small windows keep their design size.
    const QSize screen = platform_.screen->primary_size();
    platform::ScreenLook look = platform_.look;
    look.contrast = lock_view_->contrast();
    const widgets::ScreenScale screen_scale =
        widgets::ScreenScale::for_screen(screen, platform_.settings.display_scale, look.text_factor());
    // Larger text enlarges the whole screen, so that every text keeps its room.
    const widgets::ScreenScale scale =
        mode == WindowMode::visitor_login
            ? widgets::ScreenScale(screen_scale.factor() * lock_view_->magnification(),
                                   screen_scale.text_factor())
            : widgets::ScreenScale();
    login_screen_->set_scale(scale);
    // The survey and registration screens are rescaled only in visitor_login; the login screen
    // takes the default scale in other modes.
    if (mode == WindowMode::visitor_login) {
        survey_screen_->set_scale(scale, screen);
        registration_screen_->set_scale(scale, screen);
    }
    // The focus ring follows the same scale as the lock screens.
    focus_ring_->set_thickness(scale(focus_ring_thickness));
}

void Kiosk::build_sessions() {
    session_start_ = new SessionStart({*worker_, *platform_.clock, *window_, *modes_, *survey_screen_,
                                       *counter_strip_, *desktop_lock_, *session_tick_, *state_, *session_,
                                       *charges_, *epoch_, session_queries_},
                                      this);
    session_end_ = new SessionEnd(session_->session(), *session_tick_, *charges_, *hand_over_, this);
    login_ = new Login({platform_, *worker_, *window_, *modes_, *login_screen_, *state_, *session_,
                        *session_start_, *desktop_lock_, *hand_over_, *reservation_poll_, *epoch_},
                       this);
    workshop_watch_ = new WorkshopWatch({*worker_, *window_, *desktop_lock_, *hand_over_, *session_end_,
                                         *session_, *epoch_, session_queries_},
                                        this);
    registration_ = new Registration(
        {platform_, *worker_, *window_, *modes_, *login_screen_, *registration_screen_, *state_, *epoch_},
        this);
    setup_ = new Setup({platform_, *worker_, *window_, *modes_, *setup_screen_, *state_, session_->session(),
                        *hand_over_, *charges_, *epoch_},
                       this);
}

void Kiosk::give_modes_their_parts() {
    const std::initializer_list<std::pair<ModeScreen, QWidget *>> screens{
        {ModeScreen::login, login_screen_},
        {ModeScreen::survey, survey_screen_},
        {ModeScreen::registration, registration_screen_},
        {ModeScreen::setup, setup_screen_},
        {ModeScreen::counter_strip, counter_strip_},
        {ModeScreen::staff, staff_screen_}};
    // Each screen is registered under its ModeScreen role; the waiting screen is not, having gone
    // to ModeKeeper's constructor.
    for (const auto &[role, screen] : screens)
        modes_->add_screen(role, *screen);
    // The duties are handed over by role, like the screens above.
    const std::initializer_list<std::pair<DutyRole, Duty *>> duties{
        {DutyRole::heartbeat, heartbeat_},
        {DutyRole::desktop_lock, desktop_lock_},
        {DutyRole::visitor_cleanup, visitor_cleanup_},
        {DutyRole::reservation_poll, reservation_poll_},
        {DutyRole::session_tick, session_tick_},
        {DutyRole::workshop_watch, workshop_watch_},
        {DutyRole::tray_keeper, tray_keeper_},
        {DutyRole::database_retry, database_retry_}};
    for (const auto &[role, duty] : duties)
        modes_->add_duty(role, *duty);
}

void Kiosk::wire() {
    connect(window_.get(), &KioskWindow::window_mode_set, this, [this](WindowMode mode) {
        // Every mode change rescales first; the waiting screen also lays itself out to the
        // window's new size.
        apply_scale(mode);
        if (mode == WindowMode::waiting)
            waiting_screen_->lay_out(window_->size());
    });
    // Two ways into the startup sequence: the update check ending, or DatabaseRetry reporting that
    // the database answers.
    connect(update_check_, &UpdateCheck::waiting_over, start_up_, &StartUp::start_up_sequence);
    connect(database_retry_, &DatabaseRetry::database_answers, start_up_, &StartUp::start_up_sequence);
    // The visitor's log-out ends the session; tray and staff-screen requests go through
    // log_out_staff instead.
    connect(counter_strip_, &CounterStrip::log_out_requested, session_end_, &SessionEnd::end_session);
    connect(tray_icon_, &TrayIcon::log_out_requested, session_end_, &SessionEnd::log_out_staff);
    connect(staff_screen_, &StaffScreen::log_out_requested, session_end_, &SessionEnd::log_out_staff);
    // A closed session leads back into startup.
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
        // Runs at most once per Kiosk, on the first finished startup during which the poll runs;
        // tick checks for a reservation at once.
        if (!first_login_polled_ && reservation_poll_->is_running()) {
            first_login_polled_ = true;
            reservation_poll_->tick();
        }
    });
    connect(reservation_poll_, &ReservationPoll::workshop_found, workshop_watch_,
            &WorkshopWatch::start_workshop);
    // The visitor's programs may still run under the login: it does not stay up.
    connect(desktop_lock_, &DesktopLock::visitor_stop_failed, start_up_, &StartUp::take_login_down);
}

void Kiosk::show_waiting_screen() {
    // Enters the starting mode, then begins the update check whose waiting_over, connected in
    // wire, starts StartUp.
    modes_->enter(Mode::starting);
    update_check_->begin();
}

// Speech, the lock's chords and the visitor's view.

void Kiosk::build_speech() {
    // The Announcer takes speech on or off, rate and volume from the settings; platform_.speech
    // may be null.
    announcer_ = new Announcer(platform_.speech, platform_.settings, this);
    lock_view_ = std::make_unique<LockView>(platform_.look.contrast);
    // Every part that shows a message box takes it from the platform, the window too.
    shown_messages_ = platform_.messages;
    spoken_messages_ = std::make_unique<SpokenMessageBoxes>(*shown_messages_, *announcer_);
    // From here on platform_.messages is the spoken wrapper; the destructor puts shown_messages_
    // back.
    platform_.messages = spoken_messages_.get();
}

void Kiosk::wire_accessibility() {
    lock_chords_ = new LockChords(this);
    connect(lock_chords_, &LockChords::speech_toggled, announcer_, &Announcer::toggle_speech);
    // Answered only while the login screen is visible; elsewhere the chord does nothing.
    connect(lock_chords_, &LockChords::space_message_asked, this, [this] {
        if (login_screen_->isVisible())
            announcer_->read_on_request(login_screen_->space_message());
    });
    connect(lock_chords_, &LockChords::larger_text_asked, this, [this] {
        // Only the lock's screens grow: elsewhere (the counter strip, the
        // staff's windows) nothing changes, and nothing says it does.
        if (window_->window_mode() != WindowMode::visitor_login)
            return;
        lock_view_->next_size();
        show_lock_view();
        announcer_->announce(lock_view_->size_text());
    });
    // Contrast changes in any mode: show_lock_view repaints the whole window but rescales only on
    // the lock.
    connect(lock_chords_, &LockChords::contrast_toggled, this, [this] {
        lock_view_->toggle_contrast();
        show_lock_view();
        announcer_->announce(lock_view_->contrast_text());
    });
    connect(window_.get(), &KioskWindow::window_mode_set, this, [this](WindowMode mode) {
        // Each entry to the visitor login plays the tone telling speech is available, whether
        // speech is on or not.
        if (mode == WindowMode::visitor_login)
            announcer_->lock_shown();
    });
    // A new login starts from the espace's settings, whatever the last visitor chose.
    connect(start_up_, &StartUp::finished, this, [this] {
        // Connected after wire's handler on the same signal, so Qt runs the first-login poll
        // before these resets.
        announcer_->start_again();
        lock_view_->start_again();
        show_lock_view();
    });
    connect(session_tick_, &SessionTick::end_warned, this,
            [this] { announcer_->warn(counter_strip_->end_notice()); });
    // Read as a message, so focus moving to the question's buttons does not cut it off.
    connect(counter_strip_, &CounterStrip::question_asked, announcer_, &Announcer::read_message);
    connect(session_end_, &SessionEnd::session_closed, this,
            [this] { announcer_->announce("La session est terminée"); });
}

void Kiosk::show_lock_view() {
    platform::ScreenLook look = platform_.look;
    look.contrast = lock_view_->contrast();
    // Repainted from base_palette_ each time, so toggling back and forth never compounds.
    window_->setPalette(look.palette(base_palette_));
    if (window_->window_mode() != WindowMode::visitor_login)
        return;
    // Outside the visitor login only the palette changes; there the scale and layout follow the
    // new size and contrast.
    apply_scale(WindowMode::visitor_login);
    login_screen_->lay_out_again();
}
