#include "client/database/StateEpoch.h"

std::optional<StateEpoch::Token> StateEpoch::claim(Token token) const {
    if (!value_->compare_exchange_strong(token, token + 1))
        return std::nullopt;
    return token + 1;
}
