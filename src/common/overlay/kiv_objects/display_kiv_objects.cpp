/*
 * Runs the object menu and click selection on top of DisplayVCD, and finds the colour of an object
 * packet before its objects are processed. A message goes to the base class first; then a command
 * toggles a flag, a left click looks for an object under the point, and a right click opens the
 * menu. showObjectMenu builds the menu from the current flags, and the choice comes back to
 * onMessage as a command. Packets take a separate path: they are decoded for the object id, then
 * passed on in raw form with the colour found.
 */
#include "common/overlay/kiv_objects/display_kiv_objects.h"

#include <cmath>

#include "common/share/vcd/metadata/object_decoder.h"
#include "common/ui/translation/translation_catalogue.h"
#include "platform/mfc/mfc.h"

namespace {

constexpr unsigned kCommand = 0x111;
constexpr unsigned kLeftButtonDown = 0x201;
constexpr unsigned kLeftButtonDoubleClick = 0x203;
constexpr unsigned kRightButtonDown = 0x204;

UINT ticked(bool on) { return MF_STRING | (on ? MF_CHECKED : 0u); }

}  // namespace

int DisplayKIVObjects::onMessage(unsigned message, unsigned wParam, int lParam, const Gdiplus::PointF& point) {
    DisplayVCD::onMessage(message, wParam, lParam, point);
    // The menu and click selection follow the mode's mouse flag.
    if (message == Canvas::kDisplayFlagsChanged) menuEnabled = (static_cast<unsigned>(lParam) & kMouseFlag) != 0;
    if (!menuEnabled) return 0;
    switch (message) {
    case kCommand: {
        const unsigned id = wParam & 0xFFFFu;
        // In this range the menu id is also the id of the display flag, so one branch serves these
        // entries; the other two ids toggle plain members.
        if (id >= kFirstFlagCommand && id <= kLastFlagCommand) {
            setDisplayFlag(id, !isDisplayFlagSet(id));
            flushPending();
        } else if (id == kObjectIdsCommand) {
            showObjectIds = !showObjectIds;
        } else if (id == kCrowdLevelCommand) {
            showCrowdLevel = !showCrowdLevel;
        }
        break;
    }
    case kLeftButtonDown:
    case kLeftButtonDoubleClick: {
        if (menuSource == nullptr) break;
        // Rounds to the nearest pixel for positive values: 10.5 gives 11. Truncation goes towards
        // zero, so -1.6 gives -1.
        const auto x = static_cast<std::int32_t>(std::trunc(point.X + 0.5f));
        const auto y = static_cast<std::int32_t>(std::trunc(point.Y + 0.5f));
        if (ObjectRecord* hit = hitTest(currentObjects(), x, y)) {
            selectionCountdown = kSelectionFrames;
            selectedObjectId = hit->id;
            // With a builder set, nothing is drawn from here; the GDI+ form draws the label at
            // once, in anchor mode 1.
            if (builder == nullptr) drawObjectLabel(*hit, 1);
        } else {
            // A negative countdown means no selection, so a click that hits no object ends the
            // current one.
            selectionCountdown = -1;
            flushPending();
        }
        break;
    }
    case kRightButtonDown:
        showObjectMenu();
        break;
    default:
        break;
    }
    return 0;
}

void DisplayKIVObjects::showObjectMenu() {
    CMenu menu;
    CMenu show;
    if (!menu.CreatePopupMenu() || !show.CreatePopupMenu()) return;
    const bool outlines = isDisplayFlagSet(kOutlinesCommand);
    const bool boxes = isDisplayFlagSet(kBoxesCommand);
    const bool bary = isDisplayFlagSet(kBaryCenterCommand);
    const bool baseTrajectories = isDisplayFlagSet(kTrajectoriesCommand);
    (void)show.AppendMenuW(ticked(outlines), kOutlinesCommand, tr("Menu", u"Object Outlines"));
    (void)show.AppendMenuW(ticked(boxes), kBoxesCommand, tr("Menu", u"Object Bounding Boxes"));
    // If both kinds are shown the second assignment wins. If neither is, the id keeps its last
    // value, so the entry switches the kind used last back on.
    if (bary) trajectoryMenuId = kBaryCenterCommand;
    if (baseTrajectories) trajectoryMenuId = kTrajectoriesCommand;
    const std::int32_t advanced = menuSource != nullptr ? menuSource->advancedMode() : 0;
    // The Trajectories entry now carries the base-point id, so the centre points need an entry of
    // their own.
    if (baseTrajectories && advanced < 0) {
        (void)show.AppendMenuW(ticked(bary), kBaryCenterCommand, u"Bary Center Trajectories");
    }
    (void)show.AppendMenuW(ticked(bary || baseTrajectories), trajectoryMenuId, tr("Menu", u"Trajectories"));
    if (advanced != 0) {
        (void)show.AppendMenuW(ticked(showObjectIds), kObjectIdsCommand, u"Show Object Id");
        (void)show.AppendMenuW(ticked(showCrowdLevel), kCrowdLevelCommand, u"Show Crowd Level");
    }
    // The submenu goes with the menu that holds it.
    (void)menu.AppendMenuW(MF_POPUP, reinterpret_cast<UINT_PTR>(show.Detach()), tr("Menu", u"Show"));
    // The menu's choice comes back as a command message; when the plane went
    // while the menu was open nothing more may be touched.
    (void)showMenu(menu);
}

Canvas* DisplayKIVObjects::setImageSize(std::uint16_t width, std::uint16_t height) {
    DisplayVCD::setImageSize(width, height);
    return canvas_;
}

void DisplayKIVObjects::processObjectPacket(const std::uint8_t* packet, std::uint32_t length) {
    C_VCDObjectDecoder decoder;
    if (!decoder.decode(packet, length)) return;
    std::uint32_t colour = 0;
    std::uint8_t level = 0;
    // Without an effect manager the colour and level passed on stay 0.
    if (effectManager != nullptr) (void)effectManager->objectColor(decoder.getObjectId(), &colour, &level);
    processObjects(packet, length, colour, level);
}
