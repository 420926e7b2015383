// Fuzzes task blocks. Input: the header values and name in the first bytes
// (type, version low, version high, id, name length), then the text read as
// a block. A block that reads is written and read again: the same state and
// the same body (an enabled body gains the newline the writer puts before
// the closing line), and the written block reads back once more alike.

#include "common/evl/task_content.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "task_blocks: %s\n", what);
    std::abort();
}

bool sameText(const smart_string& a, const smart_string& b, const char* tail) {
    std::size_t extra = std::strlen(tail);
    return b.length() == a.length() + extra && std::memcmp(a.c_str(), b.c_str(), a.length()) == 0 &&
           std::memcmp(b.c_str() + a.length(), tail, extra) == 0;
}

// Writes the task and reads the block into a fresh task.
void writeAndRead(TaskContent& task, TaskContent& back) {
    smart_string block = task.write();
    require(!block.empty(), "write gave nothing");
    require(block.length() == task.rendered().length(), "rendered is not the block");
    require(back.read(block.c_str(), block.length()), "a written block does not read");
    require(back.isEnabled() == task.isEnabled(), "enabled state changed");
    require(sameText(task.body(), back.body(), task.isEnabled() ? "\n" : ""), "body changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > 20000) return 0;
    std::uint8_t type = data[0];
    std::uint16_t version = static_cast<std::uint16_t>(data[1] | data[2] << 8);
    std::uint8_t id = data[3];
    std::size_t nameLength = data[4];
    data += 5;
    size -= 5;
    if (nameLength > size) nameLength = size;
    const char* name = reinterpret_cast<const char*>(data);
    const char* text = name + nameLength;
    auto textLength = static_cast<std::uint32_t>(size - nameLength);

    TaskContent first;
    if (!first.read(text, textLength)) {
        require(first.rendered().length() == textLength, "a refused block is not kept as rendered");
        return 0;
    }
    require(std::memcmp(first.rendered().c_str(), text, textLength) == 0, "rendered differs from the input");
    require(first.isEnabled() || first.body().find("*/") == first.body().length(),
            "a disabled body holds the comment end");
    first.type = type;
    first.version = version;
    first.id = id;
    require(first.setName(smart_string::fromText(name, static_cast<std::uint32_t>(nameLength))), "setName failed");
    require(first.name().findFirstOf("\"\r\n") == first.name().length(), "a name holds a header breaker");

    TaskContent second;
    writeAndRead(first, second);
    TaskContent third;
    writeAndRead(second, third);
    return 0;
}
