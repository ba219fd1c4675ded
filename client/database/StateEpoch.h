#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

// Who has the workstation, as the answers of background work see it: a token
// taken when work is asked for is still current when its answer comes back
// only if nothing took the workstation meanwhile (a session, a workshop, a
// start-up). Work that would take the workstation claims it on the worker,
// before it writes anything, so that of two pieces asked at the same time
// (a login and a pick-up) only the first to run goes on. Copies share one counter.
class StateEpoch {
public:
    using Token = std::uint64_t;

    Token token() const { return value_->load(); }
    bool is_current(Token token) const { return value_->load() == token; }
    // The state changed on the window's thread: every answer asked for before is dropped.
    void advance() { value_->fetch_add(1); }
    // Takes the workstation for work asked for at token: the token its answer
    // must still find, or none when something took it since.
    std::optional<Token> claim(Token token) const;

private:
    std::shared_ptr<std::atomic<Token>> value_ = std::make_shared<std::atomic<Token>>(0);
};
