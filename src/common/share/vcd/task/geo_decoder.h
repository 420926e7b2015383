#pragma once
// The geometry decoder of the task module: it has no state and nothing to
// decode yet; decode() succeeds.

class C_KIVGeoDecoderIfc {
public:
    virtual ~C_KIVGeoDecoderIfc() = default;
    [[nodiscard]] virtual bool decode() = 0;
};

class C_KIVGeoDecoder : public C_KIVGeoDecoderIfc {
public:
    [[nodiscard]] bool decode() override { return true; }
};

// A geometry decoder in tracked memory; null when memory runs out.
C_KIVGeoDecoderIfc* createKIVGeoDecoder();
void destroyKIVGeoDecoder(C_KIVGeoDecoderIfc* decoder);
