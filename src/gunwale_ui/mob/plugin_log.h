#pragma once
// The plug-in's log files, chosen by the registry values "KivLogLevel" (the
// flag word) and "KivLogPath" (the folder): the instance's log with its
// first line and its trace lines, and the name of the metadata stream dump.

#include <cstdint>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "common/foundation/smart_string.h"

namespace MOB {

// Flag bits of the log word.
namespace logbits {
// The low byte: zero switches every log off.
constexpr std::uint32_t kLevel = 0xFF;
// Any of these opens the log file.
constexpr std::uint32_t kOpenFile = 0xFFFF00;
// Any of these writes the first line.
constexpr std::uint32_t kFirstLine = 0xFFF00;
// Both bits of each pair are needed.
constexpr std::uint32_t kTrace = 0x8008;
constexpr std::uint32_t kStreamDump = 0x20008;
constexpr std::uint32_t kSceneLevel = 0x80000;
// Either bit makes the overlay's dome indicator static.
constexpr std::uint32_t kStaticIndicator = 0x80010000;
}  // namespace logbits

class PluginLog {
public:
    // The registry's word and folder; the low byte is cleared without a
    // folder. searchInstance: the instance has no repaint callback, its
    // file names carry "search-".
    PluginLog(bool searchInstance, const std::tm& localTime);
    // The same with the values given, for tests.
    PluginLog(std::uint32_t flags, const std::string& folder, bool searchInstance, const std::tm& localTime);
    PluginLog(const PluginLog&) = delete;
    PluginLog& operator=(const PluginLog&) = delete;

    std::uint32_t flags() const { return flags_; }
    const std::string& folder() const { return folder_; }
    // "<folder>/gunwale_ui-<prefix>YYYY-MM-DD-hh-mm-ss.log"; empty without a
    // folder.
    const std::string& fileName() const { return fileName_; }
    // The log stream: null when none is asked for; a stream in a failed
    // state, whose writes go nowhere, when the file could not be opened.
    std::ostream* stream() const { return stream_.get(); }
    bool isOpen() const { return stream_ != nullptr; }

    // Opens the log file when the word asks for one.
    void open();
    // "plugin path: <folder>/gunwale_ui.dll, version: <version>" when asked
    // for and open.
    void writeFirstLine(const smart_string& installFolder);
    // Trace lines are written.
    bool tracing() const { return (flags_ & logbits::kTrace) == logbits::kTrace && isOpen(); }
    // "<file>:<line> <name> start" or "... end", file the last component
    // of sourceFile.
    void trace(const char* sourceFile, int line, const char* name, bool start);
    // "<file>:<line> " and one printf-formatted text, for trace lines whose
    // name carries values or that other flags ask for; cut as line().
    void traceLine(const char* sourceFile, int line, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // The flag word has bits of both groups and the log is open.
    bool wants(std::uint32_t what, std::uint32_t where) const {
        return (flags_ & what) != 0 && (flags_ & where) != 0 && isOpen();
    }
    // One printf-formatted line; cut at 1023 characters.
    void line(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The stream dump is asked for: "<folder>/vcd-mob-<prefix>YYYYMMDDThhmmss.log".
    bool wantsStreamDump() const;
    std::string streamDumpName() const;
    // The level the scene description logs with.
    std::uint8_t sceneLevel() const;

private:
    void name(bool searchInstance);

    std::uint32_t flags_;
    std::string folder_;
    std::string prefix_;
    std::tm time_;
    std::string fileName_;
    std::unique_ptr<std::ofstream> stream_;
};

}  // namespace MOB
