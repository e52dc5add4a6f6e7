// MultiAPI_CBatch: what the device keeps of the batching objects an implementation may give it
// (the material buffer and the transparent buffer); the device deletes them with itself.
#pragma once

class MultiAPI_CBatch
{
public:
    virtual ~MultiAPI_CBatch() = default;
};
