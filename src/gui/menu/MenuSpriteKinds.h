// The other menu sprites: a graph (a curve drawn as a ribbon from its points), a 3D sprite (a
// mesh of a mesh kit placed by its matrices; the mesh drawing belongs to the 3D drawing layer)
// and a viewport sprite (a sub-viewport in which a whole display list draws).
#pragma once

#include "gui/draw/Records.h"
#include "gui/menu/MenuSprite2D.h"

#include "core/tools/Basic3D.h"

#include <cstdint>
#include <vector>

class Menu_CSpriteMesh;

class Menu_CSpriteGraph : public Menu_CSprite2DAbstract
{
public:
    explicit Menu_CSpriteGraph(Menu_CEngine* _poEngine);
    // Maps the points into the container and builds the ribbon; with fewer than 2 points the
    // final step is switched off.
    void m_fn_vUpdate(float _fStep) override;
    void m_fn_vReset() override;
    void m_fn_vDump() override;
    void m_fn_vLayout(float, float) override {}

    void m_fn_vClearData();
    void m_fn_vAddPoint(float _fX, float _fY);
    void m_fn_vSetRange(float _fX0, float _fY0, float _fX1, float _fY1);
    void m_fn_vSetLineWidth(float _fWidth) { m_fLineWidth = _fWidth; }
    std::int32_t m_fn_iGetNumPoints() const { return m_iNumPoints; }
    std::int32_t m_fn_iGetCapacity() const { return m_iPointCapacity; }
    const MultiAPI_CPrimitiveList& m_fn_roGetList() const { return m_oList; }
    const MultiAPI_CVertex2D* m_fn_poGetVertices() const { return m_vecVertices.data(); }
    MultiAPI_CCommand* m_fn_poGetFinalStep() { return &m_aoCommands[MENU_SPRITE_DRAW_CHAIN + 3]; }
    float m_afBounds[4] = {}; // minimum x, minimum y, maximum x, maximum y

private:
    MultiAPI_CPrimitiveList m_oList;
    std::vector<float> m_afX;
    std::vector<float> m_afY;
    float m_fLineWidth = 4.0f;
    std::int32_t m_iNumPoints = 0;
    std::int32_t m_iPointCapacity = 0;
    float m_afRange[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::int32_t m_aiSpare[2] = {-1, -1};
    std::vector<MultiAPI_CVertex2D> m_vecVertices;
    std::vector<std::uint16_t> m_vecIndices;
};

class Menu_CSprite3D : public Menu_CSprite
{
public:
    // Its matrices, identity at creation, in the order they apply to the mesh: the final one
    // is offset x scale x relative x position x world, and the chain hands it to the device.
    enum EMatrix
    {
        MATRIX_OFFSET,   // the mesh instance's own translation
        MATRIX_POSITION, // x and y from the placement; z moved by scripts
        MATRIX_RELATIVE, // the sprite's rotation, turned further by scripts
        MATRIX_SCALE,    // x and y from the placement; z the depth scale
        MATRIX_WORLD,    // moved and turned by scripts about the world's axes
        MATRIX_FINAL,
        MATRIX_COUNT
    };

    explicit Menu_CSprite3D(Menu_CEngine* _poEngine);
    // The device reaches the sprite through its chain: the final matrix is rebuilt, then the
    // mesh drawn.
    void m_fn_vCallback() override { m_fn_vRefresh(); }
    // Draws the first level of the mesh's animation, each module at its current frame, under
    // the world matrix in force; nothing without a mesh of a world.
    void m_fn_vDraw() override;
    // The relative matrix turns about z, then y, then x (angles in radians).
    void m_fn_vRotate(float _fX, float _fY, float _fZ) override;
    void m_fn_vReset() override {}
    // Places the mesh in its container (by the container's alignments, y counted up from the
    // viewport's bottom), rebuilds the final matrix and draws. Without a container or a mesh
    // nothing is placed or drawn (reported once).
    void m_fn_vUpdate(float _fStep) override;
    void m_fn_vDump() override;
    // Entries the placement overwrites: the position's x and y, the scale's x and y.
    void m_fn_vSetPosition(float _fX, float _fY);
    void m_fn_vSetScale(float _fX, float _fY);

    // Shows a mesh: the sprite's creation chain loads the mesh's textures and its destruction
    // chain releases them; a mesh not yet in use is loaded on the device now. Null shows none.
    void m_fn_vSetMesh(Menu_CSpriteMesh* _poMesh);
    Menu_CSpriteMesh* m_fn_poGetMesh() const { return m_poMesh; }
    void m_fn_vSetDepthScale(float _fScale) { m_aoMatrices[MATRIX_SCALE].m[2][2] = _fScale; }
    float m_fn_fGetDepthScale() const { return m_aoMatrices[MATRIX_SCALE].m[2][2]; }
    Basic_CMatrix& m_fn_roGetMatrix(EMatrix _eMatrix) { return m_aoMatrices[_eMatrix]; }
    const Basic_CMatrix& m_fn_roGetMatrix(EMatrix _eMatrix) const { return m_aoMatrices[_eMatrix]; }
    const Basic_CMatrix& m_fn_roGetWorld() const { return m_aoMatrices[MATRIX_WORLD]; }
    // final := offset x scale x relative x position x world.
    void m_fn_vBuildFinal();

private:
    Basic_CMatrix m_aoMatrices[MATRIX_COUNT];
    Menu_CSpriteMesh* m_poMesh = nullptr;
    bool m_bReportedUnplaced = false;
};

class Menu_CSpriteViewport : public Menu_CSprite
{
public:
    explicit Menu_CSpriteViewport(Menu_CEngine* _poEngine);
    // Places the viewport in the container and runs the scene's list.
    void m_fn_vDraw() override { m_fn_vUpdate(0.0f); }
    void m_fn_vUpdate(float _fStep) override;
    void m_fn_vReset() override {}
    void m_fn_vDump() override;

    void m_fn_vSetSceneList(MultiAPI_CCommand* _poList);
    MultiAPI_CCommand* m_fn_poGetSceneList() const { return m_poSceneList; }
    // The object called after the draw, before the engine's viewport comes back.
    void m_fn_vSetCallback(MultiAPI_CCallback* _poCallback);
    const Menu_CViewport& m_fn_roGetViewport() const { return m_oViewport; }

private:
    static constexpr int EXTRA_COMMANDS = 5;
    Menu_CViewport m_oViewport;
    MultiAPI_CCommand* m_poSceneList = nullptr;
    MultiAPI_CCommand m_aoRestore[EXTRA_COMMANDS];
};
