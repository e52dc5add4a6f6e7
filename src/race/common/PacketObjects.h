// The object list every in-race packet keeps: the objects it writes from and reads into, by
// index, not owned. The number of objects is fixed when the packet is built.
#pragma once

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "race/common/NetActor.h"

#include <algorithm>

template <class TObject>
class NetActor_TObjectList
{
public:
    // _szNullMessage is the report of a null registration ("registering a NULL cyclist!").
    NetActor_TObjectList(int _iNumObjects, int _iMaxObjects, const char* _szNullMessage)
        : m_iNumObjects(std::clamp(_iNumObjects, 0, std::min(_iMaxObjects, NETACTOR_MAX_OBJECTS))),
          m_szNullMessage(_szNullMessage)
    {
        VZ_CHECK(m_iNumObjects == _iNumObjects, Basic_fnFormat("%d packet objects: %d kept", _iNumObjects, m_iNumObjects));
    }

    void m_fn_vRegister(int _iIndex, TObject* _poObject)
    {
        if (!_poObject)
        {
            VZ_REPORT("_poObject", m_szNullMessage);
            return;
        }
        if (VZ_CHECK(_iIndex >= 0 && _iIndex < m_iNumObjects,
                     Basic_fnFormat("packet object %d of %d", _iIndex, m_iNumObjects)))
            m_apoObjects[_iIndex] = _poObject;
    }

    int m_fn_iGetNumObjects() const { return m_iNumObjects; }
    // The object of an index; an index nobody registered is reported once per packet and
    // gives null (its values are written as zero and read into nothing).
    TObject* m_fn_poGet(int _iIndex)
    {
        TObject* poObject = m_apoObjects[_iIndex];
        if (!poObject && !m_bMissingReported)
        {
            m_bMissingReported = true;
            VZ_REPORT("m_apoObjects[i]", Basic_fnFormat("packet object %d was never registered", _iIndex));
        }
        return poObject;
    }

private:
    int m_iNumObjects;
    const char* m_szNullMessage;
    bool m_bMissingReported = false;
    TObject* m_apoObjects[NETACTOR_MAX_OBJECTS] = {};
};
