/*
 * Converts between bytes and Base64 text in the standard alphabet. The encoder turns each three
 * bytes into four characters and pads a short last group with '='. The decoder reads the text back
 * four characters at a time through base64Value and keeps whatever each group yields rather than
 * rejecting the whole text.
 */
#include "core/Base64.h"

namespace {

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of a Base64 character, or -1 for anything outside the alphabet (the terminator included).
int base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

// Takes the next one to three bytes as b1..b3 (missing ones as 0) and spreads their 24 bits over
// four 6-bit indexes: "Man" (77, 97, 110) gives 19, 22, 5, 46, which is "TWFu"; a lone "M" gives
// 19, 16 and two '=', which is "TQ==". A count of 0 writes nothing and returns false.
bool Base64Encode(const unsigned char* source, char* destination, std::size_t count)
{
    if (!source || !destination)
        return false;
    bool wrote = false;
    while (count > 0) {
        const std::size_t n = count < 3 ? count : 3;
        const unsigned b1 = source[0];
        const unsigned b2 = n > 1 ? source[1] : 0;
        const unsigned b3 = n > 2 ? source[2] : 0;
        destination[0] = kBase64Alphabet[b1 >> 2];
        destination[1] = kBase64Alphabet[((b1 & 0x03) << 4) | (b2 >> 4)];
        destination[2] = n == 1 ? '=' : kBase64Alphabet[((b2 & 0x0F) << 2) | (b3 >> 6)];
        destination[3] = n < 3 ? '=' : kBase64Alphabet[b3 & 0x3F];
        source += n;
        destination += 4;
        count -= n;
        wrote = true;
    }
    return wrote;
}

bool Base64Decode(const char* source, unsigned char* destination, std::size_t capacity, std::size_t* outCount)
{
    std::size_t count = 0;
    bool full = false;
    auto put = [&](unsigned value) {
        if (count == capacity) {
            full = true;
            return false;
        }
        destination[count++] = static_cast<unsigned char>(value & 0xFF);
        return true;
    };

    if (source && destination) {
        // Each group gives up to three bytes, one for each pair of neighbouring valid characters:
        // "TQ==" gives (19 << 2) | (16 >> 4) = 77, then stops at the first '='. A full destination
        // or a terminator inside a group ends the text; with capacity 0 the first put fails and
        // nothing is written.
        for (const char* group = source; *group != '\0' && !full; group += 4) {
            // A character after the terminator is never looked at: it counts as outside the alphabet.
            char c[4] = {group[0], '\0', '\0', '\0'};
            bool complete = true;
            for (int i = 1; i < 4; ++i) {
                c[i] = group[i];
                if (c[i] == '\0') {
                    complete = false;
                    break;
                }
            }
            const int v0 = base64Value(c[0]);
            const int v1 = base64Value(c[1]);
            const int v2 = base64Value(c[2]);
            const int v3 = base64Value(c[3]);
            // '=' lies outside the alphabet, so it ends a group like any other stranger.
            if (v0 >= 0 && v1 >= 0 && put((v0 << 2) | (v1 >> 4)) && v2 >= 0 && put((v1 << 4) | (v2 >> 2)) && v3 >= 0)
                put((v2 << 6) | v3);
            if (!complete)
                break;
        }
    }

    if (outCount)
        *outCount = count;
    return count > 0;
}
