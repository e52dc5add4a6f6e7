// The spectators' animation sets of a stage: four lists by audience type, loaded from the
// character folders under the stage builder's data root, with the share of sets kept by the
// audience density option, and the model root the border-object templates link to.
#pragma once

#include "scene/Node.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class AnimSet;
class CStageData;

class AudienceAnim
{
public:
    // Loads the lists for the stage's weather and the density option and builds the model root.
    explicit AudienceAnim(CStageData* _poStage);
    ~AudienceAnim();
    AudienceAnim(const AudienceAnim&) = delete;
    AudienceAnim& operator=(const AudienceAnim&) = delete;

    // Loads the sets of one folder ("*.kfm") into list _iType; false when the folder has none.
    bool LoadDirectory(const std::string& _strFolder, int _iType, int _iNumAnims, std::uint64_t* _puiBytes, std::uint64_t* _puiVertices,
                       std::uint64_t* _puiThird);

    const std::vector<std::unique_ptr<AnimSet>>& GetList(int _iType) const { return m_avecSets[static_cast<std::size_t>(_iType)]; }
    Scene_CNode* GetModelRoot() const { return m_spModelRoot.get(); }
    CStageData* GetStageData() const { return m_poStage; }
    // Binds the kept sets to another stage.
    void SetStageData(CStageData* _poStage);
    bool IsGoodWeather() const { return m_bGoodWeather; }
    int GetDensity() const { return m_iDensity; }
    std::uint64_t GetBakedBytes() const { return m_uiBytes; }

    // The folders of the types (good weather), and the static one in bad weather.
    static const char* const s_aszFolders[4];
    static const char* const s_szRainFolder;
    static const int s_aiNumAnims[4];
    // The share of the sets of a folder kept at a density (percent), for static and widing sets
    // in good weather.
    static int s_fn_iGetShare(int _iType, bool _bGoodWeather, int _iDensity);

private:
    void m_fn_vDumpDebug() const;

    std::array<std::vector<std::unique_ptr<AnimSet>>, 4> m_avecSets;
    Scene_TPointer<Scene_CNode> m_spModelRoot;
    CStageData* m_poStage;
    bool m_bGoodWeather = true;
    int m_iDensity = 0;
    std::uint64_t m_uiBytes = 0;
};

// The sets kept between stage builds (none until a build with audience makes them).
std::unique_ptr<AudienceAnim>& AudienceAnim_fnGetKept();
