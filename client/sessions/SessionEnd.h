#pragma once

#include <QObject>

#include <cstdint>

class HandOver;
class SessionTick;
class StartUp;
struct Session;

// The minutes charged for a visitor session of that many seconds: every minute
// begun counts, plus one, except that a whole number of hours is charged as it is.
std::uint32_t charged_minutes(std::uint32_t elapsed_seconds);

// The end of a session, by the visitor's "Deconnexion", the staff's tray menu,
// the session's tick or the end of a workshop: its charge and final status are
// written into its reservation row, and the workstation goes back through the
// start-up sequence. The close is kept in the charge journal first, so that a
// database out of reach loses no charge: it is written when the database answers.
class SessionEnd : public QObject {
    Q_OBJECT

public:
    SessionEnd(Session &session, SessionTick &session_tick, StartUp &start_up, HandOver &hand_over,
               QObject *parent = nullptr);

    void end_session();
    // The tray menu's (or the small window's) "Déconnexion" of a staff session.
    void log_out_staff();

private:
    Session &session_;
    SessionTick &session_tick_;
    StartUp &start_up_;
    HandOver &hand_over_;
};
