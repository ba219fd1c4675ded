#include "client/sessions/ReservationPoll.h"

#include "client/database/DatabaseWorker.h"
#include "client/sessions/ChargeKeeper.h"
#include "client/workstation/WorkstationIdentity.h"
#include "platform/Clock.h"

#include <algorithm>

namespace {

struct Findings {
    std::optional<OpenReservation> reservation;
    std::optional<std::uint32_t> workshop;
    std::optional<StateEpoch::Token> claimed;
};

// The time since the row's start as the workstation's clock counts it,
// bounded by the database server's clock (which the web application shares):
// a workstation whose clock runs ahead, or was set ahead after a restart,
// charges no more than the time the session ran. false when the server's
// clock could not be read: the row waits for the next poll.
bool bound_by_server_clock(Database &db, const SessionQueries &queries, OpenReservation &reservation) {
    const std::optional<std::uint32_t> by_server = queries.server_elapsed_seconds(db, reservation.id_resa);
    if (!by_server)
        return false;
    reservation.elapsed_seconds = std::min(reservation.elapsed_seconds, *by_server);
    return true;
}

} // namespace

ReservationPoll::ReservationPoll(DatabaseWorker &worker, const platform::Clock &clock,
                                 const WorkstationIdentity &identity, StateEpoch &epoch,
                                 const ChargeKeeper &charges, SharedSessionQueries queries, QObject *parent)
    : Duty("Timer2", 30000, parent), worker_(worker), clock_(clock), identity_(identity), epoch_(epoch),
      charges_(charges), queries_(std::move(queries)) {}

void ReservationPoll::tick() {
    if (pending_)
        return;
    pending_ = true;
    const StateEpoch::Token token = epoch_.token();
    worker_.run(
        this,
        [queries = queries_, id_computer = identity_.id_computer, nom_espace = identity_.nom_espace,
         now = clock_.now(), &epoch = epoch_, held = charges_.held(), token](Database &db) {
            Findings found;
            // A row of this workstation known by its key only may be open
            // under any id: nothing is picked up until it is settled.
            if (held.keyed_rows_pending())
                return found;
            // One connection for the whole look-up, every read of it causal.
            const ScopedConnection connection(db);
            if (db.read_causally()) {
                // A row that could not be looked up waits for the next poll.
                const LookUp<OpenReservation> open =
                    queries->find_open_reservation(db, id_computer, nom_espace, now);
                if (open.is_found() && !held.names(open.value().id_resa)) {
                    OpenReservation reservation = open.value();
                    if (bound_by_server_clock(db, *queries, reservation))
                        found.reservation = reservation;
                }
            }
            found.workshop = queries->find_running_workshop(db, id_computer, now);
            if (found.reservation || found.workshop)
                found.claimed = epoch.claim(token, StateEpoch::Claimant::pick_up);
            // A staff account's row is no visitor's session: closed unused, and
            // only under the claim, so never the row of a staff login of this
            // client whose answer is still on its way.
            if (found.claimed && found.reservation && found.reservation->staff_row) {
                queries->close_staff_row(db, found.reservation->id_resa);
                found.reservation.reset();
            }
            return found;
        },
        [this, token](const Outcome<Findings> &found) {
            pending_ = false;
            if (!found.ok()) {
                epoch_.release(token, StateEpoch::Claimant::pick_up);
                return;
            }
            // A login has taken the workstation first.
            if (!found->claimed || !epoch_.is_current(*found->claimed))
                return;
            epoch_.settle(*found->claimed);
            // Stopped meanwhile: what was found waits for the next poll.
            if (!is_running())
                return;
            if (found->reservation)
                emit reservation_found(*found->reservation);
            if (found->workshop)
                emit workshop_found(*found->workshop);
        });
}
