#pragma once

#include "core/RecordKinds.h"

#include <memory>
#include <tuple>

class CxACTAddrUtil;
class CxACTBaseUtil;
class CxACTDateUtil;
class CxACTNoteUtil;
class CxACTTaskUtil;
class CxList;

// Everything one load brought: a data utility per kind (its records and their grouping manager) and each
// kind's deletion list. The cleanup session owns one, and the review (Review.h) works on it.
class LoadedData
{
public:
    LoadedData();
    ~LoadedData();
    LoadedData(const LoadedData&) = delete;
    LoadedData& operator=(const LoadedData&) = delete;

    // Fresh, empty utilities (nothing of an earlier load survives); the deletion lists come with
    // CreateLists.
    void CreateUtilities();
    void CreateLists();
    // Destroys the utilities and the lists (without touching the records the lists point at).
    void Release();

    CxACTAddrUtil* AddrUtil() const { return UtilOf<CxACTAddrUtil>(); }
    CxACTDateUtil* DateUtil() const { return UtilOf<CxACTDateUtil>(); }
    CxACTTaskUtil* TaskUtil() const { return UtilOf<CxACTTaskUtil>(); }
    CxACTNoteUtil* NoteUtil() const { return UtilOf<CxACTNoteUtil>(); }
    template <class Util> Util* UtilOf() const { return std::get<std::unique_ptr<Util>>(m_utils).get(); }
    CxACTBaseUtil* Util(RecordKind kind) const;
    // Null before CreateLists and after Release.
    CxList* DupList(RecordKind kind) const { return m_lists[kind].get(); }

    // Calls f with the kind's own utility (CxACTAddrUtil& and so on), which must exist.
    template <class F> decltype(auto) Visit(RecordKind kind, F&& f) const
    {
        return VisitKind(kind,
                         [&](auto types) -> decltype(auto) { return f(*UtilOf<typename decltype(types)::Util>()); });
    }

    // Asks the kind's helper to delete the record at the next submit. False without a utility or record.
    bool MarkForDeletion(RecordKind kind, void* record);

private:
    std::tuple<std::unique_ptr<CxACTAddrUtil>, std::unique_ptr<CxACTDateUtil>, std::unique_ptr<CxACTTaskUtil>,
               std::unique_ptr<CxACTNoteUtil>>
        m_utils;
    PerKind<std::unique_ptr<CxList>> m_lists;
};
