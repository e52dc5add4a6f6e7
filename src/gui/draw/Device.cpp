// The draw device's base: construction of what it owns, the chain walk and single commands.
#include "gui/draw/Device.h"

#include "core/basic/Assert.h"
#include "core/tools/MatrixStack.h"

#include <cstdio>

namespace {
// Carries out display lists: m_fn_vExecute enters a chain at depth 0 and m_fn_vExecuteChain
// follows its next links, recursing for nested lists, calling the object of a callback record and
// passing other codes to the implementation's m_fn_vRunCommand. Single commands take the same path
// through a copy of the shared record m_oCommand. Construction also places the matrix stack in the
// device's memory block and builds a cursor quad whose list points at arrays inside the device.
constexpr int MULTIAPI_MEMORY_BLOCK_SIZE = 0x1000000;
constexpr float MULTIAPI_CURSOR_SIDE = 32.0f;
} // namespace

MultiAPI_CDevice::MultiAPI_CDevice() : m_oMemoryBlock(MEM_eBlockMode_WithFree, MULTIAPI_MEMORY_BLOCK_SIZE, "Multi API Memory Block")
{
    m_poMatrixStack = new (&m_oMemoryBlock) Basic_CMatrixStack(&m_oMemoryBlock, MULTIAPI_MATRIX_STACK_SIZE);
    m_fn_vBuildCursorQuad();
}

MultiAPI_CDevice::~MultiAPI_CDevice()
{
    // The stack lives in m_oMemoryBlock, so it is deleted here in the body, while that member
    // still exists.
    Mem_fnDelete(m_poMatrixStack, &m_oMemoryBlock);
    m_poMaterialBuffer.reset();
    m_poTransparentBuffer.reset();
    m_oDefaultMaterial.m_fn_vSetTextureOwner(nullptr);
}

bool MultiAPI_CDevice::m_fn_bIsFullScreen() const
{
    // The unset value has bit 0 set as well, so without this test it would read as full screen.
    if (!VZ_CHECK(m_uibfFlags != 0xFFFFFFFFu, "FULLSCREEN FLAG NOT INITIALIZED"))
        return false;
    return (m_uibfFlags & 1u) != 0;
}

void MultiAPI_CDevice::m_fn_vExecute(MultiAPI_CCommand* _poFirst)
{
    m_fn_vExecuteChain(_poFirst, 0);
}

void MultiAPI_CDevice::m_fn_vExecuteChain(MultiAPI_CCommand* _poFirst, int _iDepth)
{
    // Only the list that is too deep is given up; the lists around it go on with their next
    // record.
    if (!VZ_CHECK(_iDepth <= MULTIAPI_MAX_NESTING, "Command lists nested deeper than 64: a list leads back to itself"))
        return;
    // The walk keeps a second cursor moving at half speed: when the two meet, the next links
    // have come back round and the rest of the list would run for ever.
    MultiAPI_CCommand* poSlow = _poFirst;
    bool bMoveSlow = false;
    for (MultiAPI_CCommand* poCommand = _poFirst; poCommand != nullptr; poCommand = poCommand->next)
    {
        switch (poCommand->code)
        {
        case MultiAPI_ECommand_Execute:
            m_fn_vExecuteChain(static_cast<MultiAPI_CCommand*>(poCommand->data), _iDepth + 1);
            break;
        case MultiAPI_ECommand_Callback:
            if (poCommand->data != nullptr)
                static_cast<MultiAPI_CCallback*>(poCommand->data)->m_fn_vCallback();
            break;
        default:
            m_fn_vRunCommand(*poCommand);
            break;
        }
        // The slow cursor moves on every second record, so in a straight list it stays behind.
        // When A leads to B and B back to A, the walk runs A, B, A and stops, as next and the slow
        // cursor are then both B.
        if (bMoveSlow)
            poSlow = poSlow->next;
        bMoveSlow = !bMoveSlow;
        if (!VZ_CHECK(poCommand->next == nullptr || poCommand->next != poSlow,
                      "Command list whose next links come back round: the rest is not run"))
            return;
    }
}

int MultiAPI_CDevice::m_fn_iCommand(std::int32_t _iCode, void* _pData, MultiAPI_CCommand* _poNext)
{
    m_oCommand.m_fn_vSet(_iCode, _pData, _poNext);
    MultiAPI_CCommand oCopy = m_oCommand;
    m_fn_vExecute(&oCopy);
    // A callback may have sent commands through m_oCommand meanwhile, so this command's answer is
    // written back last.
    m_oCommand.data = oCopy.data;
    return 0;
}

void MultiAPI_CDevice::m_fn_vBuildCursorQuad()
{
    static const float s_afU[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    static const float s_afV[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
    {
        MultiAPI_CVertex2D& roVertex = m_aoCursorVertices[i];
        roVertex.z = 0.01f;
        roVertex.rhw = 1.0f;
        roVertex.m_uiColor = 0xFFFFFFFFu;
        roVertex.u = s_afU[i];
        roVertex.v = s_afV[i];
    }
    // Corners run top left, top right, bottom left, bottom right; the two triangles share the edge
    // between 1 and 2.
    static const std::uint16_t s_aui16Indices[6] = {0, 2, 1, 2, 3, 1};
    for (int i = 0; i < 6; ++i)
        m_aui16CursorIndices[i] = s_aui16Indices[i];
    m_oCursorFormat.m_iRequestedFormat = MULTIAPI_FVF_2D;
    m_oCursorQuad.SetPrimitiveCount(2);
    m_oCursorQuad.m_poVertexFormat = &m_oCursorFormat;
    m_oCursorQuad.m_pVertices = m_aoCursorVertices;
    m_oCursorQuad.m_iVertexCount = 4;
    m_oCursorQuad.m_iStride = MULTIAPI_VERTEX2D_STRIDE;
    m_oCursorQuad.m_pui16Indices = m_aui16CursorIndices;
    m_oCursorQuad.m_iIndexCapacity = 6;
    m_fn_vResizeCursor(800);
}

// Only x and y change. A width of 1600 gives a side of 64, with corners at -0.5 and 63.5.
void MultiAPI_CDevice::m_fn_vResizeCursor(int _iScreenWidth)
{
    // Corners at -0.5 and side - 0.5: the quad covers whole pixels.
    const float fSide = MULTIAPI_CURSOR_SIDE * static_cast<float>(_iScreenWidth) / 800.0f;
    const float fLow = -0.5f;
    const float fHigh = fSide - 0.5f;
    static const bool s_abRight[4] = {false, true, false, true};
    static const bool s_abBottom[4] = {false, false, true, true};
    for (int i = 0; i < 4; ++i)
    {
        m_aoCursorVertices[i].x = s_abRight[i] ? fHigh : fLow;
        m_aoCursorVertices[i].y = s_abBottom[i] ? fHigh : fLow;
    }
}
