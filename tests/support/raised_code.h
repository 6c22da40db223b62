// What an action raised: the RunError's code, or nothing when it returned.
#pragma once

#include <optional>

#include "prims/run_error.h"

namespace repoll::testing {

template <typename Action>
std::optional<prims::ErrorCode> raisedBy(Action&& action) {
    try {
        action();
    } catch (const prims::RunError& error) {
        return error.code;
    }
    return std::nullopt;
}

// The code as a number, 0 when the action raised none.
template <typename Action>
int raisedCode(Action&& action) {
    const std::optional<prims::ErrorCode> code = raisedBy(action);
    return code ? static_cast<int>(*code) : 0;
}

}  // namespace repoll::testing
