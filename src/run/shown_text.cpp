#include "run/shown_text.h"

namespace repoll::run {

namespace {

constexpr std::size_t ItemBytesShown = 100;

}  // namespace

std::string shown(std::string_view bytes) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            text += c;
        } else {
            text += "\\x";
            text += Hex[byte >> 4];
            text += Hex[byte & 15];
        }
    }
    return text;
}

std::string quoted(std::string_view bytes) {
    return "\"" + shown(bytes) + "\"";
}

std::string quotedItem(std::string_view item) {
    if (item.size() <= ItemBytesShown) {
        return quoted(item);
    }
    return "\"" + shown(item.substr(0, ItemBytesShown)) + "...\"";
}

}  // namespace repoll::run
