// CameraInfosPacket (id 3, the vehicles): the cyclist each TV vehicle follows (255: none) and
// its camera state.
#pragma once

#include "race/common/FieldTablePacket.h"
#include "race/common/InRacePacket.h"
#include "race/common/PacketObjects.h"

class CameraInfosPacket : public NetActor_CFieldTablePacket
{
public:
    static constexpr int s_iNumDataTypes = 2;

    CameraInfosPacket(Mem_CBlock* _poMemBlock, int _iNumObjects, int _iMaxObjects);

    void m_fn_vRegisterCamera(int _iIndex, InRacePacket_CCameraSource* _poCamera);

    void m_fn_vReadData() override;
    void m_fn_vWriteData() override;

protected:
    int m_fn_iGetNumObjects() const override { return m_oObjects.m_fn_iGetNumObjects(); }

private:
    NetActor_TObjectList<InRacePacket_CCameraSource> m_oObjects;
};
