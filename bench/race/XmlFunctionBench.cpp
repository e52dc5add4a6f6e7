// What a formula costs when the quick simulation reads it from an XML library rather than
// writing it in C++: one score per rider of a field of 200, the library against the same
// formula compiled, in the same run.
#include "support/PeerRatio.h"

#include "core/xml/XmlDocument.h"
#include "race/quicksim/XmlFunctionLib.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int g_iNumRiders = 200;

// A score of the kind the simulation's libraries hold: a weighted mean of characteristics, a
// characteristic scaled by a variable, and a variable mapped through ranges.
const char* const g_szLibrary = R"(<lib>
  <function name="Score">
    <function><inrace_charac name="MO"/><variable name="Gap" coeff="0.5"/><operator type="multiply"/></function>
    <function><variable name="x"/><operator type="between">
      <range min="0" max="10" min_output="0" max_output="1"/>
      <range min="10" max="30" min_output="1" max_output="3"/></operator></function>
    <function><inrace_charac name="MO"/><inrace_charac name="END"/><inrace_charac name="RES"/>
      <operator type="ponderate"><weight value="2"/><weight value="1"/><weight value="1"/></operator></function>
    <operator type="add"/>
  </function>
</lib>)";

struct SRider
{
    IRS2_SCyclistCharacs m_oCharacs;
    float m_fGap;
    float m_fX;
};

std::vector<SRider> fnField()
{
    std::vector<SRider> vecRiders(g_iNumRiders);
    for (int i = 0; i < g_iNumRiders; ++i)
    {
        SRider& roRider = vecRiders[static_cast<std::size_t>(i)];
        roRider.m_oCharacs.m_fMountain = static_cast<float>(50 + (i * 7) % 40);
        roRider.m_oCharacs.m_fEndurance = static_cast<float>(55 + (i * 11) % 35);
        roRider.m_oCharacs.m_fResistance = static_cast<float>(60 + (i * 13) % 30);
        roRider.m_fGap = static_cast<float>(i % 17);
        roRider.m_fX = static_cast<float>((i * 3) % 30);
    }
    return vecRiders;
}

// The same formula in C++.
float fnScore(const SRider& _roRider)
{
    const IRS2_SCyclistCharacs& roCharacs = _roRider.m_oCharacs;
    const float fScaled = roCharacs.m_fMountain * (0.5f * _roRider.m_fGap);
    const float fMapped = _roRider.m_fX <= 10.0f ? _roRider.m_fX / 10.0f : 1.0f + 2.0f * (_roRider.m_fX - 10.0f) / 20.0f;
    const float fMean = (2.0f * roCharacs.m_fMountain + roCharacs.m_fEndurance + roCharacs.m_fResistance) / 4.0f;
    return fScaled + fMapped + fMean;
}

} // namespace

static void BM_XmlFunctionVersusCpp(benchmark::State& _roState)
{
    TiXmlDocument oDocument;
    if (!oDocument.Parse(g_szLibrary))
    {
        _roState.SkipWithError("the library does not parse");
        return;
    }
    XmlFunctionLib oLib(0);
    oLib.m_fn_vLoad(oDocument.RootElement(), "");
    XmlFunction* poScore = oLib.m_fn_poGetFunction("Score");
    float* pfGap = oLib.m_fn_pfGetVariable("Gap");
    float* pfX = oLib.m_fn_pfGetVariable("x");
    XmlFunctionRider* poCurrent = oLib.m_fn_poGetCurrentRider();
    const std::vector<SRider> vecRiders = fnField();

    auto fnLibrary = [&] {
        float fSum = 0.0f;
        for (const SRider& roRider : vecRiders)
        {
            *pfGap = roRider.m_fGap;
            *pfX = roRider.m_fX;
            poCurrent->m_oCharacs = roRider.m_oCharacs;
            fSum += poScore->m_fn_fEvaluate();
        }
        return fSum;
    };
    // Through a pointer the compiler cannot see through, so that the compiled formula is not
    // folded over a field it knows.
    const std::vector<SRider>* volatile poRiders = &vecRiders;
    auto fnCpp = [&] {
        float fSum = 0.0f;
        for (const SRider& roRider : *poRiders)
            fSum += fnScore(roRider);
        return fSum;
    };
    if (std::fabs(fnLibrary() - fnCpp()) > 1e-2f * std::fabs(fnCpp()))
    {
        _roState.SkipWithError("the library and the C++ formula disagree");
        return;
    }
    Bench_fnVersusPeer(
        _roState, [&] { benchmark::DoNotOptimize(fnLibrary()); }, [&] { benchmark::DoNotOptimize(fnCpp()); });
    _roState.SetItemsProcessed(_roState.iterations() * g_iNumRiders);
}
BENCHMARK(BM_XmlFunctionVersusCpp)->UseManualTime();
