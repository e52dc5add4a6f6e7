// FS_CDirIterator: walks the entries of one folder in the order the system gives them. The
// iterator is at its end exactly when it holds no search state.
#pragma once

#include "core/fs/Path.h"
#include "core/fs/SharedPointer.h"

#include <filesystem>

class FS_CDirIterator
{
public:
    // Starts a walk of _roDirectory; false (with a log line) when it cannot be read. An empty
    // folder gives true with the iterator at its end at once.
    bool m_fn_bFirst(const FS_CPath& _roDirectory);
    // The current entry (the folder joined with its name); "." at the end.
    FS_CPath m_fn_oGetPath() const;
    void m_fn_vNext();
    bool m_fn_bIsEnd() const { return m_oState.m_fn_bIsNull(); }
    // A new walk of the current entry's folder; this one advances.
    FS_CDirIterator operator++(int);

private:
    struct SState
    {
        FS_CPath m_oPath;
        std::filesystem::directory_iterator m_oSearch;
    };
    void m_fn_vTakeEntry();

    SharedPointer<SState> m_oState;
};
