// gunwale search: the forensic search over the metadata packets of a
// recording, configured from one option, and each result as it is reported.
#include "search.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "input_file.h"
#include "out_of_memory.h"
#include "common/capture/capture_file.h"
#include "common/foundation/time64.h"
#include "common/share/rule_engine/forensic/forensic_search.h"
#include "platform/win32/win32.h"

namespace {

// Prints the whole usage after the message and gives exit status 2; failures of the search itself
// go through fail() and give 1.
int badArguments(const char* message) {
    std::fprintf(stderr, "gunwale search: %s\n", message);
    searchUsage(stderr);
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "gunwale search: %s\n", message.c_str());
    return 1;
}

// Printable ASCII as it is, quote and backslash escaped, other bytes as \xNN.
std::string quoted(const std::string& bytes) {
    // For example, the bytes a"b followed by 0x0A come out as "a\"b\x0A", so a result stays on one
    // line whatever the text holds.
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            // The byte is unsigned, so the result is four characters and a NUL, which fits the
            // buffer of 8.
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// The name's units up to its NUL as UTF-8; an unpaired surrogate becomes
// U+FFFD.
std::string utf8(const std::uint16_t* units, std::uint32_t count) {
    // The count bounds the scan, so a name that fills its field without a NUL is taken whole and
    // nothing past the field is read.
    std::uint32_t n = 0;
    while (n < count && units[n] != 0) ++n;
    return plat::utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(units), n));
}

// Names are printed as UTF-8 with the quoting of texts for ASCII.
std::string quotedName(const std::string& text) {
    // Unlike quoted(), bytes from 0x80 up pass unchanged, since they belong to UTF-8 sequences;
    // only control characters and 0x7F become \xNN.
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Joins the record's seconds and milliseconds into one Time64 and prints it with a trailing space,
// so each result line can follow on directly.
void printTime(std::uint32_t seconds, std::uint16_t milliseconds) {
    char clock[40];
    const Time64 at = Time64{seconds} * kTicksPerSecond + Time64{milliseconds} * kTicksPerMillisecond;
    formatTime64With(at, clock, sizeof clock, "%04d-%02d-%02d %02d:%02d:%02d.%03d");
    std::printf("%s ", clock);
}

// Receives the results while search() feeds packets and prints one line for each it lets through.
// Status and progress calls are ignored, because search() reads the status itself and draws its
// own bar.
class Printer final : public C_ForensicSearchCbIfc {
public:
    explicit Printer(std::string alarmFilter) : alarmFilter_(std::move(alarmFilter)) {}

    void onObjectAlarm(const C_FSObjectAlarmRecord& r) override {
        printTime(r.seconds, r.milliseconds);
        std::printf("object %u box %u,%u,%u,%u\n", r.objectId, unsigned{r.left}, unsigned{r.top}, unsigned{r.right},
                    unsigned{r.bottom});
    }
    void onTextEvent(const C_FSTextEventRecord& r) override {
        // The stored length is capped at the record's text field, so a larger value cannot make
        // the copy run past it.
        const std::uint32_t length = r.length <= C_FSTextEventRecord::maxText ? r.length : C_FSTextEventRecord::maxText;
        // Trailing zero bytes are taken off below, or they would print as \x00; zero bytes inside
        // the text stay and are shown that way.
        std::string text(r.text, length);
        while (!text.empty() && text.back() == '\0') text.pop_back();
        printTime(r.seconds, r.milliseconds);
        std::printf("text %s\n", quoted(text).c_str());
    }
    void onAlarmTextEvent(const C_FSAlarmTextRecord& r, Time64) override {
        const std::string name = utf8(r.name, C_FSAlarmTextRecord::nameUnits);
        // The filter is a plain, case-sensitive byte search in the UTF-8 name. An empty filter
        // lets every name through.
        if (!alarmFilter_.empty() && name.find(alarmFilter_) == std::string::npos) return;
        static const char* const kKinds[] = {"complete", "single", "begin", "end"};
        printTime(r.seconds, r.milliseconds);
        // Kinds index the table of four names; 4 and above print as unknown instead of reading
        // past it.
        std::printf("alarm-text %s %s\n", r.kind < 4 ? kKinds[r.kind] : "unknown", quotedName(name).c_str());
    }
    void onStatus(const C_FSStatusRecord&) override {}
    void onProgress(std::uint32_t) override {}

private:
    std::string alarmFilter_;
};

// X1,Y1,X2,Y2, each 0..65535.
[[nodiscard]] bool parseBox(const char* text, std::uint16_t (&v)[4]) {
    // Takes exactly four decimal numbers with single commas and nothing after them:
    // "0,0,65535,65535" passes, "1,2,3" fails at the missing third comma. On failure v may be
    // partly filled.
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        // Asking for a digit first keeps out the blanks and signs that strtoul would accept; "-1"
        // would otherwise wrap to a huge value.
        if (*p < '0' || *p > '9') return false;
        errno = 0;
        char* end = nullptr;
        const unsigned long n = std::strtoul(p, &end, 10);
        if (errno != 0 || n > 0xFFFF) return false;
        v[i] = static_cast<std::uint16_t>(n);
        p = end;
        if (i < 3) {
            if (*p != ',') return false;
            ++p;
        }
    }
    return *p == '\0';
}

// Gives eight bytes, each coordinate with its high byte first: 258 becomes 01 02.
std::vector<std::uint8_t> boxBytes(const std::uint16_t (&v)[4]) {
    std::vector<std::uint8_t> out;
    for (std::uint16_t x : v) {
        out.push_back(static_cast<std::uint8_t>(x >> 8));
        out.push_back(static_cast<std::uint8_t>(x));
    }
    return out;
}

// A bar on standard error while the recording is read, when that is a
// terminal: the share of the file's bytes consumed, estimated from the
// packets' sizes and their framing.
class Progress {
public:
    // Shown only when descriptor 2 is a terminal and the file has a known size above 0. The size
    // check also keeps the division in advance() from dividing by zero.
    Progress(const char* path) : shown_(isatty(2) != 0) {
        struct stat info {};
        if (shown_ && stat(path, &info) == 0 && info.st_size > 0) {
            total_ = static_cast<std::uint64_t>(info.st_size);
        } else {
            shown_ = false;
        }
    }
    void advance(std::size_t packetBytes) {
        if (!shown_) return;
        // Record header, Ethernet, IPv4 and UDP headers.
        read_ += packetBytes + 58;
        // The estimate may overshoot the file size, so it is held at 100. With 1000 bytes in total
        // and 500 read it gives 50, which fills 20 of the 40 places.
        const int percent = read_ >= total_ ? 100 : static_cast<int>(read_ * 100 / total_);
        // Redraws only when the whole percentage changes, not for every packet.
        if (percent == percent_) return;
        percent_ = percent;
        const int filled = percent * kWidth / 100;
        // The carriage return overwrites the old bar. The first precision cuts kBar to the filled
        // part, and the empty string padded to the rest keeps the closing bracket in place.
        std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, kBar, kWidth - filled, "", percent);
        std::fflush(stderr);
    }
    void done() {
        // A percentage of -1 means that no bar was ever drawn, so there is nothing to wipe.
        if (!shown_ || percent_ < 0) return;
        // The bar takes 47 columns, bracket to percent sign; 48 blanks cover it, and the last
        // return puts the cursor back at the start.
        std::fprintf(stderr, "\r%*s\r", kWidth + 8, "");
        std::fflush(stderr);
    }

private:
    static constexpr int kWidth = 40;
    static constexpr const char* kBar = "########################################";
    bool shown_;
    std::uint64_t total_ = 0;
    std::uint64_t read_ = 0;
    int percent_ = -1;
};

// Owns the search made by createForensicSearch() and destroys it on every way out of search().
// Copying is deleted because two owners would destroy it twice. Test it with operator bool before
// using the arrow.
class Module {
public:
    explicit Module(C_ForensicSearchCbIfc* callback) : module_(createForensicSearch(callback)) {}
    ~Module() { destroyForensicSearch(module_); }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    C_ForensicSearchIfc* operator->() const { return module_; }
    explicit operator bool() const { return module_ != nullptr; }

private:
    C_ForensicSearchIfc* module_;
};

// Opens the recording, configures the module, feeds it every packet and then reports status and
// statistics. Results come out through Printer during the feeding, so a run that fails later may
// already have printed some.
int search(const char* recording, std::uint32_t mode, const std::vector<std::uint8_t>& data,
           const std::string& alarmFilter) {
    const MemoryWatch memory;
    capture::CaptureReader reader;
    if (!reader.open(recording, {})) return fail(reader.error());
    // Declared before the module, so it is destroyed after it and the callback pointer stays valid
    // for the module's whole life.
    Printer printer(alarmFilter);
    Module module(&printer);
    if (!module) return fail(memory.reason("the forensic search cannot be created"));
    const std::uint32_t layers =
        module->configure(data.empty() ? nullptr : data.data(), static_cast<std::uint32_t>(data.size()), mode);
    // Zero layers means the configuration was refused; the module's status text then supplies the
    // reason.
    if (layers == 0) return fail(memory.reason(module->getStatus().text));

    module->beginSearch();
    Progress progress(recording);
    capture::RtpPacket packet;
    while (reader.next(packet)) {
        // Every packet with its own layer: the search tells them apart.
        module->processPacket(packet.bytes.data(), static_cast<std::uint32_t>(packet.bytes.size()), -1);
        // Flushes the results of this packet before the bar is redrawn on standard error, which
        // keeps the two streams in order on a terminal.
        std::fflush(stdout);
        progress.advance(packet.bytes.size());
    }
    progress.done();
    // next() also ends the loop on a read error, so the error text decides whether the file was
    // read to its end. After an error the search is not ended and no status is printed.
    if (!reader.error().empty()) return fail(std::string(recording) + ": " + reader.error());
    module->endSearch();
    const C_FSStatusRecord& status = module->getStatus();
    std::printf("status %u %s\n", unsigned{status.code}, status.text);
    std::vector<char> statistics(16384);
    if (module->statistics(statistics.data(), statistics.size()) > 0) std::fputs(statistics.data(), stdout);
    // A search that ended with any status but "no error" failed, also one
    // that reported results before it lost data.
    if (status.code != C_ForensicSearch::STATUS_OK) {
        return fail(std::string(recording) + ": " + memory.reason(status.text));
    }
    return 0;
}

}  // namespace

void searchUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale search (--config FILE | --script FILE | --field X1,Y1,X2,Y2 |\n"
                 "                       --line X1,Y1,X2,Y2 | --text TEXT | --alarm-text TEXT) RECORDING\n"
                 "  Runs the forensic search over the metadata packets of a recording in the\n"
                 "  stored form (pcap or pcapng) and prints each result as it is reported,\n"
                 "  beginning with its UTC time:\n"
                 "    object ID box X1,Y1,X2,Y2   an object alarm or event state (box in\n"
                 "                                0..255 of the frame, object 0 for a state)\n"
                 "    text \"...\"                  a recorded text holding the search text\n"
                 "    alarm-text KIND \"NAME\"      a recorded alarm: complete, single, begin\n"
                 "                                or end\n"
                 "  then the final status and the statistics. Exactly one of:\n"
                 "  --config FILE        the rules of a binary analytics configuration\n"
                 "  --script FILE        the rules of a task script\n"
                 "  --field X1,Y1,X2,Y2  objects inside the rectangle\n"
                 "  --line X1,Y1,X2,Y2   objects crossing the line\n"
                 "                       (coordinates 0..65535 across the frame)\n"
                 "  --text TEXT          recorded texts that hold TEXT\n"
                 "  --alarm-text TEXT    recorded alarm events whose name holds TEXT (all\n"
                 "                       with an empty TEXT)\n"
                 "  Exit status 1 when the search ends with any status but 0 (a recording\n"
                 "  that cannot be read, holds no metadata or none the rules can use, a\n"
                 "  configuration the search refuses, stored data the search dropped); 2\n"
                 "  for bad arguments.\n");
}

// Expects argv without the program and command names, as the loop starts at 0. It collects one
// option with its value and one recording in either order, turns the value into the bytes and mode
// of a request, and hands these to search().
int runSearch(int argc, char** argv) {
    const char* option = nullptr;
    const char* value = nullptr;
    const char* recording = nullptr;
    static const char* const kOptions[] = {"--config", "--script", "--field", "--line", "--text", "--alarm-text"};
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            searchUsage(stdout);
            return 0;
        }
        bool known = false;
        for (const char* o : kOptions) known = known || std::strcmp(arg, o) == 0;
        if (known) {
            if (option != nullptr) return badArguments("expected exactly one search option");
            if (i + 1 >= argc) return badArguments("the option takes a value");
            option = arg;
            // Stepping over the value here keeps it from being read as an option, so "--text
            // --help" searches for the text --help.
            value = argv[++i];
            continue;
        }
        // A lone "-" is not taken for an option and goes on as the recording's name.
        if (arg[0] == '-' && arg[1] != '\0') return badArguments("unknown option");
        if (recording != nullptr) return badArguments("expected one RECORDING");
        recording = arg;
    }
    if (option == nullptr) return badArguments("expected a search option");
    if (recording == nullptr) return badArguments("expected RECORDING");

    std::vector<std::uint8_t> data;
    std::string alarmFilter;
    std::uint32_t mode = 0;
    if (std::strcmp(option, "--config") == 0 || std::strcmp(option, "--script") == 0) {
        // The character after the two dashes tells the options apart: c for --config, s for
        // --script. A new option in this branch must not share that letter.
        mode = option[2] == 'c' ? C_ForensicSearch::MODE_CONFIGURATION : C_ForensicSearch::MODE_SCRIPT;
        std::string error;
        if (mode == C_ForensicSearch::MODE_SCRIPT) {
            std::string text;
            if (!readScriptFile(value, text, error)) return fail(std::string(value) + ": " + error);
            data.assign(text.begin(), text.end());
        } else if (!readWholeFile(value, data, error)) {
            return fail(std::string(value) + ": " + error);
        }
        // Also keeps search() from passing configure() a null pointer in these modes.
        if (data.empty()) return fail(std::string(value) + ": empty file");
    } else if (std::strcmp(option, "--field") == 0 || std::strcmp(option, "--line") == 0) {
        std::uint16_t box[4];
        if (!parseBox(value, box)) return badArguments("expected X1,Y1,X2,Y2 with values 0..65535");
        // Again the first letter decides, f for --field and otherwise the line; both carry the
        // same eight bytes.
        mode = option[2] == 'f' ? C_ForensicSearch::MODE_FIELD : C_ForensicSearch::MODE_LINE;
        data = boxBytes(box);
    } else if (std::strcmp(option, "--text") == 0) {
        if (value[0] == '\0') return badArguments("--text takes a non-empty TEXT");
        mode = C_ForensicSearch::MODE_TEXT;
        data.assign(value, value + std::strlen(value));
    } else {
        // Begins and ends reported; the request's text is kept by the search,
        // the names are matched here.
        mode = C_ForensicSearch::MODE_ALARM_TEXT;
        const std::size_t length = std::strlen(value);
        // Two leading bytes, the first set to 1 and the second 0, come before the text: "AB" gives
        // 01 00 41 42. An empty text leaves just those two.
        data.assign(2 + length, 0);
        data[0] = 1;
        if (length > 0) std::memcpy(data.data() + 2, value, length);
        alarmFilter = value;
    }
    return search(recording, mode, data, alarmFilter);
}
