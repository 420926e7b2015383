#pragma once
// The common contract of the world state's detectors (area, line, route,
// group, loitering, best face, colour, motion, flow, crowd density), the
// coordinate rule they share and the rescale of configured polygons.
//
// Configured geometry is kept in 1/32768 units of the frame; the current
// pixel values are always recomputed from the configured ones.

#include <cstdint>
#include <new>

#include "common/share/evtmgr/event_ifc.h"
#include "common/share/vcd/geometry/ptz_transform.h"

class C_VCDObjectState;

// Root of everything configured from a configuration tag payload.
class C_KIVConfigurable {
public:
    virtual ~C_KIVConfigurable() = default;
    [[nodiscard]] virtual bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) = 0;
};

inline constexpr char C_VCDGeometricPrimitive_className[] = "C_VCDGeometricPrimitive";

// Detectors own no heap memory; the world state keeps a copy of each (made
// with objectSize and copyTo) in its primitive store, and gives every object
// and face objectStateSize bytes of state per detector.
class C_VCDGeometricPrimitive : public C_KIVConfigurable {
public:
    // The state area of one object or face, shared by all detectors in store
    // order; a detector is refused when the sum would reach 2049 bytes.
    static constexpr std::uint32_t stateBudget = 2048;

    virtual const char* className() const { return C_VCDGeometricPrimitive_className; }
    virtual std::uint32_t objectSize() const = 0;
    // By pointer identity with className of this class or of this base.
    virtual bool isA(const char* name) const { return name == C_VCDGeometricPrimitive_className; }
    // Converts the configured geometry to the frame size and camera position.
    virtual void rescale(std::uint16_t width, std::uint16_t height, const ptzPosition& camera,
                         PTZ_TransformIfc* transform, bool force);
    // Once per frame, after all objects.
    virtual void evaluateFrame() {}
    virtual bool handlesObjects() const { return true; }
    virtual void updateObject(C_VCDObjectState& object, std::uint8_t* state, C_EventSink* sink);
    virtual bool handlesFaces() const { return true; }
    virtual void updateFace(C_VCDObjectState& face, std::uint8_t* state, C_EventSink* sink);
    virtual std::uint32_t objectStateSize() const { return 0; }
    virtual void resetObjectState(std::uint8_t* state);
    virtual void faceRemoved(std::uint8_t* state);
    // Copy-constructs the concrete detector into memory of objectSize bytes
    // and returns it.
    virtual C_VCDGeometricPrimitive* copyTo(void* memory) const = 0;

protected:
    C_VCDGeometricPrimitive() = default;
    C_VCDGeometricPrimitive(const C_VCDGeometricPrimitive&) = default;
    C_VCDGeometricPrimitive& operator=(const C_VCDGeometricPrimitive&) = default;
};

// What every concrete primitive answers the same way: its class name, its
// size, the type test by name identity, and the copy into the world state's
// store. Derived names the concrete class, Base the interface it derives from.
template <class Derived, class Base, const char* Name>
class C_VCDPrimitiveOf : public Base {
public:
    const char* className() const override { return Name; }
    std::uint32_t objectSize() const override { return sizeof(Derived); }
    bool isA(const char* name) const override { return name == Name || C_VCDGeometricPrimitive::isA(name); }
    C_VCDGeometricPrimitive* copyTo(void* memory) const override {
        return ::new (memory) Derived(static_cast<const Derived&>(*this));
    }

protected:
    C_VCDPrimitiveOf() = default;
    C_VCDPrimitiveOf(const C_VCDPrimitiveOf&) = default;
    C_VCDPrimitiveOf& operator=(const C_VCDPrimitiveOf&) = default;
};

// (v x s + 16384) / 32768 truncated toward zero: 32768 in a 704-pixel frame
// is 704, -100 is -1. Worked in 64 bits and saturated to 32 bits, so a
// configured value far outside the frame cannot wrap.
std::int32_t rescaleCoordinate(std::int32_t v, std::int32_t size);

// Smallest and largest best-face area in pixels of a width x height frame:
// floor(w h min / 25600) and ceil(w h max / 25600), saturated to 32 bits.
void rescaleFaceArea(std::uint32_t width, std::uint32_t height, std::uint32_t minimum, std::uint32_t maximum,
                     std::uint32_t& minimumPixels, std::uint32_t& maximumPixels);

// The configured points of an area, line or route beside their current pixel
// values, with the frame size and camera position the current values were
// made for.
class C_VCDPolygonGeometry {
public:
    static constexpr std::uint32_t maxConfigured = 16;
    static constexpr std::uint32_t maxCurrent = PTZ_TransformIfc::maxPoints;

    // Takes the configured points (false, nothing changed, for more than
    // maxConfigured) and the position they were drawn at; the first rescale
    // then always converts.
    [[nodiscard]] bool configure(const std::int32_t* xs, const std::int32_t* ys, std::uint32_t count,
                                 const ptzPosition& drawnAt);

    // True when the current points were recomputed. Closed: areas; open:
    // lines and routes. The test whether they must be is inline: every
    // frame asks it, few need more.
    bool rescale(std::uint16_t width, std::uint16_t height, const ptzPosition& camera, PTZ_TransformIfc* transform,
                 bool force, bool closed) {
        if (converted && !force && width == frameWidth && height == frameHeight && camera.samePlace(currentPosition)) {
            return false;
        }
        convert(width, height, camera, transform, closed);
        return true;
    }

    std::uint32_t configuredCount = 0;
    std::int32_t configuredX[maxConfigured] = {};
    std::int32_t configuredY[maxConfigured] = {};
    ptzPosition configuredPosition;

    std::uint32_t currentCount = 0;
    std::int32_t currentX[maxCurrent] = {};
    std::int32_t currentY[maxCurrent] = {};
    std::uint16_t frameWidth = 32768;
    std::uint16_t frameHeight = 32768;
    ptzPosition currentPosition;  // the camera position of the current points
    bool converted = false;       // false until the first rescale after configure

private:
    // The current points for the frame size and camera position.
    void convert(std::uint16_t width, std::uint16_t height, const ptzPosition& camera, PTZ_TransformIfc* transform,
                 bool closed);
};
