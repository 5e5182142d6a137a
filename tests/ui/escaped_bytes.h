// Bytes as C escapes, for failure messages about terminal traffic.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

inline std::string EscapedBytes(std::string_view bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += static_cast<char>(b);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return out;
}
