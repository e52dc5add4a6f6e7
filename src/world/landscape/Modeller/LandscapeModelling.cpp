// The landscape's modelling step: the terrain modeller of the stage's version, fed with the
// landscape's grid and values and the stage's roads, rivers, ridges and constraints.
#include "world/landscape/Landscape.h"

#include "stage/Constraints.h"
#include "world/landscape/Modeller/LandscapeModeller_TQ6.h"
#include "world/landscape/Modeller/LandscapeModeller_TQ7.h"

#include <memory>
#include <vector>

namespace {

// Stage descriptions from this version on are modelled by the newer modeller.
constexpr float s_fNewerModellerVersion = 3.0f;
// Stage altitudes to scene heights.
constexpr float s_fModellerScale = 0.2f;

} // namespace

void CLandscape::ModelTerrain(CStageData& _roStage)
{
    std::unique_ptr<LandscapeModeller> poModeller;
    if (_roStage.fnGetVersion() < s_fNewerModellerVersion)
    {
        auto poOlder = std::make_unique<LandscapeModeller_TQ6>();
        // The records of a grid without vertices (or without records) are none: the modeller
        // then refuses to run.
        poOlder->SetFieldData(m_fn_bCheckVertex(0, 0) ? &GetVertexInfo(0, 0) : nullptr);
        poOlder->SetTerrainNoise(m_fTerrainNoiseScale, m_fTerrainNoisePersistance, m_iTerrainNoiseNumOctaves);
        poModeller = std::move(poOlder);
    }
    else
    {
        auto poNewer = std::make_unique<LandscapeModeller_TQ7>();
        poNewer->SetSubdivideDisplaceCoeff(m_fSubdivideDisplaceCoeff);
        poModeller = std::move(poNewer);
    }
    poModeller->SetBoundingBox({m_oBoundMin.x, m_oBoundMin.y, m_fMinZ}, {m_oBoundMax.x, m_oBoundMax.y, m_fMaxZ});
    poModeller->SetScale(s_fModellerScale);
    poModeller->SetAverageHeight(m_fStageAvgHeight);
    poModeller->SetRiverNetwork(_roStage.fnGetRiverNetwork());
    poModeller->SetRoadNetwork(_roStage.fnGetRoadNetwork());
    poModeller->SetMountainRidgeNetwork(_roStage.fnGetMountainRidgeNetwork());
    std::vector<CLandscapeConstraint*> vecConstraints;
    vecConstraints.reserve(static_cast<std::size_t>(_roStage.fnGetNumLandscapeConstraints()));
    for (int iConstraint = 0; iConstraint < _roStage.fnGetNumLandscapeConstraints(); ++iConstraint)
        vecConstraints.push_back(_roStage.fnGetLandscapeConstraint(iConstraint));
    poModeller->SetLandscapeConstraints(&vecConstraints);
    poModeller->SetData(m_fn_pfGetHeights(), m_iNumVertsX, m_iNumVertsY);
    poModeller->Model();
}
