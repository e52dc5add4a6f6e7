// The reporter over the allocation tracker, and its installation.
#include "core/memory/MemoryReporter.h"

#include "core/memory/ZelMemoryManager.h"

namespace {

// Owns the installed reporter, which is deleted in ZelMemoryManager_fnRelease and so must have
// been made with new.
CMemoryReporter* g_poReporter = nullptr;

} // namespace

void CMemoryReporter::m_fn_vBeginMarker(bool _bSkip, bool _bKeep)
{
    ZelMemoryManager_fnBeginMarker(_bSkip, _bKeep);
}

void* CMemoryReporter::m_fn_pAllocate(const char* _szFile, int _iLine, std::size_t _uiSize, int _eAllocType,
                                      void* _p_vRealloc)
{
    return ZelMemoryManager_fnAllocate(_szFile, _iLine, _uiSize, _eAllocType, _p_vRealloc);
}

bool CMemoryReporter::m_fn_bDeallocate(void* _p_vAddress, int _eAllocType)
{
    return ZelMemoryManager_fnDeallocate(_p_vAddress, _eAllocType);
}

void CMemoryReporter::m_fn_vWriteReport(CMemoryLogSink* _poSink)
{
    ZelMemoryManager_fnWriteReport(_poSink);
}

void CMemoryReporter::m_fn_vValidateAllAllocations()
{
    ZelMemoryManager_fnValidateAllAllocations();
}

void ZelMemoryManager_fnSetReporter(CMemoryReporter* _poReporter)
{
    // Installing the current reporter again must do nothing, because the release below would
    // delete the very object that is then started.
    if (_poReporter == nullptr || _poReporter == g_poReporter)
        return;
    ZelMemoryManager_fnRelease();
    _poReporter->m_fn_bStart();
    g_poReporter = _poReporter;
}

void ZelMemoryManager_fnRelease()
{
    if (g_poReporter == nullptr)
        return;
    // The reporter is stopped while it is still installed, so ZelMemoryManager_fnGetReporter
    // returns it during m_fn_vStop. The pointer is cleared at the end, which makes a second
    // release do nothing.
    g_poReporter->m_fn_vStop();
    delete g_poReporter;
    g_poReporter = nullptr;
}

CMemoryReporter* ZelMemoryManager_fnGetReporter()
{
    return g_poReporter;
}
