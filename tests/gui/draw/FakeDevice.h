// Test support: a draw device that records the codes it is asked to carry out, in order, with
// their data, and answers the vertex questions as the game's device does.
#pragma once

#include "gui/draw/Device.h"

#include <cstddef>
#include <functional>
#include <vector>

class FakeDevice : public MultiAPI_CDevice
{
public:
    struct SRun
    {
        std::int32_t m_iCode;
        void* m_pData;
    };

    std::int32_t m_fn_iGetVertexFormat(bool _bTransformed, bool _bNormals, bool _bDiffuse, bool _bSpecular,
                                       int _iTextureCount) override
    {
        std::int32_t iFormat = _bTransformed ? MULTIAPI_FVF_XYZRHW : (_bNormals ? 18 : MULTIAPI_FVF_XYZ);
        if (_bDiffuse)
            iFormat |= MULTIAPI_FVF_DIFFUSE;
        if (_bSpecular)
            iFormat |= MULTIAPI_FVF_SPECULAR;
        return iFormat | (_iTextureCount << MULTIAPI_FVF_TEXCOUNT_SHIFT);
    }
    std::int32_t m_fn_iGetVertexSize(std::int32_t _iFormat) override
    {
        return (_iFormat & MULTIAPI_FVF_XYZRHW) != 0 ? MULTIAPI_VERTEX2D_STRIDE : MULTIAPI_VERTEX2DUT_STRIDE;
    }

    std::vector<std::int32_t> m_fn_vecCodes() const
    {
        std::vector<std::int32_t> vecCodes;
        for (const SRun& roRun : m_vecRuns)
            vecCodes.push_back(roRun.m_iCode);
        return vecCodes;
    }

    // How many records of a code were run.
    std::size_t m_fn_uiCount(std::int32_t _iCode) const
    {
        std::size_t uiCount = 0;
        for (const SRun& roRun : m_vecRuns)
            uiCount += roRun.m_iCode == _iCode ? 1 : 0;
        return uiCount;
    }

    std::vector<SRun> m_vecRuns;
    // Called for each record run, after it is recorded (a test may answer through the data).
    std::function<void(MultiAPI_CCommand&)> m_fnOnRun;

protected:
    void m_fn_vRunCommand(MultiAPI_CCommand& _roCommand) override
    {
        m_vecRuns.push_back({_roCommand.code, _roCommand.data});
        if (m_fnOnRun)
            m_fnOnRun(_roCommand);
    }
};
