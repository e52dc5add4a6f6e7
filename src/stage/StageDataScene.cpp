// The stage's animated nodes: collected from a built subtree and moved on with the race's clock.
#include "stage/StageData.h"

#include "stage/StageScene.h"

void CStageData::fnCollectAnimatedNodes(Scene_CObject* _poSubtree) { StageScene_fnCollectAnimatedNodes(_poSubtree, *this); }

void CStageData::fnUpdateAnimatedNodes(float _fTime)
{
    for (Scene_CObject* poNode : m_vecAnimatedNodes)
        poNode->Update(_fTime, true);
}
