// XmlFunctionOperator: the one operator of a formula node, which turns the values of the
// node's operands into the node's value (sum, product, minimum, maximum, test, table lookup,
// piecewise-linear map, interpolation, weighted mean), and the operator kinds.
#pragma once

#include "core/xml/XmlDocument.h"

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

class XmlFunctionContext;

class XmlFunctionOperator
{
public:
    // The operator of a function of that log level, in a library.
    XmlFunctionOperator(XmlFunctionContext* _poLib, int _iLog) : m_iLog(_iLog), m_poLib(_poLib) {}
    virtual ~XmlFunctionOperator() = default;

    // Reads the operator element (its "type" becomes the name).
    virtual void m_fn_vLoad(const TiXmlElement& _roElement);
    // The value of the operands, in document order.
    virtual float m_fn_fCompute(const float* _pfValues, int _iNumOperands) = 0;

    const std::string& m_fn_strGetName() const { return m_strName; }

protected:
    // True when this operator traces its own computation.
    bool m_fn_bTraces() const { return m_iLog > 1; }
    // Reports each child of another tag than _szTag, naming the operator as _szOwner.
    void m_fn_vReportOtherTags(const TiXmlElement& _roElement, const char* _szTag, const char* _szOwner) const;

    int m_iLog;
    std::string m_strName;
    XmlFunctionContext* m_poLib;
};

// The operator of a "type", or null (reported) for a type outside the list.
std::unique_ptr<XmlFunctionOperator> XmlFunctionOperator_fnCreate(const char* _szType, XmlFunctionContext* _poLib, int _iLog);

class XmlFunctionOperatorAdd : public XmlFunctionOperator
{
public:
    using XmlFunctionOperator::XmlFunctionOperator;
    float m_fn_fCompute(const float* _pfValues, int _iNumOperands) override;
};

class XmlFunctionOperatorMultiply : public XmlFunctionOperator
{
public:
    using XmlFunctionOperator::XmlFunctionOperator;
    float m_fn_fCompute(const float* _pfValues, int _iNumOperands) override;
};

// The smallest (or largest) operand. The threshold is shown in the trace only.
class XmlFunctionOperatorMin : public XmlFunctionOperator
{
public:
    using XmlFunctionOperator::XmlFunctionOperator;
    void m_fn_vLoad(const TiXmlElement& _roElement) override;
    float m_fn_fCompute(const float* _pfValues, int _iNumOperands) override;

protected:
    // The shared computation: the smallest value, or the largest one when _bMax.
    float m_fn_fExtreme(const float* _pfValues, int _iNumOperands, bool _bMax, const char* _szTraceName,
                        const char* _szEmptyMessage);

    float m_fThreshold = FLT_MAX;
    bool m_bHasThreshold = false;
};

class XmlFunctionOperatorMax : public XmlFunctionOperatorMin
{
public:
    XmlFunctionOperatorMax(XmlFunctionContext* _poLib, int _iLog) : XmlFunctionOperatorMin(_poLib, _iLog)
    {
        m_fThreshold = -FLT_MAX;
    }
    float m_fn_fCompute(const float* _pfValues, int _iNumOperands) override;
};

class XmlFunctionOperatorIf : public XmlFunctionOperator
{
public:
    using XmlFunctionOperator::XmlFunctionOperator;
    void m_fn_vLoad(const TiXmlElement& _roElement) override;
    float m_fn_fCompute(const float* _pfValues, int _iNumOperands) override;

private:
    float m_fTrueOutput = 0.0f;
    float m_fFalseOutput = 0.0f;
};

// A table of exact values; a case may name a row of a constant table by its CONSTANT text.
class XmlFunctionOperatorSwitch : public XmlFunctionOperator
{
public:
    // The longest constant table name accepted.
    static constexpr std::size_t s_uiMaxTableName = 1000;

    using XmlFunctionOperator::XmlFunctionOperator;
    void m_fn_vLoad(const TiXmlElement& _roElement) override;
    float m_fn_fCompute(const float* _pfValues, int _iNumOperands) override;

private:
    std::vector<float> m_vecCaseValues;
    std::vector<float> m_vecCaseOutputs;
    float m_fDefaultOutput = 0.0f;
};

// Ranges mapped linearly onto output ranges; below every range the lowest range's minimum
// output, above every range the highest range's maximum output.
class XmlFunctionOperatorBetween : public XmlFunctionOperator
{
public:
    using XmlFunctionOperator::XmlFunctionOperator;
    void m_fn_vLoad(const TiXmlElement& _roElement) override;
    float m_fn_fCompute(const float* _pfValues, int _iNumOperands) override;

protected:
    // The value of the range that holds x; random_between draws in its output range instead.
    virtual float m_fn_fInRange(int _iRange, float _fX);
    virtual const char* m_fn_szCountMessage() const { return "Operator Between can handle only one operand: current number=%d"; }
    virtual const char* m_fn_szHoleMessage() const { return "No available range have been found in the 'between' operator"; }

    std::vector<float> m_vecMin;
    std::vector<float> m_vecMax;
    std::vector<float> m_vecMinOutput;
    std::vector<float> m_vecMaxOutput;
    float m_fLowestMin = FLT_MAX;
    float m_fLowestMinOutput = 0.0f;
    float m_fHighestMax = -FLT_MAX;
    float m_fHighestMaxOutput = 0.0f;
};

class XmlFunctionOperatorRandomBetween : public XmlFunctionOperatorBetween
{
public:
    using XmlFunctionOperatorBetween::XmlFunctionOperatorBetween;

protected:
    float m_fn_fInRange(int _iRange, float _fX) override;
    const char* m_fn_szCountMessage() const override
    {
        return "Operator Random Between can handle only one operand: current number=%d";
    }
    const char* m_fn_szHoleMessage() const override
    {
        return "No available range have been found in the 'random_between' operator";
    }
};

// x2 + x1 × (x3 − x2).
class XmlFunctionOperatorGetBetween : public XmlFunctionOperator
{
public:
    using XmlFunctionOperator::XmlFunctionOperator;
    float m_fn_fCompute(const float* _pfValues, int _iNumOperands) override;
};

// The mean of the operands weighted by constants or by variables of the library.
class XmlFunctionOperatorPonderate : public XmlFunctionOperator
{
public:
    using XmlFunctionOperator::XmlFunctionOperator;
    void m_fn_vLoad(const TiXmlElement& _roElement) override;
    float m_fn_fCompute(const float* _pfValues, int _iNumOperands) override;

private:
    std::vector<float> m_vecWeights;
    std::vector<const float*> m_vecWeightVariables; // null for a constant weight
};
