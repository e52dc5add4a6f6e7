// The tour coefficient: the tour type's weights on seven characteristics, and the plain sum
// when a tour has no type.
#include "ManagerTestSupport.h"

#include "rules/ManagerSignals.h"
#include "rules/TourCoefficient.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Answers GetCyclistCarac with 10 x index + the rider's key.
class CCaracAnswer
{
public:
    CCaracAnswer()
    {
        m_oSlot.m_fn_vSetDelegate(this, &CCaracAnswer::m_fn_fGet);
        Reg_fnConnect(GetCyclistCarac(), &m_oSlot);
    }
    static float s_fn_fCarac(int _iCarac, int _iCyclist) { return 10.0f * static_cast<float>(_iCarac) + static_cast<float>(_iCyclist); }
    float m_fn_fGet(int _iCarac, int _iCyclist) const { return s_fn_fCarac(_iCarac, _iCyclist); }

private:
    Reg_CSlot<float(int, int)> m_oSlot;
};

std::unique_ptr<DBS_CDatabaseData> fnLoadTourTypes()
{
    const std::filesystem::path oFolder = std::filesystem::current_path() / "tourtypes";
    std::filesystem::create_directories(oFolder);
    std::ofstream(oFolder / "_database.txt") << "213\tSTA_type_tour\n";
    std::ofstream(oFolder / "STA_type_tour.txt")
        << "0:int\t1:float\t2:float\t3:float\t4:float\t5:float\t6:float\t7:float\n"
           "_IDtype_tour\t_gene_f_weight_c0\t_gene_f_weight_c1\t_gene_f_weight_c2\t_gene_f_weight_c7\t"
           "_gene_f_weight_c8\t_gene_f_weight_c6\t_gene_f_weight_c5\n"
           "3\t0.5\t1\t2\t0\t0.25\t1.5\t0.1\n";
    auto poDatabase = std::make_unique<DBS_CDatabaseData>(nullptr);
    std::string strError;
    EXPECT_TRUE(Vzdb_fnReadFolder(oFolder.string(), *poDatabase, &strError)) << strError;
    return poDatabase;
}

} // namespace

TEST(TourCoefficient, WeightsOfTheTourTypeOrThePlainSumWithoutOne)
{
    LogCapture oLog;
    CCaracAnswer oCaracs;
    std::unique_ptr<DBS_CDatabaseData> poDatabase = fnLoadTourTypes();
    auto c = [](int _iCarac) { return CCaracAnswer::s_fn_fCarac(_iCarac, 4); };
    // The weights go to C0, C1, C2, C7, C8, C6 and C5, summed in that order in single precision.
    float fExpected = 0.5f * c(0);
    fExpected += 1.0f * c(1);
    fExpected += 2.0f * c(2);
    fExpected += 0.0f * c(7);
    fExpected += 0.25f * c(8);
    fExpected += 1.5f * c(6);
    fExpected += 0.1f * c(5);
    EXPECT_FLOAT_EQ(fn_fGetTourCoefficient(poDatabase.get(), 4, 3), fExpected);
    EXPECT_FALSE(oLog.m_fn_bContains("fkIDtype_tour"));

    const float fPlain = c(1) + c(0) + c(2) + c(7) + c(8) + c(6) + c(5);
    EXPECT_FLOAT_EQ(fn_fGetTourCoefficient(poDatabase.get(), 4, 0), fPlain);
    EXPECT_EQ(oLog.m_fn_uiCount("La course est un tour mais fkIDtype_tour est nul."), 1u);
    EXPECT_TRUE(oLog.m_fn_bContains("_iTypeTour!=0"));
}
