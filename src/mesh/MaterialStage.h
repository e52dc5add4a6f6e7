// Msh_CMaterialStage: one texture layer of a material: the texture it draws, two argument codes,
// the stage's combine operation, wrapping, bias and environment mapping. The library only stores
// and carries these codes; the drawing layer gives them their meaning.
#pragma once

#include <cstdint>

class Msh_CMaterialStage
{
public:
    // A stage as materials make it: texture 0, arguments 1 and _iSecondArgument.
    explicit Msh_CMaterialStage(int _iSecondArgument = 3) : m_iFlag2(_iSecondArgument) {}

    int GetTexture() const { return m_iTexture; }
    int GetFlag1() const { return m_iFlag1; }
    int GetFlag2() const { return m_iFlag2; }
    int GetBlend() const { return m_iBlend; }
    int GetWrapU() const { return m_bWrapU; }
    int GetWrapV() const { return m_bWrapV; }
    int GetCube() const { return m_iCube; }
    int GetBias() const { return m_bBias; }

    void SetTexture(int _iTexture) { m_iTexture = _iTexture; }
    void SetArguments(int _iFirst, int _iSecond)
    {
        m_iFlag1 = _iFirst;
        m_iFlag2 = _iSecond;
    }
    void SetBlend(int _iBlend) { m_iBlend = _iBlend; }
    void SetWrap(int _bWrapU, int _bWrapV)
    {
        m_bWrapU = _bWrapU;
        m_bWrapV = _bWrapV;
    }
    void SetCube(int _iCube) { m_iCube = _iCube; }
    void SetBias(int _bBias) { m_bBias = _bBias; }
    // Every field 0.
    void Clear()
    {
        *this = Msh_CMaterialStage(0);
        m_iFlag1 = 0;
    }
    void CopyFrom(const Msh_CMaterialStage& _roOther) { *this = _roOther; }

    // The stored flag word: bit 0 wrap u, bit 1 wrap v, bit 2 bias.
    std::int32_t m_fn_iGetFlags() const;
    void m_fn_vSetFlags(std::int32_t _iFlags);
    // The four stored bytes: first argument, second argument, stage blend, environment mode.
    void m_fn_vGetArgumentBytes(std::uint8_t* _acBytes) const;
    void m_fn_vSetArgumentBytes(const std::uint8_t* _acBytes);

    bool operator==(const Msh_CMaterialStage&) const = default;

private:
    int m_iTexture = 0;
    int m_iFlag1 = 1;
    int m_iFlag2;
    int m_iBlend = 0;
    int m_bWrapU = 0;
    int m_bWrapV = 0;
    int m_bBias = 0;
    int m_iCube = 0;
};
