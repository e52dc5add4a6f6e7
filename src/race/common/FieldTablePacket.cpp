// The packets of a field table: their layout and their level header.
#include "race/common/FieldTablePacket.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "platform/Endian.h"

#include <cmath>

// Turns a table of fields into the bit layout of a packet, at two levels of detail that differ
// only in their decimal bits. The level travels in an additional header, which the receiver checks
// and then adopts, so that both ends use the same widths. The table is kept by pointer, not
// copied, and has to outlive the packet.
NetActor_CFieldTablePacket::NetActor_CFieldTablePacket(Mem_CBlock* _poMemBlock, int _iPacketID,
                                                       const InRacePacket_SField* _aoFields, int _iNumFields,
                                                       int _iMaxObjects)
    : NetActor(_poMemBlock, _iPacketID, _iNumFields, _iMaxObjects), m_aoFields(_aoFields), m_iNumFields(_iNumFields)
{
}

int NetActor_CFieldTablePacket::m_fn_iGetDecimalBits(int _iType) const
{
    return m_aoFields[_iType].m_aiDecimalBits[m_ePacketLOD == eRacePacketLOD_High ? 1 : 0];
}

float NetActor_CFieldTablePacket::m_fn_fGetFieldMax(int _iType) const
{
    const int iDecimal = m_fn_iGetDecimalBits(_iType);
    // The largest value the bits can hold: 3 integer and 2 decimal bits give 8 - 0.25 = 7.75.
    return std::ldexp(1.0f, m_aoFields[_iType].m_iEntireBits) - std::ldexp(1.0f, -iDecimal);
}

void NetActor_CFieldTablePacket::m_fn_vSetDataTypes()
{
    if (m_ePacketLOD != eRacePacketLOD_Low && m_ePacketLOD != eRacePacketLOD_High)
    {
        VZ_REPORT("falsex", "uncoded packet LOD...");
        return;
    }
    for (int i = 0; i < m_iNumFields; ++i)
        m_fn_vDeclareType(i, m_aoFields[i].m_iEntireBits, m_fn_iGetDecimalBits(i));
}

const std::uint8_t* NetActor_CFieldTablePacket::m_fn_pGetAdditionalHeader(int* _piSize)
{
    Plat_fnWriteI32(m_aucHeader, m_ePacketLOD);
    if (_piSize)
        *_piSize = s_iHeaderSize;
    // Points into this object, so the bytes change with the next call.
    return m_aucHeader;
}

int NetActor_CFieldTablePacket::m_fn_iCheckAdditionalHeader(const std::uint8_t* _pucBytes, int _iAvailable) const
{
    if (!VZ_CHECK(_iAvailable >= s_iHeaderSize, Basic_fnFormat("a level header in %d bytes: dropped", _iAvailable)))
        return -1;
    const std::int32_t iLevel = Plat_fnReadI32(_pucBytes);
    if (!VZ_CHECK(iLevel == eRacePacketLOD_Low || iLevel == eRacePacketLOD_High,
                  Basic_fnFormat("packet level %d: dropped", iLevel)))
        return -1;
    return s_iHeaderSize;
}

int NetActor_CFieldTablePacket::m_fn_iGetObjectBits(const std::uint8_t* _pucHeader) const
{
    // The level comes from the header given, not from m_ePacketLOD, so a packet can be measured
    // before its level is adopted.
    const int iLevel = Plat_fnReadI32(_pucHeader) == eRacePacketLOD_High ? 1 : 0;
    int iBits = 0;
    for (int i = 0; i < m_iNumFields; ++i)
        iBits += m_aoFields[i].m_iEntireBits + m_aoFields[i].m_aiDecimalBits[iLevel];
    return iBits;
}

int NetActor_CFieldTablePacket::m_fn_iReadAdditionalHeader(const std::uint8_t* _pucBytes, int _iAvailable, int)
{
    // A refused header leaves the current level untouched.
    if (m_fn_iCheckAdditionalHeader(_pucBytes, _iAvailable) < 0)
        return -1;
    NetActor::m_fn_vSetLOD(Plat_fnReadI32(_pucBytes));
    return s_iHeaderSize;
}
