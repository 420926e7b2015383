#include "platform/win32/base/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/win32/base/debug_output_testing.h"
#include "platform/win32/base/text_conversion.h"

namespace plat::win32 {
namespace {

struct SinkState {
    std::mutex mutex;
    DebugOutputSink sink;
};

SinkState& sinkState() {
    static SinkState s;
    return s;
}

void defaultSink(std::string_view text) {
    const char* wanted = std::getenv("GUNWALE_DEBUG_OUTPUT");
    if (wanted == nullptr || std::strcmp(wanted, "1") != 0) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
}

void emit(std::string_view text) {
    DebugOutputSink sink = debugOutputSink();
    if (sink) {
        sink(text);
    } else {
        defaultSink(text);
    }
}

}  // namespace

void setDebugOutputSink(DebugOutputSink sink) {
    SinkState& s = sinkState();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.sink = std::move(sink);
}

DebugOutputSink debugOutputSink() {
    SinkState& s = sinkState();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.sink;
}

namespace testing {
DebugCapture::DebugCapture() : previous_(debugOutputSink()) {
    setDebugOutputSink([this](std::string_view text) {
        std::lock_guard<std::mutex> guard(mutex_);
        texts_.emplace_back(text);
    });
}

DebugCapture::~DebugCapture() { setDebugOutputSink(std::move(previous_)); }

std::vector<std::string> DebugCapture::texts() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return texts_;
}

std::string DebugCapture::joined() const {
    std::lock_guard<std::mutex> guard(mutex_);
    std::string all;
    for (const std::string& t : texts_) all += t;
    return all;
}
}  // namespace testing

}  // namespace plat::win32

void OutputDebugStringA(LPCSTR text) {
    if (text == nullptr) return;
    plat::win32::emit(text);
}

void OutputDebugStringW(LPCWSTR text) {
    if (text == nullptr) return;
    std::u16string_view units(text);
    plat::win32::emit(plat::utf16ToUtf8(units));
}
