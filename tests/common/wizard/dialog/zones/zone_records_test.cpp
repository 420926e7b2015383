// Zones of an editor kind against the configuration lists: point codes and
// unit conversion, what counts as a difference, replacing a list (flagged
// zones kept, memory failures leaving it whole), and the listed ids.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/overlay/canvas/canvas.h"
#include "common/wizard/dialog/zones/zone_listing.h"
#include "common/wizard/dialog/zones/zone_records.h"
#include "support/mob_editor.h"
#include "support/out_of_memory.h"

namespace {

using Gdiplus::PointF;

// An editor over a 704 x 576 man-overboard picture.
class Rig : public testsupport::MobEditor {
public:
    // Adds a zone as the editor would hold it, or gives null when a step fails. The index taken
    // here is the id seen in the listing test, where three zones in a row get 1, 2 and 3. The
    // editor keeps the object; the pointer is only for changing it, and deleting objects of that
    // kind ends its use.
    GO_SensitivePolygon* zone(int kind, const std::vector<PointF>& points, bool flagged = false) {
        GO_SensitivePolygon* o = editor.addZoneObject(kind, flagged);
        if (o == nullptr) return nullptr;
        o->assignFreeIndex(&editor);
        if (!o->setPoints(points.data(), static_cast<int>(points.size()))) return nullptr;
        return o;
    }
    // Takes a fresh snapshot at each call, converted with the owner's picture format. Later
    // changes to a zone show up only in a new call, which is why the tests call it again before
    // each comparison.
    zones::ZoneShapes shapes(int kind) {
        zones::ZoneShapes s;
        zones::collectShapes(editor, kind, owner.config.format, s);
        return s;
    }
};

const std::vector<PointF> kSquare = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};

// Makes a zigzag with x in steps of 10 from 300: even points at y 100, odd ones at 150 + i. No two
// points coincide, and even 16 of them reach only x 450, inside the picture.
std::vector<PointF> polygon(int n) {
    std::vector<PointF> points;
    for (int i = 0; i < n; ++i) points.push_back(PointF(300.0f + 10.0f * i, i % 2 == 0 ? 100.0f : 150.0f + i));
    return points;
}

TEST(ZoneRecords, PointCodesAndUnitsOfTheEditorsZones) {
    struct Case {
        int points;
        bool kept;
        int code;
    };
    // The code is the number of points minus 3, so 16 gives 13 and 3 gives 0. Two points can be
    // set on the object but make no area, and collecting leaves that zone out. A new Rig for each
    // case keeps the count at one zone.
    for (const Case& c : {Case{16, true, 13}, Case{3, true, 0}, Case{2, false, 0}}) {
        Rig rig;
        ASSERT_NE(rig.zone(objectKind::kRofoZone, polygon(c.points)), nullptr);
        const zones::ZoneShapes s = rig.shapes(objectKind::kRofoZone);
        ASSERT_EQ(s.count, c.kept ? 1u : 0u) << c.points;
        if (c.kept) {
            EXPECT_EQ(s.shapes[0].pointCode, c.code) << c.points;
        }
    }
    // Pixels round half up before the conversion of a 704-wide picture.
    const KavrelFormat& f = Rig().owner.config.format;
    struct Unit {
        float pixel;
        std::uint16_t unit;
    };
    // 704 pixels span 32768 units, about 46.55 each. 99.6 becomes pixel 100 and then 4654.5, which
    // rounds up to 4655; 0.5 becomes pixel 1 and so 47. Values beyond the picture are held at 0
    // and 32768.
    for (const Unit& u : {Unit{0.4f, 0}, Unit{0.5f, 47}, Unit{99.6f, 4655}, Unit{352.0f, 16384}, Unit{703.0f, 32721},
                          Unit{800.0f, 32768}, Unit{-3.0f, 0}}) {
        EXPECT_EQ(zones::toUnits(f, PointF(u.pixel, 0)).x, u.unit) << u.pixel;
    }
}

TEST(ZoneRecords, AStoredRofoListMatchesUntilAPointOrAttributeChanges) {
    Rig rig;
    GO_SensitivePolygon* z = rig.zone(objectKind::kRofoZone, kSquare);
    ASSERT_NE(z, nullptr);
    RofoZones& list = rig.owner.config.tagFF11;
    // The list is still empty while the editor has one zone, so the difference in number is
    // enough.
    EXPECT_TRUE(zones::differs(rig.shapes(objectKind::kRofoZone), list));
    ASSERT_TRUE(zones::replace(list, rig.shapes(objectKind::kRofoZone)));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0]->kind, 5);
    EXPECT_EQ(list.entries[0]->pointCountMinus3, 1);
    EXPECT_EQ(list.entries[0]->points[1].x, 9309);  // 200 px
    // The square fills entries 0 to 3; the points behind them are expected to be zero.
    EXPECT_EQ(list.entries[0]->points[4].x, 0);
    EXPECT_FALSE(zones::differs(rig.shapes(objectKind::kRofoZone), list));

    // A corner moved by less than half a unit's pixel rounds the same.
    std::vector<PointF> moved = kSquare;
    moved[2] = PointF(200.3f, 200);
    ASSERT_TRUE(z->setPoints(moved.data(), 4));
    EXPECT_FALSE(zones::differs(rig.shapes(objectKind::kRofoZone), list));
    // 200.6 rounds to pixel 201 and so to 9356 units instead of 9309, whereas 200.3 went back to
    // pixel 200.
    moved[2] = PointF(200.6f, 200);
    ASSERT_TRUE(z->setPoints(moved.data(), 4));
    EXPECT_TRUE(zones::differs(rig.shapes(objectKind::kRofoZone), list));
    ASSERT_TRUE(zones::replace(list, rig.shapes(objectKind::kRofoZone)));

    // The attribute block counts by its used bytes: bytes behind them do not.
    z->zoneData[40] = 0x77;
    EXPECT_FALSE(zones::differs(rig.shapes(objectKind::kRofoZone), list));
    // Works directly on the zone's own flag and data, so the next snapshot sees the new attribute
    // without further calls on the zone.
    ZoneAttributes attributes(z->zoneFlag, z->zoneData);
    ASSERT_TRUE(attributes.set(zoneAttribute::kDistance, 98304, 4));
    EXPECT_TRUE(zones::differs(rig.shapes(objectKind::kRofoZone), list));
    ASSERT_TRUE(zones::replace(list, rig.shapes(objectKind::kRofoZone)));
    EXPECT_EQ(list.entries[0]->itemCount, 1);
    // 98304 needs more than 16 bits: cut to two bytes it would read back as 32768, so this also
    // proves the full width.
    EXPECT_EQ(ZoneAttributes::find(list.entries[0]->itemCount, list.entries[0]->items, 2).value, 98304u);
    // A second zone, then none.
    ASSERT_NE(rig.zone(objectKind::kRofoZone, polygon(5)), nullptr);
    EXPECT_TRUE(zones::differs(rig.shapes(objectKind::kRofoZone), list));
    // The comparison has to notice a list that is too long as well as one that is too short: now
    // there are no zones against one record.
    rig.editor.deleteObjectsOfKind(objectKind::kRofoZone);
    EXPECT_TRUE(zones::differs(rig.shapes(objectKind::kRofoZone), list));
    ASSERT_TRUE(zones::replace(list, rig.shapes(objectKind::kRofoZone)));
    EXPECT_EQ(list.count, 0);
    // Replacing with no shapes must also clear the slot, not only set the count to zero.
    EXPECT_EQ(list.entries[0], nullptr);
}

TEST(ZoneRecords, PolygonListsKeepFlaggedZonesWithTheirFlag) {
    Rig rig;
    ASSERT_NE(rig.zone(objectKind::kNoRofoZone, kSquare), nullptr);
    ASSERT_NE(rig.zone(objectKind::kNoRofoZone, polygon(6), true), nullptr);
    KIVConfigPolygonList& list = rig.owner.config.tag89.polygons;
    ASSERT_TRUE(zones::replace(list, rig.shapes(objectKind::kNoRofoZone)));
    ASSERT_EQ(list.count, 2);
    const NoRofoZoneRecord& plain = *list.entries[0];
    // Putting the fields into one vector shows all five values at once when the check fails.
    EXPECT_EQ((std::vector<int>{plain.flagA, plain.flagB, plain.flagC, plain.pointCountMinus3, plain.spare}),
              (std::vector<int>{0, 1, 0, 1, 0}));
    EXPECT_TRUE(list.entries[1]->flagA);
    // Six points minus 3; the flagged zone comes second because it was added second.
    EXPECT_EQ(list.entries[1]->pointCountMinus3, 3);
    EXPECT_FALSE(zones::differs(rig.shapes(objectKind::kNoRofoZone), list));
    // Another kind is another list.
    EXPECT_TRUE(zones::differs(rig.shapes(objectKind::kMask), list));
}

TEST(ZoneRecords, AReplaceThatRunsOutOfMemoryKeepsTheList) {
    Rig rig;
    // Three masks with 4, 5 and 6 points replace a single square, so a half-finished replacement
    // would match neither snapshot.
    for (int i = 0; i < 3; ++i) ASSERT_NE(rig.zone(objectKind::kMask, polygon(4 + i)), nullptr);
    const zones::ZoneShapes shapes = rig.shapes(objectKind::kMask);
    Rig before;
    ASSERT_NE(before.zone(objectKind::kMask, kSquare), nullptr);
    const zones::ZoneShapes old = before.shapes(objectKind::kMask);
    // The body returns whether the replacement went through. It builds its own list on each run,
    // so nothing carries over from a failed one; the snapshots are made outside and stay the same.
    EXPECT_TRUE(oom::sweep([&] {
        KIVConfigPolygonList list{};
        // Filling the list may run out of memory too. Nothing needs releasing then, since a failed
        // replace leaves the list as it was, here empty.
        if (!zones::replace(list, old)) return false;
        const bool replaced = zones::replace(list, shapes);
        // All or nothing: after a failure the list must still equal the old square, after success
        // the three new shapes.
        EXPECT_FALSE(zones::differs(replaced ? shapes : old, list));
        releaseKIVConfigPolygonList(list);
        return replaced;
    }));
}

TEST(ZoneListing, ListedIdsFollowTheEditor) {
    Rig rig;
    zones::ZoneListing listing;
    // An empty editor against an empty listing is no change, so the first refresh already answers
    // false.
    EXPECT_FALSE(listing.refresh(rig.editor, objectKind::kNoRofoZone, true));
    ASSERT_NE(rig.zone(objectKind::kNoRofoZone, kSquare), nullptr);
    ASSERT_NE(rig.zone(objectKind::kNoRofoZone, polygon(4), true), nullptr);
    ASSERT_NE(rig.zone(objectKind::kNoRofoZone, polygon(5)), nullptr);
    // Another number: flagged zones stay out where asked.
    EXPECT_TRUE(listing.refresh(rig.editor, objectKind::kNoRofoZone, true));
    EXPECT_EQ(listing.count(), 2);
    EXPECT_EQ(listing.id(0), 1);
    EXPECT_EQ(listing.id(1), 3);
    EXPECT_EQ(listing.rowOf(3), 1);
    // Zone 2 is the flagged one and was left out, so it has no row; zone 3 moves up to row 1.
    EXPECT_EQ(listing.rowOf(2), -1);
    // A row past the end gives 0, which is none of the ids in use here.
    EXPECT_EQ(listing.id(2), 0);
    // Unchanged: no change.
    EXPECT_FALSE(listing.refresh(rig.editor, objectKind::kNoRofoZone, true));
    // The same number with other ids: taken as they are, flagged ones too.
    rig.editor.selectObject(objectKind::kNoRofoZone, 1);
    // Deleting zone 1 leaves zones 2 and 3, as many as there are rows listed. The equal number
    // leads to the ids being taken over unfiltered, so the flagged zone 2 appears although flagged
    // zones were to stay out.
    rig.editor.deleteSelectedTask();
    EXPECT_TRUE(listing.refresh(rig.editor, objectKind::kNoRofoZone, true));
    EXPECT_EQ(listing.count(), 2);
    EXPECT_EQ(listing.id(0), 2);
    EXPECT_EQ(listing.id(1), 3);
}

}  // namespace
