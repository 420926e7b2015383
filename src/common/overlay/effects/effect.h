#pragma once
// Timed display effects and their wire records. An effect asks every
// plug-in that sees it to show something for a span of stream time (an
// object in a colour, a counter value). The records travel between plug-in
// instances: u16 class code, u16 body length, then the body, big-endian.
// The code in the header is the class's (0xFFFF plain, 32 object colour,
// 128 counter), and the body's type must repeat it.

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/time64.h"

class Effect {
public:
    // Class codes. A plain effect in the exchange stream clears all effects.
    static constexpr std::uint16_t kPlainCode = 0xFFFF;
    static constexpr std::uint16_t kObjectColorCode = 32;
    static constexpr std::uint16_t kCounterCode = 128;
    // No code: the class cannot travel.
    static constexpr std::uint16_t kNoCode = 0;

    Effect() = default;
    virtual ~Effect() = default;

    [[nodiscard]] virtual std::unique_ptr<Effect> clone() const;
    [[nodiscard]] virtual bool writeBody(BitWriter& writer) const;
    [[nodiscard]] virtual bool readBody(BitReader& reader);
    virtual std::size_t objectSize() const { return sizeof(Effect); }
    virtual std::uint16_t bodySize() const { return 23; }
    virtual std::ostream& print(std::ostream& out) const;
    // The code of the record header.
    virtual std::uint16_t classCode() const { return kPlainCode; }

    void set(std::uint32_t id, Time64 begin, Time64 end, std::uint8_t level, std::uint16_t type);
    // The whole record (body length + 4 bytes), or 0 when it does not fit or
    // the class has no code.
    [[nodiscard]] unsigned encode(std::uint8_t* buffer, unsigned capacity) const;

    std::uint16_t type = 0xFFFF;
    Time64 beginTime = 0;
    Time64 endTime = 0;
    std::uint32_t ID = 0;
    std::uint8_t level = 0;

protected:
    Effect(const Effect&) = default;
    Effect& operator=(const Effect&) = default;
};

class EffectObj : public Effect {
public:
    EffectObj() = default;
    [[nodiscard]] std::unique_ptr<Effect> clone() const override;
    [[nodiscard]] bool writeBody(BitWriter& writer) const override;
    [[nodiscard]] bool readBody(BitReader& reader) override;
    std::size_t objectSize() const override { return sizeof(EffectObj); }
    std::uint16_t bodySize() const override { return 31; }
    std::ostream& print(std::ostream& out) const override;
    std::uint16_t classCode() const override { return kNoCode; }
    // objID << 16 | the low 16 bits of eventID.
    virtual std::uint32_t key() const;

    void setObject(std::uint32_t objectId, std::uint32_t event);
    // beginTime <= t <= endTime on 51 bits, for this object.
    bool isActiveFor(Time64 t, std::uint32_t objectId) const;

    std::uint32_t objID = 0;
    std::uint32_t eventID = 0;

protected:
    EffectObj(const EffectObj&) = default;
    EffectObj& operator=(const EffectObj&) = default;
};

class EffectObjColor : public EffectObj {
public:
    EffectObjColor() = default;
    [[nodiscard]] std::unique_ptr<Effect> clone() const override;
    [[nodiscard]] bool writeBody(BitWriter& writer) const override;
    [[nodiscard]] bool readBody(BitReader& reader) override;
    std::size_t objectSize() const override { return sizeof(EffectObjColor); }
    std::uint16_t bodySize() const override { return 35; }
    std::ostream& print(std::ostream& out) const override;
    std::uint16_t classCode() const override { return kObjectColorCode; }

    void setColor(std::uint32_t argb) { color = argb; }

    std::uint32_t color = 0xFFFF0000;

protected:
    EffectObjColor(const EffectObjColor&) = default;
    EffectObjColor& operator=(const EffectObjColor&) = default;
};

class EffectCounter : public Effect {
public:
    EffectCounter() = default;
    [[nodiscard]] std::unique_ptr<Effect> clone() const override;
    [[nodiscard]] bool writeBody(BitWriter& writer) const override;
    [[nodiscard]] bool readBody(BitReader& reader) override;
    std::size_t objectSize() const override { return sizeof(EffectCounter); }
    std::uint16_t bodySize() const override { return 31; }
    std::ostream& print(std::ostream& out) const override;
    std::uint16_t classCode() const override { return kCounterCode; }
    // The counter id.
    std::uint32_t key() const { return counterID; }
    bool isActiveFor(Time64 t, std::uint32_t counterId) const;

    std::uint32_t counterID = 0;
    std::uint32_t counterValue = 0;

protected:
    EffectCounter(const EffectCounter&) = default;
    EffectCounter& operator=(const EffectCounter&) = default;
};

// The record at data; *length holds the bytes available on entry and the
// bytes consumed on return (4 for a bad header, 4 + body length otherwise).
// Null for the zero header that ends a stream, a short or unknown record, a
// body that cannot be read or whose type differs from the header's code.
[[nodiscard]] std::unique_ptr<Effect> decodeEffect(const std::uint8_t* data, int* length);

// Low 51 bits as seconds since 2000 in local time, "%d.%m.%Y %H:%M:%S.mmm".
std::ostream& printEffectTime(std::ostream& out, Time64 time);
