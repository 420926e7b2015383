// The forensic search: modules, configuration in every mode, the layers of
// recorded packets, the configuration built from the recorded one and its
// rebuild for a new frame size, the end of a search, and searches over the
// committed recording.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/foundation/big_endian.h"
#include "common/foundation/bit_reader.h"
#include "common/foundation/time64.h"
#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/rule_engine/forensic/forensic_search.h"
#include "common/share/rule_engine/forensic/forensic_wrapper.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/metadata/rtp_header.h"
#include "common/share/vcd/stored/unpacker.h"
#include "support/compile_support.h"
#include "support/out_of_memory.h"
#include "support/stored_recording_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What configure() returns when nothing can be searched. It does not imply an error status: the
// unknown modes 5 and 7 return it with status 0.
constexpr std::uint32_t kNoResult = 0;
// The mask configure() returns has bit n set for layer n. 0x8408 is 0x8000 + 0x0400 + 0x0008, so
// layers 15 (recorded configuration), 10 (motion) and 3 (objects). Rules that need objects alone
// give 0x8008 in the tests below.
constexpr std::uint32_t kObjectsAndMotion = 0x8408;
const std::string kRecorded = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene-recorded.pcap";

// Copies the compared fields out of each record into plain values and owned strings, so a test can
// examine them after the search has ended. The Time64 argument of alarm texts and the progress
// calls are dropped. An instance must outlive the module that reports to it, which is why tests
// declare it before the module.
class Results final : public C_ForensicSearchCbIfc {
public:
    struct Alarm {
        std::uint32_t objectId;
        std::uint32_t seconds;
        std::uint16_t milliseconds;
        std::uint32_t durationMs;
        std::uint8_t stateNumber;
    };
    struct AlarmText {
        std::uint8_t kind;
        std::string name;
        std::uint32_t seconds;
        std::uint16_t milliseconds;
    };
    struct Text {
        std::string text;
        std::uint32_t seconds;
        std::uint16_t milliseconds;
    };

    void onObjectAlarm(const C_FSObjectAlarmRecord& r) override {
        alarms.push_back({r.objectId, r.seconds, r.milliseconds, r.durationMs, r.stateNumber});
    }
    void onTextEvent(const C_FSTextEventRecord& r) override {
        // The string is built from pointer and length, so the text needs no terminator and bytes
        // after r.length are left out.
        texts.push_back({std::string(r.text, r.length), r.seconds, r.milliseconds});
    }
    void onAlarmTextEvent(const C_FSAlarmTextRecord& r, Time64) override {
        std::string name;
        // Converted element by element because the names are compared with narrow strings; an
        // element that does not fit a char would lose its upper bits.
        for (std::uint32_t i = 0; i < r.nameLength; ++i) name += static_cast<char>(r.name[i]);
        alarmTexts.push_back({r.kind, name, r.seconds, r.milliseconds});
    }
    void onStatus(const C_FSStatusRecord& r) override { statuses.emplace_back(r.code, r.text); }
    void onProgress(std::uint32_t) override {}

    std::vector<Alarm> alarms;
    std::vector<Text> texts;
    std::vector<AlarmText> alarmTexts;
    // Code and text of the status reports in the order of the calls. Tests check the size to prove
    // that a failure is reported once, or look at the last entry for the final outcome.
    std::vector<std::pair<int, std::string>> statuses;
};

// Modules come from createForensicSearch and must go back through destroyForensicSearch, not plain
// delete. The deleter makes that happen at the end of a scope, also when an ASSERT leaves a test
// early, so the module count is back at 0 for the next test.
struct Destroy {
    void operator()(C_ForensicSearch* m) const { destroyForensicSearch(m); }
};
using Module = std::unique_ptr<C_ForensicSearch, Destroy>;

// A refused creation gives a null pointer, which the cast keeps null and for which unique_ptr does
// not run the deleter. Callers must check the result before use.
Module make(C_ForensicSearchCbIfc* callback) {
    return Module(static_cast<C_ForensicSearch*>(createForensicSearch(callback)));
}

std::uint32_t configure(C_ForensicSearch& m, const Bytes& data, std::uint32_t mode) {
    // Empty data is passed as a null pointer with length 0, because data() of an empty vector may
    // or may not be null. This is the form that selects the default script in modes 0 and 3.
    return m.configure(data.empty() ? nullptr : data.data(), static_cast<std::uint32_t>(data.size()), mode);
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Writes 16-bit values with the high byte first, the byte order of the field, line and frame size
// data: 704 is 0x02C0 and becomes 02 C0.
Bytes words(std::initializer_list<std::uint16_t> values) {
    Bytes out;
    for (std::uint16_t v : values) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    }
    return out;
}

// A binary configuration: the version, tags as given, the end tag.
Bytes configuration(std::uint32_t version, const std::vector<std::pair<std::uint16_t, Bytes>>& tags,
                    const std::string& script = "", bool withScript = false) {
    // The encoder writes into a buffer of the module's own configuration size, and the blob is cut
    // to the written length afterwards. A tag that does not fit shows up as a failed expectation.
    Bytes blob(C_ForensicSearch::bufferSize);
    C_KIVConfigEncoder encoder{BitWriter(blob.data(), static_cast<std::uint32_t>(blob.size()))};
    EXPECT_TRUE(encoder.begin(version));
    for (const auto& [id, payload] : tags) {
        EXPECT_TRUE(encoder.putTagCopy(id, payload.data(), static_cast<std::uint32_t>(payload.size())));
    }
    if (withScript) {
        Script s{};
        s.language = 1;
        s.scriptVersion = 16;
        s.length = static_cast<std::uint16_t>(script.size());
        std::memcpy(s.text, script.data(), script.size());
        EXPECT_TRUE(encoder.encodeScript(s));
    }
    EXPECT_TRUE(encoder.finish());
    // The length is read after finish(), so that the end tag is part of the blob. A configuration
    // without one cannot be read by the manager, as the refusal test below relies on.
    blob.resize(encoder.getWriter().byteLength());
    return blob;
}

// The payload of tag 75 in these tests: width, then height.
Bytes resolution(std::uint16_t width, std::uint16_t height) { return words({width, height}); }

// The ids of a configuration's tags in order.
std::vector<std::uint16_t> tagIds(const std::uint8_t* config, std::uint32_t length) {
    std::vector<std::uint16_t> ids;
    C_KIVConfigDecoder decoder;
    if (!decoder.open(BitReader(config, length))) return ids;
    // After open() the decoder already stands on the first tag, so the id is taken before moving
    // on; a plain while loop over nextTag() would lose it. If open() fails the list stays empty
    // and the caller's comparison fails.
    do {
        ids.push_back(decoder.getTagId());
    } while (decoder.nextTag());
    return ids;
}

// Packets of the stored form.
class Recorder final : public VCDPacketSink {
public:
    void receivePacket(const std::uint8_t* bytes, std::uint32_t length) override { packets.emplace_back(bytes, bytes + length); }
    // Hands over the packet of a group that must have fitted into exactly one, and empties the
    // sink for the next group. With none it returns empty bytes, so the test goes on with a
    // recorded failure instead of reading front() of an empty vector. Groups that may need several
    // packets are read from the packets member directly.
    Bytes take() {
        EXPECT_EQ(packets.size(), 1u);
        Bytes p = packets.empty() ? Bytes() : packets.front();
        packets.clear();
        return p;
    }
    std::vector<Bytes> packets;
};

// Builds stored groups with one writer and one sink that last for the whole test. The sink must
// stay declared before the writer: members are initialised in declaration order and the writer is
// constructed with it.
struct Stored {
    Recorder sink;
    storedrec::Writer writer{sink};

    Bytes configGroup(const Bytes& blob, std::uint32_t time = 9000) {
        // The steps are chained with &&, so after a failed step the later ones are skipped and the
        // group is reported as one failure.
        EXPECT_TRUE(writer.beginGroup(storedrec::kConfigLayer, time) && writer.putConfiguration(blob) &&
                    writer.endGroup(storedrec::kConfigLayer));
        return sink.take();
    }
    // An object group: frame information (when width is not 0), sync, the
    // tracks.
    Bytes objectGroup(std::uint32_t time, Time64 utc, std::uint16_t width, std::uint16_t height,
                      const std::vector<storedrec::Track>& tracks = {}) {
        EXPECT_TRUE(writer.beginGroup(storedrec::kObjectLayer, time));
        // Width 0 leaves the frame information out altogether, which is how the frame size test
        // produces a group that tells the unpacker no size.
        if (width != 0) {
            EXPECT_TRUE(writer.putFrameInfo(storedrec::kObjectLayer, width, height));
        }
        EXPECT_TRUE(writer.putSyncInfo(storedrec::kObjectLayer, time, utc));
        for (const auto& t : tracks) EXPECT_TRUE(writer.putTrack(t));
        EXPECT_TRUE(writer.endGroup(storedrec::kObjectLayer));
        return sink.take();
    }
    Bytes textGroup(std::uint32_t time, Time64 utc, const std::vector<std::pair<std::uint32_t, std::string>>& texts,
                    bool sync = true) {
        EXPECT_TRUE(writer.beginGroup(storedrec::kTextLayer, time));
        if (sync) {
            // The sync pairs a stream time with a UTC time, and the texts carry stream times.
            // Without it the group contains nothing to derive their UTC time from.
            EXPECT_TRUE(writer.putSyncInfo(storedrec::kTextLayer, time, utc));
        }
        for (const auto& [at, t] : texts) EXPECT_TRUE(writer.putText(at, text(t)));
        EXPECT_TRUE(writer.endGroup(storedrec::kTextLayer));
        return sink.take();
    }
};

// A hand-made RTP packet: header, CSRCs, an extension of extensionWords
// words (none when negative), then the payload.
Bytes rtp(const Bytes& payload, std::uint8_t csrcs = 0, int extensionWords = -1, std::uint16_t sequence = 7) {
    // The first byte holds RTP version 2 (0x80), the extension bit (0x10) and the CSRC count in
    // the low four bits, so csrcs must not exceed 15. Two CSRCs give 0x82 and a payload at 12 + 8
    // = byte 20; an extension of two words gives 0x90 and a payload at 12 + 4 + 8 = byte 24.
    Bytes p = {static_cast<std::uint8_t>(0x80 | (extensionWords >= 0 ? 0x10 : 0) | csrcs), 98,
               static_cast<std::uint8_t>(sequence >> 8), static_cast<std::uint8_t>(sequence), 0, 0, 0, 1, 0, 0, 0, 2};
    // Read as a tag header, FFFFF000 is id 0xFFFF, layer 15, length 0. A layer search that started
    // right after the fixed header would therefore return 15 instead of the payload's layer.
    for (int i = 0; i < csrcs; ++i) p.insert(p.end(), {0xFF, 0xFF, 0xF0, 0x00});
    if (extensionWords >= 0) {
        // The extension's own header counts the words that follow it and not itself. Zero is thus
        // a valid extension of four bytes, which differs from a negative argument, where the
        // extension bit is clear too.
        p.insert(p.end(), {0, 0, 0, static_cast<std::uint8_t>(extensionWords)});
        for (int i = 0; i < extensionWords; ++i) p.insert(p.end(), {0x00, 0x00, 0xF0, 0x00});
    }
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

// One complete tag fragment: header word, then the payload.
Bytes tag(std::uint16_t id, std::uint8_t layer, const Bytes& payload, std::uint32_t length = 0xFFFFFFFF) {
    // The default length stands for the payload's own size; another value makes a header that
    // disagrees with its payload. The word packs 16 bits of id, 4 of layer and 12 of length, so id
    // 1 on layer 3 with 6 bytes is 0x00013006. Nothing is masked: a length above 0xFFF would spill
    // into the layer.
    const std::uint32_t n = length == 0xFFFFFFFF ? static_cast<std::uint32_t>(payload.size()) : length;
    const std::uint32_t word = std::uint32_t{id} << 16 | std::uint32_t{layer} << 12 | n;
    Bytes out(4);
    bigEndian::store32(out.data(), word);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& b : parts) out.insert(out.end(), b.begin(), b.end());
    return out;
}

// Layer -1 leaves it to the module to find the layer from the packet's tags; another value is
// passed on as the layer to use, even where it disagrees with the tags.
std::uint32_t feed(C_ForensicSearch& m, const Bytes& packet, std::int32_t layer = -1) {
    return m.processPacket(packet.data(), static_cast<std::uint32_t>(packet.size()), layer);
}

// Searches the whole captured text for a substring. An empty string is found in anything, so a
// table case with an empty trace places no demand on the log.
bool traced(const std::string& what) { return traceLogTest::captured().find(what) != std::string::npos; }

// Seconds of 2024-06-01 10:00:00 UTC in the Time64 epoch: the sample's start.
std::uint32_t sampleStart() {
    std::uint64_t fileTime = 0;
    // The third field is the day of the week, 6 for Saturday, and the day of the month follows it.
    // File times count units of 100 ns, so after the epoch is subtracted a division by 10,000,000
    // gives whole seconds.
    EXPECT_TRUE(calendarToFileTime(CalendarTime{2024, 6, 6, 1, 10, 0, 0, 0}, fileTime));
    return static_cast<std::uint32_t>((fileTime - kTime64EpochFileTime) / 10000000);
}

// Starts each test with an empty, capturing trace log and no module alive. The limit on modules is
// process-wide, so a module left over from an earlier test would change the outcome of later ones;
// the count check exposes that at once.
class ForensicSearch : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
        ASSERT_EQ(C_ForensicSearch::moduleCount(), 0u);
    }
    void TearDown() override { traceLogTest::reset(); }
};

// Modules ------------------------------------------------------------------

TEST_F(ForensicSearch, AFifthModuleIsRefusedUntilOneIsDeleted) {
    Results results;
    std::vector<Module> modules;
    for (int i = 0; i < 4; ++i) {
        modules.push_back(make(&results));
        ASSERT_NE(modules.back(), nullptr) << i;
    }
    // The refused fifth request must leave the count at 4, checked below after both trace lines.
    EXPECT_EQ(make(&results), nullptr);
    EXPECT_TRUE(traced("Number of forensic search modules exceeded - cannot create another one!\n"));
    EXPECT_TRUE(traced("Error - cannot create a ForensicSearch\n"));
    EXPECT_EQ(C_ForensicSearch::moduleCount(), 4u);
    modules.pop_back();
    EXPECT_TRUE(traced("delete C_ForensicSearch module!\n"));
    // The temporary module lives until the end of this statement. That it can be made at all shows
    // that the deletion above gave its place back.
    EXPECT_NE(make(&results), nullptr);
}

TEST_F(ForensicSearch, CreationNeedsACallback) {
    EXPECT_EQ(make(nullptr), nullptr);
    // A refused creation must not use up one of the four places.
    EXPECT_EQ(C_ForensicSearch::moduleCount(), 0u);
}

TEST_F(ForensicSearch, CreationSurvivesEveryFailedAllocation) {
    Results results;
    // The body makes and destroys its module within one round, so rounds do not influence each
    // other. It returns whether creation succeeded, and the count has to agree with that in both
    // outcomes: 1 with a module, 0 without.
    EXPECT_TRUE(oom::sweep([&] {
        Module m = make(&results);
        EXPECT_EQ(C_ForensicSearch::moduleCount(), m != nullptr ? 1u : 0u);
        return m != nullptr;
    }));
}

TEST_F(ForensicSearch, ConfigurationSurvivesEveryFailedAllocation) {
    Results results;
    const Bytes field = words({0, 0, 65535, 32768});
    // Done before the sweep because this heap outlives a round. Were it first created inside one,
    // its memory would still be held after the round's module is gone.
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());  // the process-wide parser heap stays
    EXPECT_TRUE(oom::sweep([&] {
        Module m = make(&results);
        if (m == nullptr) return false;
        const std::uint32_t layers = configure(*m, field, C_ForensicSearch::MODE_FIELD);
        // A failure leaves no half-made unpacker behind.
        if (layers == 0) {
            // Holds as soon as one of the two unpackers is missing. A failure must also leave a
            // status code other than 0, so that a caller can tell it from the unknown modes, which
            // return 0 as well.
            EXPECT_EQ(m->objectUnpacker() != nullptr && m->motionUnpacker() != nullptr, false);
            EXPECT_NE(m->getStatus().code, 0);
        }
        return layers == kObjectsAndMotion;
    }));
}

TEST_F(ForensicSearch, ASearchGivesBackEveryBlockWhateverAllocationFails) {
    Results results;
    Stored stored;
    const Bytes config = stored.configGroup(configuration(0x000A0F08, {{75, resolution(704, 576)}}));
    storedrec::Track track;
    track.objectId = 9;
    track.timeScale = 3600;
    // 25 points at steps of 3600 on a 90 kHz clock are 40 ms apart and fill one second. The box is
    // 20 wide and 40 high and moves right by one per frame: left runs from 90 to 114, right from
    // 110 to 134.
    for (std::uint32_t i = 0; i < 25; ++i) {
        storedrec::TrackPoint p;
        p.time = 90000 + i * 3600;
        p.centerX = p.baseX = static_cast<std::int16_t>(100 + i);
        p.centerY = p.baseY = 500;
        p.left = static_cast<std::int16_t>(90 + i);
        p.right = static_cast<std::int16_t>(110 + i);
        p.top = 480;
        p.bottom = 520;
        track.points.push_back(p);
    }
    const Bytes objects = stored.objectGroup(90000, 0, 704, 576, {track});
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    // Dropped items are not failures of the search: only the blocks count.
    oom::SweepOptions options;
    // Lets a round succeed although an allocation failed in it, since an item the unpacker could
    // not store does not have to fail the search.
    options.mayRecover = true;
    EXPECT_TRUE(oom::sweep(
        [&] {
            Module m = make(&results);
            if (m == nullptr || configure(*m, words({0, 0, 65535, 65535}), C_ForensicSearch::MODE_FIELD) == 0) {
                return false;
            }
            m->beginSearch();
            // The recorded configuration goes in before the objects. In the other order the object
            // packet would be refused with packetError, because the rules have no configuration
            // yet.
            feed(*m, config);
            feed(*m, objects);
            m->endSearch();
            return m->configured() && m->getStatus().code == 0;
        },
        options));
}

TEST_F(ForensicSearch, AModuleNotCreatedRefusesConfiguration) {
    Results results;
    // Constructed directly, bypassing createForensicSearch, to get a module in the not created
    // state. It must be released with destroyTracked, the counterpart of this call, and not
    // through the Module deleter.
    C_ForensicSearch* m = createTracked<C_ForensicSearch>("test", __LINE__, &results);
    ASSERT_NE(m, nullptr);
    // The same arguments select the default script on a module that was created properly, so the
    // refusal comes from the module's state and not from the input.
    EXPECT_EQ(configure(*m, {}, 0), kNoResult);
    EXPECT_EQ(m->getStatus().code, C_ForensicSearch::STATUS_NOT_CREATED);
    EXPECT_STREQ(m->getStatus().text, "forensic search module not created");
    EXPECT_TRUE(traced("C_ForensicSearch not yet created\n"));
    destroyTracked("test", __LINE__, m);
}

// Configuration --------------------------------------------------------------

const std::string kDefault(C_ForensicSearch::defaultScript);

TEST_F(ForensicSearch, ConfiguresInEveryMode) {
    struct Case {
        const char* name;
        Bytes data;
        std::uint32_t mode;
        std::uint32_t result;
        std::uint8_t status;
        const char* trace;  // a line the configuration traces
    };
    const std::string longScript(2500, ' ');
    // Result bits are layers: 0x4000 is layer 14 for text, 0x1000 is layer 12 for alarm texts.
    // 2400 bytes are refused as a script or a configuration but accepted as a search text. A field
    // needs whole words, so 7 and 9 bytes both give status 2. Unknown modes return no layers but
    // leave the status at 0, with the trace line as the sign.
    const Case cases[] = {
        {"2401 bytes", Bytes(2401, 'a'), 1, kNoResult, 1, "ForensicSearch::configure failed size - 2401\n"},
        {"2400 bytes of script", Bytes(2400, ' '), 1, kNoResult, 1, "ForensicSearch::configure failed size - 2400\n"},
        {"2400 bytes of configuration", Bytes(2400, 0), 0, kNoResult, 1, "failed size - 2400\n"},
        {"2400 bytes of search text", Bytes(2400, 'a'), 4, 0x4000, 0, ""},
        {"no data: the default script", {}, 0, kObjectsAndMotion, 0, "Configure with script:\nFlowDetector   #1"},
        {"no data in the line mode", {}, 3, kObjectsAndMotion, 0, "syntax verification of the script\n"},
        {"the default script given", text(kDefault), 1, kObjectsAndMotion, 0, ""},
        {"no rule", text("// nothing\n"), 1, kNoResult, 3,
         "ForensicSearch: no algorithm is selected -> cannot start search\n"},
        {"a syntax error", text("external SimpleState #1 := ;\n"), 1, kNoResult, 5,
         "\nForensic Search: print out errors and warnings of the script:\n"},
        {"a field", words({10, 20, 30, 40}), 2, kObjectsAndMotion, 0, ""},
        {"a field cut short", Bytes(7, 1), 2, kNoResult, 2, "Mismatch in configuration\n"},
        {"a field with an odd byte", join({words({10, 20, 30, 40}), Bytes{1}}), 2, kNoResult, 2,
         "Mismatch in configuration\n"},
        {"a line", words({10, 20, 30, 40}), 3, kObjectsAndMotion, 0, ""},
        {"a search text", text("alarm"), 4, 0x4000, 0, ""},
        {"an alarm-text request", Bytes{1, 0, 'a'}, 6, 0x1000, 0, ""},
        {"mode 5", text("x"), 5, kNoResult, 0, "Unknown forensic search mode 5\n"},
        {"mode 7", text("x"), 7, kNoResult, 0, "Unknown forensic search mode 7\n"},
        {"a configuration with the default script", configuration(0x08000110, {{75, resolution(704, 576)}}, kDefault, true),
         0, kObjectsAndMotion, 0, "Configure ForensicSearch\n"},
        {"a configuration without rules", configuration(0x08000110, {{75, resolution(704, 576)}}), 0, kNoResult, 3,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is emptied per case; otherwise a line traced by an earlier case could satisfy
        // the check of a later one.
        traceLogTest::reset();
        traceLogTest::capture();
        Results results;
        Module m = make(&results);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(configure(*m, c.data, c.mode), c.result);
        EXPECT_EQ(m->getStatus().code, c.status);
        // The compiler's own text is checked below.
        if (c.status != C_ForensicSearch::STATUS_SCRIPT) {
            EXPECT_STREQ(m->getStatus().text, forensicStatusText(c.status));
        }
        EXPECT_TRUE(traced(c.trace)) << traceLogTest::captured();
    }
}

TEST_F(ForensicSearch, TheDefaultScriptNeedsObjectsAndMotion) {
    Results results;
    Module m = make(&results);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(configure(*m, {}, 0), kObjectsAndMotion);
    EXPECT_EQ(m->mode(), C_ForensicSearch::MODE_SCRIPT);
    EXPECT_TRUE(m->usesDefaultScript());
    EXPECT_EQ(std::string(m->script()), kDefault);
    // Both sizes include the terminator. They pin the exact length of the built-in scripts, so an
    // edit to either text has to be made here as well.
    EXPECT_EQ(std::strlen(C_ForensicSearch::defaultScript) + 1, 247u);
    EXPECT_EQ(std::strlen(C_ForensicSearch::motionTamperScript) + 1, 88u);
    EXPECT_TRUE(m->requestedTypes().presentFlow());
    EXPECT_TRUE(m->requestedTypes().presentMotion());
    // An unpacker for each kind of data, none configured yet.
    ASSERT_NE(m->objectUnpacker(), nullptr);
    ASSERT_NE(m->motionUnpacker(), nullptr);
    EXPECT_FALSE(m->objectUnpacker()->types().presentMotion());
    EXPECT_FALSE(m->motionUnpacker()->types().presentFlow());
    EXPECT_FALSE(m->motionUnpacker()->types().presentYra());
    // Each unpacker delivers to its own wrapper. The module counts as configured later, when a
    // recorded configuration arrives: a script alone says what to search for but not what the
    // recording was made with.
    EXPECT_EQ(m->objectUnpacker()->target(), m->objectWrapper());
    EXPECT_EQ(m->motionUnpacker()->target(), m->motionWrapper());
    EXPECT_FALSE(m->configured());
}

TEST_F(ForensicSearch, AScriptErrorGivesTheCompilersText) {
    const std::string script = "external SimpleState #1 := ;\n";
    CompileHost host;
    // This compiler gets the same error buffer size as the module's, so that both texts are cut at
    // the same place before they are compared.
    compile_test::Compiler compiler(&host, C_ForensicSearch::compilerErrorSize);
    EXPECT_EQ(compiler.count(script), 0);
    // The status text keeps at most 63 characters, so the expected text is cut to that length. The
    // check for emptiness below keeps two empty strings from passing as a match.
    const std::string expected = compiler.errors().substr(0, 63);
    ASSERT_FALSE(expected.empty());

    Results results;
    Module m = make(&results);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(configure(*m, text(script), 1), kNoResult);
    EXPECT_EQ(m->getStatus().code, C_ForensicSearch::STATUS_SCRIPT);
    EXPECT_EQ(std::string(m->getStatus().text), expected);
}

TEST_F(ForensicSearch, ARefusedConfigurationGivesTheManagersTextOrTheFixedOne) {
    struct Case {
        const char* name;
        Bytes config;
        bool managerText;  // the manager explains the refusal
    };
    const Case cases[] = {
        {"a script that does not compile",
         configuration(0x08000110, {{75, resolution(704, 576)}}, "external SimpleState #1 := ;\n", true), true},
        // No end tag: nothing the manager can read, and no text.
        {"no configuration", Bytes(64, 0xEE), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Results results;
        Module m = make(&results);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(configure(*m, c.config, 0), kNoResult);
        EXPECT_EQ(m->getStatus().code, C_ForensicSearch::STATUS_CONFIGURATION);
        const std::string got = m->getStatus().text;
        EXPECT_LE(got.size(), 63u);
        if (c.managerText) {
            // The manager's wording is not pinned here. It is enough that the text is neither
            // empty nor the fixed one, while the unreadable configuration must fall back to the
            // fixed text word for word.
            EXPECT_NE(got, forensicStatusText(C_ForensicSearch::STATUS_CONFIGURATION));
            EXPECT_FALSE(got.empty());
        } else {
            EXPECT_EQ(got, "rule engine configuration failed");
        }
        EXPECT_TRUE(traced("ForensicSearch: Cannot configure ruleengine\n"));
    }
}

TEST_F(ForensicSearch, FieldAndLineRulesArePrintedExactly) {
    // Rules common to field and line searches. State 1 reports flow and state 2 motion; the third
    // state is the field or line rule itself. The searches over the recording rely on these
    // numbers when they expect event state 2.
    const std::string tail =
        "FlowDetector #1 := { Field #1 };\n"
        "MotionDetector #1 := { Field #1 };\n"
        "external SimpleState #1 := DetectedFlow #1;\n"
        "external SimpleState #2 := DetectedMotion #1;\n";
    struct Case {
        const char* name;
        std::uint32_t mode;
        Bytes data;
        std::string script;
    };
    // The first four words are two opposite corners: 10, 20, 30, 40 gives the points (10,20),
    // (30,20), (30,40), (10,40). Debounce is printed in hundredths, so 150 becomes 1.50 and 7
    // becomes 0.07. Options 3, 1 and none select box with intersection, box with covering, and
    // barycentre with covering. A line's direction is a single byte after the fifth word, not a
    // word.
    const Case cases[] = {
        {"field, debounce 150, option 3", 2, words({10, 20, 30, 40, 150, 3}),
         "Resolution := { Min(0,0) Max(65535,65535) };Field #1 := { Point(10, 20) Point(30,20) Point(30,40) "
         "Point(10,40) DebounceTime(1.50) ObjectSet(BoundingBox) SetRelation(Intersection) };\n" +
             tail + "external ObjectState #3 := InsideField #1;\n"},
        {"field without debounce and options", 2, words({0, 54613, 65535, 65535}),
         "Resolution := { Min(0,0) Max(65535,65535) };Field #1 := { Point(0, 54613) Point(65535,54613) "
         "Point(65535,65535) Point(0,65535) DebounceTime(0.00) ObjectSet(BaryCenter) SetRelation(Covering) };\n" +
             tail + "external ObjectState #3 := InsideField #1;\n"},
        {"field, debounce 7, option 1", 2, words({1, 2, 3, 4, 7, 1}),
         "Resolution := { Min(0,0) Max(65535,65535) };Field #1 := { Point(1, 2) Point(3,2) Point(3,4) "
         "Point(1,4) DebounceTime(0.07) ObjectSet(BoundingBox) SetRelation(Covering) };\n" +
             tail + "external ObjectState #3 := InsideField #1;\n"},
        // The field spans the line's rectangle.
        {"line, debounce 25, direction 7", 3, join({words({100, 200, 300, 400, 25}), Bytes{7}}),
         "Resolution := { Min(0,0) Max(65535,65535) };Line #1 := { Point(100, 200) Point(300,400) "
         "DebounceTime(0.25) Direction(7) };\nField #1 := { Point(100, 200) Point(300,200) Point(300,400) "
         "Point(100,400) ObjectSet(BoundingBox) DebounceTime(0.25) };\n" +
             tail + "external Event #3 := { CrossedLine #1 };\n"},
        {"line without debounce and direction", 3, words({5, 6, 7, 8}),
         "Resolution := { Min(0,0) Max(65535,65535) };Line #1 := { Point(5, 6) Point(7,8) DebounceTime(0.00) "
         "Direction(0) };\nField #1 := { Point(5, 6) Point(7,6) Point(7,8) Point(5,8) ObjectSet(BoundingBox) "
         "DebounceTime(0.00) };\n" +
             tail + "external Event #3 := { CrossedLine #1 };\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Results results;
        Module m = make(&results);
        ASSERT_NE(m, nullptr);
        // The printed rules compile.
        EXPECT_EQ(configure(*m, c.data, c.mode), kObjectsAndMotion) << m->getStatus().text;
        EXPECT_EQ(std::string(m->script()), c.script);
        // The length excludes the terminator. Since the text is compared in full, a change of
        // spacing in the printed rules fails here too.
        EXPECT_EQ(m->scriptLength(), c.script.size());
    }
}

// Packets and layers -------------------------------------------------------------

TEST_F(ForensicSearch, HighestLayerWalksFromThePayloadWithinThePacket) {
    const Bytes layer3 = tag(1, 3, words({0, 704, 576}));
    struct Case {
        const char* name;
        Bytes packet;
        std::int32_t layer;
    };
    // The malformed packets hold bytes that would read as layer 15 if a bound were missed. Three
    // payload bytes lack the fourth of a header. 0x90 announces 9 extension words, 36 bytes, with
    // 4 left; 0x8F announces 15 CSRCs, 60 bytes, in a packet of 16. A tag claiming 0xFFF bytes
    // still counts with its own layer 3, but the tag behind it is not reached.
    const Case cases[] = {
        {"one tag", rtp(layer3), 3},
        {"the highest of three", rtp(join({layer3, tag(8, 14, Bytes(6)), tag(3, 10, {})})), 14},
        {"no tags", rtp({}), -1},
        {"fewer than a header", rtp(Bytes{0x00, 0x00, 0xF0}), -1},
        // The CSRC words and the extension look like layer-15 headers.
        {"after two CSRCs", rtp(layer3, 2), 3},
        {"after an extension", rtp(layer3, 0, 2), 3},
        {"an extension past the end", Bytes{0x90, 98, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0xF0, 0}, -1},
        {"CSRCs past the end", Bytes{0x8F, 98, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0}, -1},
        // A fragment longer than the packet ends the walk.
        {"a fragment past the end", rtp(join({tag(1, 3, {}, 0xFFF), tag(1, 15, {})})), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(C_ForensicSearch::highestLayer(c.packet.data(), static_cast<std::uint32_t>(c.packet.size())),
                  c.layer);
    }
}

TEST_F(ForensicSearch, PacketsOfTwelveBytesOrLessAreNotCounted) {
    Results results;
    Module m = make(&results);
    ASSERT_NE(m, nullptr);
    // Twelve bytes are a bare RTP header without payload. Such input returns 0 and not
    // packetError, also when a layer is given or the pointer is null, and leaves both counters
    // untouched.
    const Bytes header = rtp({});
    ASSERT_EQ(header.size(), 12u);
    EXPECT_EQ(feed(*m, header, 3), 0u);
    EXPECT_EQ(m->processPacket(header.data(), 5, 14), 0u);
    EXPECT_EQ(m->processPacket(nullptr, 0, -1), 0u);
    EXPECT_EQ(m->packetsReceived(), 0u);
    EXPECT_EQ(m->bytesReceived(), 0u);
    // One byte more is a packet.
    EXPECT_EQ(feed(*m, rtp(Bytes{0})), C_ForensicSearch::packetError);
    // The one payload byte is too short for a tag header, so no layer is found and the packet is
    // an error; it is counted all the same.
    EXPECT_EQ(m->packetsReceived(), 1u);
}

TEST_F(ForensicSearch, LayersOfRecordedPackets) {
    const Bytes objects = rtp(tag(1, 3, words({0, 704, 576})));
    const Bytes text = rtp(tag(8, 14, Bytes{0, 0, 0, 1, 0, 0, 'a'}));
    struct Case {
        const char* name;
        bool configureFirst;  // the default script: unpackers, no configuration yet
        Bytes packet;
        std::int32_t layer;
        std::uint32_t result;
        std::uint8_t status;
        std::uint32_t layerCounted;  // 16: none
        const char* trace;
    };
    // Data that nobody asked for is passed over with 0: objects without an unpacker, text outside
    // the text mode. Data that was asked for but comes before the recorded configuration is an
    // error, as are layers 0, 5 and 16. In the last case the given layer 16 wins over the layer 3
    // in the tags.
    const Case cases[] = {
        {"object data without an unpacker", false, objects, 3, 0, 0, 3, "Received Layer 3 packet seqNbr 7\n"},
        {"object data before a configuration", true, objects, 3, C_ForensicSearch::packetError, 2, 3,
         "ForensicSearch: Receiving data layer before rule engine has been configured\n"},
        {"object data found by its tags", true, objects, -1, C_ForensicSearch::packetError, 2, 3, ""},
        {"motion data before a configuration", true, rtp(tag(1, 10, words({0, 704, 576}))), -1,
         C_ForensicSearch::packetError, 2, 10, "Received Layer 10 packet"},
        {"text outside the text mode", true, text, -1, 0, 0, 14, "Received Layer 14 packet"},
        {"a layer without data", false, rtp(tag(1, 5, {})), -1, C_ForensicSearch::packetError, 2, 5,
         "ForensicSearch: Wrong Layer detected 5\n"},
        {"live data", false, rtp(tag(1, 0, words({0, 704, 576}))), -1, C_ForensicSearch::packetError, 2, 0,
         "ForensicSearch: Wrong Layer detected 0\n"},
        {"a layer beyond 15", false, objects, 16, C_ForensicSearch::packetError, 2, 16,
         "ForensicSearch: Wrong Layer detected 16\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traceLogTest::reset();
        traceLogTest::capture();
        Results results;
        Module m = make(&results);
        ASSERT_NE(m, nullptr);
        if (c.configureFirst) {
            ASSERT_EQ(configure(*m, {}, 0), kObjectsAndMotion);
        }
        m->beginSearch();
        EXPECT_EQ(feed(*m, c.packet, c.layer), c.result);
        EXPECT_EQ(m->getStatus().code, c.status);
        EXPECT_EQ(m->packetsReceived(), 1u);
        EXPECT_EQ(m->bytesReceived(), c.packet.size());
        std::uint32_t counted = 0;
        // The sum over the 16 counters shows that no second counter moved. Layer 16 lies outside
        // them, so that packet raises the total count but none of the layer counts.
        for (std::uint8_t l = 0; l < 16; ++l) counted += m->layerPackets(l);
        EXPECT_EQ(counted, c.layerCounted < 16 ? 1u : 0u);
        if (c.layerCounted < 16) {
            EXPECT_EQ(m->layerPackets(static_cast<std::uint8_t>(c.layerCounted)), 1u);
        }
        // The last layer is compared just for accepted packets; the table makes no statement about
        // it after an error.
        if (c.result == 0) {
            EXPECT_EQ(m->lastLayer(), c.layerCounted);
        }
        EXPECT_TRUE(traced(c.trace)) << traceLogTest::captured();
    }
}

// The recorded configuration ------------------------------------------------------------

TEST_F(ForensicSearch, TheRecordedConfigurationGivesTheRulesTheirConfiguration) {
    Results results;
    Module m = make(&results);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(configure(*m, {}, 0), kObjectsAndMotion);
    m->beginSearch();
    Stored stored;
    // Kept: 0, 8, 23, 26, 34, 36, 75; dropped: the rest, the recorded script
    // among them.
    const Bytes recorded = configuration(0x000A0F08, {{31, Bytes{0, 0}}, {75, resolution(704, 576)}}, "// old\n", true);
    EXPECT_EQ(feed(*m, stored.configGroup(recorded)), 0u);
    EXPECT_TRUE(m->configured());
    EXPECT_TRUE(m->metadataMatches());
    EXPECT_TRUE(m->presentTypes().presentYra());
    EXPECT_EQ(m->lastLayer(), 15);
    EXPECT_EQ(m->getStatus().code, 0);
    EXPECT_TRUE(traced("Configure ForensicSearch\n"));

    const std::uint8_t* built = m->builtConfiguration();
    // The built configuration has a version of its own and does not take over the recorded
    // 0x000A0F08.
    EXPECT_EQ(bigEndian::load32(built), C_ForensicSearch::builtVersion);
    // Tag 31 is gone, tag 75 was copied, and the script tag 17 comes last. It holds the module's
    // own rules, as the text comparison below shows, and not the recorded "// old".
    EXPECT_EQ(tagIds(built, m->builtLength()), (std::vector<std::uint16_t>{75, 17}));
    C_KIVConfigDecoder decoder;
    ASSERT_TRUE(decoder.open(BitReader(built, m->builtLength())));
    while (decoder.getTagId() != 17) ASSERT_TRUE(decoder.nextTag());
    // The start values differ from the expected 1, 16 and 0, so each comparison fails if the
    // decoder leaves its output unwritten.
    std::uint8_t language = 0, encoding = 9;
    std::uint16_t version = 0;
    BitReader script;
    ASSERT_TRUE(decoder.decodeScriptHeader(language, version, encoding, script));
    EXPECT_EQ(language, 1);
    EXPECT_EQ(version, 16);
    EXPECT_EQ(encoding, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(script.current()), script.bytesLeft()), kDefault);
    // The wrappers' world states took the recorded frame size.
    EXPECT_EQ(m->objectWrapper()->reader()->width(), 704);
    EXPECT_EQ(m->motionWrapper()->reader()->height(), 576);
}

TEST_F(ForensicSearch, TheVersionWordTellsWhatTheRecordingOffers) {
    struct Case {
        std::uint32_t version;
        bool yra, flow, motion;
        bool matchesObjectRules;  // a script asking for object data only
    };
    // The word's upper half decides these cases: 0x000A0000 and 0x000BFFFF are still accepted as
    // object data, 0x000C0000 is the first value past them. 0x00080110 offers flow, while
    // 0x08000110, the same digits shifted, offers nothing.
    const Case cases[] = {
        {0x00070003, true, false, false, true},   {0x000A0000, true, false, false, true},
        {0x000BFFFF, true, false, false, true},   {0x000C0000, false, false, false, false},
        {0x00080110, false, true, false, false},  {0xB0C20001, false, false, true, false},
        {0x08000110, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        Results results;
        Module m = make(&results);
        ASSERT_NE(m, nullptr);
        // 0x8008 is layers 15 and 3. Layer 10 is missing because this script uses no motion, so a
        // match depends on object data alone.
        ASSERT_EQ(configure(*m, text("external ObjectState #1 := true;\n"), 1), 0x8008u);
        EXPECT_TRUE(m->requestedTypes().presentYra());
        m->beginSearch();
        Stored stored;
        EXPECT_EQ(feed(*m, stored.configGroup(configuration(c.version, {}))), 0u);
        EXPECT_EQ(m->presentTypes().presentYra(), c.yra);
        EXPECT_EQ(m->presentTypes().presentFlow(), c.flow);
        EXPECT_EQ(m->presentTypes().presentMotion(), c.motion);
        EXPECT_EQ(m->metadataMatches(), c.matchesObjectRules);
        // A recording that does not offer what the rules need is no packet error: the feed returns
        // 0 and the module just stays unconfigured. The mismatch becomes a status when the search
        // ends.
        EXPECT_EQ(m->configured(), c.matchesObjectRules);
    }
}

TEST_F(ForensicSearch, AMotionTamperRecordingReplacesTheDefaultScript) {
    Results results;
    Module m = make(&results);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(configure(*m, {}, 0), kObjectsAndMotion);
    Stored stored;
    // The script is exchanged while the packet is processed, after configure() has returned. Code
    // that holds on to the text of script() from before the first packet must expect it to change.
    // With the new rules the requested data fits what this recording offers.
    EXPECT_EQ(feed(*m, stored.configGroup(configuration(C_ForensicSearch::motionTamperVersion, {}))), 0u);
    EXPECT_EQ(std::string(m->script()), C_ForensicSearch::motionTamperScript);
    EXPECT_EQ(m->mode(), C_ForensicSearch::MODE_SCRIPT);
    EXPECT_TRUE(m->metadataMatches());
    EXPECT_TRUE(traced("Overwrite default script by motion tamper default script\n"));
}

TEST_F(ForensicSearch, AScriptTooLongForTheConfigurationIsRefusedByTheWrappers) {
    Results results;
    Module m = make(&results);
    ASSERT_NE(m, nullptr);
    std::string script = "external ObjectState #1 := true;\n";
    script += "//" + std::string(2000, 'x') + "\n";
    ASSERT_EQ(configure(*m, text(script), 1), 0x8008u);
    Stored stored;
    // The packet itself is fine, hence 0. The failure reaches the caller through the status and
    // one onStatus call, so checking return values alone would miss it.
    EXPECT_EQ(feed(*m, stored.configGroup(configuration(0x00070003, {}))), 0u);
    EXPECT_FALSE(m->configured());
    EXPECT_EQ(m->getStatus().code, C_ForensicSearch::STATUS_CONFIGURATION);
    EXPECT_STREQ(m->getStatus().text, "rule engine configuration failed");
    ASSERT_EQ(results.statuses.size(), 1u);
    EXPECT_EQ(results.statuses[0], (std::pair<int, std::string>{4, "rule engine configuration failed"}));
    EXPECT_TRUE(traced("Configuration of RuleEngine failed!\n"));
}

// A new frame size ---------------------------------------------------------------

TEST_F(ForensicSearch, ANewFrameSizeRebuildsTheConfigurationButNotBeforeTheUnpackerKnowsOne) {
    Results results;
    Module m = make(&results);
    ASSERT_NE(m, nullptr);
    // A binary configuration with rules but no frame size tag. It configures the module at once,
    // without waiting for a recorded one, and leaves the size to be learned from the object data.
    const Bytes config = configuration(0x08000110, {}, kDefault, true);
    ASSERT_EQ(configure(*m, config, 0), kObjectsAndMotion);
    ASSERT_TRUE(m->configured());
    const std::uint16_t width = m->objectWrapper()->reader()->width();
    m->beginSearch();
    Stored stored;
    // A group without frame information leaves the unpacker without a size.
    EXPECT_EQ(feed(*m, stored.objectGroup(90000, 0, 0, 0)), 0u);
    // In this mode the script buffer holds the binary configuration, so its length equals that of
    // the blob as long as nothing has been rebuilt.
    EXPECT_EQ(m->scriptLength(), config.size());
    EXPECT_EQ(m->objectWrapper()->reader()->width(), width);

    EXPECT_EQ(feed(*m, stored.objectGroup(180000, 0, 704, 576)), 0u);
    EXPECT_EQ(m->objectWrapper()->reader()->width(), 704);
    EXPECT_EQ(m->objectWrapper()->reader()->height(), 576);
    EXPECT_EQ(m->motionWrapper()->reader()->width(), 704);
    const std::uint8_t* rebuilt = reinterpret_cast<const std::uint8_t*>(m->script());
    EXPECT_EQ(bigEndian::load32(rebuilt), 0x08000110u);
    // The rebuild keeps the version and the script and adds tag 75 behind it. In a configuration
    // built from a recorded one the order is the reverse, because there the recorded tags are
    // copied first.
    EXPECT_EQ(tagIds(rebuilt, m->scriptLength()), (std::vector<std::uint16_t>{17, 75}));
    // Once more at the same size: nothing changes.
    const std::uint32_t length = m->scriptLength();
    EXPECT_EQ(feed(*m, stored.objectGroup(270000, 0, 704, 576)), 0u);
    // An unchanged length shows that the size tag is not added a second time for a repeated frame
    // size.
    EXPECT_EQ(m->scriptLength(), length);
    EXPECT_EQ(m->getStatus().code, 0);
}

TEST_F(ForensicSearch, AnObjectAppearsAtTheTimeOfItsFirstFrameAlsoAtTheStartOfTheRecording) {
    Results results;
    Module m = make(&results);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(configure(*m,
                        text("external Event #8 := Appeared;\n"
                             "external SimpleState #3 := Appeared within (0, 3);\n"),
                        1),
              0u);
    m->beginSearch();
    Stored stored;
    EXPECT_EQ(feed(*m, stored.configGroup(configuration(0x00070003, {{75, resolution(704, 576)}}))), 0u);
    // Object 7 from the recording's first frame, object 8 from one second on.
    const std::uint32_t start = 0x20000000;
    const Time64 utc = Time64{sampleStart()} * kTicksPerSecond;
    // One group per second with 25 frames, 40 ms apart. Both objects stand still, object 7 in the
    // box 70 to 90 and object 8 in 80 to 100. Their ids continue from group to group, so a new
    // group must not count as a new appearance.
    for (std::uint32_t second = 0; second < 5; ++second) {
        std::vector<storedrec::Track> tracks;
        for (std::uint32_t id : {7u, 8u}) {
            if (id == 8 && second == 0) continue;
            storedrec::Track track;
            track.objectId = id;
            track.timeScale = 3600;
            for (std::uint32_t frame = 0; frame < 25; ++frame) {
                storedrec::TrackPoint p;
                p.time = start + second * 90000 + frame * 3600;
                p.left = p.top = static_cast<std::int16_t>(10 * id);
                p.right = p.bottom = static_cast<std::int16_t>(10 * id + 20);
                track.points.push_back(p);
            }
            tracks.push_back(track);
        }
        EXPECT_EQ(feed(*m, stored.objectGroup(start + second * 90000, utc + second * kTicksPerSecond, 704, 576, tracks)),
                  0u);
    }
    m->endSearch();
    EXPECT_EQ(m->getStatus().code, 0) << m->getStatus().text;

    std::vector<Results::Alarm> appeared;
    // Points into results.alarms, which is possible because the search has ended and the vector no
    // longer grows. The first match is kept, as the start of the state is what matters.
    const Results::Alarm* state = nullptr;
    for (const auto& a : results.alarms) {
        if (a.stateNumber == 8 && a.objectId != 0) appeared.push_back(a);
        if (a.stateNumber == 3 && a.objectId == 0 && state == nullptr) state = &a;
    }
    // Exactly one appearance per object over five groups. An event is a moment and not a span,
    // hence the duration of 0 below.
    ASSERT_EQ(appeared.size(), 2u);
    for (const auto& a : appeared) {
        SCOPED_TRACE(a.objectId);
        EXPECT_EQ(a.seconds, sampleStart() + (a.objectId == 8 ? 1 : 0));
        EXPECT_EQ(a.milliseconds, 0);
        EXPECT_EQ(a.durationMs, 0u);
    }
    // The state holds from object 7's appearance: its states see the events
    // of a frame at the next frame (40 ms), not only from object 8's.
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->seconds, sampleStart());
    EXPECT_LE(state->milliseconds, 40);
}

// The end of a search --------------------------------------------------------------

TEST_F(ForensicSearch, EndingASearchWithoutPacketsOrWithoutMatchingData) {
    struct Case {
        const char* name;
        bool packet;  // a recorded configuration that offers flow data only
        std::uint8_t status;
        const char* trace;
    };
    const Case cases[] = {
        {"no packets", false, 7, "No packets received -> sending ErrorNoMetaData message\n"},
        {"no match", true, 8,
         "Configs present (YRA false Flow true Motion false) Config requested (YRA true Flow false Motion false)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        traceLogTest::reset();
        traceLogTest::capture();
        Results results;
        Module m = make(&results);
        ASSERT_NE(m, nullptr);
        // The rules ask for object data alone. In the second case the recording offers flow alone,
        // so the packet is accepted but the search has nothing to work on.
        ASSERT_EQ(configure(*m, text("external ObjectState #1 := true;\n"), 1), 0x8008u);
        m->beginSearch();
        Stored stored;
        if (c.packet) {
            EXPECT_EQ(feed(*m, stored.configGroup(configuration(0x00080110, {}))), 0u);
        }
        m->endSearch();
        EXPECT_EQ(m->getStatus().code, c.status);
        // One report per search: endSearch() tells the callback once, and code and text agree with
        // what getStatus() returns.
        ASSERT_EQ(results.statuses.size(), 1u);
        EXPECT_EQ(results.statuses[0].first, c.status);
        EXPECT_EQ(results.statuses[0].second, forensicStatusText(c.status));
        EXPECT_TRUE(traced(c.trace)) << traceLogTest::captured();
    }
}

TEST_F(ForensicSearch, StatisticsCountThePacketsAndFollowWithTheUnpackers) {
    Results results;
    Module m = make(&results);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(configure(*m, text("external ObjectState #1 := true;\n"), 1), 0x8008u);
    m->beginSearch();
    Stored stored;
    const Bytes config = stored.configGroup(configuration(0x00070003, {}));
    const Bytes objects = stored.objectGroup(90000, 0, 704, 576);
    EXPECT_EQ(feed(*m, config), 0u);
    EXPECT_EQ(feed(*m, objects), 0u);
    // The configuration packet counts among the bytes received but not among the data bytes.
    EXPECT_EQ(m->dataBytes(), objects.size());
    const std::uint32_t duration = m->endSearch();
    EXPECT_EQ(m->getStatus().code, 0);
    // Sent to the trace log, which is open.
    EXPECT_TRUE(traced("\nStatistics of Forensic Search\n"));

    // The copy that endSearch() printed has been checked by now; from here the statistics are
    // written into a buffer of the test's own.
    traceLogTest::reset();
    char buffer[8192];
    const int n = m->statistics(buffer, sizeof buffer);
    const std::string expected = "\nStatistics of Forensic Search\n=============================\n\n"
                                 "\tPackets received       : 2\n\tBytes received         : " +
                                 std::to_string(config.size() + objects.size()) +
                                 "\n\n\tDuration [ms]           : " + std::to_string(duration) + " s\n\n";
    ASSERT_GT(n, 0);
    EXPECT_EQ(static_cast<std::size_t>(n), std::strlen(buffer));
    EXPECT_EQ(std::string(buffer).substr(0, expected.size()), expected);
    // The object unpacker's statistics follow; there is no motion unpacker.
    EXPECT_EQ(std::string(buffer).substr(expected.size(), 11), "Allocators\n");
    EXPECT_EQ(m->motionUnpacker(), nullptr);

    // A small buffer is filled as far as it goes.
    char small[20];
    // The result is the number of characters written, 20 less the terminator. This differs from
    // snprintf, which would return the length of the full text.
    EXPECT_EQ(m->statistics(small, sizeof small), 19);
    EXPECT_EQ(std::string(small), expected.substr(0, 19));
}

TEST_F(ForensicSearch, DataTheUnpackerDropsIsCountedPrintedAndEndsTheSearchWithItsStatus) {
    Results results;
    Module m = make(&results);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(configure(*m, text("external ObjectState #1 := true;\n"), 1), 0x8008u);
    m->beginSearch();
    // One track more than the unpacker's store holds, in one group.
    Stored stored;
    EXPECT_EQ(feed(*m, stored.configGroup(configuration(0x00070003, {}))), 0u);
    ASSERT_TRUE(stored.writer.beginGroup(storedrec::kObjectLayer, 90000));
    ASSERT_TRUE(stored.writer.putSyncInfo(storedrec::kObjectLayer, 90000, Time64{sampleStart()} * kTicksPerSecond));
    // The store holds 2000 tracks, as the single dropped one confirms. The group is written step
    // by step and not with objectGroup(), since that helper expects one packet and a group of this
    // size may need more.
    for (std::uint32_t id = 1; id <= 2001; ++id) {
        storedrec::Track track;
        track.objectId = id;
        track.timeScale = 3600;
        storedrec::TrackPoint p;
        p.time = 90000;
        p.left = p.top = 10;
        p.right = p.bottom = 20;
        track.points.push_back(p);
        ASSERT_TRUE(stored.writer.putTrack(track));
    }
    ASSERT_TRUE(stored.writer.endGroup(storedrec::kObjectLayer));
    // The sink holds nothing but the object packets here, because configGroup() emptied it.
    // Dropped data does not make a packet fail, so the feeds still return 0 and the loss shows at
    // the end of the search.
    for (const Bytes& packet : stored.sink.packets) EXPECT_EQ(feed(*m, packet), 0u);
    m->endSearch();

    const C_VCDUnzipperDrops dropped = m->droppedData();
    EXPECT_EQ(dropped.tracks, 1u);
    EXPECT_GT(dropped.total(), 0u);
    EXPECT_EQ(m->getStatus().code, C_ForensicSearch::STATUS_DATA_DROPPED);
    EXPECT_STREQ(m->getStatus().text, "stored metadata dropped");
    ASSERT_FALSE(results.statuses.empty());
    EXPECT_EQ(results.statuses.back().first, C_ForensicSearch::STATUS_DATA_DROPPED);
    EXPECT_TRUE(traced("ForensicSearch: stored metadata dropped\n"));
    traceLogTest::reset();
    char buffer[8192];
    ASSERT_GT(m->statistics(buffer, sizeof buffer), 0);
    // The numbers of objects and pending items are taken from the counters because the test does
    // not fix them; the one track and the zeros are spelled out.
    const std::string line = "\tStored data dropped    : 1 tracks, 0 face tracks, 0 points, 0 entries, " +
                             std::to_string(dropped.objects) + " objects, " + std::to_string(dropped.pending) +
                             " pending items\n\n";
    EXPECT_NE(std::string(buffer).find(line), std::string::npos) << buffer;
}

TEST_F(ForensicSearch, TextsOfOneTimeAreSearchedTogetherOnceTheTimeChanges) {
    Results results;
    Module m = make(&results);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(configure(*m, text("alarm"), 4), 0x4000u);
    m->beginSearch();
    Stored stored;
    const Time64 utc = Time64{sampleStart()} * kTicksPerSecond;
    // The text before the sync of its packet is timed by that sync.
    EXPECT_EQ(feed(*m, stored.textGroup(90000, utc, {{90000, "first alarm"}, {90000, " raised"}, {180000, "none"}})),
              0u);
    EXPECT_EQ(feed(*m, stored.textGroup(270000, utc + 180000, {{270000, "last alarm"}})), 0u);
    // The arrival of time 180000 completes the two texts of 90000, which are joined and found as
    // one. "none" has no match, and "last alarm" is held back because no later time has followed
    // it yet.
    ASSERT_EQ(results.texts.size(), 1u);
    EXPECT_EQ(results.texts[0].text, "first alarm raised");
    EXPECT_EQ(results.texts[0].seconds, sampleStart());
    m->endSearch();
    // Ending the search flushes the text that was waiting. Its time comes from the second sync:
    // 270000 - 90000 is 180000 ticks, 2 seconds at 90 kHz.
    ASSERT_EQ(results.texts.size(), 2u);
    EXPECT_EQ(results.texts[1].text, "last alarm");
    EXPECT_EQ(results.texts[1].seconds, sampleStart() + 2);
    EXPECT_TRUE(m->metadataMatches());
    EXPECT_EQ(m->getStatus().code, 0);
}

// Over the committed recording --------------------------------------------------------

struct SampleRun {
    Results results;
    // Status and drop count start at values that no check accepts, so a run that returns early
    // cannot pass for a clean search.
    std::uint8_t status = 0xFF;
    std::uint32_t dropped = 0xFFFFFFFF;
    std::string statistics;

    // The object alarms, and the event states (object 0) by state number.
    std::vector<Results::Alarm> objectAlarms() const {
        std::vector<Results::Alarm> out;
        for (const auto& a : results.alarms) {
            if (a.objectId != 0) out.push_back(a);
        }
        return out;
    }
    std::set<int> eventStates() const {
        std::set<int> out;
        for (const auto& a : results.alarms) {
            if (a.objectId == 0) out.insert(a.stateNumber);
        }
        return out;
    }
};

// Runs one complete search over the recording and copies status, drops and statistics out before
// the module is destroyed at the return. Failures inside are recorded as expectations, and callers
// still get a result to compare.
SampleRun searchSample(std::uint32_t mode, const Bytes& data) {
    SampleRun run;
    std::vector<capture::RtpPacket> packets;
    std::string error;
    EXPECT_TRUE(capture::readAllRtpPackets(kRecorded, {}, packets, error)) << error;
    Module m = make(&run.results);
    EXPECT_NE(m, nullptr);
    if (m == nullptr) return run;
    EXPECT_NE(configure(*m, data, mode), 0u) << m->getStatus().text;
    m->beginSearch();
    // Each recorded packet must be accepted with 0, including those of layers the chosen mode does
    // not ask for.
    for (const auto& p : packets) EXPECT_EQ(feed(*m, p.bytes), 0u);
    m->endSearch();
    run.status = m->getStatus().code;
    run.dropped = m->droppedData().total();
    std::vector<char> text(16384);
    // The drop count and the statistics are read after endSearch(), when the last pending data has
    // been handled. The text is copied up to its terminator, and stays empty if nothing was
    // printed.
    if (m->statistics(text.data(), text.size()) > 0) run.statistics = text.data();
    return run;
}

// Rule coordinates of a pixel row of the 704 x 576 scene.
std::uint16_t row(int y) { return static_cast<std::uint16_t>(y * 65535 / 576); }

TEST_F(ForensicSearch, AFieldOverTheWaterFindsTheFallenPersonThere) {
    // Resets the log that the fixture set capturing and does not start it again, as no trace line
    // is checked in this test.
    traceLogTest::reset();
    // The field covers the full width from row 480 down, the lowest 96 rows of the picture.
    const SampleRun run = searchSample(2, words({0, row(480), 65535, 65535}));
    EXPECT_EQ(run.status, 0);
    const std::vector<Results::Alarm> alarms = run.objectAlarms();
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].objectId, 4u);
    // In the water after the fall at about 15.5 s, until the track is lost.
    const std::uint32_t begin = alarms[0].seconds - sampleStart();
    EXPECT_GE(begin, 15u);
    EXPECT_LE(begin, 17u);
    EXPECT_GT(alarms[0].durationMs, 5000u);
    // The motion rule (state 2) sees the ripples of the water; the field
    // rule's own motion detector has no Size and so takes the whole range.
    EXPECT_EQ(run.eventStates(), std::set<int>{2});
}

TEST_F(ForensicSearch, AFieldOnDeckFindsTheWalkers) {
    traceLogTest::reset();
    const SampleRun run = searchSample(2, words({0, 0, 65535, row(300)}));
    EXPECT_EQ(run.status, 0);
    std::set<std::uint32_t> objects;
    // Collected in a set because a walker may enter the field more than once; what counts is who
    // was seen, not how often.
    for (const auto& a : run.objectAlarms()) objects.insert(a.objectId);
    EXPECT_EQ(objects, (std::set<std::uint32_t>{1, 2, 3, 4}));
    // Their motion on deck.
    EXPECT_EQ(run.eventStates(), std::set<int>{2});
}

TEST_F(ForensicSearch, ALineBetweenRailAndWaterFindsTheFall) {
    traceLogTest::reset();
    // Both end points lie on row 400, so the line is horizontal across the whole picture and an
    // object has to change height to cross it.
    const SampleRun run = searchSample(3, words({0, row(400), 65535, row(400)}));
    EXPECT_EQ(run.status, 0);
    const std::vector<Results::Alarm> alarms = run.objectAlarms();
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].objectId, 4u);
    EXPECT_EQ(alarms[0].seconds - sampleStart(), 15u);
    // The line rule's field lies along the line: motion there as the person
    // falls through it.
    EXPECT_EQ(run.eventStates(), std::set<int>{2});
}

TEST_F(ForensicSearch, TextAndAlarmTextSearchesFindTheRecordedAlarms) {
    traceLogTest::reset();
    const SampleRun texts = searchSample(4, text("rail crossing alarm raised"));
    EXPECT_EQ(texts.status, 0);
    ASSERT_EQ(texts.results.texts.size(), 1u);
    EXPECT_EQ(texts.results.texts[0].seconds - sampleStart(), 12u);
    EXPECT_EQ(texts.results.texts[0].milliseconds, 520);

    // The request carries no name after its first two bytes, and alarms with different names are
    // reported.
    const SampleRun alarms = searchSample(6, Bytes{1, 0});
    EXPECT_EQ(alarms.status, 0);
    std::vector<std::string> got;
    for (const auto& a : alarms.results.alarmTexts) {
        // Milliseconds are printed without leading zeros, so "29.0" means 29 s and 0 ms, and 5 ms
        // would appear as ".5". In the expected list kind 2 marks the start of an alarm and kind 3
        // its end: rail crossing stands from 12.520 to 15.520.
        got.push_back(std::to_string(a.kind) + " " + a.name + " " + std::to_string(a.seconds - sampleStart()) + "." +
                      std::to_string(a.milliseconds));
    }
    // The man-overboard alarm stands to the last frame searched: the last
    // group of the recording, at 29 s.
    EXPECT_EQ(got, (std::vector<std::string>{"2 rail crossing 12.520", "2 man overboard 15.520",
                                             "3 rail crossing 15.520", "3 man overboard 29.0"}));
}

TEST_F(ForensicSearch, ASearchThatDropsNothingPrintsNoDropLine) {
    traceLogTest::reset();
    // The field spans the whole picture, so the recorded objects all take part while nothing may
    // be lost.
    const SampleRun run = searchSample(2, words({0, 0, 65535, 65535}));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.dropped, 0u);
    // The drop line is left out of the statistics when there is nothing to report, instead of
    // being printed with zeros.
    EXPECT_EQ(run.statistics.find("Stored data dropped"), std::string::npos);
}

}  // namespace
