// NetActor_CFieldTablePacket: the packets whose values follow a fixed table of fields (the
// cyclist-info and camera packets): each data type is one getter of the object interface
// with its integer bits and its decimal bits at each level, and the additional header is the
// level alone, a signed 32-bit integer.
#pragma once

#include "race/common/NetActor.h"

#include <cstdint>

// One field: the getter it carries (its number in the object interface), its integer bits,
// and its decimal bits at level 0 and level 1.
struct InRacePacket_SField
{
    int m_iGetter;
    int m_iEntireBits;
    int m_aiDecimalBits[2];
};

class NetActor_CFieldTablePacket : public NetActor
{
public:
    static constexpr int s_iHeaderSize = 4;

    void m_fn_vSetDataTypes() override;
    const std::uint8_t* m_fn_pGetAdditionalHeader(int* _piSize) override;
    int m_fn_iReadAdditionalHeader(const std::uint8_t* _pucBytes, int _iAvailable, int _iPacketID) override;

    int m_fn_iGetNumFields() const { return m_iNumFields; }
    const InRacePacket_SField& m_fn_roGetField(int _iType) const { return m_aoFields[_iType]; }

protected:
    // The table lives as long as the packet (a static of the packet class).
    NetActor_CFieldTablePacket(Mem_CBlock* _poMemBlock, int _iPacketID, const InRacePacket_SField* _aoFields,
                               int _iNumFields, int _iMaxObjects);

    int m_fn_iCheckAdditionalHeader(const std::uint8_t* _pucBytes, int _iAvailable) const override;
    int m_fn_iGetObjectBits(const std::uint8_t* _pucHeader) const override;
    // The decimal bits of a field at the current level.
    int m_fn_iGetDecimalBits(int _iType) const;
    // The largest value a field holds at the current level.
    float m_fn_fGetFieldMax(int _iType) const;

private:
    const InRacePacket_SField* m_aoFields;
    int m_iNumFields;
    std::uint8_t m_aucHeader[s_iHeaderSize] = {};
};
