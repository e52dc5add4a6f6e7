// IRC2_CTeam: a team of the race as the client shows it: its riders (at most nine, in pre-race
// order), its shirt texture when textures are made per team, and its riders' indices in the
// race order, refilled by each group formation.
#pragma once

#include "scene/RefObject.h"
#include "scene/Texture.h"

#include <string>
#include <vector>

class IRC2_CCyclist;
class Scene_CTexture;

class IRC2_CTeam
{
public:
    static constexpr int DEF_ROSTER_MAX_CYCLIST = 9;

    explicit IRC2_CTeam(int _iTeamID);

    int m_fn_iGetID() const { return m_iTeamID; }
    const std::string& m_fn_roGetName() const { return m_strName; }
    const std::string& m_fn_roGetAbbreviation() const { return m_strAbbreviation; }
    const Scene_TPointer<Scene_CTexture>& m_fn_rspGetTexture() const { return m_spTexture; }
    void m_fn_vSetTexture(Scene_TPointer<Scene_CTexture> _spTexture) { m_spTexture = std::move(_spTexture); }

    int m_fn_iGetNumCyclists() const { return m_iNumCyclists; }
    // A full team refuses the rider (false); otherwise he gets his index in team.
    bool m_fn_bAddCyclist(IRC2_CCyclist* _poCyclist);
    // Clamped access: below 1 the first rider, at or beyond count - 1 the last; a team without
    // riders is reported and answers none.
    IRC2_CCyclist* m_fn_poGetCyclist(int _iIndex) const;

    // The riders' indices in team in race order.
    void m_fn_vClearSortedCyclists() { m_vecSorted.clear(); }
    void m_fn_vAddSortedCyclist(const IRC2_CCyclist* _poCyclist);
    int m_fn_iGetNumSortedCyclists() const { return static_cast<int>(m_vecSorted.size()); }
    // The index in team of the rider at that place; -1 outside the list.
    int m_fn_iGetSortedCyclistIndex(int _iIndex) const;

private:
    int m_iTeamID;
    std::string m_strName = "NamePipoTeam";
    std::string m_strAbbreviation = "AbbrPipoTeam";
    Scene_TPointer<Scene_CTexture> m_spTexture;
    std::vector<int> m_vecSorted;
    IRC2_CCyclist* m_apoCyclists[DEF_ROSTER_MAX_CYCLIST] = {};
    int m_iNumCyclists = 0;
};
