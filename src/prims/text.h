// Text: 0 to 32767 bytes of code page 437, handled as a value. The operations
// count positions from 1 and give the exact edge results the stages rely on:
// a cut behind the end is empty, a negative count is IllegalFunctionCall, an
// empty pattern is found at position 1 of a non-empty subject.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace repoll::prims {

using Text = std::string;

inline constexpr int MaxTextBytes = 32767;

// A text made from outside bytes (environment, arguments); longer than
// MaxTextBytes raises IllegalFunctionCall.
Text makeText(std::string_view bytes);

Text textConcat(std::string_view a, std::string_view b);
// textConcat of the parts, left to right.
Text textJoin(std::initializer_list<std::string_view> parts);
bool textEquals(std::string_view a, std::string_view b);
int textLength(std::string_view t);
Text textLeft(std::string_view t, int count);
Text textRight(std::string_view t, int count);
Text textMid(std::string_view t, int start, int count);
int textFind(std::string_view subject, std::string_view pattern);
// Only a to z: the accented letters of the code page keep their case.
Text textUpper(std::string_view t);
Text textTrimLeft(std::string_view t);

// What follows `prefix` when `t` begins with it, else nullopt. AnyCase
// compares the start of `t` upper-cased with a `prefix` in upper case.
enum class LetterCase { Exact, AnyCase };
std::optional<Text> textAfterPrefix(std::string_view t, std::string_view prefix,
                                    LetterCase letters = LetterCase::Exact);

}  // namespace repoll::prims
