// Msh_Scene's text diagnostics: Dump describes every item of the scene, DumpStatistics counts the
// faces, wedges and elements of every mesh frame of every animation. Both formats are read by
// people and compared by tests, so every text below, line ends included, is part of them.
#include "mesh/Scene.h"

#include "mesh/Actor.h"
#include "mesh/ActorSector.h"
#include "mesh/ActorType.h"
#include "mesh/Animation.h"
#include "mesh/AnimationLod.h"
#include "mesh/Attribute.h"
#include "mesh/Element.h"
#include "mesh/Frame.h"
#include "mesh/Light.h"
#include "mesh/Material.h"
#include "mesh/Mesh.h"
#include "mesh/Module.h"
#include "mesh/Spline.h"
#include "mesh/Texture.h"

namespace {

// What a text prints as when an item has none.
const char* fnText(const char* _szText)
{
    // Names and other texts that may be null go through here before they reach a %s, because a
    // null pointer for %s is undefined in printf-style formatting.
    return _szText != nullptr ? _szText : "(null)";
}

// The frame's face and wedge counts summed over the module's elements.
void fnSumFrame(const Msh_CFrame& _roFrame, int _iNumElements, int* _piFaces, int* _piWedges)
{
    *_piFaces = 0;
    *_piWedges = 0;
    // The sums start from zero whatever the caller's variables held, so a module without elements
    // yields 0 and 0. Two elements of 12 and 8 faces give 20 faces.
    for (int e = 0; e < _iNumElements; ++e)
    {
        *_piFaces += _roFrame.GetNumFaces(e);
        *_piWedges += _roFrame.GetNumWedges(e);
    }
}

// Each file gets its own line, numbered by texture and then by file, so the second file of the
// first texture prints as "Texture 0.1".
void fnDumpTextures(Msh_Scene& _roScene, C_File& _roFile)
{
    // The heading is written before any item is looked at, so a scene without textures still shows
    // its count as 0.
    _roFile.m_fn_vWriteLine("\n\n**** %i Textures ****\n", _roScene.GetNumTextures());
    for (int i = 0; i < _roScene.GetNumTextures(); ++i)
    {
        Msh_Texture* poTexture = _roScene.GetTexture(i);
        // The cube line comes in addition to the file lines below and in front of them; it does
        // not replace them.
        if (poTexture->IsCubeEnvironment())
            _roFile.m_fn_vWriteLine("Texture %i is cube environment\n", i);
        // A texture without files counts one, which GetFile makes "Null.tga".
        for (int j = 0; j < poTexture->GetNumFiles(); ++j)
            _roFile.m_fn_vWriteLine("Texture %i.%i \t\t: %s\n", i, j, fnText(poTexture->GetFile(j)));
    }
}

// The number of stages picks one of two layouts: a single line for a material of exactly one
// stage, otherwise a line for the material followed by one line per stage.
void fnDumpMaterials(const Msh_Scene& _roScene, C_File& _roFile)
{
    _roFile.m_fn_vWriteLine("\n\n**** %i Materials ****\n", _roScene.GetNumMaterials());
    for (int i = 0; i < _roScene.GetNumMaterials(); ++i)
    {
        const Msh_Material* poMaterial = _roScene.GetMaterial(i);
        if (poMaterial->GetNumStages() == 1)
        {
            const Msh_CMaterialStage* poStage = poMaterial->GetStage(0);
            // In this short form the label "blend" holds the material's own mode and the label
            // "stage" holds the blend of its only stage. The "Layer" lines of the long form call
            // that same stage value "blend", so the labels of the two forms must not be matched by
            // name.
            _roFile.m_fn_vWriteLine("Material %i : (blend:%i,texture:%i,wrapu:%d,wrapv:%d,stage:%d,cube:%d)\n", i,
                                    poMaterial->GetBlend(), poStage->GetTexture(), poStage->GetWrapU(),
                                    poStage->GetWrapV(), poStage->GetBlend(), poStage->GetCube());
            continue;
        }
        // A material with no stages comes here too: it prints this line and the loop adds nothing.
        _roFile.m_fn_vWriteLine("Material %i : (blend:%i)\n", i, poMaterial->GetBlend());
        for (int k = 0; k < poMaterial->GetNumStages(); ++k)
        {
            const Msh_CMaterialStage* poStage = poMaterial->GetStage(k);
            _roFile.m_fn_vWriteLine("Material %i Layer %i: (texture:%i,wrapu:%d,wrapv:%d,blend:%i,cube:%i)\n", i, k,
                                    poStage->GetTexture(), poStage->GetWrapU(), poStage->GetWrapV(),
                                    poStage->GetBlend(), poStage->GetCube());
        }
    }
}

// The index printed here is the one that the "Sample" lines of the actor sectors refer to, so a
// reader can match an actor with its type by number.
void fnDumpActorTypes(const Msh_Scene& _roScene, C_File& _roFile)
{
    _roFile.m_fn_vWriteLine("\n\n**** %i Actor samples ****\n", _roScene.GetNumActorTypes());
    for (int i = 0; i < _roScene.GetNumActorTypes(); ++i)
        _roFile.m_fn_vWriteLine("Actor sample %i : (%s)\n", i, fnText(_roScene.GetActorType(i)->GetName()));
}

// Each light takes six lines: one for its name and numeric type, then one per row of the table
// below. All of them repeat the light's index, so a line can be understood on its own.
void fnDumpLights(const Msh_Scene& _roScene, C_File& _roFile)
{
    _roFile.m_fn_vWriteLine("\n\n**** %i Lights ****\n", _roScene.GetNumLights());
    for (int i = 0; i < _roScene.GetNumLights(); ++i)
    {
        const Msh_CLight* poLight = _roScene.GetLight(i);
        // The table pairs each label with the values the light returns, which lets five vectors
        // share one format. The order of the rows is the order of the lines in the file, and each
        // pointer has to lead to at least three floats.
        const struct
        {
            const char* m_szLabel;
            const float* m_afValues;
        } aoRows[] = {
            {"pos", poLight->GetPosition()},          {"dir", poLight->GetDirection()},
            {"ambient rgb", poLight->GetAmbient()},   {"diffuse rgb", poLight->GetDiffuse()},
            {"specular rgb", poLight->GetSpecular()},
        };
        _roFile.m_fn_vWriteLine("light %i : (name:%s) (type:%d)\n", i, fnText(poLight->GetName()), poLight->GetType());
        for (const auto& roRow : aoRows)
            _roFile.m_fn_vWriteLine("light %i : (%s:%f,%f,%f)\n", i, roRow.m_szLabel, roRow.m_afValues[0],
                                    roRow.m_afValues[1], roRow.m_afValues[2]);
    }
}

// Sectors are walked with their actors nested inside. The actor index j starts again at 0 in each
// sector, so an actor is identified by both numbers.
void fnDumpActorSectors(const Msh_Scene& _roScene, C_File& _roFile)
{
    _roFile.m_fn_vWriteLine("\n\n**** %i Actor sectors ****\n", _roScene.GetNumActorSectors());
    for (int i = 0; i < _roScene.GetNumActorSectors(); ++i)
    {
        const Msh_CActorSector* poSector = _roScene.GetActorSector(i);
        const float* afPosition = poSector->GetPosition();
        _roFile.m_fn_vWriteLine("\n*** Actor sector %i : (%s) ***\n", i, fnText(poSector->GetName()));
        // %g drops trailing zeros while the lights use %f: a coordinate of 1.5 prints as 1.5 here
        // and as 1.500000 there. Swapping one for the other changes the compared text.
        _roFile.m_fn_vWriteLine("Position :  (%g,%g,%g)\n", afPosition[0], afPosition[1], afPosition[2]);
        _roFile.m_fn_vWriteLine("Radius :  %g\n", poSector->GetRadius());
        _roFile.m_fn_vWriteLine("%i Actor objects\n", poSector->GetNumActors());
        for (int j = 0; j < poSector->GetNumActors(); ++j)
        {
            const Msh_CActor* poActor = poSector->GetActor(j);
            const float* afActorPosition = poActor->GetPosition();
            // An actor whose type index is out of the scene's types is shown without a name (the
            // scene reports the index).
            const Msh_CActorType* poType = _roScene.GetActorType(poActor->GetTypeIndex());
            _roFile.m_fn_vWriteLine("\n** Actor object %i : (%s) **\n", j, fnText(poActor->GetName()));
            _roFile.m_fn_vWriteLine("Position :  (%g,%g,%g)\n", afActorPosition[0], afActorPosition[1],
                                    afActorPosition[2]);
            _roFile.m_fn_vWriteLine("Radius :  %g\n", poActor->GetRadius());
            // The stored index is printed even when no type answers to it. An actor of type index
            // 7 in a scene of three types prints "Sample 7" followed by "(null)".
            _roFile.m_fn_vWriteLine("Sample %i :  %s\n", poActor->GetTypeIndex(),
                                    fnText(poType != nullptr ? poType->GetName() : nullptr));
        }
    }
}

// The attribute's type decides both which getter is called and how the value is formatted. The
// index is the attribute's place in its animation, handed in by the caller.
void fnDumpAttribute(const Msh_CAttribute& _roAttribute, int _iIndex, C_File& _roFile)
{
    const char* szName = fnText(_roAttribute.GetName());
    switch (_roAttribute.GetType())
    {
    case Msh_EAttributeType_INT:
        _roFile.m_fn_vWriteLine("attribute[%d] %s:%i\n", _iIndex, szName, _roAttribute.GetInt());
        break;
    case Msh_EAttributeType_FLOAT:
        _roFile.m_fn_vWriteLine("attribute[%d] %s:%f\n", _iIndex, szName, _roAttribute.GetFloat());
        break;
    case Msh_EAttributeType_STRING:
        _roFile.m_fn_vWriteLine("attribute[%d] %s:%s\n", _iIndex, szName, _roAttribute.GetString());
        break;
    // An attribute of another type writes no line. The printed indices then have a gap, and the
    // count in the animation's heading is higher than the number of attribute lines.
    default: break;
    }
}

// Writes the module's heading, then its mesh frames, then its matrices if it has that kind of
// frame. The two loops have separate counts: GetNumMesh bounds the first and GetNumFrames the
// second.
void fnDumpModule(Msh_CModule& _roModule, int _iIndex, C_File& _roFile)
{
    _roFile.m_fn_vWriteLine("\n** Module %i:%s frames:%d elements:%d lights:%d**\n", _iIndex, fnText(_roModule.GetName()),
                            _roModule.GetNumFrames(), _roModule.GetNumElements(), _roModule.GetNumLights());
    for (int f = 0; f < _roModule.GetNumMesh(); ++f)
    {
        _roFile.m_fn_vWriteLine("* Mesh %i *\n", f);
        const Msh_CFrame* poFrame = _roModule.GetFrame(f);
        // The heading above is already written, so a missing frame shows up as a "Mesh" line with
        // no elements under it and the numbering of the others stays intact.
        if (poFrame == nullptr)
            continue;
        // The "normal" value is bit 2 of the element's wedge format: a format of 4 or 7 prints 1,
        // a format of 3 prints 0. The format is asked of the module and not of the frame, while
        // the face and wedge counts come from the frame.
        for (int e = 0; e < _roModule.GetNumElements(); ++e)
            _roFile.m_fn_vWriteLine("-Element %d faces:%d wedges:%d normal:%d-\n", e, poFrame->GetNumFaces(e),
                                    poFrame->GetNumWedges(e), (_roModule.GetWedgeFormat(e) >> 2) & 1);
    }
    // The matrices are read only from modules of the matrix frame type; a module of another type
    // ends after its mesh frames.
    if (_roModule.GetFrameType() != Msh_EFrameType_MATRIX)
        return;
    for (int f = 0; f < _roModule.GetNumFrames(); ++f)
    {
        // The matrix is read as sixteen consecutive floats and printed four to a line in the order
        // they are stored. The bracket opened on the first line is closed on the fourth.
        const float* afMatrix = _roModule.GetFrameMatrix(f);
        _roFile.m_fn_vWriteLine("* Frame %i *\n", f);
        _roFile.m_fn_vWriteLine("matrix:%d [ %f %f %f %f\n", f, afMatrix[0], afMatrix[1], afMatrix[2], afMatrix[3]);
        _roFile.m_fn_vWriteLine("            %f %f %f %f\n", afMatrix[4], afMatrix[5], afMatrix[6], afMatrix[7]);
        _roFile.m_fn_vWriteLine("            %f %f %f %f\n", afMatrix[8], afMatrix[9], afMatrix[10], afMatrix[11]);
        _roFile.m_fn_vWriteLine("            %f %f %f %f ]\n\n", afMatrix[12], afMatrix[13], afMatrix[14],
                                afMatrix[15]);
    }
}

// Each animation prints its heading, its attributes and then its lods, with the modules of a lod
// directly below that lod's heading.
void fnDumpAnimations(const Msh_Scene& _roScene, C_File& _roFile)
{
    _roFile.m_fn_vWriteLine("\n\n\n**** %i Animations ****\n", _roScene.GetNumAnimations());
    for (int a = 0; a < _roScene.GetNumAnimations(); ++a)
    {
        const Msh_CAnimation* poAnimation = _roScene.GetAnimation(a);
        _roFile.m_fn_vWriteLine("\n\n*** Animation[%i]:%s duration:%f lods[%d] attributes[%d]***\n", a,
                                fnText(poAnimation->GetName()), poAnimation->GetDuration(), poAnimation->GetNumLods(),
                                poAnimation->GetNumAttributes());
        for (int k = 0; k < poAnimation->GetNumAttributes(); ++k)
            fnDumpAttribute(*poAnimation->GetAttribute(k), k, _roFile);
        for (int l = 0; l < poAnimation->GetNumLods(); ++l)
        {
            const Msh_CAnimationLod* poLod = poAnimation->GetLod(l);
            const float* afMin = poLod->GetMin();
            const float* afMax = poLod->GetMax();
            // "maz" is the format's own spelling.
            _roFile.m_fn_vWriteLine(
                "\n\n*** Lod[%i] level:%d frames:%d modules:%d framerate:%f min:(%f,%f,%f) maz:(%f,%f,%f)***\n", l,
                poLod->GetLevel(), poLod->GetNumFrames(), poLod->GetNumModules(), poLod->GetFrameRate(), afMin[0],
                afMin[1], afMin[2], afMax[0], afMax[1], afMax[2]);
            // Module numbers start again at 0 in each lod, so the heading above is needed to tell
            // which lod a module line belongs to.
            for (int m = 0; m < poLod->GetNumModules(); ++m)
                fnDumpModule(*poLod->GetModule(m), m, _roFile);
        }
    }
}

// Prints the raw geometry of each mesh: after its position and bounds, the positions of the wedges
// and the index triples of the faces, element by element.
void fnDumpMeshes(const Msh_Scene& _roScene, C_File& _roFile)
{
    _roFile.m_fn_vWriteLine("\n\n\n**** %i Meshes ****\n", _roScene.GetNumMeshes());
    for (int i = 0; i < _roScene.GetNumMeshes(); ++i)
    {
        const Msh_Mesh* poMesh = _roScene.GetMesh(i);
        const float* afPosition = poMesh->GetPosition();
        const float* afMin = poMesh->GetMin();
        const float* afMax = poMesh->GetMax();
        _roFile.m_fn_vWriteLine("\n\n*** Mesh %i : %s ***\n", i, fnText(poMesh->GetName()));
        _roFile.m_fn_vWriteLine("Position\t (%g,%g,%g)\n", afPosition[0], afPosition[1], afPosition[2]);
        _roFile.m_fn_vWriteLine("Min\t (%g,%g,%g)\n", afMin[0], afMin[1], afMin[2]);
        _roFile.m_fn_vWriteLine("Max\t (%g,%g,%g)\n", afMax[0], afMax[1], afMax[2]);
        // A mesh without lights leaves the whole line out instead of printing a zero. With lights
        // the line is built from pieces: two lights of index 0 and 3 give "2 Lights :0:3", and the
        // line end follows last.
        if (poMesh->GetNumLights() > 0)
        {
            _roFile.m_fn_vWriteLine("%d Lights ", poMesh->GetNumLights());
            for (int l = 0; l < poMesh->GetNumLights(); ++l)
                _roFile.m_fn_vWriteLine(":%d", poMesh->GetLightIndex(l));
            _roFile.m_fn_vWriteString("\n");
        }
        _roFile.m_fn_vWriteLine("\n\n\n** %i Elements **\n", poMesh->GetNumElements());
        for (int e = 0; e < poMesh->GetNumElements(); ++e)
        {
            const Msh_Element* poElement = poMesh->GetElement(e);
            // This text has no line end of its own; the one that opens the next text finishes the
            // line.
            _roFile.m_fn_vWriteLine("Material:%i Normals:%i", poElement->GetMaterial(), poElement->HasNormals());
            _roFile.m_fn_vWriteLine("\n* %i Wedges *\n", poElement->GetNumWedges());
            for (int w = 0; w < poElement->GetNumWedges(); ++w)
            {
                // GetWedgePosition fills this buffer, so it needs room for three floats and is
                // filled anew for each wedge.
                float afWedge[3];
                poElement->GetWedgePosition(w, afWedge);
                _roFile.m_fn_vWriteLine("pos( %g, %g, %g)\n", afWedge[0], afWedge[1], afWedge[2]);
            }
            _roFile.m_fn_vWriteLine("\n* %i Faces *\n", poElement->GetNumFaces());
            // Faces lie in one flat array, three values to a face: face f occupies entries 3f to
            // 3f + 2, so face 2 reads entries 6, 7 and 8.
            const std::uint16_t* ausFaces = poElement->GetFaces();
            for (int f = 0; f < poElement->GetNumFaces(); ++f)
                _roFile.m_fn_vWriteLine("( %i, \t%i, \t%i)\n", ausFaces[3 * f], ausFaces[3 * f + 1], ausFaces[3 * f + 2]);
        }
    }
}

} // namespace

namespace {

// The path, when it has a vertex: its length, its locators, its typed locators and the points of
// its two curves.
void fnDumpSpline(Msh_Spline& _roSpline, C_File& _roFile)
{
    // The count is read once and bounds both curves below, so the second array must hold as many
    // points as the first.
    const int iNumVertices = _roSpline.m_fn_iGetNumVertices();
    // A spline without vertices writes nothing at all, not even the heading, unlike the item
    // sections, which print a count of 0.
    if (iNumVertices <= 0)
        return;
    _roFile.m_fn_vWriteString("\n\n**** Spline ****\n");
    _roFile.m_fn_vWriteLine("length\t : %f\n", static_cast<double>(_roSpline.m_fn_fGetLength()));
    _roFile.m_fn_vWriteLine("num locators:%d\n", _roSpline.m_fn_iGetNumLocators());
    for (int i = 0; i < _roSpline.m_fn_iGetNumLocators(); ++i)
        _roFile.m_fn_vWriteLine("locator:%d position:%g\n", i, static_cast<double>(_roSpline.m_fn_fGetLocator(i)));
    _roFile.m_fn_vWriteLine("num type locators:%d\n", _roSpline.m_fn_iGetNumTypeLocators());
    for (int i = 0; i < _roSpline.m_fn_iGetNumTypeLocators(); ++i)
    {
        const Msh_CSplineTypeLocator* poLocator = _roSpline.m_fn_poGetTypeLocator(i);
        _roFile.m_fn_vWriteLine("type locator:%d position:%g type:%s\n", i,
                                static_cast<double>(poLocator->GetPosition()), fnText(poLocator->GetType()));
    }
    // Both curves print under the same "num vertices" heading. Only their order tells them apart:
    // the points of m_fn_poGetVertices come first, those of m_fn_poGetVertices2 second.
    for (const Basic_CVector* poPoints : {_roSpline.m_fn_poGetVertices(), _roSpline.m_fn_poGetVertices2()})
    {
        _roFile.m_fn_vWriteLine("num vertices\t : %i\n", iNumVertices);
        for (int i = 0; i < iNumVertices; ++i)
            _roFile.m_fn_vWriteLine("xyz:(%g, %g, %g)\n", static_cast<double>(poPoints[i].x),
                                    static_cast<double>(poPoints[i].y), static_cast<double>(poPoints[i].z));
    }
}

} // namespace

// An error from opening is returned before any text is written. Otherwise the result is that of
// the close, so a caller gets OK only when both succeeded.
C_File_EError Msh_Scene::Dump(const char* _szFileName)
{
    C_File oFile(m_poMemoryBlock);
    const C_File_EError eOpen = oFile.m_fn_eOpen(_szFileName, C_File_eMode_WRITE_TRUNC_TEXT);
    if (eOpen != C_File_eError_OK)
        return eOpen;
    // The order of these calls is the order of the sections in the file, so moving one changes the
    // format.
    fnDumpTextures(*this, oFile);
    fnDumpMaterials(*this, oFile);
    fnDumpActorTypes(*this, oFile);
    fnDumpLights(*this, oFile);
    fnDumpActorSectors(*this, oFile);
    fnDumpAnimations(*this, oFile);
    fnDumpMeshes(*this, oFile);
    // The spline is dereferenced without a test: the scene is expected to have one, and an empty
    // one is recognised by its vertex count.
    fnDumpSpline(*GetSpline(), oFile);
    return oFile.m_fn_eClose();
}

// Writes a table with tabs between the columns: one heading row, then one row for each mesh frame
// found by walking animations, lods, modules and frames in that order.
C_File_EError Msh_Scene::DumpStatistics(const char* _szFileName)
{
    C_File oFile(m_poMemoryBlock);
    const C_File_EError eOpen = oFile.m_fn_eOpen(_szFileName, C_File_eMode_WRITE_TRUNC_TEXT);
    if (eOpen != C_File_eError_OK)
        return eOpen;
    // These four names have to stay in step with the four values of the row format further down.
    oFile.m_fn_vWriteString("name\tnum faces\tnum wedges\tnum elements\n");
    for (int a = 0; a < GetNumAnimations(); ++a)
    {
        const Msh_CAnimation* poAnimation = GetAnimation(a);
        for (int l = 0; l < poAnimation->GetNumLods(); ++l)
        {
            const Msh_CAnimationLod* poLod = poAnimation->GetLod(l);
            for (int m = 0; m < poLod->GetNumModules(); ++m)
            {
                Msh_CModule* poModule = poLod->GetModule(m);
                for (int f = 0; f < poModule->GetNumMesh(); ++f)
                {
                    const Msh_CFrame* poFrame = poModule->GetFrame(f);
                    // The zeros matter when the frame is missing, since the sum is then skipped.
                    // The row is still written: a module of 3 elements gives 0 faces, 0 wedges and
                    // 3 elements, and the number of rows stays equal to the number of mesh frames.
                    int iFaces = 0;
                    int iWedges = 0;
                    if (poFrame != nullptr)
                        fnSumFrame(*poFrame, poModule->GetNumElements(), &iFaces, &iWedges);
                    // A row carries only the animation's name. Rows of its different lods, modules
                    // and frames share that name and are told apart by their order alone.
                    oFile.m_fn_vWriteLine("%s\t%d\t%d\t%d\n", fnText(poAnimation->GetName()), iFaces, iWedges,
                                          poModule->GetNumElements());
                }
            }
        }
    }
    return oFile.m_fn_eClose();
}
