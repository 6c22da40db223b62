// The bytes that shape the items of a text file: the two separators, the
// bytes that are dropped or trimmed, the double quote, and Ctrl-Z, which ends
// the data.
#pragma once

namespace repoll::prims::item_bytes {

inline constexpr char Nul = 0x00;
inline constexpr char Tab = 0x09;
inline constexpr char Lf = 0x0A;
inline constexpr char Cr = 0x0D;
inline constexpr char CtrlZ = 0x1A;
inline constexpr char Space = 0x20;
inline constexpr char Quote = '"';
inline constexpr char Comma = ',';

}  // namespace repoll::prims::item_bytes
