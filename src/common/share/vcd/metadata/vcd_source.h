#pragma once
// The sending end of the metadata packets, the operator that is both ends,
// and a source with one connected sink.

#include "common/share/vcd/metadata/vcd_packet.h"
#include "common/share/vcd/metadata/vcd_sink.h"

class C_VCDSource {
public:
    virtual ~C_VCDSource() = default;
    // Passes the packet and its reference on.
    virtual void sendPacket(C_VCDPacket* packet) = 0;
    [[nodiscard]] virtual bool connectSink(C_VCDSink* sink) = 0;
    virtual void disconnectSink(C_VCDSink* sink) = 0;
};

class C_VCDOperator : public C_VCDSource, public C_VCDSink {};

// Trace lines of the refusals (vcd_source.cpp).
void traceSinkStillConnected();
void traceSinkNotConnected();

// Base is C_VCDSource or derived from it; constructor arguments go to Base.
template <typename Base>
class C_SingleVCDSinkSource : public Base {
public:
    template <typename... Args>
    explicit C_SingleVCDSinkSource(Args&&... args) : Base(static_cast<Args&&>(args)...) {}

    // Without a sink the reference is dropped. A null packet is ignored.
    void sendPacket(C_VCDPacket* packet) override {
        if (packet == nullptr) return;
        if (sink_ != nullptr) {
            sink_->processVCDPacket(packet);
        } else {
            packet->dropReference();
        }
    }
    // Refused (traced) while another sink is connected; a null sink is
    // refused too.
    [[nodiscard]] bool connectSink(C_VCDSink* sink) override {
        if (sink_ != nullptr) {
            traceSinkStillConnected();
            return false;
        }
        if (sink == nullptr) return false;
        sink_ = sink;
        return true;
    }
    // Only the connected sink is disconnected; any other is traced.
    void disconnectSink(C_VCDSink* sink) override {
        if (sink_ == nullptr || sink_ != sink) {
            traceSinkNotConnected();
            return;
        }
        sink_ = nullptr;
    }
    C_VCDSink* connectedSink() const { return sink_; }

private:
    C_VCDSink* sink_ = nullptr;
};
