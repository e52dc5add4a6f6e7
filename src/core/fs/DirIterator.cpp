// Folder walks over std::filesystem's directory iterator.
#include "core/fs/DirIterator.h"

#include "core/basic/Log.h"
#include "platform/FileSystem.h"

#include <system_error>

namespace fs = std::filesystem;

bool FS_CDirIterator::m_fn_bFirst(const FS_CPath& _roDirectory)
{
    m_oState.m_fn_vReset(new SState);
    // Starts as an error so that an empty path, which skips the search, still takes the failure
    // branch. Otherwise the iterator's constructor sets it.
    std::error_code oError = std::make_error_code(std::errc::no_such_file_or_directory);
    if (!_roDirectory.m_fn_bIsEmpty())
        m_oState->m_oSearch = fs::directory_iterator(Plat_fnResolvePath(_roDirectory.m_fn_strGetString()), oError);
    if (oError)
    {
        Log_fnWriteLine("Could not find first file in %s (error:%d)", _roDirectory.m_fn_strGetString().c_str(),
                        oError.value());
        m_oState.m_fn_vRelease();
        return false;
    }
    // m_fn_vTakeEntry expects the bare folder in m_oPath and replaces it with folder and name, so
    // this must come first.
    m_oState->m_oPath = _roDirectory;
    m_fn_vTakeEntry();
    return true;
}

void FS_CDirIterator::m_fn_vTakeEntry()
{
    // Releasing the state is what marks the end; an empty folder gets here straight from
    // m_fn_bFirst.
    if (m_oState->m_oSearch == fs::directory_iterator())
    {
        m_oState.m_fn_vRelease();
        return;
    }
    const std::string strName = m_oState->m_oSearch->path().filename().string();
    const FS_CPath oDirectory = m_oState->m_oPath;
    // The entry's name comes from the system: it needs no check.
    m_oState->m_oPath = oDirectory / FS_CPath(strName, FS_fnNoCheck);
}

void FS_CDirIterator::m_fn_vNext()
{
    if (m_oState.m_fn_bIsNull())
        return;
    std::error_code oError;
    // The error_code form does not throw. A failure while walking ends the walk as if no entries
    // were left, without a log line.
    m_oState->m_oSearch.increment(oError);
    if (oError)
    {
        m_oState.m_fn_vRelease();
        return;
    }
    // The state's path holds the previous entry: its folder is the branch path.
    m_oState->m_oPath = m_oState->m_oPath.m_fn_oGetBranchPath();
    m_fn_vTakeEntry();
}

FS_CPath FS_CDirIterator::m_fn_oGetPath() const { return m_oState.m_fn_bIsNull() ? FS_CPath(".") : m_oState->m_oPath; }

// The iterator returned is not at the old position: it stands at the first entry of a fresh walk.
// It must be started before m_fn_vNext, which may release the state that holds the folder.
FS_CDirIterator FS_CDirIterator::operator++(int)
{
    FS_CDirIterator oOther;
    if (!m_oState.m_fn_bIsNull())
        oOther.m_fn_bFirst(m_oState->m_oPath.m_fn_oGetBranchPath());
    m_fn_vNext();
    return oOther;
}
