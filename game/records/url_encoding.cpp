/*
 * Escapes query text byte by byte, adding to the caller's string without clearing it.
 */
#include "game/records/url_encoding.h"

void appendUrlEncoded(std::string_view text, std::string& destination) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (char c : text) {
    if (c == '\0') break;
    const unsigned char byte = static_cast<unsigned char>(c);
    if ((byte >= 0x20 && byte <= 0x2F) || (byte >= 0x3A && byte <= 0x3F)) {
      // The percent sign itself, 0x25, is in range and becomes "%25".
      destination += '%';
      destination += kHex[byte >> 4];
      destination += kHex[byte & 0x0F];
    } else {
      destination += c;
    }
  }
}
