/*
 * Keeps the state in one atomic counter: states are multiples of claim_span, a claimed state adds
 * the claimant's number, and moving on goes to the next multiple.
 */
#include "client/database/StateEpoch.h"

StateEpoch::Token StateEpoch::advance() {
    Token value = value_.load();
    // Retries until no other thread changed the value meanwhile; from 9 (state 8, claimed by
    // login) it stores 12.
    while (!value_.compare_exchange_weak(value, next_state(value))) {
    }
    return next_state(value);
}

std::optional<StateEpoch::Token> StateEpoch::claim(Token token, Claimant who) {
    // A token of a claimed state cannot claim again.
    if (token % claim_span != 0)
        return std::nullopt;
    const Token claimed = token + static_cast<Token>(who);
    // Succeeds only while the value still equals the unclaimed token, so a second claimant at
    // state 8 finds 9 and gets nothing.
    if (!value_.compare_exchange_strong(token, claimed))
        return std::nullopt;
    return claimed;
}

void StateEpoch::release(Token token, Claimant who) {
    if (token % claim_span == 0)
        settle(token + static_cast<Token>(who));
}

void StateEpoch::settle(Token claimed) {
    if (claimed % claim_span == 0)
        return;
    value_.compare_exchange_strong(claimed, next_state(claimed));
}
