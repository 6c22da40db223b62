// The bytes that shape the items of a text file, each with what it does to an
// item: the one table of the item rules. The item reader, the byte walk of the
// fast skip and its vector scans all take their bytes from it; every byte it
// does not list is Plain.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace repoll::channels::item_bytes {

inline constexpr char Lf = '\n';
inline constexpr char Cr = '\r';
inline constexpr char CtrlZ = 0x1A;
inline constexpr char Space = ' ';

enum class Role : std::uint8_t {
    Plain,         // kept as it stands
    Ends,          // ends the item and goes with it
    Dropped,       // dropped wherever it stands, between quotes too
    Quotes,        // first in an item, it runs to the next one, over line ends
    EndsData,      // neither it nor any byte after it is data
    Blank,         // skipped before an item; trimmed from both ends of an unquoted one
    LeadingBlank,  // trimmed from the front of an unquoted item
};

struct ItemByte {
    char byte;
    Role role;
};

inline constexpr ItemByte ItemBytes[] = {
    {',', Role::Ends},   {Cr, Role::Ends},        {Lf, Role::Ends},     {'\0', Role::Dropped},
    {'"', Role::Quotes}, {CtrlZ, Role::EndsData}, {Space, Role::Blank}, {'\t', Role::LeadingBlank},
};

// A CR and the LF right after it are one line end: the LF goes with the CR.
inline constexpr char LineEndFirst = Cr;
inline constexpr char LineEndSecond = Lf;

// A line ends at a CR or an LF, a comma only ends an item.
constexpr bool isLineEndByte(char byte) {
    return byte == Cr || byte == Lf;
}

inline constexpr std::array<Role, 256> Roles = [] {
    std::array<Role, 256> roles{};
    for (const ItemByte& entry : ItemBytes) {
        roles[static_cast<unsigned char>(entry.byte)] = entry.role;
    }
    return roles;
}();

constexpr Role roleOf(char byte) {
    return Roles[static_cast<unsigned char>(byte)];
}

constexpr bool endsItem(Role role) {
    return role == Role::Ends;
}

constexpr bool isBlank(Role role) {
    return role == Role::Blank || role == Role::LeadingBlank;
}

// Roles after which an item is more than its bytes as they stand.
constexpr bool reshapesItem(Role role) {
    return role == Role::Dropped || role == Role::Quotes || role == Role::EndsData;
}

// The table's bytes whose role passes Pick, as a constant.
template <bool (*Pick)(Role)>
inline constexpr auto BytesWhere = [] {
    constexpr auto Count = std::count_if(std::begin(ItemBytes), std::end(ItemBytes),
                                         [](const ItemByte& entry) { return Pick(entry.role); });
    std::array<char, static_cast<std::size_t>(Count)> bytes{};
    std::size_t next = 0;
    for (const ItemByte& entry : ItemBytes) {
        if (Pick(entry.role)) {
            bytes[next++] = entry.byte;
        }
    }
    return bytes;
}();

}  // namespace repoll::channels::item_bytes
