/*
 * Opens an instance's log file and writes to it as a flag word and a folder ask, both read from
 * the registry or handed in. The constructor settles only flags and names; open() creates the
 * stream, and writeFirstLine() has to come after it, since nothing is written while stream_ is
 * null. Formatted text passes through LineText's fixed buffer. The time given at construction goes
 * into both the log's name and the stream dump's name, so the two files can be matched.
 */
#include "gunwale_ui/mob/plugin_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/foundation/file_version.h"
#include "common/foundation/registry_settings.h"

namespace MOB {

namespace {

std::string registryFolder() {
    char buffer[1024];
    return readRegistryLogPath(buffer, sizeof buffer);
}

}  // namespace

PluginLog::PluginLog(bool searchInstance, const std::tm& localTime)
    : PluginLog(readRegistryLogLevel(), registryFolder(), searchInstance, localTime) {}

PluginLog::PluginLog(std::uint32_t flags, const std::string& folder, bool searchInstance, const std::tm& localTime)
    : flags_(flags), folder_(folder), time_(localTime) {
    // Without a folder the low byte goes to zero, so 0x8008 becomes 0x8000: open() then does
    // nothing and the writers stay silent. The higher bits are kept.
    if (folder_.empty()) {
        flags_ &= ~logbits::kLevel;
        return;
    }
    name(searchInstance);
}

void PluginLog::name(bool searchInstance) {
    prefix_ = searchInstance ? "search-" : "";
    char text[1100];
    // std::tm counts years from 1900 and months from 0, so tm_year 124 with tm_mon 0 gives
    // 2024-01.
    std::snprintf(text, sizeof text, "%s/gunwale_ui-%s%04d-%02d-%02d-%02d-%02d-%02d.log", folder_.c_str(),
                  prefix_.c_str(), time_.tm_year + 1900, time_.tm_mon + 1, time_.tm_mday, time_.tm_hour,
                  time_.tm_min, time_.tm_sec);
    // The name is kept to at most 1024 characters.
    fileName_.assign(text, std::min<std::size_t>(std::strlen(text), 1024));
}

void PluginLog::open() {
    if ((flags_ & logbits::kLevel) == 0 || (flags_ & logbits::kOpenFile) == 0) return;
    // Appending; other programs may read and write the file meanwhile.
    stream_ = std::make_unique<std::ofstream>(fileName_, std::ios::out | std::ios::app);
}

void PluginLog::writeFirstLine(const smart_string& installFolder) {
    // The two masks differ: 0x100008 opens the file but writes no first line, since 0x100000 lies
    // outside kFirstLine.
    if ((flags_ & logbits::kLevel) == 0 || (flags_ & logbits::kFirstLine) == 0 || !isOpen()) return;
    const smart_string version =
        getFileVersionString(installFolder, smart_string::borrow("gunwale_ui.dll"));
    *stream_ << "plugin path: " << installFolder.c_str() << "/gunwale_ui.dll, version: " << version.c_str()
             << std::endl;
}

namespace {

const char* lastComponent(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// A log line's text, cut at 1023 characters.
struct LineText {
    LineText(const char* format, va_list arguments) { std::vsnprintf(text, sizeof text, format, arguments); }
    char text[1024];
};

}  // namespace

void PluginLog::trace(const char* sourceFile, int line, const char* name, bool start) {
    if (!tracing()) return;
    *stream_ << lastComponent(sourceFile) << ':' << line << ' ' << name << (start ? " start" : " end") << std::endl;
}

void PluginLog::traceLine(const char* sourceFile, int line, const char* format, ...) {
    // Tests only that the log is open; the flags are the caller's to check.
    if (!isOpen()) return;
    va_list arguments;
    va_start(arguments, format);
    const LineText text(format, arguments);
    va_end(arguments);
    *stream_ << lastComponent(sourceFile) << ':' << line << ' ' << text.text << std::endl;
}

// Ends in a plain newline, while the trace writers flush each line with std::endl.
void PluginLog::line(const char* format, ...) {
    if (!isOpen()) return;
    va_list arguments;
    va_start(arguments, format);
    const LineText text(format, arguments);
    va_end(arguments);
    *stream_ << text.text << '\n';
}

bool PluginLog::wantsStreamDump() const {
    return (flags_ & logbits::kStreamDump) == logbits::kStreamDump && isOpen();
}

std::string PluginLog::streamDumpName() const {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02dT%02d%02d%02d", time_.tm_year + 1900, time_.tm_mon + 1,
                  time_.tm_mday, time_.tm_hour, time_.tm_min, time_.tm_sec);
    return folder_ + "/vcd-mob-" + prefix_ + stamp + ".log";
}

std::uint8_t PluginLog::sceneLevel() const {
    // 0x80008 gives level 8, while 0x08 alone gives 0.
    return (flags_ & logbits::kSceneLevel) != 0 ? static_cast<std::uint8_t>(flags_ & logbits::kLevel) : 0;
}

}  // namespace MOB
