// What every race writes back when it stops: how much food each rider used (his recuperation
// before the next stage), and the log of the riders' characteristics of the day.
#include "race/server/kinds/NormalRace.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/basic/Log.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "platform/FileSystem.h"
#include "race/server/cyclist/AbstractCyclistPhysio.h"
#include "race/server/cyclist/AbstractCyclist.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

namespace {

// Takes the riders' end-of-race values to two places: the last-stage effort column of the
// database, and a text log of their characteristics. Both paths walk the managed cyclists of the
// race and use the cyclist ID as the row key. The effort path writes the plain physio values first
// and can then replace them with each rider's excess over the middle of the field. The log path
// only reads the database, and it still writes its text when there is none.
constexpr const char* RACE_CHARACS_LOG = "./Gameplay/Log/InRaceCharacs";

} // namespace

// Copies physio value 6 of each managed cyclist into the row of his ID, through whatever column
// the accessor was opened on. A cyclist without a physio is skipped, so his row keeps its earlier
// value.
void IRS2_CAbstractRace::m_fn_vSetGreenForRecuperation(IRS2_CAbstractRace* _poRace, DBS_CAccessor* _poAccessor)
{
    if (!_poRace || !_poAccessor || !_poRace->m_poCyclistManager)
        return;
    IRS2_CAbstractCyclistManager* poManager = _poRace->m_poCyclistManager;
    for (int i = 0; i < poManager->m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = poManager->m_fn_poGetManagedCyclist(i);
        const AbstractCyclistPhysio* poPhysio = poCyclist->m_fn_poGetPhysio();
        if (poPhysio)
            _poAccessor->fSet(EROW_Key, poCyclist->m_fn_iGetID(), poPhysio->m_fn_fGetValue(6));
    }
}

// With the flag false the plain values stand. With it true a second pass overwrites the same rows,
// since it picks riders by the same physio test as the first.
void IRS2_CAbstractRace::m_fn_vWriteRecuperation(bool _bBeyondTheField)
{
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    if (!poDatabase)
        return;
    DBS_CAccessor oFoodUsed(poDatabase, DYN_cyclist_fitness_f_effort_last_stage);
    Log_fnPrintf("<IRS2_CAbstractRace::m_fn_vSetGreenForRecuperation>\n");
    m_fn_vSetGreenForRecuperation(this, &oFoodUsed);
    Log_fnPrintf("</IRS2_CAbstractRace::m_fn_vSetGreenForRecuperation>\n");
    if (!_bBeyondTheField || !m_poCyclistManager)
        return;
    std::vector<std::pair<int, float>> vecUses;
    for (int i = 0; i < m_poCyclistManager->m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_poCyclistManager->m_fn_poGetManagedCyclist(i);
        if (poCyclist->m_fn_poGetPhysio())
            vecUses.emplace_back(poCyclist->m_fn_iGetID(), poCyclist->m_fn_poGetPhysio()->m_fn_fGetValue(6));
    }
    // With no values there is no middle element, and reading it below would go past the end of an
    // empty vector.
    if (vecUses.empty())
        return;
    // The partial sort reorders its input, so it works on a copy and vecUses keeps each value
    // beside its cyclist ID.
    std::vector<float> vecSorted;
    for (const auto& roUse : vecUses)
        vecSorted.push_back(roUse.second);
    // For an even count this is the upper of the two middle values: from 10, 20, 30 and 50 index 2
    // is taken, which gives 30.
    const auto itMiddle = vecSorted.begin() + static_cast<std::ptrdiff_t>(vecSorted.size() / 2);
    std::nth_element(vecSorted.begin(), itMiddle, vecSorted.end());
    const float fMiddle = *itMiddle;
    // Riders at or below the middle get zero, never a negative effort. With values 10, 20, 30 and
    // 50 the rows receive 0, 0, 0 and 20.
    for (const auto& roUse : vecUses)
        oFoodUsed.fSet(EROW_Key, roUse.first, std::max(0.0f, roUse.second - fMiddle));
}

void IRS2_CAbstractRace::m_fn_vWriteCharacteristicsLog()
{
    if (!m_poCyclistManager)
        return;
    DBS_CDatabaseData* poDatabase = s_fn_poGetDatabase();
    std::string strText;
    for (int i = 0; i < m_poCyclistManager->m_fn_iGetNumCyclists(); ++i)
    {
        IRS2_CAbstractCyclist* poCyclist = m_poCyclistManager->m_fn_poGetManagedCyclist(i);
        const int iID = poCyclist->m_fn_iGetID();
        const CIdAndNames& roIdentity = poCyclist->m_fn_roGetIdentity();
        const IRS2_SCyclistCharacs& roCharacs = poCyclist->m_fn_roGetCharacs();
        // Without a database the form and morale print as zero, while the figures held by the
        // cyclist himself are still logged.
        const float fForm = poDatabase ? poDatabase->Join(DYN_cyclist_fitness_f_forme)->fGet(EROW_Key, iID) : 0.0f;
        const float fMoral = poDatabase ? poDatabase->Join(DYN_cyclist_gene_f_moral)->fGet(EROW_Key, iID) : 0.0f;
        strText += roIdentity.m_strName1 + " " + roIdentity.m_strName2 + "\n";
        strText += Basic_fnFormat("  - forme: %f\n", static_cast<double>(fForm));
        strText += Basic_fnFormat("  - moral: %f\n", static_cast<double>(fMoral));
        strText += Basic_fnFormat("  - forme du jour: %d\n", poCyclist->m_fn_iGetDayFeelings());
        // Each entry pairs a label with the value in use and the index of its raw counterpart in
        // m_afRaw, printed in brackets. The indices don't follow the order of the lines, so a new
        // entry needs its own matching index.
        const struct
        {
            const char* m_szLabel;
            float m_fEffective;
            int m_iRaw;
        } aoLines[] = {
            {"  - [MO] = ", roCharacs.m_fMountain, 1},     {"  - [BAR]= ", roCharacs.m_fBaroudeur, 7},
            {"  - [PL] = ", roCharacs.m_fPlain, 0},        {"  - [END]= ", roCharacs.m_fEndurance, 4},
            {"  - [SP] = ", roCharacs.m_fSprint, 3},       {"  - [ACC]= ", roCharacs.m_fAcceleration, 8},
            {"  - [RES]= ", roCharacs.m_fResistance, 5},   {"  - [PAV]= ", roCharacs.m_fCobble, 11},
        };
        for (const auto& roLine : aoLines)
            strText += Basic_fnFormat("%s%f (%f)\n", roLine.m_szLabel, static_cast<double>(roLine.m_fEffective),
                                      static_cast<double>(roCharacs.m_afRaw[roLine.m_iRaw]));
        strText += "\n";
    }
    // The log holds the last race only.
    std::error_code oError;
    // The text is appended below, so an earlier file has to go first. The error code form keeps a
    // missing file from throwing.
    std::filesystem::remove(Log_fnPrepareGameplayFile(std::string(RACE_CHARACS_LOG) + ".log"), oError);
    Log_fnAppendToFile(RACE_CHARACS_LOG, strText);
}
