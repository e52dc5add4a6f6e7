// Walks over a built stage scene and their operations.
#include "stage/StageScene.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "stage/Landscape.h"
#include "stage/StageData.h"
#include "stage/StageServices.h"
#include "stage/UserProperties.h"

namespace {

// Runs operations over a scene tree, parents before children. StageScene_fnWalk does the
// recursion, and the operation's answer decides whether it goes below an object; the visitors plug
// into it through the second overload and keep their results in their own members or in a list of
// the caller. StageBuilder_VisitChildren stands apart: it goes one level deep and changes the
// children's transforms. StageScene_fnApplyToNodesC reads the "instance" tag that
// StageScene_fnApplyToNodesB strips from geometries, so tree placeholders that are geometries must
// be handed over before the stripping.
constexpr char g_szTreePrefix[] = "tree::";

} // namespace

// The null check also covers empty child slots, since children are passed on unchecked. An answer
// of false skips only what is below this object; its siblings are still walked.
void StageScene_fnWalk(Scene_CObject* _poObject, const std::function<bool(Scene_CObject*)>& _fnOperation)
{
    if (_poObject == nullptr)
        return;
    // Held while visited: the operation may take it out of its parent.
    const Scene_TPointer<Scene_CObject> spHeld(_poObject);
    if (!_fnOperation(_poObject))
        return;
    if (const Scene_CNode* poNode = _poObject->AsNode())
        for (int i = 0; i < poNode->GetChildCount(); ++i)
            StageScene_fnWalk(poNode->GetAt(i), _fnOperation);
}

void StageScene_fnWalk(Scene_CObject* _poObject, StageBuilder_CVisitor& _roVisitor)
{
    StageScene_fnWalk(_poObject, [&_roVisitor](Scene_CObject* _poVisited) { return _roVisitor.Visit(_poVisited); });
}

// The visitor's answer for a child is ignored, and the count returned includes empty slots.
int StageBuilder_VisitChildren(StageBuilder_CVisitor& _roVisitor, Scene_CObject* _poObject)
{
    if (_poObject == nullptr)
        return 0;
    const Scene_CNode* poNode = _poObject->AsNode();
    if (poNode == nullptr)
        return _roVisitor.Visit(_poObject) ? 1 : 0;
    for (int i = 0; i < poNode->GetChildCount(); ++i)
    {
        Scene_CObject* poChild = poNode->GetAt(i);
        if (poChild == nullptr)
            continue; // an empty slot
        // Writes the node's placement into the child for good, so a second call moves it again:
        // with an unrotated node at x = 10, a child at 1 goes to 11, then to 21. Scale is not
        // carried over.
        poChild->SetRotate(poNode->GetRotate() * poChild->GetRotate());
        poChild->SetTranslate(poNode->GetTranslate() + poNode->GetRotate() * poChild->GetTranslate());
        _roVisitor.Visit(poChild);
    }
    return poNode->GetChildCount();
}

void StageScene_fnAttachLightRecursive(Scene_CObject* _poSubtree, Scene_CNode* _poNode)
{
    StageBuilder_CLightVisitor oVisitor(_poNode, true);
    StageScene_fnWalk(_poSubtree, oVisitor);
}

void StageScene_fnDetachLightRecursive(Scene_CObject* _poSubtree, Scene_CNode* _poNode)
{
    StageBuilder_CLightVisitor oVisitor(_poNode, false);
    StageScene_fnWalk(_poSubtree, oVisitor);
}

void StageBuilder_ReplaceExtraData(Scene_CObject* _poObject, Scene_CExtraData* _poExtraData)
{
    if (_poObject == nullptr || _poExtraData == nullptr)
        return;
    // Removed by name first, so that the new data takes the place of the old instead of joining
    // it.
    _poObject->RemoveExtraData(_poExtraData->GetName());
    _poObject->AddExtraData(_poExtraData);
}

void StageBuilder_ReplaceExtraDataTree(Scene_CObject* _poSubtree, Scene_CExtraData* _poExtraData)
{
    // The visitor holds a reference to the data, so it outlives the walk's removals even if an
    // object of the subtree was its last holder.
    StageBuilder_CReplaceExtraDataVisitor oVisitor(_poExtraData);
    StageScene_fnWalk(_poSubtree, oVisitor);
}

void StageScene_fnApplyToNodesB(Scene_CObject* _poSubtree)
{
    StageScene_fnWalk(_poSubtree, [](Scene_CObject* _poObject) {
        if (_poObject->AsGeometry() != nullptr)
            // The user properties are of no use once the scene is built.
            for (const StageBuilder_SUserProperty& roProperty : g_aoUserProperties)
                _poObject->RemoveExtraData(roProperty.m_szName);
        return true;
    });
}

void StageScene_fnApplyToNodesC(Scene_CObject* _poSubtree, int _iForestsOption, CLandscapeSettings& _roLandscape)
{
    // At 0 the walk is skipped altogether, so "NiOptimizeKeep" stays too.
    if (_iForestsOption == 0)
        return;
    StageScene_fnWalk(_poSubtree, [&](Scene_CObject* _poObject) {
        const std::string* pstrInstance = _poObject->GetStringExtraData("instance");
        if (pstrInstance == nullptr)
            return true;
        if (pstrInstance->rfind(g_szTreePrefix, 0) == 0)
        {
            // The size of the array counts the closing zero, hence the - 1: "tree::oak" is cut
            // after 6 characters and leaves "oak".
            const std::string strTree = pstrInstance->substr(sizeof(g_szTreePrefix) - 1);
            int iKit = 0;
            int iTree = 0;
            // A tree that no kit knows is reported and gets no list entry, but its object still
            // loses the tag below.
            if (VZ_CHECK(_roLandscape.fnGetForestDesc().GetKitOfTree(strTree, iKit, iTree),
                         Basic_fnFormat("tree %s of no forest kit", strTree.c_str())))
            {
                CForestTreeLists& roLists = _roLandscape.fnGetTreeLists()[{iKit, iTree}];
                if (_iForestsOption == 1)
                    roLists.m_vecPositions.push_back(_poObject->GetWorldTranslate());
                else
                {
                    // These three lists grow together, one entry each per tree, so the same index
                    // means the same tree among the entries added here.
                    roLists.m_vecPositions1.push_back(_poObject->GetWorldTranslate());
                    roLists.m_vecPositions2.push_back(_poObject->GetWorldTranslate());
                    roLists.m_vecValues.push_back(-1.0f);
                }
            }
        }
        _poObject->RemoveExtraData("NiOptimizeKeep");
        return true;
    });
}

void StageScene_fnCollectAnimatedNodes(Scene_CObject* _poSubtree, std::vector<Scene_CObject*>& _rvecAnimated)
{
    StageBuilder_CAnimatedNodeVisitor oVisitor(_rvecAnimated);
    StageScene_fnWalk(_poSubtree, oVisitor);
}

bool StageBuilder_CPrecacheVisitor::Visit(Scene_CObject* _poObject)
{
    const Scene_CGeometry* poGeometry = _poObject->AsGeometry();
    if (poGeometry != nullptr && poGeometry->GetVertexCount() > 0)
        StageRenderHooks_fnGet().PrecacheGeometry(poGeometry);
    return true;
}

// The sum is not reset here, so a visitor used for a second walk adds to the first total.
bool StageBuilder_CVertexCountVisitor::Visit(Scene_CObject* _poObject)
{
    if (const Scene_CGeometry* poGeometry = _poObject->AsGeometry())
        m_iNumVertices += poGeometry->GetVertexCount();
    return true;
}

bool StageBuilder_CLightVisitor::Visit(Scene_CObject* _poObject)
{
    Scene_CLight* poLight = _poObject->AsLight();
    if (poLight == nullptr)
        return true;
    if (m_bAttach)
        poLight->AttachAffectedNode(m_poNode);
    else
        poLight->DetachAffectedNode(m_poNode);
    return false;
}

bool StageBuilder_CAnimatedNodeVisitor::Visit(Scene_CObject* _poObject)
{
    const Scene_CGeometry* poGeometry = _poObject->AsGeometry();
    if (_poObject->HasControllers() || (poGeometry != nullptr && poGeometry->IsParticleSystem()))
    {
        // Stored without a reference: the list is good only while the scene keeps the object
        // alive. Because the walk stops here, animated objects further down are not listed.
        m_rvecAnimated.push_back(_poObject);
        return false;
    }
    return true;
}

bool StageBuilder_CReplaceExtraDataVisitor::Visit(Scene_CObject* _poObject)
{
    // With null data this does nothing, and the walk still runs through.
    StageBuilder_ReplaceExtraData(_poObject, m_spExtraData.get());
    return true;
}

bool StageBuilder_AlwaysTrue(Scene_CObject* /*_poObject*/) { return true; }
