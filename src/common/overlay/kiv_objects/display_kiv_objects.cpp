#include "common/overlay/kiv_objects/display_kiv_objects.h"

#include "common/share/vcd/metadata/object_decoder.h"

Canvas* DisplayKIVObjects::setImageSize(std::uint16_t width, std::uint16_t height) {
    DisplayVCD::setImageSize(width, height);
    return canvas_;
}

void DisplayKIVObjects::processObjectPacket(const std::uint8_t* packet, std::uint32_t length) {
    C_VCDObjectDecoder decoder;
    if (!decoder.decode(packet, length)) return;
    std::uint32_t colour = 0;
    std::uint8_t level = 0;
    if (effectManager != nullptr) (void)effectManager->objectColor(decoder.getObjectId(), &colour, &level);
    processObjects(packet, length, colour, level);
}
