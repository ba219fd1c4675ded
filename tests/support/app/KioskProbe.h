#pragma once

#include "client/app/Kiosk.h"
#include "client/database/StateEpoch.h"
#include "client/frame/KioskWindow.h"
#include "client/sessions/CounterStrip.h"
#include "client/sessions/SessionKeeper.h"
#include "client/workstation/WorkstationState.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include <stdexcept>
#include <string>

// A part of the client as a test looks at it: the duties, the workers and the
// client's logic are the Kiosk's children, the screens and the tray icon the
// window's, each the only one of its type. A missing one ends the test.
template <typename T> T &part_of(Kiosk &kiosk) {
    T *part = kiosk.findChild<T *>();
    if (!part)
        part = kiosk.window().findChild<T *>();
    if (!part)
        throw std::runtime_error(std::string("no part of the client of type ") +
                                 T::staticMetaObject.className());
    return *part;
}

// The state the client's parts share, which are no objects to find: the
// session, the workstation's state and the state token.
struct KioskProbe {
    static const Session &session(const Kiosk &kiosk) { return kiosk.session_->session(); }
    static const WorkstationState &state(const Kiosk &kiosk) { return *kiosk.state_; }
    static const StateEpoch &epoch(const Kiosk &kiosk) { return *kiosk.epoch_; }
};

inline const Session &session_of(const Kiosk &kiosk) {
    return KioskProbe::session(kiosk);
}
inline const WorkstationState &state_of(const Kiosk &kiosk) {
    return KioskProbe::state(kiosk);
}
inline const StateEpoch &epoch_of(const Kiosk &kiosk) {
    return KioskProbe::epoch(kiosk);
}

// The visitor's "Deconnexion" on the counter strip, and "Oui" to its question
// (the one up now: a question answered before may not be deleted yet).
inline void log_out_at_strip(Kiosk &kiosk) {
    QTest::mouseClick(kiosk.window().findChild<QAbstractButton *>("Compteur_Bouton_deconnexion"),
                      Qt::LeftButton);
    if (QMessageBox *question = part_of<CounterStrip>(kiosk).question())
        if (auto *yes = question->findChild<QAbstractButton *>("Compteur_question_oui"))
            QTest::mouseClick(yes, Qt::LeftButton);
}
