// What an action raised: the RunError or its code, or nothing when it returned.
#pragma once

#include <optional>

#include "errors/run_error.h"

namespace repoll::testing {

template <typename Action>
std::optional<errors::ErrorCode> raisedBy(Action&& action) {
    try {
        action();
    } catch (const errors::RunError& error) {
        return error.code;
    }
    return std::nullopt;
}

// The whole RunError an action raised, or nothing when it returned.
template <typename Action>
std::optional<errors::RunError> raisedError(Action&& action) {
    try {
        action();
    } catch (const errors::RunError& error) {
        return error;
    }
    return std::nullopt;
}

// The code as a number, 0 when the action raised none.
template <typename Action>
int raisedCode(Action&& action) {
    const std::optional<errors::ErrorCode> code = raisedBy(action);
    return code ? static_cast<int>(*code) : 0;
}

}  // namespace repoll::testing
