#pragma once
// The best-face detector (configuration tag 56): keeps, per face, the
// tallest view that passes the size and area tests, and sends it when the
// face is removed.
//
// Made from its tag: construct it with the world state (its face table and
// area queries) and the sink of its events (the world state's event
// output), call decodeSettings with the tag's payload, and on success hand
// it to C_VCDWorldState::addBestFace.

#include <cstdint>

#include "common/share/vcd/scene/detector_ifc.h"

class C_VCDGeometryComponentIfc;

inline constexpr char C_VCDBestFaceDetector_className[] = "C_VCDBestFaceDetector";

class C_VCDBestFaceDetector : public C_VCDPrimitiveOf<C_VCDBestFaceDetector, C_VCDBestFaceDetectorIfc, C_VCDBestFaceDetector_className> {
public:
    static constexpr std::uint32_t EVENT_BEST_FACE = 0xB0000;
    static constexpr std::uint32_t stateSize = 36;
    // The frame size until the first rescale.
    static constexpr std::uint16_t defaultWidth = 176;
    static constexpr std::uint16_t defaultHeight = 144;

    struct State {
        std::uint32_t time;
        std::uint32_t faceId;
        std::uint32_t zero;
        std::int32_t box[4];
        std::uint32_t area;  // always 0
        std::uint16_t width;
        std::uint16_t height;  // 0: no face stored
    };
    static_assert(sizeof(State) == stateSize);

    C_VCDBestFaceDetector(const C_VCDGeometryComponentIfc* world = nullptr, C_EventSink* sink = nullptr)
        : world_(world), sink_(sink) {}
    C_VCDBestFaceDetector(const C_VCDBestFaceDetector&) = default;
    C_VCDBestFaceDetector& operator=(const C_VCDBestFaceDetector&) = default;

    // Id, area id (0 anywhere), minimum width and height (pixels, to be
    // exceeded), minimum and maximum area (1/25600 of the frame; maximum 0:
    // no area test). False, the detector unchanged, for a short payload.
    [[nodiscard]] bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) override;

    // The area bounds in pixels of this frame size.
    void rescale(std::uint16_t width, std::uint16_t height, const ptzPosition& camera, PTZ_TransformIfc* transform,
                 bool force) override;
    void updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink* sink) override;
    std::uint32_t objectStateSize() const override { return stateSize; }
    void resetObjectState(std::uint8_t* state) override;
    // Sends the stored face, if any, to the sink given at construction.
    void faceRemoved(std::uint8_t* state) override;

    std::uint16_t detectorId() const override { return id_; }
    std::uint16_t areaId() const { return areaId_; }
    std::uint32_t minimumAreaPixels() const { return minimumAreaPixels_; }
    std::uint32_t maximumAreaPixels() const { return maximumAreaPixels_; }
    // The face's box passes the size, area and frame-share tests.
    bool accepts(const C_VCDObjectState& face) const;

    static State loadState(const std::uint8_t* state);

private:
    const C_VCDGeometryComponentIfc* world_ = nullptr;
    C_EventSink* sink_ = nullptr;
    std::uint16_t id_ = 0;
    std::uint16_t areaId_ = 0;
    std::uint16_t minimumWidth_ = 0;
    std::uint16_t minimumHeight_ = 0;
    std::uint16_t minimumArea_ = 0;
    std::uint16_t maximumArea_ = 0;
    std::uint32_t minimumAreaPixels_ = 0;
    std::uint32_t maximumAreaPixels_ = 0;
};
