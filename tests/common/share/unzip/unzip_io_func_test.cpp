/*
 * Tests the adapter that sits between the unpacker and its source and sink, first alone and then
 * under whole unpacking runs. An adapter without a read call-back answers with a marker that sends
 * the reader to pointer reads or to the memory block. Streams plays source and sink through three
 * call-backs that share it as their user argument, and can be told to answer in small pieces or
 * wrongly. A last adapter, derived directly from the base class, returns the same markers without
 * having a block.
 */
#include "common/share/unzip/unzip_io_func.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/share/unzip/packed_buffer.h"
#include "unzip_fixtures.h"

namespace {

using namespace unzip_fixtures;

// Three different constants, so that an answer shows which call-back was reached.
std::int32_t answer7(void*, std::uint8_t*, std::uint32_t) { return 7; }
std::int32_t answer8(void*, const std::uint8_t**, std::uint32_t) { return 8; }
std::int32_t answer9(void*, std::int32_t, const std::uint8_t*, std::uint32_t) { return 9; }

TEST(UnzipIoFuncGen, AnswersByTheCallBacksItHas) {
    struct Case {
        const char* what;
        UnzipWriteFunc write;
        UnzipReadFunc read;
        UnzipReadPointerFunc readPointer;
        std::int32_t readAnswer;
        std::int32_t readPointerAnswer;
        std::int32_t writeAnswer;
    };
    // Without a read call-back, read answers UNZIP_USE_POINTER_READ if there is a pointer
    // call-back and UNZIP_USE_MEMORY if there is neither. A missing write call-back answers -1, a
    // failure.
    const Case cases[] = {
        {"all call-backs", answer9, answer7, answer8, 7, 8, 9},
        {"pointer read only", nullptr, nullptr, answer8, UNZIP_USE_POINTER_READ, 8, -1},
        {"no read call-back", answer9, nullptr, nullptr, UNZIP_USE_MEMORY, UNZIP_USE_MEMORY, 9},
    };
    for (const Case& c : cases) {
        C_UnzipIoFuncGen io(c.write, c.read, c.readPointer, nullptr);
        std::uint8_t buffer[4];
        const std::uint8_t* pointer = nullptr;
        EXPECT_EQ(io.read(buffer, sizeof buffer), c.readAnswer) << c.what;
        EXPECT_EQ(io.readPointer(&pointer, 4), c.readPointerAnswer) << c.what;
        EXPECT_EQ(io.write(0, buffer, 4), c.writeAnswer) << c.what;
        // The OR is 0 only if all four answers are 0.
        EXPECT_EQ(io.reserved1() | io.reserved2() | io.reserved3() | io.reserved4(), 0) << c.what;
    }
}

TEST(UnzipIoFuncGen, HandsOutTheMemoryBlockInPieces) {
    const Bytes block(10000, 1);
    C_UnzipIoFuncGen io(nullptr, nullptr, nullptr, nullptr, block.data(), 10000);
    std::vector<std::uint32_t> pieces;
    const std::uint8_t* expected = block.data();
    const std::uint8_t* pointer = nullptr;
    // The block goes out in order without copying: each pointer follows the last piece, 4096 +
    // 4096 + 1808 = 10000, and the answer 0 then ends the loop.
    while (std::uint32_t n = io.takeMemory(&pointer, 4096)) {
        EXPECT_EQ(pointer, expected);
        expected += n;
        pieces.push_back(n);
    }
    EXPECT_EQ(pieces, (std::vector<std::uint32_t>{4096, 4096, 1808}));
    // A null block hands out nothing, even though its stated length is 100.
    C_UnzipIoFuncGen none(nullptr, nullptr, nullptr, nullptr, nullptr, 100);
    EXPECT_EQ(none.takeMemory(&pointer, 4096), 0u);
}

// A source that answers in pieces of a given size, and a sink that takes at
// most a given number of bytes per call; either may misbehave on demand.
struct Streams {
    // Borrowed: the packed bytes must outlive the run.
    const Bytes* packed = nullptr;
    std::size_t at = 0;
    std::uint32_t piece = 4096;
    std::int32_t readExcess = 0;  // added to the count the source answers
    bool nullPointer = false;
    Bytes output;
    std::uint32_t takeAtMost = 0xFFFFFFFFu;
    std::int32_t writeAnswer = 0;  // when non-zero, the sink answers it

    // The smallest of the piece size, the caller's limit and what is left, so it answers 0 at the
    // end of the source.
    std::uint32_t next(std::uint32_t maximum) const {
        return static_cast<std::uint32_t>(std::min<std::size_t>({piece, maximum, packed->size() - at}));
    }
};

std::int32_t readInto(void* user, std::uint8_t* buffer, std::uint32_t maximum) {
    Streams& s = *static_cast<Streams*>(user);
    const std::uint32_t n = s.next(maximum);
    std::memcpy(buffer, s.packed->data() + s.at, n);
    s.at += n;
    // The excess is added only to a non-empty piece, so the end of input is still answered as 0.
    // The copy itself stays within maximum; only the count is wrong.
    return static_cast<std::int32_t>(n) + (n > 0 ? s.readExcess : 0);
}

std::int32_t pointAt(void* user, const std::uint8_t** pointer, std::uint32_t maximum) {
    Streams& s = *static_cast<Streams*>(user);
    const std::uint32_t n = s.next(maximum);
    *pointer = s.nullPointer ? nullptr : s.packed->data() + s.at;
    // Moves on after the pointer was taken, so the piece handed out starts at the old position.
    s.at += n;
    return static_cast<std::int32_t>(n) + (n > 0 ? s.readExcess : 0);
}

std::int32_t takeOutput(void* user, std::int32_t, const std::uint8_t* data, std::uint32_t length) {
    Streams& s = *static_cast<Streams*>(user);
    // A forced answer takes no data.
    if (s.writeAnswer != 0) return s.writeAnswer;
    // May take less than offered; the caller then has to offer the rest again, or the output would
    // have gaps.
    const std::uint32_t n = std::min(length, s.takeAtMost);
    s.output.insert(s.output.end(), data, data + n);
    return static_cast<std::int32_t>(n);
}

TEST(UnzipStream, ReadsThroughCallBacks) {
    const Bytes packed = readFixture("long.python.gz");
    const Bytes plain = longPattern(40000);
    struct Case {
        const char* what;
        std::uint32_t piece;
        std::uint32_t takeAtMost;
        std::int32_t readExcess;
        bool nullPointer;
        std::int32_t writeAnswer;
        int result;
    };
    // With an excess of 4096, a full piece is answered as 8192, more than was asked for. The sink
    // answering 0x7FFFFFFF claims more than it was offered. Both must fail the run, as must a
    // count that comes with a null pointer.
    const Case cases[] = {
        {"whole pieces", 4096, 0xFFFFFFFFu, 0, false, 0, 1},
        {"one byte at a time", 1, 0xFFFFFFFFu, 0, false, 0, 1},
        {"odd pieces, a sink taking 1000 bytes a call", 777, 1000, 0, false, 0, 1},
        {"a source answering more than it may", 4096, 0xFFFFFFFFu, 4096, false, 0, 0},
        {"a sink taking more than offered", 4096, 0xFFFFFFFFu, 0, false, 0x7FFFFFFF, 0},
        {"a failing sink", 4096, 0xFFFFFFFFu, 0, false, -1, 0},
        {"a pointer source answering no pointer", 4096, 0xFFFFFFFFu, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        for (bool byPointer : {false, true}) {
            // Only pointAt looks at nullPointer; through readInto this case would simply succeed.
            if (c.nullPointer && !byPointer) continue;
            Streams s;
            s.packed = &packed;
            s.piece = c.piece;
            s.takeAtMost = c.takeAtMost;
            s.readExcess = c.readExcess;
            s.nullPointer = c.nullPointer;
            s.writeAnswer = c.writeAnswer;
            const int result =
                byPointer ? unzipStreamByPointer(pointAt, takeOutput, &s) : unzipStream(readInto, takeOutput, &s);
            // Compared as true or false, so the exact non-zero value does not matter here.
            EXPECT_EQ(result != 0, c.result != 0) << c.what << (byPointer ? " (pointer)" : "");
            if (c.result != 0) {
                EXPECT_TRUE(s.output == plain) << c.what << (byPointer ? " (pointer)" : "");
            }
        }
    }
}

// An adapter of its own: the reader may not take it for one with a memory
// block.
class PointerOnly : public C_UnzipIoFunc {
public:
    // The answer given here is what read returns on each call, which decides where the reader
    // turns for its input.
    explicit PointerOnly(std::int32_t readAnswer) : readAnswer_(readAnswer) {}
    std::int32_t reserved1() override { return 0; }
    std::int32_t reserved2() override { return 0; }
    std::int32_t reserved3() override { return 0; }
    std::int32_t reserved4() override { return 0; }
    std::int32_t read(std::uint8_t*, std::uint32_t) override { return readAnswer_; }
    std::int32_t write(std::int32_t, const std::uint8_t*, std::uint32_t length) override {
        // Claims all bytes as written, so the sink cannot be the cause of a failure.
        return static_cast<std::int32_t>(length);
    }

private:
    std::int32_t readAnswer_;
};

TEST(UnzipWithIo, AdapterWithoutMemoryBlock) {
    // The base's readPointer answers 0: the end of input, so nothing to read.
    PointerOnly pointer(UNZIP_USE_POINTER_READ);
    const std::uint8_t* p = nullptr;
    EXPECT_EQ(pointer.readPointer(&p, 16), 0);
    EXPECT_EQ(unzipWithIo(pointer), 1);
    // The marker for a memory block comes from an adapter that has none. The reader treats this as
    // empty input and succeeds.
    PointerOnly memory(UNZIP_USE_MEMORY);
    EXPECT_EQ(unzipWithIo(memory), 1);
}

}  // namespace
