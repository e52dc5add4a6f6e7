// Test support for the career's result processes (race experience, performance evaluation,
// invitations, the media): the career_results fixture with the services they fire (the common
// services, the news, the game's date and month) and the reports made.
#pragma once

#include "manager/ManagerTestSupport.h"

#include "database/Accessor.h"
#include "gamedata/Schema.h"
#include "manager/base/GameManager_Abstract.h"
#include "manager/base/GameManager_Common.h"
#include "manager/base/GameManager_CommonNews.h"
#include "rules/ManagerSignals.h"
#include "manager/results/results/GameProcess_Classification.h"
#include "support/LogCapture.h"

#include <string>
#include <vector>

// A news row as the tests compare it.
struct SCareerNews
{
    int m_iType;
    int m_iText;
    int m_iObject;
    int m_iCyclist;

    bool operator==(const SCareerNews&) const = default;
};

inline std::ostream& operator<<(std::ostream& _roOut, const SCareerNews& _roNews)
{
    return _roOut << "{type " << _roNews.m_iType << ", text " << _roNews.m_iText << ", object " << _roNews.m_iObject
                  << ", rider " << _roNews.m_iCyclist << "}";
}

struct SCareerWorld
{
    std::unique_ptr<DBS_CDatabaseData> m_poDatabase = fnLoadFixture("career_results");
    CDatabaseAnswer m_oDatabaseAnswer{m_poDatabase};
    GM2_CGameManager_Common m_oCommon;
    GM2_CGameManager_CommonNews m_oNews;
    CGameModeAnswer m_oMode{GM2_eGameMode_Career};
    CIntAnswer m_oDate{fn_poEvent_GetCurrentDate(), 1204113600}; // 27 February 2008, noon UTC
    CIntAnswer m_oMonth{fn_poEvent_GetCurrentMonth(), 2};
    LogCapture m_oLog;
    CProcessRecorder m_oReports;

    DBS_CDatabaseData* m_fn_poDb() const { return m_poDatabase.get(); }
    int m_fn_iGet(int _iColumn, int _iKey) const { return DBS_CAccessor(m_fn_poDb(), _iColumn).iGet(EROW_Key, _iKey); }
    float m_fn_fGet(int _iColumn, int _iKey) const { return DBS_CAccessor(m_fn_poDb(), _iColumn).fGet(EROW_Key, _iKey); }
    void m_fn_vSet(int _iColumn, int _iKey, int _iValue) const
    {
        DBS_CAccessor(m_fn_poDb(), _iColumn).iSet(EROW_Key, _iKey, _iValue);
    }
    void m_fn_vSetFloat(int _iColumn, int _iKey, float _fValue) const
    {
        DBS_CAccessor(m_fn_poDb(), _iColumn).fSet(EROW_Key, _iKey, _fValue);
    }
    int m_fn_iNumRows(int _iTable) const { return DBS_CAccessor(m_fn_poDb(), _iTable).GetNumRows(); }

    // The news rows made, in order.
    std::vector<SCareerNews> m_fn_aoNews() const
    {
        std::vector<SCareerNews> aoNews;
        DBS_CAccessor oKey(m_fn_poDb(), DYN_news_IDnews);
        for (int i = 0; i < oKey.GetNumRows(); ++i)
        {
            auto fnGet = [&](int _iColumn) { return DBS_CAccessor(m_fn_poDb(), _iColumn).iGet(EROW_Index, i); };
            aoNews.push_back({fnGet(DYN_news_gene_i_type), fnGet(DYN_news_gene_i_formated_text),
                              fnGet(DYN_news_gene_i_formated_object), fnGet(DYN_news_gene_i_field_10)});
        }
        return aoNews;
    }
    // The reports made since the last call.
    std::vector<std::string> m_fn_astrTakeReports()
    {
        std::vector<std::string> astrReports;
        astrReports.swap(m_oReports.m_astrReports);
        return astrReports;
    }
    // Whether a report made since the last call holds the text.
    bool m_fn_bReported(const std::string& _strText)
    {
        for (const std::string& strReport : m_fn_astrTakeReports())
            if (strReport.find(_strText) != std::string::npos)
                return true;
        return false;
    }
    // A classification row of a stage (or a race).
    void m_fn_vAddClassificationRow(bool _bStage, int _iOwner, int _iCyclist, int _iKind, int _iRank) const
    {
        const int iFirst = _bStage ? DYN_classification_stage_vab5_ID : DYN_classification_race_vab5_ID;
        const int iKey = DBS_CAccessor(m_fn_poDb(), iFirst | 255).AddRow(EROW_Key, 0);
        const int iTeam = m_fn_iGet(DYN_cyclist_fkIDteam, _iCyclist);
        const int aiValues[] = {_iOwner, _iCyclist, iTeam, _iKind, 0, _iRank};
        for (int i = 0; i < 6; ++i)
            m_fn_vSet(iFirst + 1 + i, iKey, aiValues[i]);
    }
};
