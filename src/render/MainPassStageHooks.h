// The stage's render hooks that reach the main render pass: the main light the stage drops when
// its lights change, and the shadow colour its light preset gives (without it the shadow maps
// are drawn and read but darken nothing). Each is also kept as the recording base keeps it. The
// program derives its hooks from these; a tool that draws a stage without the program installs
// them as they are.
#pragma once

#include "stage/StageServices.h"

class Render_CMainPassStageHooks : public StageRenderHooks
{
public:
    void ResetMainLight() override;
    void SetShadowData(float _fX, float _fY, float _fZ) override;
};
