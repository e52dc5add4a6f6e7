// The wedge format shared by the elements of static meshes and the modules of animations: three
// bits saying which components a wedge (a vertex) holds after its position, and the packed
// record they make. Msh_CWedge is the full record builders fill before storing a wedge.
#pragma once

#include <cstdint>

// Format bits.
constexpr int MSH_WEDGE_UV = 1;
constexpr int MSH_WEDGE_COLOR = 2;
constexpr int MSH_WEDGE_NORMAL = 4;
// The format of a new element: texture coordinates and colour.
constexpr int MSH_WEDGE_DEFAULT_FORMAT = MSH_WEDGE_UV | MSH_WEDGE_COLOR;

// Component codes of Msh_fnGetWedgeOffset, in the record's order: position, normal, colour,
// texture coordinates, and the end of the record.
constexpr int MSH_WEDGE_POSITION = 0;
constexpr int MSH_WEDGE_COMPONENT_NORMAL = 4;
constexpr int MSH_WEDGE_COMPONENT_COLOR = 2;
constexpr int MSH_WEDGE_COMPONENT_UV = 1;
constexpr int MSH_WEDGE_COMPONENT_END = 3;

// Bytes of one wedge: 12 for the position, 12 more with a normal, 4 with a colour, 8 with uv.
int Msh_fnGetWedgeSize(int _iFormat);
// Byte offset of a component (a code above) in a wedge of the format.
int Msh_fnGetWedgeOffset(int _iFormat, int _iComponent);
// The address of a component inside the wedge at _pWedge.
std::uint8_t* Msh_fnGetWedgeComponent(std::uint8_t* _pWedge, int _iFormat, int _iComponent);
const std::uint8_t* Msh_fnGetWedgeComponent(const std::uint8_t* _pWedge, int _iFormat, int _iComponent);
// 1 when the format and the mask share a bit, else 0.
int Msh_fnHasWedgeFlag(int _iFormat, int _iMask);

// Little-endian floats of a stored wedge.
void Msh_fnGetWedgeFloats(const std::uint8_t* _pComponent, float* _afValues, int _iCount);
void Msh_fnSetWedgeFloats(std::uint8_t* _pComponent, const float* _afValues, int _iCount);

// A wedge with every component: position, normal, colour bytes (blue, green, red, alpha) and
// texture coordinates. A new one is all 0 but its colour, which is 255 in every byte.
class Msh_CWedge
{
public:
    float m_afPosition[3] = {0.0f, 0.0f, 0.0f};
    float m_afNormal[3] = {0.0f, 0.0f, 0.0f};
    std::uint8_t m_acColor[4] = {255, 255, 255, 255};
    float m_afUV[2] = {0.0f, 0.0f};

    // Packs the components of the format into the wedge at _pWedge.
    void m_fn_vStore(std::uint8_t* _pWedge, int _iFormat) const;
};
