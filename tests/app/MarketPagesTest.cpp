// The market's and the office's pages on the null devices: the same steps as on the real ones,
// without their pixels.
#include "MarketPages.h"

TEST(MarketPages, TheSameStepsOnTheNullDevices)
{
    NullHarnessDisplay oDisplay;
    AppTestkit_CProgramHarness oRun(fnMarketSetup("market-null"), oDisplay);
    SMarketRun oMarket;
    fnAddMarketPages(oRun, &oMarket);
    oRun.m_fn_iRun();
    EXPECT_TRUE(oRun.m_fn_rastrGetFailures().empty()) << oRun.m_fn_strGetFailures();
}
