// The code of the RunError an action raises, or 0 when it raises none.
#pragma once

#include "prims/run_error.h"

namespace repoll::testing {

template <typename Action>
int raisedCode(Action&& action) {
    try {
        action();
    } catch (const prims::RunError& error) {
        return static_cast<int>(error.code);
    }
    return 0;
}

}  // namespace repoll::testing
