#pragma once

#include <QObject>

#include <cstdint>

class ChargeKeeper;
class HandOver;
class SessionTick;
class Session;

// The end of a session, by the visitor's "Deconnexion", the staff's tray menu,
// the session's tick or the end of a workshop: its charge and final status are
// written into its reservation row, and the workstation goes back through the
// start-up sequence. The close is kept in the charge journal first, so that a
// database out of reach loses no charge: the start-up that follows writes it,
// or a later one when the database answers again.
class SessionEnd : public QObject {
    Q_OBJECT

public:
    SessionEnd(const Session &session, SessionTick &session_tick, ChargeKeeper &charges, HandOver &hand_over,
               QObject *parent = nullptr);

    void end_session();
    // The tray menu's (or the small window's) "Déconnexion" of a staff session.
    void log_out_staff();

signals:
    // The session's close is kept: the workstation is to go back to its login.
    void session_closed();

private:
    const Session &session_;
    SessionTick &session_tick_;
    ChargeKeeper &charges_;
    HandOver &hand_over_;
};
