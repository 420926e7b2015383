// The configuration path of one instance: the host's binary configuration
// into the record and the rule engine, the record back out, and the modes.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/foundation/show_message_box.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/config/versions/config_graph_wrapper.h"
#include "common/share/vcd/config/config_encoder.h"
#include "common/share/vcd/config/config_merger.h"
#include "common/ui/translation/translation_catalogue.h"
#include "gunwale_ui/mob/keyboard_hook.h"
#include "platform/win32/win32.h"
#include "gunwale_ui/mob/mob_plugin.h"

namespace MOB {

namespace {

constexpr std::uint16_t kOptionTag = 50;
constexpr std::uint16_t kScriptTag = 17;
constexpr std::uint16_t kViewAnglesOption = 87;
constexpr std::uint32_t kPartSize = 2028;
// A rule part that has only its family in its version word.
constexpr std::uint32_t kBarePart2Version = 0x08000000;
// The older family's configuration is encoded into this much.
constexpr int kOlderEncodeSize = 8112;
// Effect records of the host are read from at most this many bytes.
constexpr int kConfigTagBytes = 128;
constexpr std::uint16_t kScriptLanguageLevel = 16;
// The task a configuration without rules runs.
constexpr const char* kDefaultTask =
    "//@Task T:1 V:0 I:1 \"%s\" {\n//[1.b=1;]\nexternal ObjectState #1 := true;\nexternal Event #1 := Appeared;\n//@}";

std::uint16_t read16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

}  // namespace

int Plugin::configurationLength(const std::uint8_t* buffer, int capacity) {
    if (buffer == nullptr || capacity < 4) return -1;
    if (buffer[0] == 0 && buffer[1] == 0 && buffer[2] == 0 && buffer[3] == 0) return 4;
    const std::uint64_t end = static_cast<std::uint64_t>(capacity);
    std::uint64_t at = 4;
    while (at + 4 <= end) {
        const std::uint16_t id = read16(buffer + at);
        std::uint64_t length = read16(buffer + at + 2);
        std::uint64_t header = 4;
        if ((length & 0x8000) != 0) {
            if (at + 6 > end) break;
            length = (length & 0x7FFF) << 16 | read16(buffer + at + 4);
            header = 6;
        }
        if (id == 0 && length == 0) return static_cast<int>(at + 4);
        if (at + header + length > end) {
            traceLogLine("Length exceeds buffer size%u\n", static_cast<unsigned>(capacity));
            return -1;
        }
        at += header + length;
    }
    return static_cast<int>(at);
}

bool Plugin::configureChainFromRecord() {
    const std::uint8_t* rules = record_->partDataConst(1);
    const int used = configurationLength(rules, static_cast<int>(kPartSize));
    return chain_.configure(rules, used < 4 ? 4 : used);
}

void Plugin::applyConfigurationOptions(const ConfigDataBase& record) {
    const std::uint8_t* part = record.partDataConst(2);
    if (part == nullptr) return;
    const int used = configurationLength(part, static_cast<int>(kPartSize));
    if (used <= 4) return;
    std::uint32_t at = 4;
    while (at + 4 <= static_cast<std::uint32_t>(used)) {
        const std::uint16_t id = read16(part + at);
        std::uint32_t length = read16(part + at + 2);
        std::uint32_t header = 4;
        if ((length & 0x8000) != 0) {
            length = (length & 0x7FFF) << 16 | read16(part + at + 4);
            header = 6;
        }
        if (id == 0 && length == 0) break;
        if (id == kOptionTag) {
            // Key and value, each ended by a zero inside the tag.
            const char* key = reinterpret_cast<const char*>(part + at + header);
            const std::size_t keyLength = strnlen(key, length);
            if (keyLength < length) {
                const char* value = key + keyLength + 1;
                const std::size_t valueLength = strnlen(value, length - keyLength - 1);
                if (valueLength < length - keyLength - 1) {
                    if (std::strcmp(key, "language") == 0) {
                        (void)setOption(key, value);
                    } else if (log_->wants(0x02, 0x100)) {
                        log_->line("configuration option %s ignored", key);
                    }
                }
            }
        }
        at += header + length;
    }
}

struct Plugin::RecordCopy {
    C_KIVContainer parts[3];
    C_KIVVContainer* variablePart = nullptr;
    std::uint32_t version = 0;
    std::unique_ptr<ScriptContent> script;
    bool scriptPresent = false;
    std::uint32_t mergeFlags = 0;
    ~RecordCopy() { destroyKIVConfiguration(variablePart); }
};

std::unique_ptr<Plugin::RecordCopy> Plugin::copyRecord() const {
    auto copy = std::make_unique<RecordCopy>();
    copy->parts[0] = record_->raw.part1;
    copy->parts[1] = record_->raw.part2;
    copy->parts[2] = record_->raw.part3;
    if (record_->raw.variablePart != nullptr) copy->variablePart = record_->raw.variablePart->clone();
    copy->version = record_->version;
    copy->script = std::make_unique<ScriptContent>(record_->script);
    copy->scriptPresent = record_->tagPresent(kScriptTag);
    copy->mergeFlags = mergeFlags_;
    return copy;
}

void Plugin::restoreRecord(const RecordCopy& copy, bool withScript) {
    ConfigData& record = *record_;
    record.raw.part1 = copy.parts[0];
    record.raw.part2 = copy.parts[1];
    record.raw.part3 = copy.parts[2];
    record.raw.setVariablePart(copy.variablePart != nullptr ? copy.variablePart->clone() : nullptr);
    record.needsLoad = 0;
    // A refused configuration leaves none of its tags behind.
    if (withScript) record.resetMembers();
    (void)record.load();
    // An empty record keeps the algorithm's version.
    setup_->model().setAlgorithm(copy.version);
    if (withScript) {
        record.script = *copy.script;
        record.setTagPresent(kScriptTag, copy.scriptPresent);
    }
    mergeFlags_ = copy.mergeFlags;
}

bool Plugin::importDefaultTask() {
    // The name stands in quotes: its quotes and backslashes are escaped.
    std::string name;
    for (const char c : plat::utf16ToUtf8(tr("Task_Wizard", u"Detect any object"))) {
        if (c == '"' || c == '\\') name += '\\';
        name += c;
    }
    auto packed = std::make_unique<PackedScript>();
    std::memset(packed.get(), 0, sizeof *packed);
    const int n = std::snprintf(reinterpret_cast<char*>(packed->data), PackedScript::dataSize, kDefaultTask,
                                name.c_str());
    if (n < 0 || static_cast<std::uint32_t>(n) >= PackedScript::dataSize) return false;
    packed->format = 1;
    packed->languageLevel = kScriptLanguageLevel;
    packed->compressed = 0;
    packed->size = static_cast<std::uint16_t>(n);
    return record_->script.importScript(*packed) == 0;
}

void Plugin::dumpConfiguration(const char* kind, const std::uint8_t* data, std::uint32_t length) {
    if (!log_->wants(0x40, 0x2000) || data == nullptr) return;
    const std::string name = log_->fileName() + "-" + kind + "-" + std::to_string(dumpCounter_++) + ".yra";
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    out.close();
    if (out) log_->line("%s written", name.c_str());
}

bool Plugin::setConfigurationError(const char* between, const char* error) {
    // The engine's text is read within its part.
    const std::string text(error != nullptr ? error : "", error != nullptr ? strnlen(error, kPartSize) : 0);
    // The set-up window: the "Settings" window or the host's panel that
    // holds the pages.
    const MainMenuMOB& model = setup_->model();
    if (model.popup == nullptr && model.parentWindow == nullptr) return false;
    std::u16string message(tr("Task_Wizard", u"Script is invalid or too complex."));
    if (!text.empty()) message += plat::utf8ToUtf16(between) + plat::utf8ToUtf16(text) + u"\n";
    const std::size_t n = std::min(message.size(), kMessageSize - 1);
    std::memcpy(messageBuffer_, message.data(), n * sizeof(char16_t));
    messageBuffer_[n] = 0;
    return true;
}

void Plugin::showShipAreaVerified() {
    auto* area = dynamic_cast<GO_SensitivePolygon*>(editor_.findObject(1, objectKind::kShipArea));
    if (area == nullptr) return;
    const bool verified = sceneVerify_.state() == QXSD::SceneVerifyAdapter::only2D;
    if ((area->sensitive != 0) == verified) return;
    area->setColorsByKind(verified);
    area->invalidate();
}

void Plugin::postConfigurationError() {
    if (HWND view = canvas_.window()) PostMessageW(view, WM_COMMAND, kConfigurationError, 0);
}

int Plugin::configure(int algorithm, const unsigned char* data, int length) {
    bool tellView = false;
    int result = -1;
    {
        lock::ScopedLock guard(&mutex_);
        result = configureLocked(static_cast<std::uint32_t>(algorithm), data, length, tellView);
    }
    // Posted once the record is back and the mutex free, so that the view
    // can take it while it shows the message.
    if (tellView) postConfigurationError();
    return result;
}

int Plugin::configureLocked(std::uint32_t algorithm, const unsigned char* data, int length, bool& tellView) {
    if (log_->tracing()) log_->traceLine(__FILE__, __LINE__, "configure alg:%X len:%d start", algorithm, length);
    if (streamDump_ != nullptr && streamDump_->isOpen()) streamDump_->setFormatId(algorithm);
    if (data != nullptr && length > 0) dumpConfiguration("input", data, static_cast<std::uint32_t>(length));
    const std::uint32_t target = algorithm != 0 ? algorithm : record_->version;

    if (configVersion::isRuleEnginePart(target)) {
        // The older family: configured from the task script alone.
        if (algorithm != 0) setup_->model().setAlgorithm(algorithm);
        if (data == nullptr || length < 9) {
            (void)setup_->model().buildTaskScript();
        } else if (!record_->setSplitConfiguration(data, static_cast<std::uint32_t>(length))) {
            if (log_->wants(0x02, 0x100)) log_->line("configure: the configuration cannot be read");
        } else {
            // Taken whole: tags it lacks are gone from the record too.
            record_->resetMembers();
            (void)record_->loadIfNeeded();
        }
        (void)editor_.applyConfiguration();
        std::vector<unsigned char> current(kOlderEncodeSize);
        int written = 0;
        (void)encodeOlderFamily(current.data(), static_cast<int>(current.size()), &written);
        if (!chain_.configure(current.data(), written) && log_->wants(0x01, 0xFFF00)) {
            log_->line("configure: RuleEngine Error: %.*s", static_cast<int>(kPartSize), chain_.lastError());
        }
        if (!searchInstance()) setup_->model().editChanged();
        return 0;
    }

    if (algorithm != 0 && (algorithm >> 16) == 0x000B) {
        setup_->model().setAlgorithm(algorithm);
        return 0;
    }
    if (data == nullptr || length < 4) return -1;

    // Read and converted aside first: a blob that cannot be used leaves the
    // record as it was.
    C_KIVSplitConfig blob;
    if (!blob.load(data, static_cast<std::uint32_t>(length))) {
        if (log_->wants(0x02, 0x100)) log_->line("configure: the configuration cannot be read");
        return -1;
    }
    const bool hasRules = kivConfigPart2Present(blob.part2.buffer);
    if (C_KIVContainer::isAbsent(&blob.part1)) {
        // Rules (or options) alone stand for a main part of the record's
        // version with no tags of its own.
        blob.part1.clear();
        for (int i = 0; i < 4; ++i) blob.part1.buffer[i] = static_cast<std::uint8_t>(target >> (24 - 8 * i));
    }
    const std::uint32_t blobVersion = blob.getVersion();
    if (blobVersion != target) {
        C_KIVConfigChameleon view(&blob);
        if (conversionGraph_ == nullptr || !conversionGraph_->findConversionPath(blobVersion, target) ||
            !conversionGraph_->convert(view)) {
            if (log_->wants(0x02, 0x100)) {
                log_->line("configure: version 0x%08X cannot be converted to 0x%08X", blobVersion, target);
            }
            return -1;
        }
    }

    const std::unique_ptr<RecordCopy> before = copyRecord();
    if (algorithm != 0) setup_->model().setAlgorithm(algorithm);
    if (!hasRules) {
        // The record's own rules stay in a merge.
        mergeFlags_ &= ~KIVConfigMergeGroup2;
        if (log_->wants(0x02, 0x100)) log_->line("no rule engine");
    }
    bool taken = true;
    if (record_->hasConfiguration() && record_->raw.getVersion() == blob.getVersion()) {
        C_KIVConfigChameleon held(&record_->raw);
        const C_KIVConfigChameleon incoming(&blob);
        C_KIVConfigMerger merger;
        taken = merger.merge(held, incoming, mergeFlags_);
        if (taken && record_->raw.part2.getVersion() == kBarePart2Version && blob.part2.getVersion() != 0) {
            std::memcpy(record_->raw.part2.buffer, blob.part2.buffer, 4);
        }
        mergeFlags_ = 0xFFFFFFFFu;
        record_->needsLoad = 1;
    } else {
        record_->raw.part1 = blob.part1;
        record_->raw.part2 = blob.part2;
        record_->raw.part3 = blob.part3;
        record_->raw.setVariablePart(blob.variablePart != nullptr ? blob.variablePart->clone() : nullptr);
        record_->needsLoad = 1;
    }
    if (taken) {
        if (C_KIVCompoundConfig* joined = C_KIVCompoundConfig::create(record_->raw)) {
            dumpConfiguration("inputmod", joined->data, joined->length);
            destroyKIVConfiguration(joined);
        }
        // The members follow the parts alone: a tag the merged or taken parts
        // lack keeps no value of the record's before.
        record_->resetMembers();
        (void)record_->loadIfNeeded();
        // Without rules of its own the record runs the default task, which
        // its rule part then holds.
        if (!hasRules && !record_->tagPresent(kScriptTag) && importDefaultTask()) {
            record_->setTagPresent(kScriptTag, true);
            if (!record_->store() && log_->wants(0x02, 0x100)) log_->line("configure: the default task is not stored");
        }
        const std::uint8_t* rules = record_->partDataConst(1);
        taken = chain_.configure(rules, static_cast<std::int32_t>(kPartSize));
        if (!taken) {
            tellView = setConfigurationError("\nDevice error: ", chain_.lastError());
            if (log_->wants(0x01, 0xFFF00)) {
                log_->line("configure: RuleEngine Error: %.*s", static_cast<int>(kPartSize), chain_.lastError());
            }
        }
    }
    if (!taken) {
        restoreRecord(*before, true);
        // The engine and the editor go back to the record's rules.
        if (record_->hasConfiguration()) {
            (void)chain_.configure(record_->partDataConst(1), static_cast<std::int32_t>(kPartSize));
        }
        (void)editor_.applyConfiguration();
        return -1;
    }

    applyConfigurationOptions(*record_);
    if (record_->getOption(kViewAnglesOption)) {
        ptzPosition position;
        position.pan = record_->viewAngles.pan;
        position.tilt = record_->viewAngles.tilt;
        position.zoom = record_->viewAngles.zoom;
        editor_.setPtzPosition(position);
    }
    (void)display_.setImageSize(static_cast<std::uint16_t>(record_->format.width),
                                static_cast<std::uint16_t>(record_->format.height));
    if ((record_->getOption(77) || record_->getOption(67) || record_->getOption(68)) &&
        record_->sensitiveArea.polygons.count > 0) {
        editor_.writeIdsOfKind(record_->sensitiveArea.polygons, objectKind::kMask);
    }
    canvas_.invalidateAll();
    onConfigChanged();

    effects_.clear();
    resetRuleEngine();
    record_->setOption(kScriptTag, true);
    (void)verifyScene();
    if (log_->tracing()) log_->trace(__FILE__, __LINE__, "configure", false);
    if (!searchInstance()) {
        (void)editor_.applyConfiguration();
        // The set-up model keeps the task names of its own default script.
        setup_->configurationTaken();
    }
    showShipAreaVerified();
    if (log_->tracing()) log_->trace(__FILE__, __LINE__, "aftermenu", false);
    return 0;
}

int Plugin::encodeOlderFamily(unsigned char* out, int size, int* written) {
    C_KIVConfigEncoder encoder(BitWriter(out, static_cast<std::uint32_t>(size)));
    PackedScript packed{};
    record_->script.exportScript(packed, false);
    Script tag;
    const bool ok = encoder.begin(record_->version) && tagFromPackedScript(packed, tag) &&
                    encoder.encodeScript(tag) && encoder.finish();
    const int used = ok ? static_cast<int>(encoder.getWriter().byteLength()) : 0;
    if (written != nullptr) *written = used;
    return used;
}

int Plugin::getCurrentConfiguration(unsigned char* out, int size, int* written) {
    if (out == nullptr || size < 1) return 0;
    lock::ScopedLock guard(&mutex_);
    if (log_->wants(0x08, 0x8000)) log_->traceLine(__FILE__, __LINE__, "getCurrentConfiguration start");
    if (configVersion::isRuleEnginePart(record_->version)) {
        int used = 0;
        if (encodeOlderFamily(out, size, &used) == 0) {
            // What it needs: the version word, the script tag and the end tag.
            std::vector<unsigned char> scratch(kOlderEncodeSize);
            (void)encodeOlderFamily(scratch.data(), static_cast<int>(scratch.size()), &used);
            if (written != nullptr) *written = used;
            return -1;
        }
        if (written != nullptr) *written = used;
        return static_cast<int>(record_->version);
    }
    (void)record_->storeIfNeeded();
    const std::uint32_t used = record_->getConfiguration(out, static_cast<std::uint32_t>(size));
    if (used == 0) {
        if (written != nullptr) *written = static_cast<int>(record_->configurationSize());
        return -1;
    }
    if (written != nullptr) *written = static_cast<int>(used);
    dumpConfiguration("current", out, used);
    if (log_->wants(0x08, 0x80000000u)) {
        log_->traceLine(__FILE__, __LINE__, "getCurrentConfiguration alg:%Xlen:%u end", record_->version, used);
    }
    return static_cast<int>(record_->version);
}

bool Plugin::updateLocalConfiguration(bool notify) {
    bool tellView = false;
    bool ok = false;
    {
        lock::ScopedLock guard(&mutex_);
        trace(__FILE__, __LINE__, "updateLocalConfiguration", true);
        const std::unique_ptr<RecordCopy> before = copyRecord();
        if (!record_->getOption(kScriptTag)) {
            record_->ensureScriptResolution();
            record_->setOption(kScriptTag, true);
        }
        const bool stored = record_->store();
        effects_.clear();
        resetRuleEngine();
        const char* error = "";
        if (stored) {
            ok = configureChainFromRecord();
            error = chain_.lastError();
        }
        if (ok) {
            if (notify) enableRuleEngine(true);
            (void)verifyScene();
            showShipAreaVerified();
            trace(__FILE__, __LINE__, "updateLocalConfiguration", false);
        } else {
            tellView = setConfigurationError("\n", stored ? error : "") && notify;
            if (log_->wants(0x02, 0x100)) {
                log_->line("updateLocalConfiguration: RuleEngine Error: %.*s", static_cast<int>(kPartSize), error);
                log_->line("%s", record_->script.text() != nullptr ? record_->script.text() : "");
            }
            // The edit is undone: the script is the one the parts hold.
            restoreRecord(*before, false);
            // The refused rules left the engine with none: it takes the
            // record's again.
            if (stored) (void)configureChainFromRecord();
        }
    }
    if (tellView) postConfigurationError();
    return ok;
}

void Plugin::setConfigTags(const unsigned char* tags) {
    if (tags == nullptr) return;
    lock::ScopedLock guard(&mutex_);
    if (log_->tracing()) log_->trace(__FILE__, __LINE__, "setConfigTags", true);
    int length = kConfigTagBytes;
    std::unique_ptr<Effect> effect = decodeEffect(tags, &length);
    if (effect == nullptr) return;
    Effect* raw = effect.release();
    if (!effects_.add(raw, -1)) delete raw;
}

void Plugin::signalUpdateConfigTag(const Effect* effect) {
    const bool tracing = configTagCallback_ != nullptr && log_->tracing();
    if (tracing) log_->trace(__FILE__, __LINE__, "signalUpdateConfigTag", true);
    if (effect != nullptr && intercom_.object() != nullptr) (void)intercom_.signal(*effect);
    if (tracing) log_->trace(__FILE__, __LINE__, "signalUpdateConfigTag", false);
}

void Plugin::setDisplay(HWND window, Gdiplus::Image* image, const Gdiplus::Rect* area) {
    lock::ScopedLock guard(&mutex_);
    if (log_->wants(0x08, 0x8000)) {
        log_->traceLine(__FILE__, __LINE__, "setDisplay %p %p %p start", static_cast<void*>(window),
                        static_cast<void*>(image), static_cast<const void*>(area));
    }
    if (proxy_ == nullptr) setTickWindow(window);
    canvas_.attach(window, image, area);
    // Configuration mode asked for before there was a window: the set-up
    // window comes now, and the rule engine takes the record it edits.
    if (pendingSetup_ && !setup_->settingsOpen() && canvas_.window() != nullptr) {
        if (setup_->model().parentWindow == nullptr) setup_->showSettings();
        pendingSetup_ = false;
        (void)updateLocalConfiguration(false);
    }
    if (log_->wants(0x08, 0x8000)) log_->traceLine(__FILE__, __LINE__, "setDisplay end");
}

namespace {

// Versions whose scripts hold task geometry: the editor mode gains 0x100.
bool taskVersion(std::uint32_t version) {
    return ((version >> 8) & 0xFF) == 0x0F || (version & 0xFF000000u) == 0x80000000u;
}

}  // namespace

void Plugin::closeSetupWindow() {
    // A box of a page still open counts as cancelled: the page goes with
    // the window.
    if (setup_->settingsOpen()) resetMessageBoxFlag();
    setup_->model().closeSettings();
}

void Plugin::setMode(int mode, unsigned flags) {
    lock::ScopedLock guard(&mutex_);
    if (log_->tracing()) log_->traceLine(__FILE__, __LINE__, "setMode %X %X start", static_cast<unsigned>(mode), flags);
    if (mode == 3) return;
    MainMenuMOB& model = setup_->model();
    // Without an open set-up the editor bits do not count.
    unsigned working = model.tabState == 2 ? flags : flags & 0xFF;
    const unsigned editorBits = working & 0xFF00;
    if (editorBits != 0xFF00) {
        MOB::removeKeyboardHook(this);
        closeSetupWindow();
        pendingSetup_ = false;
    }
    const unsigned canvasFlags = canvas_.displayFlags() & 0xFF;
    if (canvasFlags != 0 && working != 0 && (modeFlags_ & 0xFF) != canvasFlags) {
        if ((flags & 0xFF) != 0xFF) working = (working & ~0xFFu) | (flags & 0xFF);
    } else if ((working & 0xFF) == 0xFF) {
        const std::uint32_t version = record_->version;
        const bool resolutionFree = configVersion::isResolutionIndependent(version);
        unsigned chosen = 0x15;
        if ((version >> 16) == 0x000A && (version & 0xFF) > 8) {
            chosen = 0xC5;
        } else if (resolutionFree) {
            chosen = 0x55;
        }
        working = (working & ~0xFFu) | chosen;
    }
    editor_.setRawDataView((working & 0x04) == 0);
    effects_.setEnabled((working & 0x04) != 0);
    if (editorBits == 0xFF00) {
        MOB::installKeyboardHook(this);
        working = (working & ~0xE500u) | 0x1A00u;
        if (!setup_->settingsOpen()) {
            if (canvas_.window() == nullptr) {
                pendingSetup_ = true;
                if (log_->wants(0x01, 0x8000)) log_->line("create popup");
            } else {
                if (model.parentWindow == nullptr) setup_->showSettings();
                pendingSetup_ = false;
            }
        } else if (panelMode_) {
            closeSetupWindow();
        }
        if (taskVersion(record_->version)) working |= 0x100;
    } else if (editorBits == 0xE700) {
        working = (working & ~0xFD00u) | 0x0200u;
        if (taskVersion(record_->version)) working |= 0x100;
    }
    canvas_.setPlane(0, (working & 0xFF) != 0 ? &display_ : nullptr);
    const bool editing = (working & 0xFF00) != 0;
    const bool wasEditing = canvas_.plane(1) == &editor_;
    if (!editing) {
        canvas_.setPlane(1, nullptr);
    } else if (model.editorState != 2) {
        canvas_.setPlane(1, &editor_);
        if (!wasEditing) {
            (void)editor_.applyConfiguration();
            showShipAreaVerified();
        }
    }
    KivPluginBase::setMode(mode, working);
    if (log_->tracing()) log_->trace(__FILE__, __LINE__, "setMode", false);
}

}  // namespace MOB
