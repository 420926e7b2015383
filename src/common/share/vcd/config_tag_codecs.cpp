/*
 * Runs a decoder's current tag through the reader for its id and, when transcoding, through the
 * encoder call for the same id. visit holds the one switch over the ids; its callers differ in the
 * callable they pass, which either runs the writer call or returns Read without running it. Each
 * public function then maps the Outcome to its own result type. Checking and transcoding visit a
 * copy of the decoder, as theirs is const.
 */
#include "common/share/vcd/config_tag_codecs.h"

namespace {

// Refused means that a reader exists but did not accept the payload; NoWriter means that the
// payload was read but visit has no encoder call for the id. Written and WriteFailed come only
// from transcoding, Read only from the callables that skip the writer.
enum class Outcome : std::uint8_t { NoReader, NoWriter, Refused, Written, WriteFailed, Read };

// Visits the current tag: reads it with its reader and hands the writer
// call to `write`, which runs it (transcoding) or not (checking). The
// scene, detector, mask and zone tags join this switch with their codecs.
template <typename Write>
Outcome visit(C_KIVConfigDecoder& d, Write&& write) {
    namespace id = KIVConfigTagId;
    // The writer lambdas below capture the decoded record by reference, so the callable must run
    // them before it returns and must not keep them.
    switch (d.getTagId()) {
    case id::Tag3:
    case id::Tag4:
    case id::Tag5:
    case id::Tag6: {
        KIVConfigTriple r{};
        // The four ids share one record type, so nothing in the record tells them apart. The id
        // picks both reader and writer, and the two chains must agree or a tag would come out
        // under another id.
        const std::uint16_t tag = d.getTagId();
        const bool ok = tag == id::Tag3 ? d.decodeTag3(r)
                        : tag == id::Tag4 ? d.decodeTag4(r)
                        : tag == id::Tag5 ? d.decodeTag5(r)
                                          : d.decodeTag6(r);
        if (!ok) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) {
            return tag == id::Tag3 ? e.writeTag3(r) : tag == id::Tag4 ? e.writeTag4(r) : tag == id::Tag5 ? e.writeTag5(r) : e.writeTag6(r);
        });
    }
    case id::Tag9: {
        KIVConfigTag9 r{};
        if (!d.decodeTag9(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag9(r); });
    }
    case id::Tag11:
    case id::Tag12: {
        std::uint16_t v = 0;
        const bool eleven = d.getTagId() == id::Tag11;
        if (!(eleven ? d.decodeTag11(v) : d.decodeTag12(v))) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return eleven ? e.writeTag11(v) : e.writeTag12(v); });
    }
    case id::Tag13: {
        KIVConfigTag13 r{};
        if (!d.decodeTag13(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag13(r); });
    }
    case id::EmbeddedConfiguration: {
        BitReader inner;
        std::uint8_t partIndex = 0;
        if (!d.decodeEmbeddedConfiguration(inner, partIndex)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) {
            // The inner configuration is handed on as one run of bytes; visit does not go into the
            // tags it holds.
            return e.writeEmbeddedConfigurationBytes(inner.data(), inner.size(), partIndex);
        });
    }
    case id::Script: {
        Script r;
        if (!d.decodeScript(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.encodeScript(r); });
    }
    case id::Tag24: {
        KIVConfigTag24 r{};
        if (!d.decodeTag24(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag24(r); });
    }
    case id::TrackingParameters: {
        TrackingParameters r{};
        if (!d.decodeTag27(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag27(r); });
    }
    case id::OptionFlags: {
        // writeTag31 writes entries only for flags that differ from their defaults. Starting from
        // the defaults rather than zeros means that a flag the reader does not touch is not
        // written as a change.
        OptionFlags r = OptionFlags::defaults();
        if (!d.decodeTag31(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag31(r); });
    }
    case id::CalibrationElements: {
        CalibrationElements r{};
        if (!d.decodeTag32(r)) return Outcome::Refused;
        // The outcome is kept in a local because the writer still needs the elements; they are
        // released only after it has run, and also when it was skipped or failed.
        const Outcome o = write([&](C_KIVConfigEncoder& e) { return e.writeTag32(r); });
        releaseKIVConfigCalibrationElements(r);
        return o;
    }
    case id::Tag35:
    case id::Tag37:
    case id::Tag39: {
        std::uint8_t v = 0;
        const std::uint16_t tag = d.getTagId();
        const bool ok = tag == id::Tag35 ? d.decodeTag35(v) : tag == id::Tag37 ? d.decodeTag37(v) : d.decodeTag39(v);
        if (!ok) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) {
            return tag == id::Tag35 ? e.writeTag35(v) : tag == id::Tag37 ? e.writeTag37(v) : e.writeTag39(v);
        });
    }
    case id::Tag43: {
        KIVConfigTag43 r{};
        if (!d.decodeTag43(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag43(r); });
    }
    case id::CalibrationLabel: {
        CalibrationLabel r{};
        // The payload is still decoded although nothing can be written, so that a bad one gives
        // Refused. A good one makes checking answer Read and transcoding answer NoCodec.
        return d.decodeKIVConfigTag54(r) ? Outcome::NoWriter : Outcome::Refused;
    }
    case id::Tag63: {
        std::uint8_t v = 0;
        if (!d.decodeTag63(v)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag63(v); });
    }
    case id::Tag70:
    case id::Tag72: {
        std::uint8_t v = 0;
        const bool seventy = d.getTagId() == id::Tag70;
        if (!(seventy ? d.decodeTag70(v) : d.decodeTag72(v))) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return seventy ? e.writeTag70(v) : e.writeTag72(v); });
    }
    case id::FrameResolution: {
        KIVConfig_FrameResolutionTag r{};
        if (!d.decodeFrameResolution(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeFrameResolution(r); });
    }
    case id::Tag79:
    case id::Tag80: {
        KIVConfigTag79 r{};
        const bool seventyNine = d.getTagId() == id::Tag79;
        if (!(seventyNine ? d.decodeTag79(r) : d.decodeTag80(r))) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return seventyNine ? e.writeTag79(r) : e.writeTag80(r); });
    }
    case id::ViewAngles: {
        ViewAngles r{};
        return d.decodeTag87(r) ? Outcome::NoWriter : Outcome::Refused;
    }
    case id::Tag90: {
        KIVConfigTag90 r{};
        if (!d.decodeTag90(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag90(r); });
    }
    case id::Tag0101: {
        // A record that the reader accepts can still fail in the encoder, which takes at most 128
        // values here; transcoding then reports WriteFailed, not Refused.
        KIVConfigNamedValues r{};
        if (!d.decodeTag0101(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag0101(r); });
    }
    case id::Tag0110: {
        KIVConfigTag90 r{};
        if (!d.decodeTag0110(r)) return Outcome::Refused;
        return write([&](C_KIVConfigEncoder& e) { return e.writeTag0110(r); });
    }
    case id::Tag0111: {
        KIVConfigValueList r{};
        return d.decodeTag0111(r) ? Outcome::NoWriter : Outcome::Refused;
    }
    case id::Tag1000:
    case id::Tag1001: {
        KIVConfigTag1000 r{};
        const bool ok = d.getTagId() == id::Tag1000 ? d.decodeTag1000(r) : d.decodeTag1001(r);
        return ok ? Outcome::NoWriter : Outcome::Refused;
    }
    default:
        return Outcome::NoReader;
    }
}

}  // namespace

// Asks visit itself instead of keeping a second list of ids, so a case added to the switch is
// found here without further change.
bool hasKIVConfigTagReader(std::uint16_t id) {
    // A one-byte tag of the id reaches the id's case of the switch.
    const std::uint8_t tag[5] = {static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id), 0, 1, 0};
    C_KIVConfigDecoder d;
    // The bytes start directly with the tag, without a version word: id 0x0101 gives 01 01 00 01
    // 00, which is the id, a length of 1 and one payload byte.
    if (!d.openWithoutVersion(BitReader(tag, sizeof tag))) return false;
    // The reader may refuse the single zero byte; that still shows that the id has a case, so only
    // NoReader gives false.
    return visit(d, [](auto&&) { return Outcome::Read; }) != Outcome::NoReader;
}

KIVConfigTagCheck checkKIVConfigTag(const C_KIVConfigDecoder& decoder) {
    if (!decoder.hasTag()) return KIVConfigTagCheck::NoReader;
    C_KIVConfigDecoder d = decoder;
    switch (visit(d, [](auto&&) { return Outcome::Read; })) {
    case Outcome::NoReader:
        return KIVConfigTagCheck::NoReader;
    case Outcome::Refused:
        return KIVConfigTagCheck::Refused;
    // Both Read and NoWriter land here, since the check is only about reading. Written and
    // WriteFailed cannot occur with this callable.
    default:
        return KIVConfigTagCheck::Read;
    }
}

KIVConfigTranscode transcodeKIVConfigTag(const C_KIVConfigDecoder& decoder, C_KIVConfigEncoder& encoder) {
    if (!decoder.hasTag()) return KIVConfigTranscode::NoCodec;
    C_KIVConfigDecoder d = decoder;
    // The parameter is generic because each case passes a lambda of its own type. The encoder is
    // touched only once the reader has succeeded, so a refused tag leaves it unchanged.
    const Outcome o = visit(d, [&](auto&& writer) { return writer(encoder) ? Outcome::Written : Outcome::WriteFailed; });
    switch (o) {
    case Outcome::Written:
        return KIVConfigTranscode::Written;
    case Outcome::WriteFailed:
        return KIVConfigTranscode::WriteFailed;
    case Outcome::Refused:
        return KIVConfigTranscode::Refused;
    // NoReader and NoWriter both end here: either way the encoder was not called and nothing of
    // this tag was written.
    default:
        return KIVConfigTranscode::NoCodec;
    }
}
