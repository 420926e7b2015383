// The configuration path of one instance: the host's binary configuration
// into the record and the rule engine, the record back out, and the modes.
#include <cstring>
#include <vector>

#include "common/foundation/trace_log.h"
#include "gunwale_ui/mob/keyboard_hook.h"
#include "gunwale_ui/mob/mob_plugin.h"

namespace MOB {

namespace {

constexpr std::uint16_t kOptionTag = 50;
constexpr std::uint32_t kPartSize = 2028;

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

int Plugin::configure(int algorithm, const unsigned char* data, int length) {
    lock::ScopedLock guard(&mutex_);
    if (log_->tracing()) {
        log_->line("configure alg:%X len:%d start", static_cast<unsigned>(algorithm), length);
    }
    if (streamDump_ != nullptr && streamDump_->isOpen()) streamDump_->setFormatId(static_cast<std::uint32_t>(algorithm));
    if (algorithm != 0 && (static_cast<std::uint32_t>(algorithm) >> 16) == 0x000B) return 0;
    if (data == nullptr || length < 4) return -1;

    // The whole configuration is checked on a record of its own, so that a
    // refused one leaves the record, its script and the options as they were.
    auto candidate = std::make_unique<ConfigDataBase>();
    if (!candidate->setSplitConfiguration(data, static_cast<std::uint32_t>(length)) || !candidate->loadIfNeeded()) {
        if (log_->wants(0x02, 0x100)) log_->line("configure: the configuration cannot be read");
        return -1;
    }
    const std::uint8_t* rules = candidate->partDataConst(1);
    if (rules == nullptr || !chain_.configure(rules, static_cast<std::int32_t>(kPartSize))) {
        if (log_->wants(0x01, 0xFFF00)) {
            log_->line("configure: RuleEngine Error: %.*s", static_cast<int>(kPartSize), chain_.lastError());
        }
        // The engine goes back to the rules of the record.
        if (record_->hasConfiguration() && record_->partDataConst(1) != nullptr) {
            (void)chain_.configure(record_->partDataConst(1), static_cast<std::int32_t>(kPartSize));
        }
        return -1;
    }
    record_ = std::move(candidate);
    mergeFlags_ = 0xFFFFFFFFu;
    applyConfigurationOptions(*record_);
    // The editor's objects follow the new record.
    (void)editor_.applyConfiguration();
    effects_.clear();
    resetRuleEngine();
    canvas_.invalidateAll();
    onConfigChanged();
    // The set-up model follows the configuration and refreshes its pages.
    setup_->configurationTaken(static_cast<std::uint32_t>(algorithm), data, length);
    (void)verifyScene();
    if (log_->tracing()) log_->line("configure end");
    return 0;
}

int Plugin::getCurrentConfiguration(unsigned char* out, int size, int* written) {
    if (out == nullptr || size < 1) return 0;
    lock::ScopedLock guard(&mutex_);
    if (log_->wants(0x08, 0x8000)) log_->line("getCurrentConfiguration start");
    const std::uint32_t used = record_->getConfiguration(out, static_cast<std::uint32_t>(size));
    if (used == 0) {
        if (written != nullptr) *written = static_cast<int>(record_->configurationSize());
        return -1;
    }
    if (written != nullptr) *written = static_cast<int>(used);
    if (log_->wants(0x08, 0x80000000u)) {
        log_->line("getCurrentConfiguration alg:%X len:%u end", record_->version, used);
    }
    return static_cast<int>(record_->version);
}

void Plugin::setDisplay(HWND window, Gdiplus::Image* image, const Gdiplus::Rect* area) {
    lock::ScopedLock guard(&mutex_);
    if (log_->wants(0x08, 0x8000)) {
        log_->line("setDisplay %p %p %p start", static_cast<void*>(window), static_cast<void*>(image),
                   static_cast<const void*>(area));
    }
    if (proxy_ == nullptr) setTickWindow(window);
    canvas_.attach(window, image, area);
    // Configuration mode asked for before there was a window: the set-up
    // window comes now.
    if (pendingSetup_ && !setup_->settingsOpen() && canvas_.window() != nullptr) {
        if (setup_->model().parentWindow == nullptr) setup_->showSettings();
        pendingSetup_ = false;
    }
    if (log_->wants(0x08, 0x8000)) log_->line("setDisplay end");
}

namespace {

// Versions whose scripts hold task geometry: the editor mode gains 0x100.
bool taskVersion(std::uint32_t version) {
    return ((version >> 8) & 0xFF) == 0x0F || (version & 0xFF000000u) == 0x80000000u;
}

}  // namespace

void Plugin::setMode(int mode, unsigned flags) {
    lock::ScopedLock guard(&mutex_);
    if (log_->tracing()) log_->line("setMode %X %X start", static_cast<unsigned>(mode), flags);
    if (mode == 3) return;
    MainMenuMOB& model = setup_->model();
    // Without an open set-up the editor bits do not count.
    unsigned working = model.tabState == 2 ? flags : flags & 0xFF;
    const unsigned editorBits = working & 0xFF00;
    if (editorBits != 0xFF00) {
        MOB::removeKeyboardHook();
        model.closeSettings();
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
    viewOriginalData_ = (working & 0x04) == 0;
    effects_.setEnabled((working & 0x04) != 0);
    if (editorBits == 0xFF00) {
        MOB::installKeyboardHook();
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
            model.closeSettings();
        }
        if (taskVersion(record_->version)) working |= 0x100;
    } else if (editorBits == 0xE700) {
        working = (working & ~0xFD00u) | 0x0200u;
        if (taskVersion(record_->version)) working |= 0x100;
    }
    canvas_.setPlane(0, (working & 0xFF) != 0 ? &display_ : nullptr);
    const bool editing = (working & 0xFF00) != 0;
    const bool wasEditing = canvas_.plane(1) == &editor_;
    canvas_.setPlane(1, editing ? &editor_ : nullptr);
    if (editing && !wasEditing) (void)editor_.applyConfiguration();
    KivPluginBase::setMode(mode, working);
    if (log_->tracing()) log_->line("setMode end");
}

void Plugin::EditorLink::updateLocalConfiguration() {
    // The edited script model goes into the record's parts, which
    // getCurrentConfiguration hands out; an edited script is one to store.
    plugin_.record_->setTagPresent(KIVConfigTagId::Script, true);
    if (!plugin_.record_->store()) (void)traceLogLine("Warning: the edited configuration could not be stored\n");
    (void)plugin_.verifyScene();
}

}  // namespace MOB
