// The operators of the formula nodes: loading their element and computing the node's value
// from its operands' values, with the trace of each computation.
#include "race/quicksim/XmlFunctionOperator.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "core/tools/MathTool.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "race/quicksim/XmlFunctionContext.h"

#include <cstring>
#include <string>

namespace {

using tdfnCreateOperator = std::unique_ptr<XmlFunctionOperator> (*)(XmlFunctionContext*, int);

// Gives every operator class a creation function of one signature, so that its address fits in the
// table below. A class used here must be constructible from the library and the log level.
template <typename TOperator>
std::unique_ptr<XmlFunctionOperator> fnCreate(XmlFunctionContext* _poLib, int _iLog)
{
    return std::make_unique<TOperator>(_poLib, _iLog);
}

// One row of the table that maps a type text to its creation function. A new operator can be
// created from XML only once it has a row there.
struct SOperatorKind
{
    const char* m_szType;
    tdfnCreateOperator m_pfnCreate;
};

// The "type" of an "operator" element and the operator it makes.
const SOperatorKind g_aoOperatorKinds[] = {
    {"add", &fnCreate<XmlFunctionOperatorAdd>},
    {"multiply", &fnCreate<XmlFunctionOperatorMultiply>},
    {"min", &fnCreate<XmlFunctionOperatorMin>},
    {"max", &fnCreate<XmlFunctionOperatorMax>},
    {"if", &fnCreate<XmlFunctionOperatorIf>},
    {"switch", &fnCreate<XmlFunctionOperatorSwitch>},
    {"between", &fnCreate<XmlFunctionOperatorBetween>},
    {"random_between", &fnCreate<XmlFunctionOperatorRandomBetween>},
    {"get_between", &fnCreate<XmlFunctionOperatorGetBetween>},
    {"ponderate", &fnCreate<XmlFunctionOperatorPonderate>},
};

// The trace of an operator that combines every operand: "(x1<sep>x2...)=".
void fnTraceList(XmlFunctionContext* _poLib, const char* _szOpen, const char* _szSeparator, const float* _pfValues,
                 int _iNumOperands)
{
    // The closing bracket is left to the caller, so that min and max can add their threshold
    // before it. Values 1 and 2.5 with "+" give "(1.00+2.50".
    _poLib->m_fn_vLog(1, _szOpen);
    for (int i = 0; i < _iNumOperands; ++i)
        _poLib->m_fn_vLogf(1, "%s%.2f", i > 0 ? _szSeparator : "", _pfValues[i]);
}

// The ID of the first row of a constant table whose CONSTANT text is the given one, 0 when
// none (or without a game database).
int fnFindConstant(const char* _szTable, const char* _szConstant)
{
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
    if (!VZ_CHECK(poDatabase != nullptr, "no game database"))
        return 0;
    // The table name is put in front of ".CONSTANT" to form the join text, so it must be a single
    // table name; the switch operator checks that before calling.
    DBS_CAccessor oJoin(poDatabase, Basic_fnFormat("%s.CONSTANT", _szTable));
    const int iID = oJoin.szFind(EROW_Key, _szConstant, 0);
    // Any result that is not a positive ID becomes 0, which leaves the caller a single "not found"
    // value to test.
    return iID > 0 ? iID : 0;
}

} // namespace

// Searches the table for an exact, case-sensitive match, so "Add" does not find "add". The
// operator comes back constructed but not loaded: the caller still has to pass it its element. The
// type text must not be null, since strcmp reads it.
std::unique_ptr<XmlFunctionOperator> XmlFunctionOperator_fnCreate(const char* _szType, XmlFunctionContext* _poLib, int _iLog)
{
    for (const SOperatorKind& roKind : g_aoOperatorKinds)
        if (std::strcmp(roKind.m_szType, _szType) == 0)
            return roKind.m_pfnCreate(_poLib, _iLog);
    VZ_REPORT("m_poOperator", Basic_fnFormat("No operator found with the type %s", _szType));
    return nullptr;
}

// Keeps the type text as the operator's name. The overrides call this first, so that the name is
// already there when they report a bad child tag.
void XmlFunctionOperator::m_fn_vLoad(const TiXmlElement& _roElement)
{
    const char* szType = _roElement.Attribute("type");
    m_strName = szType != nullptr ? szType : "";
}

void XmlFunctionOperator::m_fn_vReportOtherTags(const TiXmlElement& _roElement, const char* _szTag,
                                               const char* _szOwner) const
{
    // Only direct children are looked at, and a wrong tag is reported without stopping the walk.
    for (TiXmlElement oChild = _roElement.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
        if (std::strcmp(oChild.Value(), _szTag) != 0)
            VZ_REPORT("falsex", Basic_fnFormat("Invalid tag <%s> in %s operator", oChild.Value(), _szOwner));
}

// --- add, multiply --------------------------------------------------------------------------

float XmlFunctionOperatorAdd::m_fn_fCompute(const float* _pfValues, int _iNumOperands)
{
    // With no operands the sum stays 0, and nothing is reported.
    float fSum = 0.0f;
    for (int i = 0; i < _iNumOperands; ++i)
        fSum += _pfValues[i];
    if (m_fn_bTraces())
    {
        // The trace ends in "=" and is written before returning, so that the result can follow it
        // on the same line.
        fnTraceList(m_poLib, "(", "+", _pfValues, _iNumOperands);
        m_poLib->m_fn_vLog(1, ")=");
    }
    return fSum;
}

float XmlFunctionOperatorMultiply::m_fn_fCompute(const float* _pfValues, int _iNumOperands)
{
    // Starts at 1, the neutral value of a product, so a node without operands gives 1 and not 0.
    float fProduct = 1.0f;
    for (int i = 0; i < _iNumOperands; ++i)
        fProduct *= _pfValues[i];
    if (m_fn_bTraces())
    {
        fnTraceList(m_poLib, "(", "*", _pfValues, _iNumOperands);
        m_poLib->m_fn_vLog(1, ")=");
    }
    return fProduct;
}

// --- min, max -------------------------------------------------------------------------------

void XmlFunctionOperatorMin::m_fn_vLoad(const TiXmlElement& _roElement)
{
    XmlFunctionOperator::m_fn_vLoad(_roElement);
    for (TiXmlElement oChild = _roElement.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        if (std::strcmp(oChild.Value(), "threshold") == 0)
        {
            // The reader leaves its target alone when the attribute is absent. Resetting first
            // makes a threshold without "output" count as 0 instead of keeping the number of an
            // earlier threshold element.
            m_fThreshold = 0.0f;
            XmlFunction_fnReadFloat(oChild, "output", &m_fThreshold);
            m_bHasThreshold = true;
        }
        else
            VZ_REPORT("falsex", Basic_fnFormat("Invalid tag <%s> in %s operator", oChild.Value(), m_strName.c_str()));
    }
}

// Shared scan behind min and max; the flag picks the direction of the comparison. The first
// operand is the starting result and is replaced only by a strictly better one: 3, 1, 2 gives 1
// for min and 3 for max. A NaN in first place stays the result, while a later NaN is passed over,
// because comparisons with NaN are false.
float XmlFunctionOperatorMin::m_fn_fExtreme(const float* _pfValues, int _iNumOperands, bool _bMax,
                                            const char* _szTraceName, const char* _szEmptyMessage)
{
    // The scan below starts from the first value, so an empty list has to leave here.
    if (!VZ_CHECK(_iNumOperands > 0, _szEmptyMessage))
        return 0.0f;
    float fResult = _pfValues[0];
    for (int i = 1; i < _iNumOperands; ++i)
        if (_bMax ? _pfValues[i] > fResult : _pfValues[i] < fResult)
            fResult = _pfValues[i];
    if (m_fn_bTraces())
    {
        fnTraceList(m_poLib, _szTraceName, ",", _pfValues, _iNumOperands);
        // The threshold is shown to the designer; it never changes the result.
        if (m_bHasThreshold)
            m_poLib->m_fn_vLogf(1, " seuil=%.2f", m_fThreshold);
        m_poLib->m_fn_vLog(1, ")=");
    }
    return fResult;
}

float XmlFunctionOperatorMin::m_fn_fCompute(const float* _pfValues, int _iNumOperands)
{
    return m_fn_fExtreme(_pfValues, _iNumOperands, false, "Min(", "No operand with Min operator");
}

float XmlFunctionOperatorMax::m_fn_fCompute(const float* _pfValues, int _iNumOperands)
{
    return m_fn_fExtreme(_pfValues, _iNumOperands, true, "max(", "No operand with Max operator");
}

// --- if -------------------------------------------------------------------------------------

void XmlFunctionOperatorIf::m_fn_vLoad(const TiXmlElement& _roElement)
{
    // An output missing from the file keeps the value its field already had, since the reader
    // writes only when the attribute is present.
    XmlFunctionOperator::m_fn_vLoad(_roElement);
    for (TiXmlElement oChild = _roElement.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        if (std::strcmp(oChild.Value(), "true") == 0)
            XmlFunction_fnReadFloat(oChild, "output", &m_fTrueOutput);
        else if (std::strcmp(oChild.Value(), "false") == 0)
            XmlFunction_fnReadFloat(oChild, "output", &m_fFalseOutput);
        else
            VZ_REPORT("falsex", Basic_fnFormat("Invalid tag <%s> in if operator", oChild.Value()));
    }
}

float XmlFunctionOperatorIf::m_fn_fCompute(const float* _pfValues, int _iNumOperands)
{
    VZ_ASSERT(_iNumOperands == 1, Basic_fnFormat("Operator If can handle only one operand: current number=%d", _iNumOperands));
    // Nothing can be read without an operand. When there are several, only the first one counts.
    if (_iNumOperands < 1)
        return 0.0f;
    // The trace rounds to two decimals but the test does not: 0.001 is shown as "0.00" and still
    // selects the true output.
    if (m_fn_bTraces())
        m_poLib->m_fn_vLogf(1, "if(%.2f!=0)=", _pfValues[0]);
    return _pfValues[0] == 0.0f ? m_fFalseOutput : m_fTrueOutput;
}

// --- switch ---------------------------------------------------------------------------------

void XmlFunctionOperatorSwitch::m_fn_vLoad(const TiXmlElement& _roElement)
{
    XmlFunctionOperator::m_fn_vLoad(_roElement);
    // The table name is settled before the cases are read, because they look their constants up in
    // it. A rejected name is treated as absent: cases with a "value" still load, and those that
    // rely on "constant" are reported and left out.
    const char* szTable = _roElement.Attribute("constant_table");
    if (szTable != nullptr && !VZ_CHECK(std::strlen(szTable) <= s_uiMaxTableName, "constant_table string is too long"))
        szTable = nullptr;
    // The name becomes the first step of a join text: one table, never a chain the file builds.
    if (szTable != nullptr && !VZ_CHECK(std::strchr(szTable, '.') == nullptr,
                                        Basic_fnFormat("constant_table %s is not a table name", szTable)))
        szTable = nullptr;
    for (TiXmlElement oChild = _roElement.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        if (std::strcmp(oChild.Value(), "case") == 0)
        {
            float fOutput = 0.0f;
            if (!XmlFunction_fnReadFloat(oChild, "output", &fOutput))
            {
                VZ_REPORT("falsex", "no 'ouput' attribute in <case> tag");
                continue;
            }
            float fValue = 0.0f;
            const char* szConstant = oChild.Attribute("constant");
            // "value" takes precedence: when a case has both attributes, its constant is not
            // looked up.
            if (XmlFunction_fnReadFloat(oChild, "value", &fValue))
            {
                // Values and outputs are parallel lists matched by index, so both must grow
                // together. A case dropped for any reason adds to neither.
                m_vecCaseValues.push_back(fValue);
                m_vecCaseOutputs.push_back(fOutput);
            }
            else if (szConstant != nullptr && szTable != nullptr)
            {
                // A constant that no row holds drops the case.
                const int iID = fnFindConstant(szTable, szConstant);
                // The constant is resolved once, at load, so evaluating only compares numbers. The
                // game database must therefore be reachable when the formulas are loaded.
                if (iID > 0)
                {
                    // The ID is compared later as a float with exact equality. Whole numbers up to
                    // 16777216 keep their exact value in a float.
                    m_vecCaseValues.push_back(static_cast<float>(iID));
                    m_vecCaseOutputs.push_back(fOutput);
                }
            }
            else if (szConstant != nullptr)
                VZ_REPORT("falsex", "'constant' attribute in <case> tag BUT no 'constant_table' attribute in switch operator");
            else
                VZ_REPORT("falsex", "no 'constant' or 'value' attribute in <case> tag");
        }
        else if (std::strcmp(oChild.Value(), "default") == 0)
        {
            if (!XmlFunction_fnReadFloat(oChild, "output", &m_fDefaultOutput))
                VZ_REPORT("falsex", "No output attribute in <default> tag");
        }
        else
            VZ_REPORT("falsex", Basic_fnFormat("Invalid tag <%s> in switch operator", oChild.Value()));
    }
}

// Walks the cases in file order and returns the output of the first equal one, so a repeated value
// never reaches its second case. With cases 3 to 0.5 and 7 to 1.2, an operand of 7 gives 1.2 and
// an operand of 5 gives the default output.
float XmlFunctionOperatorSwitch::m_fn_fCompute(const float* _pfValues, int _iNumOperands)
{
    VZ_ASSERT(_iNumOperands == 1,
              Basic_fnFormat("Operator Switch can handle only one operand: current number=%d", _iNumOperands));
    if (_iNumOperands < 1)
        return 0.0f;
    // Exact comparison: the cases are identifiers, not measures.
    for (std::size_t i = 0; i < m_vecCaseValues.size(); ++i)
        if (m_vecCaseValues[i] == _pfValues[0])
        {
            if (m_fn_bTraces())
                m_poLib->m_fn_vLogf(1, "switch(case=%.2f)=", m_vecCaseValues[i]);
            return m_vecCaseOutputs[i];
        }
    if (m_fn_bTraces())
        m_poLib->m_fn_vLog(1, "switch(default)=");
    return m_fDefaultOutput;
}

// --- between, random_between ----------------------------------------------------------------

void XmlFunctionOperatorBetween::m_fn_vLoad(const TiXmlElement& _roElement)
{
    XmlFunctionOperator::m_fn_vLoad(_roElement);
    for (TiXmlElement oChild = _roElement.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        if (std::strcmp(oChild.Value(), "range") != 0)
        {
            VZ_REPORT("falsex", Basic_fnFormat("Invalid tag <%s> in Between operator", oChild.Value()));
            continue;
        }
        float fMin = 0.0f, fMax = 0.0f, fMinOutput = 0.0f, fMaxOutput = 0.0f;
        // The single "&" runs all four reads whatever the earlier ones return, and one missing
        // attribute is enough to reject the range.
        const bool bComplete = XmlFunction_fnReadFloat(oChild, "min", &fMin) & XmlFunction_fnReadFloat(oChild, "max", &fMax) &
                               XmlFunction_fnReadFloat(oChild, "min_output", &fMinOutput) &
                               XmlFunction_fnReadFloat(oChild, "max_output", &fMaxOutput);
        if (!bComplete)
        {
            VZ_REPORT("falsex", "check the following attributes in <range> tag: min max min_output max_output");
            continue;
        }
        // The four lists describe one range per index. Incomplete ranges were skipped above,
        // before any push, which keeps the lists aligned.
        m_vecMin.push_back(fMin);
        m_vecMax.push_back(fMax);
        m_vecMinOutput.push_back(fMinOutput);
        m_vecMaxOutput.push_back(fMaxOutput);
        // The outermost bounds are tracked here so that evaluating can settle an operand outside
        // all ranges without a search. The comparison is strict: of two ranges with the same
        // lowest min, the first one's output is kept, and the same holds for the highest max.
        if (fMin < m_fLowestMin)
        {
            m_fLowestMin = fMin;
            m_fLowestMinOutput = fMinOutput;
        }
        if (fMax > m_fHighestMax)
        {
            m_fHighestMax = fMax;
            m_fHighestMaxOutput = fMaxOutput;
        }
    }
}

// Handles the two outer sides first, then looks for the range that holds the operand. Outside the
// ranges the output is held, not extrapolated: if the lowest min is 0 with output 1, an operand of
// -3 gives 1.
float XmlFunctionOperatorBetween::m_fn_fCompute(const float* _pfValues, int _iNumOperands)
{
    // The message comes from a method and serves as the format text, so it must take exactly one
    // integer, the operand count.
    VZ_ASSERT(_iNumOperands == 1, Basic_fnFormat(m_fn_szCountMessage(), _iNumOperands));
    if (_iNumOperands < 1)
        return 0.0f;
    const float fX = _pfValues[0];
    if (fX < m_fLowestMin)
    {
        if (m_fn_bTraces())
            m_poLib->m_fn_vLogf(1, "Between(<%.2f)=", m_fLowestMin);
        return m_fLowestMinOutput;
    }
    if (fX > m_fHighestMax)
    {
        if (m_fn_bTraces())
            m_poLib->m_fn_vLogf(1, "Between(>%.2f)=", m_fHighestMax);
        return m_fHighestMaxOutput;
    }
    // Both bounds are included and file order decides: with ranges 0 to 10 and 10 to 20, an
    // operand of 10 uses the first.
    for (std::size_t i = 0; i < m_vecMin.size(); ++i)
        if (m_vecMin[i] <= fX && fX <= m_vecMax[i])
            return m_fn_fInRange(static_cast<int>(i), fX);
    // Reached when the operand falls in a gap, such as 15 with ranges 0 to 10 and 20 to 30, or
    // when it is NaN, which fails every comparison above.
    VZ_REPORT("falsex", m_fn_szHoleMessage());
    return 0.0f;
}

// The step that differs between the two range operators: the range is already chosen, and this
// turns it into a value. Here the operand's position between min and max is carried over to the
// two outputs.
float XmlFunctionOperatorBetween::m_fn_fInRange(int _iRange, float _fX)
{
    const float fRatio = Math_fnGetRatio(_fX, m_vecMin[_iRange], m_vecMax[_iRange]);
    if (m_fn_bTraces())
        m_poLib->m_fn_vLogf(1, "Between([%.2f,%.2f]->[%.2f,%.2f])=", m_vecMin[_iRange], m_vecMax[_iRange],
                            m_vecMinOutput[_iRange], m_vecMaxOutput[_iRange]);
    return Math_fnInterpolate(fRatio, m_vecMinOutput[_iRange], m_vecMaxOutput[_iRange]);
}

// The operand has only served to choose the range, so its position inside does not matter: for a
// range 0 to 10 with outputs 1 to 3, operands 2 and 9 both draw between 1 and 3. Operands beyond
// the outer bounds do not get here and receive a fixed output without a draw.
float XmlFunctionOperatorRandomBetween::m_fn_fInRange(int _iRange, float)
{
    if (m_fn_bTraces())
        m_poLib->m_fn_vLogf(1, "RandomBetween([%.2f,%.2f]->[%.2f,%.2f])=", m_vecMin[_iRange], m_vecMax[_iRange],
                            m_vecMinOutput[_iRange], m_vecMaxOutput[_iRange]);
    return m_poLib->m_fn_fGetRandom(m_vecMinOutput[_iRange], m_vecMaxOutput[_iRange]);
}

// --- get_between ----------------------------------------------------------------------------

float XmlFunctionOperatorGetBetween::m_fn_fCompute(const float* _pfValues, int _iNumOperands)
{
    VZ_ASSERT(_iNumOperands == 3,
              Basic_fnFormat("Operator Get Between can handle only three operands: current number=%d", _iNumOperands));
    // Operand order matters: the ratio comes first, then the output at the start and the output at
    // the end. Operands after the third are ignored.
    if (_iNumOperands < 3)
        return 0.0f;
    if (m_fn_bTraces())
        m_poLib->m_fn_vLogf(1, "GetBetween(%.2f,[%.2f<->%.2f])=", _pfValues[0], _pfValues[1], _pfValues[2]);
    return Math_fnInterpolate(_pfValues[0], _pfValues[1], _pfValues[2]);
}

// --- ponderate ------------------------------------------------------------------------------

void XmlFunctionOperatorPonderate::m_fn_vLoad(const TiXmlElement& _roElement)
{
    // Weights are matched to operands by position, so their order in the file must follow that of
    // the operands. A rejected weight leaves no gap: the later ones move up, and the count check
    // in the computation then sees one too few.
    XmlFunctionOperator::m_fn_vLoad(_roElement);
    for (TiXmlElement oChild = _roElement.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        if (std::strcmp(oChild.Value(), "weight") != 0)
        {
            VZ_REPORT("falsex", Basic_fnFormat("Invalid tag <%s> in Ponderate operator", oChild.Value()));
            continue;
        }
        float fWeight = 0.0f;
        const char* szVariable = oChild.Attribute("variable");
        if (XmlFunction_fnReadFloat(oChild, "value", &fWeight))
        {
            m_vecWeights.push_back(fWeight);
            m_vecWeightVariables.push_back(nullptr);
        }
        else if (szVariable != nullptr)
        {
            // The 0 only fills the place so that both lists keep the same length. The slot pointer
            // next to it is not null, and the computation then reads the variable instead.
            m_vecWeights.push_back(0.0f);
            m_vecWeightVariables.push_back(m_poLib->m_fn_pfGetVariable(szVariable));
        }
        else
            VZ_REPORT("falsex", "please use 'value' or 'variable' attribute in <weight> tag");
    }
}

// Computes the weighted mean, the sum of weight times value over the sum of the weights. Weights 1
// and 3 on values 10 and 20 give (10 + 60) / 4 = 17.5, traced as "(1.00*10.00,3.00*20.00)/4.00=".
float XmlFunctionOperatorPonderate::m_fn_fCompute(const float* _pfValues, int _iNumOperands)
{
    // The loop indexes the weights by operand number, so the two counts must be equal before it
    // starts.
    if (!VZ_CHECK(static_cast<int>(m_vecWeights.size()) == _iNumOperands,
                  Basic_fnFormat("There must be %d operands in the ponderate operator, current number=%d",
                                 static_cast<int>(m_vecWeights.size()), _iNumOperands)))
        return 0.0f;
    float fSum = 0.0f;
    float fSumWeights = 0.0f;
    if (m_fn_bTraces())
        m_poLib->m_fn_vLog(1, "(");
    for (int i = 0; i < _iNumOperands; ++i)
    {
        // A variable weight is read at each evaluation, so a value the program has just written
        // applies without reloading. Until it is written, the slot holds 0 and its operand has no
        // influence.
        const float fWeight = m_vecWeightVariables[i] != nullptr ? *m_vecWeightVariables[i] : m_vecWeights[i];
        fSum += fWeight * _pfValues[i];
        fSumWeights += fWeight;
        if (m_fn_bTraces())
            m_poLib->m_fn_vLogf(1, "%s%.2f*%.2f", i > 0 ? "," : "", fWeight, _pfValues[i]);
    }
    if (m_fn_bTraces())
        m_poLib->m_fn_vLogf(1, ")/%.2f=", fSumWeights);
    // Guards the division. The sum can be 0 without every weight being 0, as with 2 and -2. The
    // trace has already been written by then and shows the zero divisor.
    if (!VZ_CHECK(fSumWeights != 0.0f, "Sum of weights in ponderate operator = ZERO"))
        return 0.0f;
    return fSum / fSumWeights;
}
