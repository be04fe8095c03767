// Percent-encoding of the query values of the ranking address.
#pragma once
#include <string>
#include <string_view>

// Appends text up to its first zero byte to destination. Bytes 0x20-0x2F and
// 0x3A-0x3F become "%" and two lowercase hex digits; every other byte, those
// from 0x80 up included, is appended as it is, so multi-byte characters pass
// through unchanged.
void appendUrlEncoded(std::string_view text, std::string& destination);
