// The reporter: the one object through which the game reaches the allocation tracker. The
// program entry installs it at start and asks it for the memory report at exit.
#pragma once

#include <cstddef>

class CMemoryLogSink;

class CMemoryReporter
{
public:
    virtual ~CMemoryReporter() = default;

    virtual bool m_fn_bStart() { return true; }
    virtual void m_fn_vStop() {}
    virtual void m_fn_vBeginMarker(bool _bSkip, bool _bKeep);
    virtual void* m_fn_pAllocate(const char* _szFile, int _iLine, std::size_t _uiSize, int _eAllocType,
                                 void* _p_vRealloc);
    virtual bool m_fn_bDeallocate(void* _p_vAddress, int _eAllocType);
    // The name a report file would have; the game writes the report through the sink.
    virtual const char* m_fn_szGetLogFileName() const { return "data\\memory.log"; }
    virtual void m_fn_vWriteReport(CMemoryLogSink* _poSink);
    virtual void m_fn_vValidateAllAllocations();
};

// Installs a reporter (null is ignored): the one installed before is stopped and deleted, the
// new one started. The reporter then belongs to the tracker.
void ZelMemoryManager_fnSetReporter(CMemoryReporter* _poReporter);
// Stops and deletes the installed reporter.
void ZelMemoryManager_fnRelease();
// The installed reporter, or null.
CMemoryReporter* ZelMemoryManager_fnGetReporter();
