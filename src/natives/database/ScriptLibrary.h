// DBS_ScriptLibrary: the database's script library. It registers the natives on databases
// and tables, on their synchronisation, on joins, and on subsets, queries and conditions with
// the script machine, and is their shared context: the manager whose handles they take, the
// text a string read through a dead join gives, the cache of Join_FindConstant, and the count
// of saves that failed.
#pragma once

#include "script/lib/NativeSupport.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DBS_CManager;
class VM_CParser;

class DBS_ScriptLibrary
{
public:
    // Links every native to the parser's program, the library being their context. Without a
    // parser nothing is linked; the host may still call the natives with the library.
    DBS_ScriptLibrary(VM_CParser* _poParser, DBS_CManager* _poManager);
    ~DBS_ScriptLibrary() = default;
    DBS_ScriptLibrary(const DBS_ScriptLibrary&) = delete;
    DBS_ScriptLibrary& operator=(const DBS_ScriptLibrary&) = delete;

    DBS_CManager* GetManager() const { return m_poManager; }
    // "#NULL#": what the string reads of the join natives give for a handle that names no join.
    const char* GetNull() const { return m_szNull; }
    // Table name, "_" and text, to the key Join_FindConstant found (-1 when none); never
    // emptied while the library lives.
    std::map<std::string, std::int32_t>& GetConstantCache() { return m_oConstantCache; }
    // The saves a script asked for that wrote nothing: the host ends its run with an error.
    int m_fn_iGetNumFailedSaves() const { return m_iNumFailedSaves; }
    void m_fn_vCountFailedSave() { ++m_iNumFailedSaves; }

    // Every native of the library, in registration order.
    static std::vector<VM_SNative> s_fn_aoGetNatives();

private:
    DBS_CManager* m_poManager;
    char m_szNull[8] = "#NULL#";
    std::map<std::string, std::int32_t> m_oConstantCache;
    int m_iNumFailedSaves = 0;
};

// The library and manager a database native works on, read from its context.
inline DBS_ScriptLibrary* DBS_fnGetLibrary(void* _pContext) { return static_cast<DBS_ScriptLibrary*>(_pContext); }
inline DBS_CManager* DBS_fnGetManager(void* _pContext) { return DBS_fnGetLibrary(_pContext)->GetManager(); }
