/*
 * Builds small overlay shapes, such as arrows, label flags, numbered boxes and class texts, as
 * scene-graph groups and keeps a reference to each in a slot. setBuilder starts the work: a build
 * step opens a group, adds filled and stroked nodes, closes it and stores the result through
 * replace, which releases the former node. Some shapes contain others, so the label box and glyph
 * 1 must exist before the shapes that use them. Colours, scale and label font are read while
 * building, so a change shows only once the shape is built again.
 */
#include "common/overlay/sg_cache/scene_cache.h"

#include <string>

#include "common/ui/translation/translation_catalogue.h"

using Gdiplus::PointF;

// Fill colours of the numbered label boxes, as ARGB, indexed by box number. The alpha of 0x9F (159
// of 255) lets the picture show through. There must be at least kPaletteBoxes entries.
const std::array<std::uint32_t, 25> SceneCache::kLabelPalette = {
    0x9F75000B, 0x9FB90276, 0x9F50237F, 0x9F005691, 0x9F008ECF, 0x9F40BEC4, 0x9F78BE20, 0x9F006249, 0x9FFCAF17,
    0x9F8B0158, 0x9F3C1A5F, 0x9F00406D, 0x9F006A9B, 0x9F00A8B0, 0x9F5A8E18, 0x9F004937, 0x9FBD8311, 0x9F5D013B,
    0x9F281240, 0x9F002B49, 0x9F004768, 0x9F005458, 0x9F3C5F10, 0x9F003125, 0x9F7E580C,
};

// Source texts for tr, indexed by class number. The null at index 12 marks a slot that
// buildClassTexts leaves empty, to be filled through setClassText.
const std::array<const char16_t*, SceneCache::kClassTexts> SceneCache::kClassTextSources = {
    u"Person", u"Vehicle", u"Bicycle", u"Motorcycle", u"Two-wheeler", u"Car", u"Coupé", u"Sedan",
    u"Hatchback", u"SUV", u"Pickup", u"Van", nullptr, u"Semi-trailer", u"Truck", u"Bus",
};

namespace {

// Outline width shared by the label pole, the label flags, the selection tip and the class text
// boxes.
constexpr float kLabelLine = 0.4f;
// The label flag's polygon.
const PointF kLabelPolygon[4] = {PointF(0, -11), PointF(0, -22), PointF(10, -22), PointF(10, -11)};
// The selection tip beside the label: it points right, to (10, -16).
const PointF kAccentTriangle[3] = {PointF(0, -11), PointF(0, -22), PointF(10, -16)};
// Colours of dome slots 0 to 9. Entries 4 to 9 rise from black to white, and buildDomeIndicator
// reuses them in reverse for the slots from 10 on.
constexpr std::uint32_t kDomeColours[10] = {0xFF111111, 0xFFFFFFFF, 0xFFFF00FF, 0xFFFFFF00, 0xFF000000,
                                            0xFF333333, 0xFF666666, 0xFFCCCCCC, 0xFFEEEEEE, 0xFFFFFFFF};

}  // namespace

SceneCache::SceneCache(const SceneCacheColours& colours, IconGlyphs& glyphs) : colours_(colours), glyphs_(glyphs) {
    // The mask keeps red, green and blue but only the top bit of alpha: 0xFFFF0000 becomes
    // 0x80FF0000, about half transparent. A pen colour with alpha below 0x80 would give an
    // invisible brush.
    alarmAreaBrush_ = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(colours_.alarmPen & 0x80FFFFFFu));
    auxPen1_ = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(colours_.aux1), 0.7f);
    auxPen2_ = std::make_unique<Gdiplus::Pen>(Gdiplus::Color(colours_.aux2), 0.7f);
    buildPtzIndicatorPath();
}

SceneCache::~SceneCache() { releaseAll(); }

// Only stores the factors. buildFlowArrows multiplies them into the arrow points, so they take
// effect at the next setBuilder with a builder; rebuildSizeDependent does not redo the arrows.
void SceneCache::setScale(float scaleX, float scaleY) {
    scaleX_ = scaleX;
    scaleY_ = scaleY;
}

void SceneCache::setImageWidth(int width) {
    if (width == imageWidth_) return;
    imageWidth_ = width;
    buildPtzIndicatorPath();
}

// The path is a GDI+ object already placed in image coordinates, which is why a new image width
// needs a new path.
void SceneCache::buildPtzIndicatorPath() {
    auto path = std::make_unique<Gdiplus::GraphicsPath>();
    const PointF left[3] = {PointF(-2.7f, 2.7f), PointF(-5, 0), PointF(-2.7f, -2.7f)};
    const PointF right[4] = {PointF(2.45f, -2.7f), PointF(5, -0.5f), PointF(5, 0.5f), PointF(2.45f, 2.7f)};
    // GDI+ joins each piece to the end of the one before, so left side, top arc, right side and
    // bottom arc must be added in this order to give one closed outline. The circle added after
    // CloseFigure is a figure of its own.
    path->AddLines(left, 3);
    path->AddArc(-5.0f, -3.0f, 10.0f, 6.0f, 230.0f, 70.0f);
    path->AddLines(right, 4);
    path->AddArc(-5.0f, -3.0f, 10.0f, 6.0f, 60.0f, 70.0f);
    path->CloseFigure();
    path->AddEllipse(-2.0f, -2.0f, 4.0f, 4.0f);
    Gdiplus::Matrix m;
    // Half the image width, for example 176 for a width of 352, or 88 while the width is still 0.
    const float centre = imageWidth_ != 0 ? static_cast<float>(imageWidth_) / 2.0f : 88.0f;
    // GDI+ prepends by default, so the points are first turned about their own origin and then
    // moved to (centre, 5). With the two calls swapped the shift itself would be turned too.
    m.Translate(centre, 5.0f);
    m.Rotate(-15.0f);
    path->Transform(&m);
    ptzIndicatorPath_ = std::move(path);
}

// A null builder is only stored: the nodes already cached stay in their slots, and the build
// steps, which use builder_ unchecked, are not reached. With a builder, all shapes are made again.
void SceneCache::setBuilder(SG::Builder4* builder) {
    builder_ = builder;
    if (builder_ == nullptr) return;
    buildFlowArrows();
    buildDomeIndicator();
    // Must come before buildGlyphs, which puts labelBox_ into several of its groups.
    buildLabelParts();
    buildGlyphs();
    buildPaletteBoxes();
    {
        builder_->beginGroup();
        addOutlinedPolygon(kAccentTriangle, 3, colours_.accent);
        replace(accentBox_, endGroup());
    }
    buildMarkGlyphs();
    buildClassTexts();
}

// Makes again the shapes that depend on the label font: marks from its size, class texts and
// palette boxes from their lettering. Without a builder nothing happens, and setBuilder builds
// them later.
void SceneCache::rebuildSizeDependent() {
    if (builder_ == nullptr) return;
    buildMarkGlyphs();
    buildClassTexts();
    buildPaletteBoxes();
}

// Length codes start at 1 while the array starts at 0. The node is lent without a new reference,
// so it is valid only until the slot is replaced or released. Null also means that the arrow was
// not built because a scale factor was 0.
SG::Node* SceneCache::flowArrow(int lengthCode, bool alarm) const {
    if (lengthCode < 1 || lengthCode > kFlowLengths) return nullptr;
    return flowArrow_[lengthCode - 1][alarm ? 1 : 0];
}

// Lends the cached node without adding a reference. Numbers with no case, 2 among them, give null.
SG::Node* SceneCache::glyph(int kind) const {
    switch (kind) {
    case 1: return glyph1_;
    case 3: return glyph3_;
    case 4: return glyph4_;
    case 5: return glyph5_;
    case 6: return glyph6_;
    case 7: return glyph7_;
    default: return nullptr;
    }
}

// Takes over the caller's reference in either case: a number out of range releases the node at
// once, so the caller must not release it again. The node lasts until the next buildClassTexts,
// which replaces or empties the slot.
void SceneCache::setClassText(int n, SG::Node* node) {
    if (n < 0 || n >= kClassTexts) {
        if (node != nullptr) node->release();
        return;
    }
    replace(classText_[n], node);
}

// --- node helpers -----------------------------------------------------

SG::Node* SceneCache::fill(std::uint32_t colour) {
    SG::Node* n = nullptr;
    builder_->fillColour(&n, colour, nullptr);
    return n;
}

SG::Node* SceneCache::pen(std::uint32_t colour, float width) {
    SG::Node* c = nullptr;
    builder_->penColour(&c, colour, nullptr);
    SG::Node* p = nullptr;
    builder_->penWidth(&p, width, c);
    // The width node is built on the colour node, so only the local reference is given up here.
    // The returned pen belongs to the caller.
    if (c != nullptr) c->release();
    return p;
}

// For nodes made only for the open group: the caller's reference is gone afterwards, so the
// pointer must not be used again.
void SceneCache::addAndRelease(SG::Node* node) {
    if (node == nullptr) return;
    builder_->add(node);
    node->release();
}

// For nodes that sit in a slot: the slot keeps its reference, so the same node can go into several
// groups.
void SceneCache::addShared(SG::Node* node) {
    if (node != nullptr) builder_->add(node);
}

// Releases only the translation made here. The caller keeps its reference to the node, which lets
// a cached glyph be placed several times.
void SceneCache::addTranslated(SG::Node* node, float x, float y) {
    if (node == nullptr) return;
    SG::Node* t = nullptr;
    builder_->translate(&t, PointF(x, y), node);
    addAndRelease(t);
}

// The style is a chain of colour, maximum size, minimum size and size, each node built on the one
// before, and the text takes the last of them. The text is made without a position, and the
// translation puts it at (x, y).
void SceneCache::addText(float x, float y, std::uint32_t colour, const char16_t* text, const OverlayFont& font) {
    SG::Node* c = nullptr;
    builder_->textColour(&c, colour, nullptr);
    SG::Node* hi = nullptr;
    builder_->fontMax(&hi, font.p2, c);
    SG::Node* lo = nullptr;
    builder_->fontMin(&lo, font.p1, hi);
    SG::Node* size = nullptr;
    builder_->fontSize(&size, font.size, lo);
    SG::Node* t = nullptr;
    builder_->text(&t, text, size);
    for (SG::Node* n : {c, hi, lo, size})
        if (n != nullptr) n->release();
    addTranslated(t, x, y);
    if (t != nullptr) t->release();
}

void SceneCache::addLabelPolygon(std::uint32_t fillColour) { addOutlinedPolygon(kLabelPolygon, 4, fillColour); }

void SceneCache::addOutlinedPolygon(const PointF* points, int count, std::uint32_t fillColour) {
    // The limit of 4 comes from closed, which has room for four corners and the repeated first
    // one.
    if (count < 1 || count > 4) return;
    SG::Node* f = fill(fillColour);
    SG::Node* area = nullptr;
    builder_->filledPolygon(&area, points, points + count, f);
    if (f != nullptr) f->release();
    addAndRelease(area);
    PointF closed[5];
    for (int i = 0; i < count; ++i) closed[i] = points[i];
    // A polyline does not close itself, so the first corner is repeated: a triangle is stroked
    // with 4 points, the label flag with 5.
    closed[count] = points[0];
    SG::Node* p = pen(colours_.iconPen, kLabelLine);
    SG::Node* outline = nullptr;
    builder_->polyline(&outline, closed, closed + count + 1, p);
    if (p != nullptr) p->release();
    addAndRelease(outline);
}

// Closes the group opened by the matching beginGroup. The reference returned belongs to the
// caller, which normally passes it on to replace.
SG::Node* SceneCache::endGroup() {
    SG::Node* g = nullptr;
    builder_->endGroup(&g);
    return g;
}

// Takes over the caller's reference to node; a null node empties the slot. The slot is written
// before the old node is released, so it never holds a released pointer. A node that also stays in
// another slot needs an addRef first, as in buildDomeIndicator.
void SceneCache::replace(SG::Node*& slot, SG::Node* node) {
    SG::Node* old = slot;
    slot = node;
    if (old != nullptr) old->release();
}

void SceneCache::releaseSlot(SG::Node*& slot) { replace(slot, nullptr); }

// Leaves every slot it visits null, so a second call finds nothing to release. A new cached node
// has to be added here, or its reference is never given back.
void SceneCache::releaseAll() {
    for (auto& pair : flowArrow_)
        for (SG::Node*& n : pair) releaseSlot(n);
    for (SG::Node** n : {&labelPole_, &labelBox_, &accentBox_, &personMarker_, &eyeMarker_, &glyph1_, &personBox_,
                         &glyph3_, &glyph4_, &glyph5_, &glyph6_, &glyph7_})
        releaseSlot(*n);
    for (SG::Node*& n : paletteBox_) releaseSlot(n);
    for (SG::Node*& n : classText_) releaseSlot(n);
    for (SG::Node*& n : markX_) releaseSlot(n);
    for (SG::Node*& n : markI_) releaseSlot(n);
    for (SG::Node*& n : dome_) releaseSlot(n);
}

// --- the cached nodes ---------------------------------------------------

void SceneCache::buildFlowArrows() {
    for (int a = 1; a <= kFlowLengths; ++a) {
        for (int alarm = 0; alarm < 2; ++alarm) {
            SG::Node*& slot = flowArrow_[a - 1][alarm];
            // With a factor of 0 the arrow would collapse to a line or a point, so the slot is
            // emptied and flowArrow returns null.
            if (scaleX_ == 0.0f || scaleY_ == 0.0f) {
                releaseSlot(slot);
                continue;
            }
            // The length doubles with each code: code 1 gives 8 / 3 = 2.67, code 3 gives 32 / 3 =
            // 10.67. The code must not exceed 8, or the shift count would be negative.
            const float f = static_cast<float>(1024 >> (8 - a)) / 3.0f;
            // The head takes the last 2 units, so the shaft ends at g; even code 1 leaves a shaft
            // of 0.67.
            const float g = f - 2.0f;
            auto at = [&](float x, float y) { return PointF(x * scaleX_, y * scaleY_); };
            // Seven strip points give five triangles: two for the shaft, two without area where
            // all corners lie at x = g, and one for the head. The empty ones let a single strip
            // widen from the shaft (1 high) to the head (4 high).
            const PointF strip[7] = {at(0, -0.5f), at(0, 0.5f), at(g, -0.5f), at(g, 0.5f),
                                     at(g, -2),    at(g, 2),    at(f, 0)};
            const PointF outline[8] = {at(0, -0.5f), at(g, -0.5f), at(g, -2),    at(f, 0),
                                       at(g, 2),     at(g, 0.5f),  at(0, 0.5f), at(0, -0.5f)};
            builder_->beginGroup();
            SG::Node* fl = fill(alarm != 0 ? colours_.alarmPen : colours_.flowForeground);
            SG::Node* area = nullptr;
            builder_->triangleStrip(&area, strip, strip + 7, fl);
            if (fl != nullptr) fl->release();
            addAndRelease(area);
            SG::Node* p = pen(colours_.flowPen, 0.5f);
            SG::Node* line = nullptr;
            builder_->polyline(&line, outline, outline + 8, p);
            if (p != nullptr) p->release();
            addAndRelease(line);
            replace(slot, endGroup());
        }
    }
}

void SceneCache::buildDomeIndicator() {
    // The ten shapes differ only in line colour; the half-transparent grey disc behind them is the
    // same. They are collected here and moved into the slots after the loop.
    SG::Node* built[10] = {};
    for (int i = 0; i < 10; ++i) {
        const std::uint32_t c = kDomeColours[i];
        builder_->beginGroup();
        SG::Node* back = fill(0x80808080u);
        SG::Node* disc = nullptr;
        builder_->filledArc(&disc, PointF(-6, -4), PointF(6, 4), 0, 360, 0, back);
        if (back != nullptr) back->release();
        addAndRelease(disc);
        SG::Node* p = pen(c, 0.7f);
        const PointF left[3] = {PointF(-2.7f, -2.7f), PointF(-5, 0), PointF(-2.7f, 2.7f)};
        const PointF right[4] = {PointF(2.45f, -2.7f), PointF(5, -0.5f), PointF(5, 0.5f), PointF(2.45f, 2.7f)};
        SG::Node* n = nullptr;
        builder_->polyline(&n, left, left + 3, p);
        addAndRelease(n);
        n = nullptr;
        builder_->arc(&n, PointF(-5, -3), PointF(5, 3), 60, 70, 0, p);
        addAndRelease(n);
        n = nullptr;
        builder_->arc(&n, PointF(-5, -3), PointF(5, 3), 230, 70, 0, p);
        addAndRelease(n);
        n = nullptr;
        builder_->polyline(&n, right, right + 4, p);
        addAndRelease(n);
        if (p != nullptr) p->release();
        SG::Node* p1 = pen(c, 1.0f);
        n = nullptr;
        builder_->arc(&n, PointF(-2, -2), PointF(2, 2), 0, 360, 0, p1);
        if (p1 != nullptr) p1->release();
        addAndRelease(n);
        // The drawing is closed into one group because opacity and rotation each take a single
        // node. A second group then picks up the turned node, so that the slot holds a group as
        // elsewhere.
        SG::Node* shape = endGroup();
        SG::Node* faded = nullptr;
        builder_->opacity(&faded, 0.8f, shape);
        SG::Node* turned = nullptr;
        builder_->rotate(&turned, PointF(0, 0), -15.0f, faded);
        if (shape != nullptr) shape->release();
        if (faded != nullptr) faded->release();
        builder_->beginGroup();
        addAndRelease(turned);
        built[i] = endGroup();
    }
    for (int i = 0; i < 10; ++i) replace(dome_[i], built[i]);
    // Slots 10..15 run back from white to black.
    for (int i = 10; i < kDomeShapes; ++i) {
        // Slot 10 shares the node of slot 9 and slot 15 that of slot 4. Each slot releases its
        // node separately, hence the extra reference. The first ten slots must already hold their
        // new nodes.
        SG::Node* n = dome_[19 - i];
        if (n != nullptr) n->addRef();
        replace(dome_[i], n);
    }
}

// The label parts are drawn around the anchor at (0, 0), with negative y above it: the pole runs
// from -1 to -11, where the flag begins and goes on to -22.
void SceneCache::buildLabelParts() {
    {
        builder_->beginGroup();
        SG::Node* p = pen(colours_.iconPen, kLabelLine);
        SG::Node* line = nullptr;
        builder_->line(&line, PointF(0, -1), PointF(0, -11), p);
        if (p != nullptr) p->release();
        addAndRelease(line);
        replace(labelPole_, endGroup());
    }
    {
        builder_->beginGroup();
        addLabelPolygon(colours_.iconBackground);
        replace(labelBox_, endGroup());
    }
    auto filledEllipse = [&](PointF a, PointF b) {
        SG::Node* f = fill(colours_.iconForeground);
        SG::Node* e = nullptr;
        builder_->filledArc(&e, a, b, 0, 360, 0, f);
        if (f != nullptr) f->release();
        addAndRelease(e);
    };
    {
        builder_->beginGroup();
        // The markers contain the box just stored, so labelBox_ must be replaced before them. The
        // box goes in first and the figure is drawn over it.
        addShared(labelBox_);
        filledEllipse(PointF(2.8f, -21), PointF(6.8f, -16));
        filledEllipse(PointF(0.8f, -16), PointF(8.8f, -11));
        replace(personMarker_, endGroup());
    }
    {
        builder_->beginGroup();
        addShared(labelBox_);
        filledEllipse(PointF(1, -20.6f), PointF(4, -18.4f));
        filledEllipse(PointF(6, -20.6f), PointF(9, -18.4f));
        const PointF nose[4] = {PointF(4, -18), PointF(6, -18), PointF(6, -15), PointF(4, -15)};
        SG::Node* f = fill(colours_.iconForeground);
        SG::Node* poly = nullptr;
        builder_->filledPolygon(&poly, nose, nose + 4, f);
        if (f != nullptr) f->release();
        addAndRelease(poly);
        SG::Node* p = pen(colours_.iconForeground, 0.7f);
        SG::Node* mouth = nullptr;
        builder_->arc(&mouth, PointF(1, -17), PointF(9, -13), 140, 200, 0, p);
        if (p != nullptr) p->release();
        addAndRelease(mouth);
        replace(eyeMarker_, endGroup());
    }
}

// Glyph 1 is made first because personBox_ and glyph 4 contain it. Glyphs 3, 5, 6 and 7 are cached
// without a label box behind them.
void SceneCache::buildGlyphs() {
    builder_->beginGroup();
    (void)glyphs_.drawGlyph1(*builder_, 0, 0);
    replace(glyph1_, endGroup());
    builder_->beginGroup();
    addShared(labelBox_);
    addShared(glyph1_);
    replace(personBox_, endGroup());
    builder_->beginGroup();
    (void)glyphs_.drawGlyph3(*builder_, 0, 0);
    replace(glyph3_, endGroup());
    builder_->beginGroup();
    addShared(labelBox_);
    // Three copies of glyph 1 side by side, centred on its own place, over one label box.
    for (float shift : {-IconGlyphs::kGroupShift, 0.0f, IconGlyphs::kGroupShift}) addTranslated(glyph1_, shift, 0);
    replace(glyph4_, endGroup());
    builder_->beginGroup();
    (void)glyphs_.drawGlyph5(*builder_, 0, 0);
    replace(glyph5_, endGroup());
    builder_->beginGroup();
    (void)glyphs_.drawGlyph6(*builder_, 0, 0);
    replace(glyph6_, endGroup());
    builder_->beginGroup();
    // A square with sides of 1.05, its first corner repeated so that the line closes.
    const PointF square[5] = {PointF(3.025f, -14.4f), PointF(1.975f, -14.4f), PointF(1.975f, -15.45f),
                              PointF(3.025f, -15.45f), PointF(3.025f, -14.4f)};
    (void)glyphs_.emitPolyline(*builder_, square, 5, 0);
    replace(glyph7_, endGroup());
}

void SceneCache::buildPaletteBoxes() {
    for (int n = 0; n < kPaletteBoxes; ++n) {
        builder_->beginGroup();
        addLabelPolygon(kLabelPalette[static_cast<std::size_t>(n)]);
        // Box 0 stays without a number.
        if (n >= 1) {
            const std::string digits = std::to_string(n);
            const std::u16string text(digits.begin(), digits.end());
            // The flag is 10 wide, so a single digit is moved in by 2.5 while two digits need the
            // full width: 7 starts at 2.5, 12 at 0.
            addText(n <= 9 ? 2.5f : 0.0f, -21.0f, colours_.onScreenLabel, text.c_str(), labelFont_);
        }
        replace(paletteBox_[n], endGroup());
    }
}

// Measures with a fixed 6-pixel Arial, not with labelFont_, so the width does not follow the label
// font size. The 1 by 1 bitmap only supplies a Graphics to measure with. The text must end with a
// zero; a failed measurement gives 0.
float SceneCache::textWidth(const char16_t* text) {
    Gdiplus::Bitmap scratch(1, 1, Gdiplus::PixelFormat32bppARGB);
    Gdiplus::Graphics g(&scratch);
    Gdiplus::Font font(u"Arial", 6.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::RectF bounds;
    int length = 0;
    while (text[length] != 0) ++length;
    if (g.MeasureString(text, length, &font, PointF(0, 0), &bounds) != Gdiplus::Ok) return 0;
    return bounds.Width;
}

void SceneCache::buildClassTexts() {
    for (int n = 0; n < kClassTexts; ++n) {
        const char16_t* source = kClassTextSources[static_cast<std::size_t>(n)];
        if (source == nullptr) {
            // Made by its first user: made again, in the current font, at
            // the next use.
            releaseSlot(classText_[n]);
            continue;
        }
        // The translation is looked up while building, so a cached text keeps its wording until it
        // is built again. The box width is measured on the translated text, not on the source.
        const char16_t* text = tr("Display", source);
        const float w = textWidth(text);
        builder_->beginGroup();
        // The box stands on the same line as the label flag, y = -11, but is 9 high instead of 11
        // and as wide as its text.
        const PointF box[4] = {PointF(0, -11), PointF(0, -20), PointF(w, -20), PointF(w, -11)};
        const PointF closed[5] = {box[0], box[1], box[2], box[3], box[0]};
        SG::Node* f = fill(colours_.iconBackground);
        SG::Node* area = nullptr;
        builder_->filledPolygon(&area, box, box + 4, f);
        if (f != nullptr) f->release();
        addAndRelease(area);
        SG::Node* p = pen(colours_.iconPen, kLabelLine);
        SG::Node* outline = nullptr;
        builder_->polyline(&outline, closed, closed + 5, p);
        if (p != nullptr) p->release();
        addAndRelease(outline);
        addText(0.0f, -20.0f, colours_.iconForeground, text, labelFont_);
        replace(classText_[n], endGroup());
    }
}

// Index 0 is the alarm colour, 1 the mark colour, and any other index the object colour.
std::uint32_t SceneCache::colourOfMark(int i) const {
    return i == 0 ? colours_.alarmPen : i == 1 ? colours_.mark : colours_.objectPen;
}

void SceneCache::buildMarkGlyphs() {
    const float s = labelFont_.size;
    for (int i = 0; i < kMarkColours; ++i) {
        builder_->beginGroup();
        SG::Node* p = pen(colourOfMark(i), 0.3f * s);
        SG::Node* a = nullptr;
        builder_->line(&a, PointF(0, 0), PointF(2 * s, 3 * s), p);
        addAndRelease(a);
        SG::Node* b = nullptr;
        builder_->line(&b, PointF(2 * s, 0), PointF(0, 3 * s), p);
        addAndRelease(b);
        // Both strokes use this pen, so it is released only after the second.
        if (p != nullptr) p->release();
        replace(markX_[i], endGroup());

        builder_->beginGroup();
        p = pen(colourOfMark(i), 0.3f * s);
        SG::Node* l = nullptr;
        // The single stroke stands at x = s, the middle of the cross's width, and has the same
        // height, so both marks fit the same place.
        builder_->line(&l, PointF(s, 0), PointF(s, 3 * s), p);
        addAndRelease(l);
        if (p != nullptr) p->release();
        replace(markI_[i], endGroup());
    }
}
