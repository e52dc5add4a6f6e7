// Rule containers and the evaluator that merges them.
#include "race/tactics/common/RulesContainer.h"

#include "core/basic/Assert.h"
#include "race/common/AITypes.h"
#include "race/server/kinds/AbstractRace.h"
#include "race/server/cyclist/AbstractCyclist.h"

#include <cstdarg>
#include <cstdio>

void IRS2_CRuleExplanation::m_fn_vPrintf(const char* _szFormat, ...)
{
    va_list args;
    va_start(args, _szFormat);
    if (std::vsnprintf(m_szText, sizeof(m_szText), _szFormat, args) < 0)
        m_szText[0] = '\0';
    va_end(args);
}

IRS2_CRulesContainer::IRS2_CRulesContainer()
{
    m_fn_vClear();
}

void IRS2_CRulesContainer::m_fn_vClear()
{
    m_iNumRules = 0;
    for (int i = 0; i < DEF_MAX_RULES; ++i)
    {
        m_afnRules[i] = nullptr;
        m_afPriorities[i] = -1.0f;
        m_astrNames[i].assign(1, 'x');
    }
}

void IRS2_CRulesContainer::m_fn_vAddRule(IRS2_tdfnRule _fnRule, float _fPriority, const char* _szName)
{
    if (m_iNumRules >= DEF_MAX_RULES)
    {
        VZ_REPORT("iNumRules<DEF_MAX_RULES", "too many rules");
        return;
    }
    // A null rule would be called by the evaluator.
    if (!VZ_CHECK(_fnRule != nullptr, "a null rule function"))
        return;
    int iAt = 0;
    while (iAt < m_iNumRules && m_afPriorities[iAt] > _fPriority)
        ++iAt;
    for (int i = m_iNumRules; i > iAt; --i)
    {
        m_afnRules[i] = m_afnRules[i - 1];
        m_afPriorities[i] = m_afPriorities[i - 1];
        m_astrNames[i] = std::move(m_astrNames[i - 1]);
    }
    m_afnRules[iAt] = _fnRule;
    m_afPriorities[iAt] = _fPriority;
    m_astrNames[iAt] = _szName ? _szName : "";
    ++m_iNumRules;
}

namespace {

struct SMergedRule
{
    IRS2_tdfnRule m_fnRule;
    float m_fPriority;
};

} // namespace

int IRS2_fnGetRuleDecision(IRS2_CNormalStrategy* _poStrategy, IRS2_CAbstractCyclist* _poCyclist,
                           IRS2_CAbstractCyclist** _ppoTarget, float* _pfEffortFactor,
                           const IRS2_CRulesContainer* const (&_apoContainers)[DEF_MAX_MERGED_CONTAINERS],
                           IRS2_CRuleExplanation* _poExplanation)
{
    // The merge works in place from the back: the list's entry goes behind the container's
    // unless its priority is strictly greater, so on equal priorities the later container's
    // rule comes first and each container keeps its own order.
    SMergedRule aoMerged[DEF_MAX_MERGED_CONTAINERS * DEF_MAX_RULES];
    int iNumMerged = 0;
    for (const IRS2_CRulesContainer* poContainer : _apoContainers)
    {
        if (!poContainer)
            break;
        int iList = iNumMerged - 1;
        int iRule = poContainer->m_fn_iGetNumRules() - 1;
        iNumMerged += poContainer->m_fn_iGetNumRules();
        for (int iOut = iNumMerged - 1; iRule >= 0; --iOut)
        {
            if (iList >= 0 && !(aoMerged[iList].m_fPriority > poContainer->m_fn_fGetPriority(iRule)))
                aoMerged[iOut] = aoMerged[iList--];
            else
            {
                aoMerged[iOut] = {poContainer->m_fn_fnGetRule(iRule), poContainer->m_fn_fGetPriority(iRule)};
                --iRule;
            }
        }
    }

    IRS2_CAbstractRace* poRace = _poCyclist ? _poCyclist->m_fn_poGetRace() : nullptr;
    // The rules write into slots of the evaluator's own; the caller's are written only for the
    // decision taken.
    float fEffortFactor = *_pfEffortFactor;
    IRS2_CAbstractCyclist* poTarget = *_ppoTarget;
    IRS2_tdfnRule fnPrevious = nullptr;
    for (int i = 0; i < iNumMerged; ++i)
    {
        const IRS2_tdfnRule fnRule = aoMerged[i].m_fnRule;
        if (fnRule == fnPrevious)
            continue;
        fnPrevious = fnRule;
        const int eTactic = fnRule(_poStrategy, _poCyclist, &fEffortFactor, &poTarget, _poExplanation);
        if (eTactic == eAI_Tactic_NotInitialized)
            continue;
        if (poRace && poRace->m_fn_bForbidsTactic(eTactic))
            continue;
        *_ppoTarget = poTarget;
        *_pfEffortFactor = fEffortFactor;
        return eTactic;
    }
    return eAI_Tactic_NotInitialized;
}
