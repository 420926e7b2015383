/*
 * Runs each packet through a decoder of the dump's own, then has a printer turn the decoded tags
 * into text for the open sink. Every way of opening a log ends in sink_; a named file is simply a
 * stream the dump owns. The printer is made by the first packet after opening and keeps that sink,
 * so closeLog has to drop it before the sink goes.
 */
#include "common/share/vcd/metadata/dump/stream_dump.h"

#include "common/share/vcd/metadata/dump/stream_dump_names.h"

C_VCDStreamDump::C_VCDStreamDump() : decoder_(BitWriter(buffer_, sizeof buffer_)) { (void)streamDumpNames(); }

C_VCDStreamDump::~C_VCDStreamDump() { closeLog(); }

// Goes from user to used: the printer writes to the sink, which may write to streamSink_'s stream,
// which may be file_.
void C_VCDStreamDump::closeLog() {
    if (printer_) (void)printer_->flush();  // closing: what cannot be written any more goes
    printer_.reset();
    sink_ = nullptr;
    streamSink_.reset();
    if (file_) file_->flush();
    file_.reset();
}

bool C_VCDStreamDump::openLog(const smart_string& name) {
    closeLog();
    logName_ = name;
    file_.emplace(name.c_str(), std::ios::out | std::ios::app | std::ios::binary);
    if (!file_->is_open()) {
        file_.reset();
        return false;
    }
    useStream(*file_);
    return true;
}

void C_VCDStreamDump::openLog(std::ostream& stream) {
    closeLog();
    useStream(stream);
}

void C_VCDStreamDump::useStream(std::ostream& stream) {
    streamSink_.emplace(stream);
    sink_ = &*streamSink_;
    // True only while streamSink_ is set, which lets dumpPacket dereference it without a test.
    flushEachPacket_ = true;
}

void C_VCDStreamDump::openLog(VCDTextSink& sink) {
    closeLog();
    sink_ = &sink;
    flushEachPacket_ = false;
}

void C_VCDStreamDump::setFormatId(std::uint32_t formatId) { decoder_.setFormatId(formatId); }

VCDDumpResult C_VCDStreamDump::dumpPacket(const void* bytes, std::uint32_t length) {
    if (sink_ == nullptr) return VCDDumpResult::NoLog;
    if (!printer_) printer_.emplace(*sink_, verbosity_);
    // Decoding comes first, as printPacket walks the tags this call leaves in the decoder.
    decoder_.decodePacket(bytes, length);
    VCDPrintResult printed = printer_->printPacket(decoder_, static_cast<const std::uint8_t*>(bytes), length);
    if (printed == VCDPrintResult::Printed && flushEachPacket_) {
        if (!printer_->flush() || !streamSink_->stream().flush()) printed = VCDPrintResult::WriteFailed;
    }
    switch (printed) {
    case VCDPrintResult::Printed:
        return VCDDumpResult::Dumped;
    case VCDPrintResult::OutOfMemory:
        // The result stays OutOfMemory even if this flush fails.
        if (flushEachPacket_) streamSink_->stream().flush();
        return VCDDumpResult::OutOfMemory;
    case VCDPrintResult::WriteFailed:
        break;
    }
    return VCDDumpResult::WriteFailed;
}

bool C_VCDStreamDump::flush() {
    if (printer_ && !printer_->flush()) return false;
    return !streamSink_ || static_cast<bool>(streamSink_->stream().flush());
}

void C_VCDStreamDump::restart() {
    decoder_.attachBuffer(BitWriter(buffer_, sizeof buffer_));
    if (printer_) {
        (void)printer_->flush();  // text that cannot be written goes with the reset
        printer_->reset();
    }
}

void C_VCDStreamDump::reset() {
    // -1 sets every verbosity bit, the layer bits included.
    verbosity_ = -1;
    closeLog();
}
