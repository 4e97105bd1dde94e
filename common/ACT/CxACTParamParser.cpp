/*
 * Keeps the numbered, typed parameters for a helper and writes them to the parameter file as a
 * count, then each entry's id, type and value. SetParam adds or replaces entries, and
 * WriteParamFile takes an optional new path and writes the file. ClearParams, which the destructor
 * also calls, zeroes each value before freeing it.
 */
#include "ACT/CxACTParamParser.h"

#include "misc/CxDebugUtil.h"
#include "misc/CxFile.h"
#include "platform/Platform.h"

#include <cstring>

CxACTParamParser::CxACTParamParser(const char* path) : m_szPath{}
{
    StorePath(path);
}

bool CxACTParamParser::StorePath(const char* path)
{
    // A null path counts as empty and stores an empty path; only a path that leaves no room for
    // its terminator fails.
    const std::size_t length = path ? std::strlen(path) : 0;
    if (length >= sizeof(m_szPath)) {
        // A cut path names another file: it would be replaced, and the helper, handed the full path, would
        // read whatever lies there.
        DEBUG_LOG(0, "The parameter file path is longer than %d characters: %s", static_cast<int>(sizeof(m_szPath) - 1),
                  path);
        m_szPath[0] = '\0';
        return false;
    }
    if (length > 0)
        std::memcpy(m_szPath, path, length);
    m_szPath[length] = '\0';
    return true;
}

CxACTParamParser::~CxACTParamParser()
{
    ClearParams();
}

bool CxACTParamParser::SetParam(std::int32_t id, std::int32_t type, const char* value)
{
    if (!value)
        return false;
    // A value longer than kMaxValue is cut to kMaxValue characters.
    const std::size_t length = ::strnlen(value, kMaxValue);
    if (ParamEntry* entry = FindParam(id)) {
        // An id already stored with another type is refused and keeps its value; with the same
        // type, the old value is zeroed before the swap.
        if (entry->Type != type)
            return false;
        std::string next(value, length);
        platform::secureClear(entry->Value);
        entry->Value.swap(next);
        return true;
    }
    auto* entry = new ParamEntry{id, type, std::string(value, length)};
    m_entries.Add(entry);
    return true;
}

ParamEntry* CxACTParamParser::FindParam(std::int32_t id)
{
    for (void* p = m_entries.GetFirst(); p; p = m_entries.GetNext()) {
        auto* entry = static_cast<ParamEntry*>(p);
        if (entry->Id == id)
            return entry;
    }
    return nullptr;
}

bool CxACTParamParser::WriteParamFile(const char* path)
{
    // A null or empty path writes to the stored path; a path too long to store empties the stored
    // one and fails.
    if (path && *path && !StorePath(path))
        return false;
    // Written in place of the old file only once it is whole, readable by its owner alone: it holds the
    // password.
    if (!m_szPath[0])
        return false;

    CxFile file;
    if (!file.Open(m_szPath, "wb"))
        return false;
    bool ok = file.WriteInt(static_cast<std::int32_t>(m_entries.GetCount()));
    for (void* p = m_entries.GetFirst(); p; p = m_entries.GetNext()) {
        const auto* entry = static_cast<const ParamEntry*>(p);
        // A failed write does not stop the loop, but any failure abandons the file.
        ok = file.WriteInt(entry->Id) && ok;
        ok = file.WriteInt(entry->Type) && ok;
        ok = file.WriteString(entry->Value.c_str()) && ok;
    }
    if (!ok) {
        file.Abandon();
        return false;
    }
    return file.Close();
}

void CxACTParamParser::ClearParams()
{
    // One of the values is the password.
    for (void* p = m_entries.GetFirst(); p; p = m_entries.GetNext()) {
        auto* entry = static_cast<ParamEntry*>(p);
        platform::secureClear(entry->Value);
        delete entry;
    }
    // The loop above has already deleted the entries.
    m_entries.RemoveAll(false);
}
