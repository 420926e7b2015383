#pragma once
// The letter marks that flag objects for a few seconds: four corner
// brackets round the object's box and a letter (S, T, X, P, I) chosen by
// the object's flags. They are made from the object table of a frame,
// fade step by step (GDI+, blinking with each step) or live in one-second
// time windows (scene graph), and are drawn with either back end.

#include <cstdint>
#include <functional>
#include <list>

#include "common/foundation/time64.h"
#include "common/overlay/objects/object_table.h"
#include "common/overlay/sg_cache/scene_cache.h"
#include "host/sg/sg.h"
#include "platform/gdiplus/gdiplus.h"

struct ObjectMark {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t w = 0;
    std::int32_t h = 0;
    std::uint32_t colour = 0;
    std::int32_t steps = 7;       // fade steps left
    char16_t text[4] = {};        // up to 3 letters
    Time64 time = 0;              // frame time (0 on the GDI+ back end)
};

// The colours of the marks.
struct ObjectMarkColours {
    std::uint32_t alarm = 0;   // "pen" "GraphicAlarm", objects with flag 0x40
    std::uint32_t text = 0;    // "pen" "GraphicText"
    std::uint32_t object = 0;  // "pen" "GraphicObject"
    std::uint32_t blink = 0;   // style colour 85, the other blink phase
};

class ObjectMarks {
public:
    // Receives a screen rectangle {x, y, w, h} to redraw.
    using Invalidate = std::function<void(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h)>;
    static constexpr std::int32_t kSteps = 7;
    // One step of the scene-graph form lasts a second.
    static constexpr Time64 kStepTicks = 90000;

    // The scale maps image pixels to the drawing space.
    struct Scale {
        float x = 1.0f;
        float y = 1.0f;
    };

    // GDI+ form: invalidates the shapes of the previous table, adds a mark
    // for every flagged object of the current one and invalidates it (with
    // its id area when showIds).
    void makeGdiplus(const ObjectTable& previous, const ObjectTable& current, Scale scale, bool staticIndicator,
                     bool showIds, const ObjectMarkColours& colours, const Invalidate& invalidate);
    // Scene-graph form: a mark for every flagged object with a valid shape,
    // stamped with frameTime.
    void makeBuilder(const ObjectTable& current, Scale scale, bool staticIndicator, const ObjectMarkColours& colours,
                     Time64 frameTime);
    // One fade step: every mark is invalidated and loses a step; marks
    // without steps left go.
    void fade(const Invalidate& invalidate);

    // Draws the brackets and the letter with GDI+; steps odd in the mark's
    // colour, even in the blink colour. False for a mark of no size.
    static bool drawGdiplus(Gdiplus::Graphics& graphics, const ObjectMark& mark, const Gdiplus::Font& font,
                            std::uint32_t blinkColour);
    // Adds the mark's nodes to the builder's open group: the letter over
    // the mark's life and the brackets in the one-second windows that have
    // not ended at frameTime. False when no window is left (the mark has
    // expired) or for a mark of no size.
    static bool drawBuilder(SG::Builder4& builder, const ObjectMark& mark, const OverlayFont& font,
                            const ObjectMarkColours& colours, const SceneCache& cache, Time64 frameTime);

    std::list<ObjectMark>& marks() { return marks_; }
    const std::list<ObjectMark>& marks() const { return marks_; }
    std::size_t size() const { return marks_.size(); }
    void clear() { marks_.clear(); }

private:
    // Adds the marks one object's flags ask for; the letter colour follows
    // the back end.
    void addFor(const ObjectRecord& record, const Gdiplus::Rect& box, bool staticIndicator,
                const ObjectMarkColours& colours, bool builderForm, Time64 time);

    std::list<ObjectMark> marks_;
};

// The box of a shape in the drawing space, without margins.
Gdiplus::Rect markBox(const VCDObjectProperties& shape, ObjectMarks::Scale scale);
