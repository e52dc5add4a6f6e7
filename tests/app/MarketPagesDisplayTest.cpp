// The market's and the office's pages in the whole program on the real devices (SDL's offscreen
// driver): search, offers, negotiations, contracts, accounts and sponsors used as a player uses
// them on the career save, every step's frame kept under the build's artefacts, and the
// accounts' bars measured on the frame.
#include "MarketPages.h"

namespace {

// The height of the lit run of a bar's colour along a column of the chart, in pixels.
int fnBarHeight(AppTestkit_CProgramHarness& _roRun, int _iX, int _iTop, int _iBottom, std::uint32_t _uiColour)
{
    int iHeight = 0;
    for (int y = _iTop; y < _iBottom; ++y)
        if ((_roRun.m_fn_uiGetPixel(_iX, y) & 0xFFFFFFu) == _uiColour)
            ++iHeight;
    return iHeight;
}

} // namespace

TEST(MarketPagesDisplay, SearchOffersContractsAccountsAndSponsorsAsAPlayerUsesThem)
{
    RealHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnMarketSetup("market"), oDisplay);
    SMarketRun oMarket;
    fnAddMarketStart(oRun, &oMarket);
    // Accounts of known amounts: the bars stand in their order and proportion.
    oRun.m_fn_vDo("accounts", [&oMarket](AppTestkit_CProgramHarness& _roHarness) {
        const std::string strTeam = std::to_string(oMarket.m_iTeam);
        const char* const aszMonth[] = {"finan_f_secondary_sponsors_month", "finan_f_prize_money_month", "finan_f_rider_wages_month",
                                        "finan_f_staff_wages_month"};
        const char* const aszAmount[] = {"400000", "200000", "-300000", "-100000"};
        for (int i = 0; i < 4; ++i)
            _roHarness.m_fn_iCallScript("MarketTest_SetFloat", {std::string("DYN_team.") + aszMonth[i], strTeam, aszAmount[i]});
    });
    fnMarketPage(oRun, "finances", g_szPageFinances, "finances.chart");
    oRun.m_fn_vCheck("bars", [](AppTestkit_CProgramHarness& _roHarness) -> std::string {
        AppTestkit_SFrameRect oChart;
        if (!_roHarness.m_fn_bControlRect("finances.chart", &oChart))
            return "no chart";
        const float fScale = static_cast<float>(oChart.m_iHeight) / 300.0f;
        const float fStep = (440.0f - 8.0f) / 11.0f;
        const float afAmount[] = {400000.0f, 200000.0f, -300000.0f, -100000.0f};
        for (int i = 0; i < 4; ++i)
        {
            const int iX = oChart.m_iX + static_cast<int>((4.0f + i * fStep + fStep / 2.0f) * fScale);
            const int iMiddle = oChart.m_iY + oChart.m_iHeight / 2;
            // The bar's colour: the pixel next to the base line on its side.
            const int iProbe = afAmount[i] > 0.0f ? iMiddle - 3 : iMiddle + 3;
            const std::uint32_t uiColour = _roHarness.m_fn_uiGetPixel(iX, iProbe) & 0xFFFFFFu;
            const int iHeight = afAmount[i] > 0.0f ? fnBarHeight(_roHarness, iX, oChart.m_iY, iMiddle + 1, uiColour)
                                                   : fnBarHeight(_roHarness, iX, iMiddle, oChart.m_iY + oChart.m_iHeight, uiColour);
            const float fExpected = std::fabs(afAmount[i]) / 400000.0f * (150.0f - 8.0f) * fScale;
            if (std::fabs(static_cast<float>(iHeight) - fExpected) > 1.5f)
                return "bar " + std::to_string(i) + " is " + std::to_string(iHeight) + " pixels for " + std::to_string(fExpected);
        }
        return "";
    });
    fnAddMarketSearch(oRun, &oMarket);
    fnAddMarketFilters(oRun, &oMarket);
    fnAddFreeOffer(oRun, &oMarket);
    fnAddFire(oRun, &oMarket);
    fnAddSponsor(oRun, &oMarket);
    fnAddMarketFrench(oRun, &oMarket);
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}
