// The wedge format: sizes and offsets of a wedge's components.
#include "mesh/WedgeFormat.h"

#include "platform/Endian.h"

#include <cstring>

int Msh_fnGetWedgeSize(int _iFormat)
{
    // The size is the offset of the record's end, so sizes and offsets come from one calculation.
    // The default format gives 12 + 4 + 8 = 24 bytes.
    return Msh_fnGetWedgeOffset(_iFormat, MSH_WEDGE_COMPONENT_END);
}

int Msh_fnGetWedgeOffset(int _iFormat, int _iComponent)
{
    if (_iComponent == MSH_WEDGE_POSITION)
        return 0;
    // The walk follows the record's order and returns before adding the size of the component
    // asked for. With all three bits set, the normal is at 12, the colour at 24, the texture
    // coordinates at 28 and the end at 36.
    int iOffset = 12;
    if (_iComponent == MSH_WEDGE_COMPONENT_NORMAL)
        return iOffset;
    if ((_iFormat & MSH_WEDGE_NORMAL) != 0)
        iOffset += 12;
    if (_iComponent == MSH_WEDGE_COMPONENT_COLOR)
        return iOffset;
    if ((_iFormat & MSH_WEDGE_COLOR) != 0)
        iOffset += 4;
    if (_iComponent == MSH_WEDGE_COMPONENT_UV)
        return iOffset;
    if ((_iFormat & MSH_WEDGE_UV) != 0)
        iOffset += 8;
    // The end code arrives here, and so does any code not tested above.
    return iOffset;
}

std::uint8_t* Msh_fnGetWedgeComponent(std::uint8_t* _pWedge, int _iFormat, int _iComponent)
{
    return _pWedge + Msh_fnGetWedgeOffset(_iFormat, _iComponent);
}

const std::uint8_t* Msh_fnGetWedgeComponent(const std::uint8_t* _pWedge, int _iFormat, int _iComponent)
{
    return _pWedge + Msh_fnGetWedgeOffset(_iFormat, _iComponent);
}

int Msh_fnHasWedgeFlag(int _iFormat, int _iMask)
{
    return (_iFormat & _iMask) != 0 ? 1 : 0;
}

void Msh_fnGetWedgeFloats(const std::uint8_t* _pComponent, float* _afValues, int _iCount)
{
    for (int i = 0; i < _iCount; ++i)
        _afValues[i] = Plat_fnReadF32(_pComponent + 4 * i);
}

void Msh_fnSetWedgeFloats(std::uint8_t* _pComponent, const float* _afValues, int _iCount)
{
    for (int i = 0; i < _iCount; ++i)
        Plat_fnWriteF32(_pComponent + 4 * i, _afValues[i]);
}

void Msh_CWedge::m_fn_vStore(std::uint8_t* _pWedge, int _iFormat) const
{
    // The position has no format bit and is stored in every wedge. The target must have room for
    // Msh_fnGetWedgeSize bytes of the same format.
    Msh_fnSetWedgeFloats(_pWedge, m_afPosition, 3);
    if ((_iFormat & MSH_WEDGE_NORMAL) != 0)
        Msh_fnSetWedgeFloats(Msh_fnGetWedgeComponent(_pWedge, _iFormat, MSH_WEDGE_COMPONENT_NORMAL), m_afNormal, 3);
    // The colour is four single bytes, so it is copied directly and needs no byte order conversion
    // as the floats do.
    if ((_iFormat & MSH_WEDGE_COLOR) != 0)
        std::memcpy(Msh_fnGetWedgeComponent(_pWedge, _iFormat, MSH_WEDGE_COMPONENT_COLOR), m_acColor, 4);
    if ((_iFormat & MSH_WEDGE_UV) != 0)
        Msh_fnSetWedgeFloats(Msh_fnGetWedgeComponent(_pWedge, _iFormat, MSH_WEDGE_COMPONENT_UV), m_afUV, 2);
}
