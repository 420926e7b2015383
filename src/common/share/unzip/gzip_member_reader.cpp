/*
 * Decodes gzip data by parsing headers and trailers by hand and leaving the deflate data between
 * them to zlib's inflateBack. Header, data and trailer are all read through the stream's next_in
 * and avail_in, so each step goes on at the byte where the one before stopped, even in the middle
 * of a piece. Input comes in pieces from an adapter that chooses how to hand them over. Output
 * goes to an adapter too, and the CRC and length gathered on the way are compared with the
 * trailer.
 */
#include "common/share/unzip/gzip_member_reader.h"

namespace {

constexpr int kMagic1 = 31;
constexpr int kMagic2 = 139;
constexpr int kCompressMagic2 = 157;  // the compress format's header
constexpr int kDeflate = 8;
constexpr int kFlagHeaderCrc = 0x02;
constexpr int kFlagExtra = 0x04;
constexpr int kFlagName = 0x08;
constexpr int kFlagComment = 0x10;
constexpr int kFlagsReserved = 0xe0;
constexpr int kTrailerSize = 8;

// zlib's input pointers are not const unless ZLIB_CONST is defined; it only
// reads through them.
z_const unsigned char* asInput(const std::uint8_t* bytes) { return const_cast<unsigned char*>(bytes); }

// Returning 0 ends the input, which is also the answer for an adapter that is not a
// C_UnzipIoFuncGen.
std::uint32_t takeMemory(UnzipInput& input, z_const unsigned char** piece) {
    if (input.memory == nullptr) return 0;
    const std::uint8_t* pointer = nullptr;
    const std::uint32_t n = input.memory->takeMemory(&pointer, unzipInputPieceSize);
    if (n > 0) *piece = asInput(pointer);
    return n;
}

bool isPieceLength(std::int32_t n) { return n > 0 && static_cast<std::uint32_t>(n) <= unzipInputPieceSize; }

// 0 or negative is the end of input; any other count that is not a piece is a
// fault of the adapter.
unsigned endOfInput(UnzipInput& input, std::int32_t n) {
    // Remembered because zlib sees just an end of input; readTrailer and decodeGzipStream check it
    // to return Z_BUF_ERROR where a plain end could give Z_OK.
    if (n > 0) input.faulty = true;
    return 0;
}

// The next byte of input, -1 at its end.
int nextByte(z_stream& stream, UnzipInput& input) {
    if (stream.avail_in == 0) {
        z_const unsigned char* piece = Z_NULL;
        const unsigned n = unzipReadInput(&input, &piece);
        if (n == 0) {
            // The same sign inflateBack gives when input runs out: Z_BUF_ERROR with a null
            // next_in, while a failed write leaves next_in set.
            stream.next_in = Z_NULL;
            return -1;
        }
        stream.next_in = piece;
        stream.avail_in = n;
    }
    --stream.avail_in;
    return *stream.next_in++;
}

bool skipBytes(z_stream& stream, UnzipInput& input, unsigned count) {
    for (; count > 0; --count) {
        if (nextByte(stream, input) < 0) return false;
    }
    return true;
}

// Skips a zero-terminated field and its zero.
[[nodiscard]] bool skipText(z_stream& stream, UnzipInput& input) {
    for (;;) {
        const int b = nextByte(stream, input);
        if (b < 0) return false;
        if (b == 0) return true;
    }
}

int fail(z_stream& stream, int code, const char* message) {
    // Stores the pointer alone, so the message must outlive the stream's use; string literals do.
    stream.msg = const_cast<char*>(message);
    return code;
}

// Magic, method, flags and the optional fields; Z_OK when the deflate data
// follows. `first` is false for a member behind another.
int readHeader(z_stream& stream, UnzipInput& input, int magic1, bool first) {
    // The caller has already read the first byte, to tell the end of input from the start of a
    // member. The second is read only if the first fits.
    const int magic2 = magic1 == kMagic1 ? nextByte(stream, input) : -1;
    if (magic1 != kMagic1 || magic2 != kMagic2) {
        // A code of its own for bytes behind a complete member that do not start another one.
        if (!first) return fail(stream, Z_ERRNO, "incorrect header check");
        // Leaves msg null, which sets this case apart from the other header mismatch with the same
        // code.
        if (magic2 == kCompressMagic2) return Z_DATA_ERROR;
        return fail(stream, Z_DATA_ERROR, "incorrect header check");
    }
    const int method = nextByte(stream, input);
    if (method < 0) return Z_BUF_ERROR;
    if (method != kDeflate) return fail(stream, Z_DATA_ERROR, "unknown compression method");
    const int flags = nextByte(stream, input);
    if (flags < 0 || !skipBytes(stream, input, 6)) return Z_BUF_ERROR;  // time, extra flags, system
    if ((flags & kFlagsReserved) != 0) return fail(stream, Z_DATA_ERROR, "unknown header flags set");
    if ((flags & kFlagExtra) != 0) {
        const int low = nextByte(stream, input);
        const int high = nextByte(stream, input);
        // Both bytes are tested before they are joined, as -1 would spoil the length. Low 0x10 and
        // high 0x02 give 528 bytes to skip. The optional fields must be taken in this order, the
        // order they have in the header.
        if (low < 0 || high < 0 || !skipBytes(stream, input, static_cast<unsigned>(low | high << 8))) {
            return Z_BUF_ERROR;
        }
    }
    if ((flags & kFlagName) != 0 && !skipText(stream, input)) return Z_BUF_ERROR;
    if ((flags & kFlagComment) != 0 && !skipText(stream, input)) return Z_BUF_ERROR;
    if ((flags & kFlagHeaderCrc) != 0 && !skipBytes(stream, input, 2)) return Z_BUF_ERROR;
    return Z_OK;
}

// CRC-32 and length, little-endian. A trailer cut short is accepted when
// only one member is read (stored scripts may lack its last bytes), but
// every byte that is there must match.
int readTrailer(z_stream& stream, UnzipInput& input, const UnzipOutput& output, bool moreMembers) {
    std::uint8_t expected[kTrailerSize];
    for (int i = 0; i < 4; ++i) {
        expected[i] = static_cast<std::uint8_t>(output.crc >> (8 * i));
        // Takes the low 32 bits of the count, as gzip stores the length: 258 gives the bytes 2, 1,
        // 0, 0.
        expected[4 + i] = static_cast<std::uint8_t>(output.count >> (8 * i));
    }
    for (int i = 0; i < kTrailerSize; ++i) {
        const int b = nextByte(stream, input);
        if (b < 0) return moreMembers || input.faulty ? Z_BUF_ERROR : Z_OK;
        if (b != expected[i]) {
            return fail(stream, Z_DATA_ERROR, i < 4 ? "incorrect data check" : "incorrect length check");
        }
    }
    return Z_OK;
}

}  // namespace

UnzipInput::UnzipInput(C_UnzipIoFunc& adapter, std::uint8_t* pieceBuffer)
    : io(&adapter), memory(dynamic_cast<C_UnzipIoFuncGen*>(&adapter)), buffer(pieceBuffer) {}

// Serves nextByte and, as its input callback, inflateBack. The adapter's read either fills the
// buffer or answers with a code that names another way to fetch the piece, so those codes must be
// tested before the result is judged as a length.
unsigned unzipReadInput(void* descriptor, z_const unsigned char** piece) {
    UnzipInput& input = *static_cast<UnzipInput*>(descriptor);
    std::int32_t n = input.io->read(input.buffer, unzipInputPieceSize);
    if (n == UNZIP_USE_POINTER_READ) {
        const std::uint8_t* pointer = nullptr;
        n = input.io->readPointer(&pointer, unzipInputPieceSize);
        if (n == UNZIP_USE_MEMORY) return takeMemory(input, piece);
        if (!isPieceLength(n) || pointer == nullptr) return endOfInput(input, n);
        *piece = asInput(pointer);
        return static_cast<unsigned>(n);
    }
    if (n == UNZIP_USE_MEMORY) return takeMemory(input, piece);
    if (!isPieceLength(n)) return endOfInput(input, n);
    *piece = input.buffer;
    return static_cast<unsigned>(n);
}

int unzipWriteOutput(void* descriptor, unsigned char* piece, unsigned length) {
    UnzipOutput& output = *static_cast<UnzipOutput*>(descriptor);
    // Must come before the loop, which moves piece and shortens length.
    output.crc = static_cast<std::uint32_t>(crc32(output.crc, piece, length));
    output.count += length;
    while (length > 0) {
        const std::int32_t taken = output.io->write(0, piece, length);
        // Zero would loop forever and more than length would wrap the subtraction. A short write
        // is continued: 20000 taken of 32768 leaves 12768. The nonzero return makes inflateBack
        // stop with Z_BUF_ERROR.
        if (taken <= 0 || static_cast<std::uint32_t>(taken) > length) return 1;
        piece += taken;
        length -= static_cast<unsigned>(taken);
    }
    return 0;
}

// The stream must have been set up with inflateBackInit. The same setup serves for every member,
// since inflateBack starts afresh on each call.
int decodeGzipStream(z_stream& stream, UnzipInput& input, UnzipOutput& output, bool moreMembers) {
    stream.msg = Z_NULL;
    stream.next_in = Z_NULL;
    stream.avail_in = 0;
    for (bool first = true;; first = false) {
        const int magic1 = nextByte(stream, input);
        if (magic1 < 0) return input.faulty ? Z_BUF_ERROR : Z_OK;  // no input, or none after a member
        int result = readHeader(stream, input, magic1, first);
        if (result != Z_OK) return result;
        // CRC and count start over for each member, as each trailer covers its own member's data.
        output.crc = static_cast<std::uint32_t>(crc32(0, Z_NULL, 0));
        output.count = 0;
        result = inflateBack(&stream, unzipReadInput, &input, unzipWriteOutput, &output);
        if (result != Z_STREAM_END) return result;
        result = readTrailer(stream, input, output, moreMembers);
        // Without moreMembers, whatever follows the first trailer stays unread.
        if (result != Z_OK || !moreMembers) return result;
    }
}
