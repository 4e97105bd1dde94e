/*
 * Keeps what one load brought. CreateUtilities first releases everything, then makes a new utility
 * for each slot of the tuple in one fold over its unique_ptrs. CreateLists then gives each kind an
 * empty deletion list. Release, which the destructor also runs, empties each list before dropping
 * it. Util and MarkForDeletion reach a kind's own utility type through VisitKind.
 */
#include "core/LoadedData.h"

#include "ACT/CxACTAddr.h"
#include "ACT/CxACTDate.h"
#include "ACT/CxACTNote.h"
#include "ACT/CxACTTask.h"
#include "misc/CxList.h"

LoadedData::LoadedData() = default;

LoadedData::~LoadedData()
{
    Release();
}

void LoadedData::CreateUtilities()
{
    Release();
    std::apply(
        [](auto&... utils) {
            ((utils = std::make_unique<typename std::decay_t<decltype(utils)>::element_type>()), ...);
        },
        m_utils);
}

void LoadedData::CreateLists()
{
    for (auto& list : m_lists)
        list = std::make_unique<CxList>();
}

void LoadedData::Release()
{
    std::apply([](auto&... utils) { (utils.reset(), ...); }, m_utils);
    for (auto& list : m_lists) {
        if (list)
            list->RemoveAll(false);
        list.reset();
    }
}

CxACTBaseUtil* LoadedData::Util(RecordKind kind) const
{
    return VisitKind(kind, [this](auto types) -> CxACTBaseUtil* { return UtilOf<typename decltype(types)::Util>(); });
}

bool LoadedData::MarkForDeletion(RecordKind kind, void* record)
{
    // Visit dereferences the utility without checking it, so a kind with no utility must be turned
    // away here first.
    if (!record || !Util(kind))
        return false;
    return Visit(kind, [record](auto& util) {
        using Record = typename std::remove_reference_t<decltype(util)>::Record;
        return util.MarkForDeletion(static_cast<Record*>(record)->pEntry);
    });
}
