/*
 * Decodes each packet a second time and prints the result to a file opened here or to a stream the
 * caller lends. logStream_ is the switch: while it is null, dumpPacket() returns before decoding.
 * Opening a log also drops the printer, so the next packet builds one on the new stream.
 */
#include "common/share/vcd/stream_dump.h"

#include "common/share/vcd/stream_dump_names.h"

C_VCDStreamDump::C_VCDStreamDump() : decoder_(BitWriter(buffer_, sizeof buffer_)) { (void)streamDumpNames(); }

C_VCDStreamDump::~C_VCDStreamDump() = default;

bool C_VCDStreamDump::openLog(const smart_string& name) {
    // Dropped before the file, since the printer was set up with that stream.
    printer_.reset();
    logStream_ = nullptr;
    file_.reset();
    logName_ = name;
    file_.emplace(name.c_str(), std::ios::out | std::ios::app | std::ios::binary);
    if (!file_->is_open()) {
        file_.reset();
        return false;
    }
    logStream_ = &*file_;
    return true;
}

void C_VCDStreamDump::openLog(std::ostream& stream) {
    printer_.reset();
    file_.reset();
    logStream_ = &stream;
}

void C_VCDStreamDump::setFormatId(std::uint32_t formatId) { decoder_.setFormatId(formatId); }

void C_VCDStreamDump::dumpPacket(const void* bytes, std::uint32_t length) {
    if (logStream_ == nullptr) return;
    // Built late, so it takes the verbosity in force at the first packet.
    if (!printer_) printer_.emplace(*logStream_, verbosity_);
    decoder_.decodePacket(bytes, length);
    printer_->printPacket(decoder_, static_cast<const std::uint8_t*>(bytes), length);
    logStream_->flush();
}

void C_VCDStreamDump::reset() {
    verbosity_ = -1;
    printer_.reset();
    logStream_ = nullptr;
    file_.reset();
}
