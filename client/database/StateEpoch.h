#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

// The one test of whether an answer of background work still applies: a token
// taken when the work is asked for is still current when its answer comes back
// only if the state it was asked for has not changed meanwhile. The state
// changes, and the token moves on, at every start-up, session end and fill of
// the set-up screen, and when work takes the workstation (a session, a
// workshop). Work that would take the workstation claims it on the worker,
// before it writes anything, so that of two pieces asked at the same time
// (a login and a pick-up) only the first to run goes on. Copies share one counter.
class StateEpoch {
public:
    using Token = std::uint64_t;

    Token token() const { return value_->load(); }
    bool is_current(Token token) const { return value_->load() == token; }
    // The state changed on the window's thread: every answer asked for before
    // is dropped. The token of the new state.
    Token advance() { return value_->fetch_add(1) + 1; }
    // Takes the workstation for work asked for at token: the token its answer
    // must still find, or none when something took it since.
    std::optional<Token> claim(Token token) const;

private:
    std::shared_ptr<std::atomic<Token>> value_ = std::make_shared<std::atomic<Token>>(0);
};
