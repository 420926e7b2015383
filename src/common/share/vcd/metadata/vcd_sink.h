#pragma once
// The receiving end of the metadata packets handed between the stream
// decoder, the world state and the rule-engine chain. The packet classes
// belong to that chain.

class C_VCDPacket;

class C_VCDSink {
public:
    virtual ~C_VCDSink() = default;
    // Takes one reference of the packet.
    virtual void processVCDPacket(C_VCDPacket* packet) = 0;
};
