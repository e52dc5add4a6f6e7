// The stage checksums of the pre-process: what a ladder game compares its stage files with.
#include "app/preprocess/DatabaseBuilder.h"

#include "core/basic/Assert.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "services/StageChecksum.h"

#include <string>

namespace {

// The scrambled checksum of "tq_stages/" + _szFile into the column, unless the file cannot be
// opened (the column then keeps its value). _szCondition names the check of a full-length text.
void fnStoreChecksum(DBS_CAccessor& _roColumn, int _iRow, const char* _szFile, const char* _szCondition)
{
    const std::string strChecksum = Svc_fnGetStageChecksum(std::string("tq_stages/") + _szFile);
    if (strChecksum.empty())
        return;
    if (strChecksum.size() != Svc_g_uiStageChecksumSize)
        VZ_REPORT(_szCondition, "crypted md5 problem");
    _roColumn.szSet(EROW_Index, _iRow, strChecksum.c_str());
}

} // namespace

void DatabaseBuilder::m_fn_vSaveMd5()
{
    DBS_CAccessor oFile(m_poDatabase, STA_stage_gene_sz_stage_xml);
    DBS_CAccessor oLadderFile(m_poDatabase, STA_stage_gene_sz_stage_xml_ladder);
    DBS_CAccessor oChecksum(m_poDatabase, STA_stage_gene_sz_stage_xml_checksum);
    DBS_CAccessor oLadderChecksum(m_poDatabase, STA_stage_gene_sz_stage_xml_ladder_checksum);
    const int iNumStages = oFile.GetNumRows();
    for (int iStage = 0; iStage < iNumStages; ++iStage)
    {
        // Copied: the accessor's text goes with its next read.
        const std::string strFile = oFile.szGet(EROW_Index, iStage);
        if (!strFile.empty())
            fnStoreChecksum(oChecksum, iStage, strFile.c_str(), "strlen(szCryptedMd5)==strlen(szMd5)");
        const std::string strLadderFile = oLadderFile.szGet(EROW_Index, iStage);
        if (!strLadderFile.empty())
            fnStoreChecksum(oLadderChecksum, iStage, strLadderFile.c_str(), "strlen(szCryptedMd5Ladder)==strlen(szMd5Ladder)");
    }
}
