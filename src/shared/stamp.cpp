#include "shared/stamp.h"

#include "errors/run_error.h"
#include "prims/number.h"

namespace repoll::shared {

std::string_view monthText(int month) {
    // A clock never gives such a month; the table is not read outside.
    if (month < 1 || month > 12) {
        errors::raise(errors::ErrorCode::IllegalFunctionCall);
    }
    return MonthNames[static_cast<std::size_t>(month)];
}

std::string_view monthText(const SessionStamp& stamp) {
    return monthText(prims::roundToInteger(stamp.monthNumber));
}

}  // namespace repoll::shared
