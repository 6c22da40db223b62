// The canonical file name over arbitrary paths, on drives C (current, in
// \BT\LOG) and D. Whatever the path, the name is refused with BadFileName or
// DeviceUnavailable, or it is a name the host lookup can follow without ever
// leaving its drive's directory: a drive (mapped, for a relative path), no
// "." or ".." left, letters a to z upper-cased, no refused byte, 8.3
// components, at most 129 characters. Upper-casing the path first changes
// nothing, a canonical name names itself, the parts of the path value are
// those of its text, and the last component as written is a tail of the path.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bytes/ascii.h"
#include "errors/run_error.h"
#include "fuzz_check.h"
#include "fuzz_host.h"
#include "platform/dos_path.h"
#include "platform/drives.h"

namespace repoll::fuzz {
namespace {

using errors::ErrorCode;

struct Outcome {
    std::string name;
    std::optional<ErrorCode> failure;
    bool operator==(const Outcome&) const = default;
};

// The parts of a path value say what its text says: the components between
// its separators, an empty one last when it ends in a separator.
void checkParts(std::string_view path, const platform::DosPath& resolved) {
    std::vector<std::string> fromText;
    for (const platform::PathComponent& component :
         platform::splitPath(std::string_view(resolved.text).substr(3))) {
        fromText.emplace_back(component.name);
    }
    std::vector<std::string> parts = resolved.components;
    if (resolved.endsInSeparator) {
        parts.emplace_back();
    }
    check(parts == fromText && resolved.drive == resolved.text.front() &&
              resolved.lastAsWritten == platform::lastComponentAsWritten(path),
          "path \"" + shown(path) + "\" gave the text \"" + shown(resolved.text) +
              "\" but other parts");
}

Outcome canonical(std::string_view path) {
    try {
        const platform::DosPath resolved = platform::resolveDosPath(path);
        checkParts(path, resolved);
        return Outcome{resolved.text, std::nullopt};
    } catch (const errors::RunError& error) {
        return Outcome{"", error.code};
    }
}

std::string describe(const Outcome& outcome) {
    return outcome.failure ? "failure " + std::to_string(static_cast<int>(*outcome.failure))
                           : "\"" + shown(outcome.name) + "\"";
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

std::vector<std::string_view> componentsOf(std::string_view rest) {
    std::vector<std::string_view> components;
    for (;;) {
        std::size_t end = 0;
        while (end < rest.size() && !isSeparator(rest[end])) {
            ++end;
        }
        components.push_back(rest.substr(0, end));
        if (end == rest.size()) {
            return components;
        }
        rest.remove_prefix(end + 1);
    }
}

// The 8.3 shape: up to eight characters, then at most one "." and up to four
// (four only after a "." the shaping put in, which the name cannot tell).
bool hasEightThreeShape(std::string_view component) {
    const std::size_t dot = component.find('.');
    if (dot == std::string_view::npos) {
        return component.size() <= 8;
    }
    const std::string_view extension = component.substr(dot + 1);
    return dot >= 1 && dot <= 8 && extension.size() <= 4 &&
           extension.find('.') == std::string_view::npos;
}

bool isAbsolute(std::string_view path) {
    const std::string_view proper = path.size() >= 2 && path[1] == ':' ? path.substr(2) : path;
    return !proper.empty() && isSeparator(proper.front());
}

bool hasFourCharacterExtension(std::string_view name) {
    for (const std::string_view component : componentsOf(name.substr(3))) {
        const std::size_t dot = component.find('.');
        if (dot != std::string_view::npos && component.size() - dot - 1 == 4) {
            return true;
        }
    }
    return false;
}

void checkName(std::string_view path, const std::string& name) {
    const std::string context = "path \"" + shown(path) + "\" gave \"" + shown(name) + "\": ";
    check(name.size() >= 3 && name.size() <= platform::MaxCanonicalNameChars,
          context + "length out of range");
    check(name[1] == ':' && isSeparator(name[2]), context + "no drive and root");
    // Any byte before a ":" names a drive; only a relative path needs one
    // that is mapped.
    check(!(name[0] >= 'a' && name[0] <= 'z'), context + "a lower-case drive letter");
    if (!isAbsolute(path)) {
        check(platform::currentDirectory(name[0]).has_value(),
              context + "a relative path on a drive that is not mapped");
    }
    const std::vector<std::string_view> components = componentsOf(std::string_view(name).substr(3));
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string_view component = components[i];
        check(component != "." && component != "..",
              context + "a \".\" or \"..\" that would leave the directory");
        for (const char c : component) {
            const auto byte = static_cast<unsigned char>(c);
            check(!(c >= 'a' && c <= 'z'), context + "a lower-case letter");
            check(!platform::isRefusedNameByte(byte), context + "a refused byte");
        }
        check(hasEightThreeShape(component), context + "a component without the 8.3 shape");
        if (i + 1 == components.size()) {
            check(component.find_first_of("*?") == std::string_view::npos,
                  context + "a wildcard in the last component");
        }
    }
}

}  // namespace
}  // namespace repoll::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    repoll::fuzz::useFakeHost("C=/srv/c;D=/srv/d", "/srv/c/bt/log");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace repoll::fuzz;
    const std::string path(reinterpret_cast<const char*>(data), size);
    const Outcome outcome = canonical(path);
    if (outcome.failure) {
        check(*outcome.failure == repoll::errors::ErrorCode::BadFileName ||
                  *outcome.failure == repoll::errors::ErrorCode::DeviceUnavailable,
              "path \"" + shown(path) + "\" failed with " + describe(outcome));
    } else {
        checkName(path, outcome.name);
        // A canonical name names itself, unless the shaping gave a component
        // four characters after its "." (read again, a written "." keeps three).
        if (!hasFourCharacterExtension(outcome.name)) {
            const Outcome again = canonical(outcome.name);
            check(again == outcome, "path \"" + shown(path) + "\" gave " + describe(outcome) +
                                        ", which itself gives " + describe(again));
        }
    }
    const Outcome upper = canonical(repoll::bytes::dosUpper(path));
    check(upper == outcome, "path \"" + shown(path) + "\" gave " + describe(outcome) +
                                " but upper-cased " + describe(upper));

    const std::string last(repoll::platform::lastComponentAsWritten(path));
    check(path.size() >= last.size() &&
              path.compare(path.size() - last.size(), last.size(), last) == 0,
          "the last component \"" + shown(last) + "\" is no tail of \"" + shown(path) + "\"");
    check(last.find_first_of("\\/") == std::string::npos,
          "the last component \"" + shown(last) + "\" holds a separator");
    return 0;
}
