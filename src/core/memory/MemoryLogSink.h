// The output of the allocation tracker: headings and lines written into the run log.
#pragma once

class CMemoryLogSink
{
public:
    virtual ~CMemoryLogSink() = default;

    // The source file and line that the next line is attributed to (held until written).
    virtual void m_fn_vSetLocation(const char* _szFile, int _iLine);
    virtual void m_fn_vHeadingPrintf(const char* _szFormat, ...) __attribute__((format(printf, 2, 3)));
    // An empty line, " --- text --- ", an empty line.
    virtual void m_fn_vHeading(const char* _szText);
    virtual void m_fn_vLinePrintf(const char* _szFormat, ...) __attribute__((format(printf, 2, 3)));
    // One run-log line, attributed to the tracker's header unless a location is held.
    virtual void m_fn_vLine(const char* _szText);
};
