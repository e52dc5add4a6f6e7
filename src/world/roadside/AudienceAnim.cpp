/*
 * Loads the spectators' baked animation sets for a stage and builds a small model tree from the
 * first of them. The constructor does the work: it reads the weather and the density, which
 * LoadDirectory then uses to choose how many sets to keep and at what frame rate to bake them, and
 * fills the list of each audience type. In bad weather only the static list is filled, from a
 * folder of its own, and the others stay empty, so callers must check a list before drawing from
 * it. The sets hold their own stage pointer, which SetStageData renews along with this object's.
 */
#include "world/roadside/AudienceAnim.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/BuildSlice.h"
#include "core/signal/Event.h"
#include "core/tools/Random.h"
#include "scene/Stream.h"
#include "stage/StageBuilder.h"
#include "stage/StageData.h"
#include "world/roadside/Actor.h"
#include "world/roadside/AnimSet.h"

#include <algorithm>
#include <filesystem>

// Indexed by audience type, like s_aiNumAnims below, so both arrays must keep the order of the
// type values.
const char* const AudienceAnim::s_aszFolders[4] = {"Blocs/Borders/Audience/Static/", "Blocs/Borders/Audience/Widing/",
                                                   "Blocs/Borders/Audience/Running/", "Blocs/Borders/Audience/RunningDiablo/"};
const char* const AudienceAnim::s_szRainFolder = "Blocs/Borders/Audience/StaticRain/";
// The widing count of 5 covers ids 0 to 4, the ones g_vecWidingPairs refers to. The rain folder
// uses the first entry.
const int AudienceAnim::s_aiNumAnims[4] = {4, 5, 2, 2};

namespace {

// Given to each set's Load in place of AnimSet's default of 0.2 seconds.
constexpr float g_fTransitionTime = 0.16f;
// The cross-fades a widing spectator plays, in the order of its walk.
const std::vector<std::pair<int, int>> g_vecWidingPairs = {{0, 1}, {4, 1}, {1, 2}, {2, 3}, {3, 0}, {3, 4}};

} // namespace

int AudienceAnim::s_fn_iGetShare(int _iType, bool _bGoodWeather, int _iDensity)
{
    if (!_bGoodWeather || (_iType != AudienceActor_eStatic && _iType != AudienceActor_eWiding))
        return 100;
    // Indexed by density, so density 2 gives 40 percent. A density outside 0 to 4 keeps
    // everything.
    static constexpr int s_aiShares[5] = {0, 30, 40, 60, 80};
    return _iDensity >= 0 && _iDensity <= 4 ? s_aiShares[_iDensity] : 100;
}

std::unique_ptr<AudienceAnim>& AudienceAnim_fnGetKept()
{
    // The pointer itself lives on the heap and is never deleted, so the sets are not torn down
    // with the program's statics. Resetting the pointer is the way to free them earlier.
    static auto* const s_ppoKept = new std::unique_ptr<AudienceAnim>();
    return *s_ppoKept;
}

AudienceAnim::AudienceAnim(CStageData* _poStage) : m_poStage(_poStage)
{
    if (!VZ_CHECK(_poStage != nullptr, "Bad Stage Data pointer"))
        return;
    Log_fnWriteLine("Loading Audience Anim Sets ...");
    // Weather and density must be known before the first LoadDirectory, which reads both members.
    m_bGoodWeather = _poStage->fnIsGoodWeather();
    m_iDensity = StageBuilder_GetGenerateOption(StageBuilder_eGenerate_Audience);
    std::uint64_t uiVertices = 0;
    std::uint64_t uiThird = 0;
    const std::string strRoot = StageBuilder_GetDataPath();
    if (m_bGoodWeather)
    {
        // A folder without sets does not stop the loop; its list just stays empty.
        for (int iType = 0; iType < AudienceActor_eNumTypes; ++iType)
            LoadDirectory(strRoot + s_aszFolders[iType], iType, s_aiNumAnims[iType], &m_uiBytes, &uiVertices, &uiThird);
    }
    else
        LoadDirectory(strRoot + s_szRainFolder, AudienceActor_eStatic, s_aiNumAnims[0], &m_uiBytes, &uiVertices, &uiThird);
    Log_fnWriteLine("Audience Anim Sets loaded : %dMb-%dVb-%dVertices.", static_cast<int>(m_uiBytes >> 20), static_cast<int>(uiThird),
                    static_cast<int>(uiVertices));

    m_spModelRoot = new Scene_CNode();
    m_spModelRoot->SetName("AudienceModelRoot");
    if (!m_avecSets[0].empty())
        if (Scene_CNode* poFrame = m_avecSets[0].front()->GetAnimNode(nullptr, 0, 0.0f, 0, 0.0f))
        {
            // The baked node belongs to the set and is handed to others too, so a clone is renamed
            // and attached in its place. The name contains "Spectateur", the text
            // RoadBorderAudienceControler::IsSpectatorNode searches for.
            Scene_CObject* poModel = poFrame->Clone();
            poModel->SetName(Basic_fnFormat("%s_type%d_charac%d_anim%d_frame%d", m_bGoodWeather ? "Spectateur_BT_A" : "Spectateur_P_A", 0, 0, 0, 0));
            m_spModelRoot->AttachChild(poModel);
        }
    m_spModelRoot->UpdateProperties();
    m_spModelRoot->UpdateEffects();
    m_spModelRoot->Update(0.0f, true);
    if (StageBuilder_GetDebugOption(StageBuilder_eDebug_DebugAudience) != 0)
        m_fn_vDumpDebug();
}

// Defined here because the header only declares AnimSet, and destroying the lists of unique_ptr
// needs the complete type.
AudienceAnim::~AudienceAnim() = default;

void AudienceAnim::SetStageData(CStageData* _poStage)
{
    m_poStage = _poStage;
    // Actors reach the stage through their set (see AudienceActor::FaceSplinePoint), so each set
    // must be rebound as well.
    for (const auto& rvecList : m_avecSets)
        for (const std::unique_ptr<AnimSet>& rpoSet : rvecList)
            rpoSet->SetStageData(_poStage);
}

bool AudienceAnim::LoadDirectory(const std::string& _strFolder, int _iType, int _iNumAnims, std::uint64_t* _puiBytes,
                                 std::uint64_t* _puiVertices, std::uint64_t* /*_puiThird*/)
{
    // The actor files of the folder, by name, so that every machine loads them in one order.
    std::vector<std::string> vecTitles;
    // With an error code, a folder that cannot be opened yields an empty range instead of an
    // exception, and ends in the check below.
    std::error_code oError;
    for (const std::filesystem::directory_entry& roEntry : std::filesystem::directory_iterator(_strFolder, oError))
        if (roEntry.is_regular_file(oError) && roEntry.path().extension() == ".kfm")
            vecTitles.push_back(roEntry.path().stem().string());
    std::sort(vecTitles.begin(), vecTitles.end());
    if (!VZ_CHECK(!vecTitles.empty(), Basic_fnFormat("No .kfm file found in %s directory", _strFolder.c_str())))
        return false;

    const int iShare = s_fn_iGetShare(_iType, m_bGoodWeather, m_iDensity);
    // Densities up to 2 bake at half the rate, which means about half the frames to hold in
    // memory.
    const float fFps = m_iDensity <= 2 ? 15.0f : 30.0f;
    // The fixed seed makes the same folder and share keep the same sets on each load, which also
    // depends on the titles being sorted.
    CRandomUnique oRandom(0);
    for (std::size_t i = 0; i < vecTitles.size(); ++i)
    {
        // The first title is kept without a draw, so a share of 0 still leaves one set to try.
        // With a share of 40, draws 0 to 39 keep the set and 40 to 99 skip it.
        if (i > 0 && oRandom.m_fn_iGetIntRange(0, 99) >= iShare)
            continue;
        auto poSet = std::make_unique<AnimSet>(m_poStage);
        const std::string strName = Basic_fnFormat("%s%s", _strFolder.c_str(), vecTitles[i].c_str());
        // A set that fails to load is dropped, so positions in the list need not match positions
        // in vecTitles. Only widing sets name their cross-fades; the null given for other types
        // bakes every pair.
        if (poSet->Load(strName, _iNumAnims, fFps, g_fTransitionTime, _iType == AudienceActor_eWiding ? &g_vecWidingPairs : nullptr,
                        _puiBytes, _puiVertices) != 0)
            m_avecSets[static_cast<std::size_t>(_iType)].push_back(std::move(poSet));
        RegFire1(BuildSlice(), "audience animations");
    }
    // True says that the folder held actor files, not that a set was loaded from them.
    return true;
}

void AudienceAnim::m_fn_vDumpDebug() const
{
    Scene_TPointer<Scene_CNode> spRoot = new Scene_CNode();
    spRoot->SetName("AudienceModelRoot");
    float fY = 0.0f;
    for (int iType = 0; iType < AudienceActor_eNumTypes; ++iType)
    {
        auto* poType = new Scene_CNode();
        poType->SetName(Basic_fnFormat("Type%d", iType));
        spRoot->AttachChild(poType);
        const auto& rvecSets = m_avecSets[static_cast<std::size_t>(iType)];
        for (std::size_t iSet = 0; iSet < rvecSets.size(); ++iSet)
        {
            const AnimSet& roSet = *rvecSets[iSet];
            auto* poCharac = new Scene_CNode();
            poCharac->SetName(Basic_fnFormat("Charac%d", static_cast<int>(iSet)));
            poType->AttachChild(poCharac);
            float fX = 0.0f;
            for (int iAnim = 0; iAnim < roSet.GetNumAnims(); ++iAnim)
            {
                auto* poAnim = new Scene_CNode();
                poAnim->SetName(Basic_fnFormat("Anim%d", iAnim));
                poCharac->AttachChild(poAnim);
                for (int iTarget = 0; iTarget < roSet.GetNumAnims(); ++iTarget)
                {
                    auto* poTransition = new Scene_CNode();
                    poTransition->SetName(Basic_fnFormat("Transition%d", iTarget));
                    poAnim->AttachChild(poTransition);
                    for (int iFrame = 0; iFrame < std::max(0, roSet.GetNumFrames(iAnim, iTarget)); ++iFrame)
                    {
                        Scene_CNode* poBaked = roSet.SampleFrame(nullptr, iAnim, iTarget, iFrame, 0, 0);
                        // Pairs that were not baked give null, such as (0, 2) of a widing set.
                        if (poBaked == nullptr)
                            continue;
                        Scene_CObject* poFrame = poBaked->Clone();
                        poFrame->SetName(Basic_fnFormat("Frame%d", iFrame));
                        // Frames stand 0.6 apart along x with a further 1.2 after each pair, and
                        // each set has its own row in y. Three frames stand at 0, 0.6 and 1.2, and
                        // the next pair starts at 3.0.
                        poFrame->SetTranslate({fX, fY, 0.0f});
                        poTransition->AttachChild(poFrame);
                        fX += 0.6f;
                    }
                    fX += 1.2f;
                }
            }
            fY += 1.2f;
        }
    }
    spRoot->Update(0.0f, true);
    Scene_CStream oStream;
    oStream.InsertObject(spRoot.get());
    const std::string strFile = StageBuilder_GetDataPath() + "Blocs/Borders/Audience/AudienceModelRoot.nif";
    VZ_ASSERT(oStream.Save(strFile.c_str()), Basic_fnFormat("Cannot save %s", strFile.c_str()));
}
