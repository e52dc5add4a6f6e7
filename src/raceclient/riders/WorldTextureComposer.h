// The race world's answer to the pre-race build's texture requests: the base shirt image read
// once per race start and copied for every composition, a team's shirt composed once, and a
// rider's own only when he wears something his team's shirt does not (a leader's or champion's
// jersey, a piping) or when every rider has his own.
#pragma once

#include "raceclient/riders/TextureComposer.h"
#include "render/PixelData.h"

#include <string>

class IRC2_CWorld;

class IRC2_CWorldTextureComposer : public IRC2_CTextureComposer
{
public:
    explicit IRC2_CWorldTextureComposer(IRC2_CWorld& _roWorld) : m_roWorld(_roWorld) {}

    // The team's shirt with its pre-race row on the number patches.
    Scene_TPointer<Scene_CTexture> m_fn_spComposeTeamTexture(const char* _szBase, int _iTeamID, int _iRow, int _iVariant) override;
    // The team's shirt when his team has one and he wears its plain jersey (the number asked is
    // then his team's row, the team shirt's); otherwise his own composition.
    Scene_TPointer<Scene_CTexture> m_fn_spComposeCyclistTexture(const char* _szBase, const IRC2_CCyclist& _roCyclist, int _iNumber,
                                                                int _iRaceID, int _iVariant) override;
    // The part images of the world and the base image.
    void m_fn_vClearImageCache() override;

private:
    // A fresh copy of the base image; null (reported once) when it does not read as 32-bit pixels.
    Render_PPixelData m_fn_poCopyBase(const char* _szBase);

    IRC2_CWorld& m_roWorld;
    std::string m_strBase;
    Render_PPixelData m_poBase;
    bool m_bBaseRead = false;
};
