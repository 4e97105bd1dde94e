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

namespace {

// What a spreadsheet takes for the start of a formula, or drops before it looks (a tab, a carriage return).
bool StartsFormula(char c)
{
    return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// Apostrophes, then a formula's start. Only such texts are marked, so that the mark reads back without
// doubt: a cell of this form had an apostrophe added, and one of any other form is the text itself. A
// backup written before cells were marked holds its texts unmarked; it reads the same, except a text that
// itself began with apostrophes and a formula's start ("'-5"), which loses its first apostrophe. Marking
// every text that begins with an apostrophe would have made those cells certain too, but would take the
// apostrophe off every such text of an older file ("'s-Hertogenbosch"), which is far more common.
bool NeedsMark(std::string_view text)
{
    const std::size_t first = text.find_first_not_of('\'');
    return first != std::string_view::npos && StartsFormula(text[first]);
}

} // namespace

std::string CsvTextField(std::string_view text)
{
    if (!NeedsMark(text))
        return CsvField(text);
    std::string marked = "'";
    marked += text;
    return CsvField(marked);
}

std::string TextOfCsvTextField(std::string_view value)
{
    if (!value.empty() && value.front() == '\'' && NeedsMark(value))
        value.remove_prefix(1);
    return std::string(value);
}

// Most texts are plain ASCII, which is UTF-8 as it stands.
std::string StoredTextUtf8(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return platform::localTextToUtf8(text);
    return std::string(text);
}
