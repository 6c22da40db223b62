// The DOS name rules that canonical names and the host lookup share: the
// components of a path, the bytes a name refuses, upper-casing of a to z
// only, and the 8.3 shape of one component ("fidonet-station" has the form
// "FIDONET-.STAT").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace repoll::platform {

// "\" and "/" both separate the components of a DOS path.
inline constexpr std::string_view DosSeparators = "\\/";

// A component of a path and the separator written after it, none after the
// last one.
struct PathComponent {
    std::string_view name;
    std::optional<char> separatorAfter;
};

// Every component between separators, empty ones included: "A\B/" gives
// "A" "\", "B" "/" and "" with none; "" gives one empty component. Lists of
// paths ("C=/srv/c;D=/srv/d") split the same way.
std::vector<PathComponent> splitPath(std::string_view path,
                                     std::string_view separators = DosSeparators);

// A byte below 0x20, the double quote, or one of + , : ; < = > [ ] |.
bool isRefusedNameByte(unsigned char byte);

// The letters a to z as A to Z; every other byte unchanged.
std::string dosUpper(std::string_view text);

// The 8.3 shape of one upper-cased component other than "." and "..": when the
// part before any "." reaches a ninth character, a "." is put in before it;
// after an inserted "." up to four characters remain, after a written one up
// to three, and the rest is dropped. nullopt for a second "." (any "." after
// an inserted one included) or a leading ".". An empty component stays empty.
std::optional<std::string> shapeComponent(std::string_view component);

// The 8.3 form of a host directory entry's name; nullopt when it has none
// ("." or "..", a refused byte, "*", "?", "\", a leading dot, two dots).
std::optional<std::string> dosFormOfHostName(std::string_view name);

}  // namespace repoll::platform
