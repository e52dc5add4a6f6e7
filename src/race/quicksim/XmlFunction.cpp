// The formula nodes: loading each kind from its element and computing its value, with the
// indented trace a designer reads to follow how a number came about.
#include "race/quicksim/XmlFunction.h"

#include "core/basic/Assert.h"
#include "core/basic/Format.h"
#include "core/signal/Event.h"
#include "core/signal/GlobalSignals.h"
#include "database/Accessor.h"
#include "database/DatabaseData.h"
#include "gamedata/Schema.h"
#include "race/quicksim/XmlFunctionContext.h"

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace {

using tdfnCreateNode = std::unique_ptr<XmlFunction> (*)(XmlFunctionContext*);

// Gives every node class a creator of the same signature, so that the table can hold plain
// function pointers. The node is only built here; the caller still has to load it from its
// element.
template <typename TNode>
std::unique_ptr<XmlFunction> fnCreate(XmlFunctionContext* _poLib)
{
    return std::make_unique<TNode>(_poLib);
}

struct SNodeKind
{
    const char* m_szTag;
    tdfnCreateNode m_pfnCreate;
};

// The tags that stand as operands of a function, and the node each makes.
const SNodeKind g_aoNodeKinds[] = {
    {"function", &fnCreate<XmlFunctionTree>},
    {"inrace_charac", &fnCreate<XmlFunctionCharac>},
    {"variable", &fnCreate<XmlFunctionVariable>},
    {"random", &fnCreate<XmlFunctionRandom>},
    {"random_int", &fnCreate<XmlFunctionRandomInt>},
    {"random_proba", &fnCreate<XmlFunctionRandomProba>},
    {"inrace_order", &fnCreate<XmlFunctionOrder>},
    {"inrace_tactic", &fnCreate<XmlFunctionTactic>},
};

struct SCharacName
{
    const char* m_szName;
    // A pointer to member: it names the field without a rider, and XmlFunctionCharac::m_fn_vLoad
    // applies it to the current one.
    float IRS2_SCyclistCharacs::*m_pfCharac;
};

// The names of "inrace_charac" and the effective characteristic each reads.
const SCharacName g_aoCharacNames[] = {
    {"PL", &IRS2_SCyclistCharacs::m_fPlain},      {"MO", &IRS2_SCyclistCharacs::m_fMountain},
    {"SP", &IRS2_SCyclistCharacs::m_fSprint},     {"ACC", &IRS2_SCyclistCharacs::m_fAcceleration},
    {"PAV", &IRS2_SCyclistCharacs::m_fCobble},    {"BAR", &IRS2_SCyclistCharacs::m_fBaroudeur},
    {"END", &IRS2_SCyclistCharacs::m_fEndurance}, {"RES", &IRS2_SCyclistCharacs::m_fResistance},
};

// The names that read a rider's own characteristic, his class, before the day's form, home
// bonus, equipment and the stage's terrain mix: the effective name and "_CLASS", with the
// index of its value in the raw characteristics.
struct SClassName
{
    const char* m_szName;
    int m_iRaw;
};
// The numbers index m_afRaw directly, so they must follow any change in the order of that array.
const SClassName g_aoClassNames[] = {
    {"PL_CLASS", 0},  {"MO_CLASS", 1},  {"SP_CLASS", 3},  {"ACC_CLASS", 8},
    {"PAV_CLASS", 11}, {"BAR_CLASS", 7}, {"END_CLASS", 4}, {"RES_CLASS", 5},
};

// Probabilities may miss 1 by this much.
constexpr float XMLFUNCTION_PROBA_TOLERANCE = 0.001f;

} // namespace

// The comparison is exact, case included. A null result is no error by itself:
// XmlFunctionTree::m_fn_vLoad passes over such a tag.
std::unique_ptr<XmlFunction> XmlFunction_fnCreate(const char* _szTag, XmlFunctionContext* _poLib)
{
    for (const SNodeKind& roKind : g_aoNodeKinds)
        if (std::strcmp(roKind.m_szTag, _szTag) == 0)
            return roKind.m_pfnCreate(_poLib);
    return nullptr;
}

// --- every node -----------------------------------------------------------------------------

void XmlFunction::m_fn_vLoad(const TiXmlElement& _roElement)
{
    XmlFunction_fnReadFloat(_roElement, "coeff", &m_fCoeff);
    const char* szName = _roElement.Attribute("name");
    // A missing attribute gives a null pointer, which a string must not be built from. The empty
    // name it becomes is what the derived loaders test for, to report it or to put in a default.
    m_strName = szName != nullptr ? szName : "";
    XmlFunction_fnReadInt(_roElement, "log", &m_iLog);
}

// Wraps the node's own m_fn_fCompute in its trace. The name and the indent come before the
// computation so that whatever the operands log appears between the name and the result, one level
// deeper.
float XmlFunction::m_fn_fEvaluate()
{
    if (m_iLog > 0)
    {
        m_poLib->m_fn_vLogf(1, "[%s]=", m_strName.c_str());
        m_poLib->m_fn_vIndent(1);
    }
    // The coefficient is already in this value, as each m_fn_fCompute applies its own; multiplying
    // here would count it twice.
    const float fResult = m_fn_fCompute();
    if (m_iLog > 0)
    {
        m_poLib->m_fn_vLogf(1, " <%.2f>", fResult);
        // Must match the indent above under the same condition, or all later lines of the trace
        // would drift.
        m_poLib->m_fn_vUnindent(1);
        m_poLib->m_fn_vNewLine(1);
    }
    return fResult;
}

void XmlFunction::m_fn_vTraceValue(float _fValue) const
{
    if (!m_fn_bTraces())
        return;
    // A coefficient of 1 is left out to keep the trace short; a coefficient of 0.5 on a value of
    // 60 prints as (0.50*60.00)=.
    if (m_fCoeff == 1.0f)
        m_poLib->m_fn_vLogf(1, "(%.2f)=", _fValue);
    else
        m_poLib->m_fn_vLogf(1, "(%.2f*%.2f)=", m_fCoeff, _fValue);
}

// --- function -------------------------------------------------------------------------------

void XmlFunctionTree::m_fn_vLoad(const TiXmlElement& _roElement)
{
    // Has to come first, because the operator created below receives the log level read here.
    XmlFunction::m_fn_vLoad(_roElement);
    for (TiXmlElement oChild = _roElement.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        if (std::strcmp(oChild.Value(), "operator") == 0)
        {
            // The first operator stays in place and a further one is reported and skipped.
            if (!VZ_CHECK(m_poOperator == nullptr, "Only one operator is allowed in <function> tag"))
                continue;
            const char* szType = oChild.Attribute("type");
            if (!VZ_CHECK(szType, "No type specified in the <operator> tag"))
                continue;
            // When no operator comes back for the type, the pointer stays null, the function
            // computes 0, and a later operator element can still fill the place.
            m_poOperator = XmlFunctionOperator_fnCreate(szType, m_poLib, m_iLog);
            if (m_poOperator)
                m_poOperator->m_fn_vLoad(oChild);
            continue;
        }
        // Other tags are notes for the designer.
        std::unique_ptr<XmlFunction> poOperand = XmlFunction_fnCreate(oChild.Value(), m_poLib);
        if (!poOperand)
            continue;
        // A nested function element loads its own children through this same call, so the whole
        // tree is built by recursion.
        poOperand->m_fn_vLoad(oChild);
        m_vecOperands.push_back(std::move(poOperand));
        // One slot is added for each operand, so the two vectors keep the same size and
        // m_fn_fCompute can write by index without growing anything.
        m_vecValues.push_back(0.0f);
    }
}

float XmlFunctionTree::m_fn_fCompute()
{
    // One operand that logs is enough to break the line, so that its trace does not start behind
    // this function's name.
    if (m_iLog > 0)
        for (const std::unique_ptr<XmlFunction>& roOperand : m_vecOperands)
            if (roOperand->m_fn_iGetLogLevel() > 0)
            {
                m_poLib->m_fn_vNewLine(1);
                break;
            }
    const int iNumOperands = static_cast<int>(m_vecOperands.size());
    // All operands are evaluated, in the order of the file, before the operator sees them. Random
    // nodes therefore use up their draws even if the operator ignores their values.
    for (int i = 0; i < iNumOperands; ++i)
        m_vecValues[i] = m_vecOperands[i]->m_fn_fEvaluate();
    if (m_fn_bTraces() && m_fCoeff != 1.0f)
        m_poLib->m_fn_vLogf(1, "{%.2f}*", m_fCoeff);
    // The operator gets plain values and their count, not the nodes. A function without one gives
    // 0 whatever its operands are.
    const float fValue = m_poOperator ? m_poOperator->m_fn_fCompute(m_vecValues.data(), iNumOperands) : 0.0f;
    // The coefficient scales the operator's result, not each operand: with a coefficient of 2,
    // operands 1 and 2 under a sum give 2 * 3 = 6.
    return m_fCoeff * fValue;
}

// --- leaves ---------------------------------------------------------------------------------

void XmlFunctionCharac::m_fn_vLoad(const TiXmlElement& _roElement)
{
    XmlFunction::m_fn_vLoad(_roElement);
    if (m_strName.empty())
    {
        VZ_REPORT("falsex", "'name' attribute not found in <inrace_charac> tag");
        return;
    }
    // The node keeps an address inside this rider's characteristics, not a copy. Evaluation thus
    // reads whatever they hold at that moment, and the rider object must outlive the use of the
    // node.
    IRS2_SCyclistCharacs& roCharacs = m_poLib->m_fn_poGetCurrentRider()->m_oCharacs;
    for (const SCharacName& roCharac : g_aoCharacNames)
        if (m_strName == roCharac.m_szName)
        {
            m_pfCharac = &(roCharacs.*roCharac.m_pfCharac);
            return;
        }
    for (const SClassName& roClass : g_aoClassNames)
        if (m_strName == roClass.m_szName)
        {
            // Points into the raw values of the same rider: MO_CLASS reads m_afRaw[1], where MO
            // reads m_fMountain.
            m_pfCharac = &roCharacs.m_afRaw[roClass.m_iRaw];
            return;
        }
    VZ_REPORT("falsex", Basic_fnFormat("charac %s not found in code", m_strName.c_str()));
}

float XmlFunctionCharac::m_fn_fCompute()
{
    // Covers a node whose name was missing or unknown: the load has reported it, and the formula
    // goes on with 0.
    if (m_pfCharac == nullptr)
        return 0.0f;
    m_fn_vTraceValue(*m_pfCharac);
    return m_fCoeff * *m_pfCharac;
}

void XmlFunctionVariable::m_fn_vLoad(const TiXmlElement& _roElement)
{
    XmlFunction::m_fn_vLoad(_roElement);
    const char* szName = _roElement.Attribute("name");
    if (!VZ_CHECK(szName, "'name' attribute not found in <variable> tag"))
        return;
    m_szVariableName = szName;
    // The address is looked up once and read at each evaluation. Callers set the variable through
    // the pointer they get for the same name, as IRS2_fnWithdrawWornOutRiders does with Recup
    // before evaluating its formula for each rider.
    m_pfVariable = m_poLib->m_fn_pfGetVariable(szName);
}

float XmlFunctionVariable::m_fn_fCompute()
{
    if (!VZ_CHECK(m_pfVariable, "No pointer on variable value"))
        return 0.0f;
    m_fn_vTraceValue(*m_pfVariable);
    return m_fCoeff * *m_pfVariable;
}

void XmlFunctionRandom::m_fn_vLoad(const TiXmlElement& _roElement)
{
    XmlFunction::m_fn_vLoad(_roElement);
    // Only the trace uses this name, so a draw without one can still be recognised there.
    if (m_strName.empty())
        m_strName = "rand";
    float fMin = 0.0f, fMax = 0.0f;
    // The single & is deliberate: unlike &&, it reads both attributes even if the first fails. The
    // values go to locals, so a refused element leaves the node's own bounds alone.
    if (!(XmlFunction_fnReadFloat(_roElement, "min", &fMin) & XmlFunction_fnReadFloat(_roElement, "max", &fMax)))
    {
        VZ_REPORT("falsex", "please check 'min' and 'max' attributes in <random> tag");
        return;
    }
    // Bounds beyond the float range, not numbers, or written the wrong way round are a fault
    // of the file: drawn from, they would put any value into a race's times. The draw keeps
    // the library's default for bounds it cannot use (0, as for missing ones).
    if (!std::isfinite(fMin) || !std::isfinite(fMax) || fMin > fMax)
    {
        VZ_REPORT("finite min <= max",
                  Basic_fnFormat("%s: <random> bounds min=\"%s\" max=\"%s\" are not finite numbers with min <= max: "
                                 "it draws 0",
                                 m_poLib->m_fn_strGetPlace(_roElement).c_str(), _roElement.Attribute("min"),
                                 _roElement.Attribute("max")));
        return;
    }
    // Reached only with two finite bounds in order; equal bounds are accepted.
    m_fMin = fMin;
    m_fMax = fMax;
}

float XmlFunctionRandom::m_fn_fCompute()
{
    // Drawn anew at each evaluation, so evaluating the same formula twice can give two results.
    const float fDraw = m_poLib->m_fn_fGetRandom(m_fMin, m_fMax);
    m_fn_vTraceValue(fDraw);
    return m_fCoeff * fDraw;
}

void XmlFunctionRandomInt::m_fn_vLoad(const TiXmlElement& _roElement)
{
    XmlFunction::m_fn_vLoad(_roElement);
    if (m_strName.empty())
        m_strName = "rand_int";
    // This reads straight into the members, unlike the float version, so every failing path has to
    // set both bounds back to 0; one good bound beside a bad one would otherwise stay in use.
    if (!(XmlFunction_fnReadInt(_roElement, "min", &m_iMin) & XmlFunction_fnReadInt(_roElement, "max", &m_iMax)))
    {
        VZ_REPORT("falsex", "please check 'min' and 'max' attributes in <random_int> tag");
        m_iMin = 0;
        m_iMax = 0;
        return;
    }
    // The integer reading stops at the 32-bit range: a bound beyond it would be drawn as
    // that range's end, not as the number written.
    double dMin = 0.0, dMax = 0.0;
    // Reads the same attributes again as doubles, which can hold numbers beyond the 32-bit range:
    // a max of 3000000000 shows up here as larger than INT_MAX and is refused.
    _roElement.Attribute("min", &dMin);
    _roElement.Attribute("max", &dMax);
    // Both limits are included, and a value that is not a number fails the comparisons, so it is
    // refused too.
    const auto fnIsInt = [](double _dValue) { return _dValue >= INT_MIN && _dValue <= INT_MAX; };
    if (!fnIsInt(dMin) || !fnIsInt(dMax))
    {
        VZ_REPORT("32-bit min and max",
                  Basic_fnFormat("%s: <random_int> bounds min=\"%s\" max=\"%s\" are not 32-bit integers: it draws 0",
                                 m_poLib->m_fn_strGetPlace(_roElement).c_str(), _roElement.Attribute("min"),
                                 _roElement.Attribute("max")));
        m_iMin = 0;
        m_iMax = 0;
    }
}

float XmlFunctionRandomInt::m_fn_fCompute()
{
    const int iDraw = m_poLib->m_fn_iGetRandomInt(m_iMin, m_iMax);
    if (m_fn_bTraces())
    {
        if (m_fCoeff == 1.0f)
            m_poLib->m_fn_vLogf(1, "(%d)=", iDraw);
        else
            m_poLib->m_fn_vLogf(1, "(%.2f*%d)=", m_fCoeff, iDraw);
    }
    // The coefficient applies after the integer draw, so the result need not be whole: a draw of 3
    // with 0.5 gives 1.5.
    return m_fCoeff * static_cast<float>(iDraw);
}

void XmlFunctionRandomProba::m_fn_vLoad(const TiXmlElement& _roElement)
{
    XmlFunction::m_fn_vLoad(_roElement);
    if (m_strName.empty())
        m_strName = "rand_proba";
    for (TiXmlElement oChild = _roElement.FirstChildElement(); oChild; oChild = oChild.NextSiblingElement())
    {
        // Unlike a function, which ignores foreign tags, this node reports them, then goes on with
        // the next child.
        if (std::strcmp(oChild.Value(), "proba") != 0)
        {
            VZ_REPORT("falsex", Basic_fnFormat("Invalid tag <%s> in rand_proba", oChild.Value()));
            continue;
        }
        float fProbability = 0.0f, fOutput = 0.0f;
        XmlFunction_fnReadFloat(oChild, "value", &fProbability);
        XmlFunction_fnReadFloat(oChild, "output", &fOutput);
        // The two vectors are filled in step, so an index found among the probabilities is valid
        // among the outputs.
        m_vecProbabilities.push_back(fProbability);
        m_vecOutputs.push_back(fOutput);
    }
    float fSum = 0.0f;
    for (float fProbability : m_vecProbabilities)
        fSum += fProbability;
    // A wrong sum is only reported; the probabilities are kept as written and not rescaled. Three
    // entries of 0.3333 add up to 0.9999 and pass.
    VZ_CHECK(std::fabs(fSum - 1.0f) < XMLFUNCTION_PROBA_TOLERANCE,
             Basic_fnFormat("Sum of probabilities is %.3f != 1, in select operator", static_cast<double>(fSum)));
}

float XmlFunctionRandomProba::m_fn_fCompute()
{
    // Also protects the size minus one below, which would wrap around for an empty list.
    if (m_vecOutputs.empty())
        return 0.0f;
    const float fDraw = m_poLib->m_fn_fGetRandom(0.0f, 1.0f);
    // The first output whose running sum reaches the draw; past the total, which only float
    // error allows, the last one.
    std::size_t uiChosen = m_vecOutputs.size() - 1;
    float fRunning = 0.0f;
    bool bFound = false;
    for (std::size_t i = 0; i < m_vecProbabilities.size(); ++i)
    {
        // With probabilities 0.2, 0.5 and 0.3 and a draw of 0.6, the sum goes from 0.2 to 0.7 and
        // the second output is chosen. Each output thus owns a stretch of the line as long as its
        // probability.
        fRunning += m_vecProbabilities[i];
        if (fRunning >= fDraw)
        {
            uiChosen = i;
            bFound = true;
            break;
        }
    }
    VZ_ASSERT(bFound, "Problem with 'random_proba' operator when choosing the right output");
    const float fOutput = m_vecOutputs[uiChosen];
    if (m_fn_bTraces())
    {
        if (m_fCoeff == 1.0f)
            m_poLib->m_fn_vLogf(1, "[%.2f->%.2f])=", fDraw, fOutput);
        else
            m_poLib->m_fn_vLogf(1, "%.2f*[%.2f->%.2f])=", m_fCoeff, fDraw, fOutput);
    }
    return m_fCoeff * fOutput;
}

void XmlFunctionOrder::m_fn_vLoad(const TiXmlElement& _roElement)
{
    XmlFunction::m_fn_vLoad(_roElement);
    if (m_strName.empty())
    {
        VZ_REPORT("falsex", "'name' attribute not found in <inrace_order> tag");
        return;
    }
    // Kept as a pointer, so orders changed in these settings after the load count at the next
    // evaluation.
    m_poSettings = m_poLib->m_fn_poGetSettings();
    DBS_CDatabaseData* poDatabase = RegFire0(fn_poEvent_GetDatabase());
    if (poDatabase != nullptr)
    {
        // The name is turned into its key once, at load, so that evaluation compares numbers only.
        // Without a database the lookup is skipped and the check below decides.
        const int iID = DBS_CAccessor(poDatabase, STA_simulate_order_gene_sz_name).szFind(EROW_Key, m_strName.c_str(), 0);
        m_iOrderId = iID > 0 ? iID : 0;
    }
    VZ_CHECK(m_iOrderId > 0,
             Basic_fnFormat("%s was not found in STA_simulate_order table <inrace_order> tag", m_strName.c_str()));
}

float XmlFunctionOrder::m_fn_fCompute()
{
    // A yes or no turned into a number: with a coefficient of 3 the node gives 3 when the settings
    // hold the order and 0 when they do not, when there are no settings or when the name was not
    // found.
    const float fHas = m_poSettings != nullptr && m_iOrderId > 0 && m_poSettings->m_fn_bHasOrder(m_iOrderId) ? 1.0f : 0.0f;
    const float fResult = fHas * m_fCoeff;
    if (m_fn_bTraces())
        m_poLib->m_fn_vLogf(1, "(%.2f*%.2f)=", m_fCoeff, fResult);
    return fResult;
}

void XmlFunctionTactic::m_fn_vLoad(const TiXmlElement& _roElement)
{
    XmlFunction::m_fn_vLoad(_roElement);
    m_poSettings = m_poLib->m_fn_poGetSettings();
}

float XmlFunctionTactic::m_fn_fCompute()
{
    // Without settings the node gives 0, the same as a tactic numbered 0 would.
    if (m_poSettings == nullptr)
        return 0.0f;
    // The tactic is a number to compare, not a measure to scale.
    VZ_CHECK(m_fCoeff == 1.0f, "It doesn't mean anything to put a coeff attribute in <inrace_tactic> tag");
    // The coefficient is left out even after the report: tactic 6 gives 6 whatever the file says.
    return static_cast<float>(m_poSettings->m_iTactic);
}
