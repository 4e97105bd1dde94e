#pragma once

// Base64 as the settings file stores the password: standard alphabet (RFC 4648), "=" padding, no line
// breaks, and a decoder that skips a damaged group instead of giving up on the whole text.

#include <cstddef>

// The destination takes 4 * ceil(count / 3) characters; the caller terminates the text. True when a group
// was written.
bool Base64Encode(const unsigned char* source, char* destination, std::size_t count);
// Decodes group by group; a character outside the alphabet ends its group early and decoding goes on
// with the next group. Writes at most `capacity` bytes and no terminator. True when a byte was produced.
bool Base64Decode(const char* source, unsigned char* destination, std::size_t capacity,
                  std::size_t* outCount = nullptr);
