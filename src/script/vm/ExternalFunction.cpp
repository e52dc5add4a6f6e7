// The extern functions of a script program: their names, the natives bound to them and their
// record in the compiled file.
#include "script/vm/ExternalFunction.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "script/vm/ChunkWords.h"

// Holds an extern's name, passes calls on to the native bound to it, and stores its parameter
// count in the compiled file.
void VM_CExternalFunction::SetName(const char* _szName)
{
    if (!VZ_CHECK(_szName != nullptr, "function name null"))
        return;
    m_strName = _szName;
}

bool VM_CExternalFunction::Call(unsigned _uiNumParam, Net_CArgument* _doParams, Net_CArgument* _poResult)
{
    // The two binding setters each clear the other kind, so at most one is set here.
    if (m_oNative.m_pfnNative != nullptr)
        return VM_fnCallNative(m_oNative, m_pContext, m_poMemory, _uiNumParam, _doParams, _poResult);
    if (m_pfnCallback == nullptr)
    {
        VZ_REPORT("0", Basic_fnFormat("pas de callback for function '%s'", m_strName.c_str()));
        return false;
    }
    return m_pfnCallback(m_pContext, m_poMemory, _uiNumParam, _doParams, _poResult);
}

void VM_CExternalFunction::Save(Chk_CSave& _roSave) const
{
    _roSave.vOpenChunk(VM_CHUNK_EXTERN_PARAMETERS);
    VM_fnWriteWord(_roSave, m_uiNumParameters);
    _roSave.vCloseChunk(VM_CHUNK_EXTERN_PARAMETERS);
}

void VM_CExternalFunction::Load(Chk_CLoad& _roLoad)
{
    // A chunk with another id is opened and closed unread. Without a parameter chunk the count
    // stays as it was.
    while (!_roLoad.m_fn_bIsEnd() && _roLoad.miErrorCount == 0)
    {
        _roLoad.vOpenChunk();
        // After a failed open there is no chunk to close, so the loop is left at once.
        if (_roLoad.miErrorCount != 0)
            return;
        if (_roLoad.uiGetCurrentChunkID() == VM_CHUNK_EXTERN_PARAMETERS)
            m_uiNumParameters = VM_fnReadWord(_roLoad);
        _roLoad.vCloseChunk();
    }
}
