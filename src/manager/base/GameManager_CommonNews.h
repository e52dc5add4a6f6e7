// GM2_CGameManager_CommonNews: the news services, which answer the news signals for as long
// as the object exists. The services come with their rules: until then it answers nothing,
// and the news signals answer 0. Its switch is kept already, since the developer's process
// switches set it.
#pragma once

class GM2_CGameManager_CommonNews
{
public:
    GM2_CGameManager_CommonNews() = default;
    GM2_CGameManager_CommonNews(const GM2_CGameManager_CommonNews&) = delete;
    GM2_CGameManager_CommonNews& operator=(const GM2_CGameManager_CommonNews&) = delete;

    // 0 switches news creation off.
    int m_bEnabled = 1;
};
