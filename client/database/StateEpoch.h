#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

// The one test of whether an answer of background work still applies: a token
// taken when the work is asked for is still current when its answer comes back
// only if the state it was asked for has not changed meanwhile. The state
// changes, and the token moves on, at every start-up, session end and fill of
// the set-up screen, and when work takes the workstation.
//
// Work that would take the workstation (a login, a pick-up) claims it on the
// worker, before it writes anything. Of two pieces asked at the same state
// only the first to run gets the claim, and a piece asked while a claim is
// held, its answer not yet applied, gets none: the work that found the
// workstation first keeps it. The claimant settles its claim once its answer
// is applied, or has failed; the state then moves on.
//
// There is one for the client, shared by reference: the worker claims on the
// very object that the window's thread advances, which is why it is not
// copied.
class StateEpoch {
public:
    using Token = std::uint64_t;
    enum class Claimant : Token { login = 1, pick_up = 2 };

    StateEpoch() = default;
    StateEpoch(const StateEpoch &) = delete;
    StateEpoch &operator=(const StateEpoch &) = delete;

    Token token() const { return value_.load(); }
    bool is_current(Token token) const { return value_.load() == token; }
    // Whether work holds a claim whose answer is not applied yet.
    bool is_claimed() const { return value_.load() % claim_span != 0; }
    // The state changed on the window's thread: every answer asked for before
    // is dropped, and any claim with it. The token of the new state.
    Token advance();
    // Takes the workstation for work asked for at token: the token its answer
    // must still find, or none when the state changed or is claimed.
    std::optional<Token> claim(Token token, Claimant who);
    // The claimant is done with its claim (its answer applied, or its work
    // failed): the state moves on. Nothing when the claim is not held.
    void settle(Token claimed);
    // Settles the claim of work asked for at token, if it holds one: for
    // work that failed before it could say whether it claimed.
    void release(Token token, Claimant who);

private:
    // A state is a multiple of claim_span; a claimed state adds the claimant.
    static constexpr Token claim_span = 4;
    static Token next_state(Token value) { return (value / claim_span + 1) * claim_span; }

    std::atomic<Token> value_{0};
};
