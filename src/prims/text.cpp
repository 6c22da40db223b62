#include "prims/text.h"

#include <cstddef>

#include "bytes/ascii.h"
#include "errors/run_error.h"

namespace repoll::prims {

using errors::ErrorCode;
using errors::raise;

namespace {

// A negative count is refused even where the text is empty.
void requireCount(int count) {
    if (count < 0)
        raise(ErrorCode::IllegalFunctionCall);
}

}  // namespace

Text makeText(std::string_view bytes) {
    if (bytes.size() > static_cast<std::size_t>(MaxTextBytes))
        raise(ErrorCode::IllegalFunctionCall);
    return Text(bytes);
}

Text textConcat(std::string_view a, std::string_view b) {
    if (a.size() + b.size() > static_cast<std::size_t>(MaxTextBytes)) {
        raise(ErrorCode::IllegalFunctionCall);
    }
    Text joined;
    joined.reserve(a.size() + b.size());
    joined.append(a);
    joined.append(b);
    return joined;
}

Text textJoin(std::initializer_list<std::string_view> parts) {
    Text joined;
    for (std::string_view part : parts)
        joined = textConcat(joined, part);
    return joined;
}

bool textEquals(std::string_view a, std::string_view b) {
    return a == b;
}

int textLength(std::string_view t) {
    return static_cast<int>(t.size());
}

Text textLeft(std::string_view t, int count) {
    requireCount(count);
    return Text(t.substr(0, static_cast<std::size_t>(count)));
}

Text textRight(std::string_view t, int count) {
    requireCount(count);
    const auto kept = static_cast<std::size_t>(count);
    return kept >= t.size() ? Text(t) : Text(t.substr(t.size() - kept));
}

Text textMid(std::string_view t, int start, int count) {
    requireCount(count);
    if (start < 1)
        raise(ErrorCode::IllegalFunctionCall);
    const auto offset = static_cast<std::size_t>(start) - 1;
    if (offset >= t.size())
        return Text();
    return Text(t.substr(offset, static_cast<std::size_t>(count)));
}

int textFind(std::string_view subject, std::string_view pattern) {
    // Nothing is found in an empty text, not even the empty pattern.
    if (subject.empty())
        return 0;
    const std::size_t offset = subject.find(pattern);
    return offset == std::string_view::npos ? 0 : static_cast<int>(offset) + 1;
}

Text textUpper(std::string_view t) {
    return bytes::dosUpper(t);
}

std::optional<Text> textAfterPrefix(std::string_view t, std::string_view prefix,
                                    LetterCase letters) {
    const int length = textLength(prefix);
    const Text start = textLeft(t, length);
    if (!textEquals(letters == LetterCase::AnyCase ? textUpper(start) : start, prefix)) {
        return std::nullopt;
    }
    return textMid(t, length + 1, textLength(t) - length);
}

Text textTrimLeft(std::string_view t) {
    const std::size_t first = t.find_first_not_of(' ');
    return first == std::string_view::npos ? Text() : Text(t.substr(first));
}

}  // namespace repoll::prims
