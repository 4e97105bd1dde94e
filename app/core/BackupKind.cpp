#include "core/BackupKind.h"

#include "platform/Platform.h"

std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + '"';
}

// Most texts are plain ASCII, which is UTF-8 as it stands.
std::string StoredTextUtf8(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return platform::localTextToUtf8(text);
    return std::string(text);
}
