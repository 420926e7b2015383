// Arbitrary recorded packets through configured forensic searches, each
// packet's layer taken from its tags: the input is a run of packets, each
// after a 2-byte big-endian length; the first byte picks the search (a
// field, a line, a search text or an alarm-text request, made once each)
// and whether the search ends.
#include <cstddef>
#include <cstdint>

#include "common/foundation/big_endian.h"
#include "common/share/rule_engine/forensic/forensic_search.h"

namespace {

class Ignore final : public C_ForensicSearchCbIfc {
public:
    void onObjectAlarm(const C_FSObjectAlarmRecord&) override {}
    void onTextEvent(const C_FSTextEventRecord&) override {}
    void onAlarmTextEvent(const C_FSAlarmTextRecord&, Time64) override {}
    void onStatus(const C_FSStatusRecord&) override {}
    void onProgress(std::uint32_t) override {}
};

C_ForensicSearchIfc* make(std::uint32_t mode, const std::uint8_t* data, std::uint32_t length) {
    static Ignore ignore;
    C_ForensicSearchIfc* search = createForensicSearch(&ignore);
    if (search != nullptr && search->configure(data, length, mode) == 0) {
        destroyForensicSearch(search);
        return nullptr;
    }
    return search;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::uint8_t field[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0x80, 0x00};
    static const std::uint8_t line[11] = {0, 0, 0x80, 0, 0xFF, 0xFF, 0x80, 0, 0, 10, 1};
    static const std::uint8_t text[5] = {'a', 'l', 'a', 'r', 'm'};
    static const std::uint8_t request[2] = {1, 0};
    static C_ForensicSearchIfc* searches[4] = {
        make(C_ForensicSearch::MODE_FIELD, field, sizeof field), make(C_ForensicSearch::MODE_LINE, line, sizeof line),
        make(C_ForensicSearch::MODE_TEXT, text, sizeof text),
        make(C_ForensicSearch::MODE_ALARM_TEXT, request, sizeof request)};
    if (size < 1) return 0;
    C_ForensicSearchIfc* search = searches[data[0] & 3];
    if (search == nullptr) return 0;
    search->beginSearch();
    std::size_t at = 1;
    while (at + 2 <= size) {
        const std::size_t length = bigEndian::load16(data + at);
        at += 2;
        const std::size_t n = length < size - at ? length : size - at;
        search->processPacket(data + at, static_cast<std::uint32_t>(n), -1);
        at += n;
    }
    if ((data[0] & 4) != 0) search->endSearch();
    return 0;
}
