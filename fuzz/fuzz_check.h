// What the fuzz targets share: a check that stops the fuzzer with a readable
// account of what went wrong, and a printable form of bytes for it.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>

// For a target's own reference code: its branches are no news to the fuzzer,
// and tracing its comparisons would only slow it down.
#define NOT_COVERED __attribute__((no_sanitize("coverage")))

namespace repoll::fuzz {

// Printable ASCII as it is, every other byte as \xNN.
inline std::string shown(std::string_view bytes) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += c;
        } else {
            text += "\\x";
            text += Hex[byte >> 4];
            text += Hex[byte & 15];
        }
    }
    return text;
}

// A broken promise of the program: libFuzzer keeps the input that shows it.
[[noreturn]] inline void fail(const std::string& what) {
    std::fprintf(stderr, "\n*** %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

inline void check(bool holds, const std::string& what) {
    if (!holds) {
        fail(what);
    }
}

// The account is put together only when the promise is broken: a check that
// passes costs the fuzzer nothing but the test.
template <typename Account>
requires std::is_invocable_r_v<std::string, Account>
void check(bool holds, Account account) {
    if (!holds) {
        fail(account());
    }
}

}  // namespace repoll::fuzz
