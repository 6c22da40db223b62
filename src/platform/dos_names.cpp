#include "platform/dos_names.h"

#include <algorithm>

namespace repoll::platform {

namespace {

constexpr std::string_view RefusedPunctuation = "\"+,:;<=>[]|";
constexpr std::size_t NameChars = 8;
constexpr std::size_t WrittenExtensionChars = 3;
// The ninth character of a long name begins an extension of up to four.
constexpr std::size_t InsertedExtensionChars = 4;

}  // namespace

std::vector<PathComponent> splitPath(std::string_view path, std::string_view separators) {
    std::vector<PathComponent> components;
    for (;;) {
        const std::size_t end = path.find_first_of(separators);
        if (end == std::string_view::npos) {
            components.push_back({path, std::nullopt});
            return components;
        }
        components.push_back({path.substr(0, end), path[end]});
        path.remove_prefix(end + 1);
    }
}

bool isRefusedNameByte(unsigned char byte) {
    return byte < 0x20 ||
           RefusedPunctuation.find(static_cast<char>(byte)) != std::string_view::npos;
}

std::string dosUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

std::optional<std::string> shapeComponent(std::string_view component) {
    if (!component.empty() && component.front() == '.') {
        return std::nullopt;
    }
    std::string shaped;
    std::size_t nameLength = 0;
    bool inExtension = false;
    std::size_t extensionRoom = 0;
    for (const char c : component) {
        if (c == '.') {
            if (inExtension) {
                return std::nullopt;
            }
            inExtension = true;
            extensionRoom = WrittenExtensionChars;
            shaped += '.';
            continue;
        }
        if (!inExtension) {
            if (nameLength < NameChars) {
                shaped += c;
                ++nameLength;
                continue;
            }
            inExtension = true;
            extensionRoom = InsertedExtensionChars;
            shaped += '.';
        }
        if (extensionRoom > 0) {
            shaped += c;
            --extensionRoom;
        }
    }
    return shaped;
}

std::optional<std::string> dosFormOfHostName(std::string_view name) {
    const bool refused = std::any_of(name.begin(), name.end(), [](char c) {
        return isRefusedNameByte(static_cast<unsigned char>(c)) || c == '*' || c == '?' ||
               c == '\\' || c == '/';
    });
    if (refused || name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return shapeComponent(dosUpper(name));
}

}  // namespace repoll::platform
