#include "client/sessions/ReservationPoll.h"

#include "client/database/DatabaseWorker.h"
#include "client/shell/WorkstationIdentity.h"
#include "platform/Clock.h"

namespace {

struct Findings {
    std::optional<OpenReservation> reservation;
    std::optional<std::uint32_t> workshop;
};

} // namespace

ReservationPoll::ReservationPoll(DatabaseWorker &worker, const platform::Clock &clock,
                                 const WorkstationIdentity &identity, QObject *parent)
    : Duty("Timer2", 30000, parent), worker_(worker), clock_(clock), identity_(identity) {}

void ReservationPoll::tick() {
    if (pending_)
        return;
    pending_ = true;
    worker_.run(
        this,
        [id_computer = identity_.id_computer, nom_espace = identity_.nom_espace,
         now = clock_.now()](Database &db) {
            Findings found;
            found.reservation = find_open_reservation(db, id_computer, nom_espace, now);
            found.workshop = find_running_workshop(db, id_computer, now);
            return found;
        },
        [this](const Outcome<Findings> &found) {
            pending_ = false;
            // Stopped meanwhile: a login or a start-up has taken the workstation.
            if (!is_running() || !found.ok())
                return;
            if (found->reservation)
                emit reservation_found(*found->reservation);
            if (found->workshop)
                emit workshop_found(*found->workshop);
        });
}
