// The host's text options of the man-overboard plug-in.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/share/rule_engine/forensic/forensic_search.h"
#include "common/share/vcd/config/versions/config_graph_wrapper.h"
#include "common/share/vcd/metadata/layer_tag_records.h"
#include "common/ui/text_fit/text_fit.h"
#include "common/ui/translation/translation_catalogue.h"
#include "gunwale_ui/mob/mob_plugin.h"

namespace MOB {

namespace {

// The set-up window's size in the host's property panel.
constexpr int kPanelWidth = 315;
constexpr int kPanelHeight = 680;
// Seconds searched before and after a hit.
constexpr int kSearchPre = 20;
constexpr int kSearchPost = 20;
// Longest "popupPosition" value read.
constexpr std::size_t kPositionTextMax = 1023;
// The internal answer buffer of a getOption without output is never smaller.
constexpr int kInternalAnswerMin = 13;

// A plain language code: letters, digits, '_' and '-', at most 16.
bool plainLanguageCode(const std::string& code) {
    if (code.empty() || code.size() > 16) return false;
    for (const char c : code) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        // Dots and slashes fail this test, so text such as "../en" is refused at its first
        // character and cannot lead out of the catalogue folder.
        if (!letter && !(c >= '0' && c <= '9') && c != '_' && c != '-') return false;
    }
    return true;
}

bool is(const char* key, const char* name) { return std::strcmp(key, name) == 0; }
// The match is exact: "True", "1" and a null value all count as false.
bool isTrue(const char* value) { return value != nullptr && std::strcmp(value, "true") == 0; }

std::string taskWizardText(const char16_t* source) { return plat::utf16ToUtf8(tr("Task_Wizard", source)); }

// The result holds at least one part, and empty parts are kept: "" gives one empty part, "a||b"
// gives three.
std::vector<std::string> splitBars(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t bar = text.find('|', from);
        parts.push_back(text.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos) return parts;
        from = bar + 1;
    }
}

// The reverse of splitBars. Bars inside a part are not escaped, so such a part would come back as
// two.
std::string joinBars(const std::vector<std::string>& parts) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) joined += '|';
        joined += parts[i];
    }
    return joined;
}

// The versions the conversion graph converts into the version, the version
// itself when there are none.
std::string convertibleVersions(std::uint32_t version) {
    std::unique_ptr<C_KIVConversionGraph_Wrapper> graph(createKIVConversionGraph_Wrapper());
    std::vector<std::string> versions;
    if (graph != nullptr && graph->findConversionPathTo(version)) {
        std::vector<std::uint32_t> found(graph->getVersionCount());
        // The list is first sized for the graph's full version count, then cut to the number
        // getVersions reports as filled in, so no zero entries get into the answer.
        found.resize(graph->getVersions(found.data(), static_cast<std::uint32_t>(found.size())));
        for (const std::uint32_t v : found) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%08x", v);
            versions.emplace_back(text);
        }
    }
    // Reached without a graph, without a path or with an empty list: the version can then still be
    // named as its own source.
    if (versions.empty()) {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08x", version);
        return text;
    }
    return joinBars(versions);
}

// The element written as text: no declaration, no indentation.
std::string xmlText(const pugi::xml_document& doc, unsigned flags = 0) {
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration | flags);
    return out.str();
}

// A whole number of the text, decimal; false when it does not start with
// one. Out-of-range values are clamped to int.
bool decimal(const char* text, long& value) {
    if (text == nullptr) return false;
    char* end = nullptr;
    // Trailing text is accepted: "12px" gives 12. Text without a number leaves value at 0, which
    // "tabid" and "searchlayer" rely on when they ignore the result. A null text leaves value
    // untouched.
    value = std::strtol(text, &end, 10);
    return end != text;
}

// A window handle written in decimal; null when the text is none.
HWND windowHandle(const char* text) {
    char* end = nullptr;
    const unsigned long long number = std::strtoull(text, &end, 10);
    // Stricter than decimal(): the whole text must be the number, and it must fit a pointer of
    // this build. The text itself must not be null; the caller checks that first.
    if (end == text || *end != '\0' || number > UINTPTR_MAX) return nullptr;
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(number));
}

std::string hex8(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

// Seconds and milliseconds of a stream time.
std::string secondsText(Time64 time) {
    // The mask drops the bits that do not belong to the stream time. The rest counts 90 kHz ticks,
    // 90 to the millisecond: 135045 ticks give 135045 / 90000 = 1 and (135045 / 90) % 1000 = 500,
    // so "1.500".
    const Time64 ticks = time & KivPluginBase::kStreamTimeMask;
    char text[40];
    std::snprintf(text, sizeof text, "%d.%03d", static_cast<int>(ticks / 90000), static_cast<int>((ticks / 90) % 1000));
    return text;
}

}  // namespace

int Plugin::setOption(const char* key, const char* value) {
    if (key == nullptr) return -1;
    if (log_ != nullptr && log_->tracing()) {
        const std::string name = std::string("setOption ") + key + " " + (value != nullptr ? value : "");
        log_->trace(__FILE__, __LINE__, name.c_str(), true);
    }
    // A key the panel base accepts ends here, so a branch below for the same key runs only when
    // the base returns something other than 0.
    if (KivPluginPanelBase::setOption(key, value) == 0) return 0;

    if (is(key, "intercom")) {
        lock::ScopedLock guard(&mutex_);
        // The exchange object must be taken before the signal, which goes out through it. A failed
        // signal does not fail the option, a failed take does. The mutex is the one changed()
        // holds while it drains effects.
        if (intercom_.take(value) != 0) return -1;
        if (intercom_.object() != nullptr) (void)intercom_.signal(Effect());
        return 0;
    }
    if (is(key, "clickMode")) {
        lock::ScopedLock guard(&mutex_);
        VCDDomeInfo state{};
        state.domeState = isTrue(value) ? 5 : 0;
        display_.setDomeState(state);
        return 0;
    }
    if (is(key, "replayMode")) {
        lock::ScopedLock guard(&mutex_);
        display_.replayMode = isTrue(value);
        return 0;
    }
    if (is(key, "imageUrl")) {
        if (setupMenu_ != nullptr) setupMenu_->setImageUrl(value != nullptr ? value : "");
        return 0;
    }
    if (is(key, "propertyPanel")) {
        // A null or empty value means the host takes its panel away: the set-up is closed while it
        // still has its parent, and the parent is cleared after that.
        if (value == nullptr || value[0] == '\0') {
            if (setupMenu_ != nullptr) setupMenu_->closeSetup();
            panelMode_ = false;
            if (setupMenu_ != nullptr) setupMenu_->setParentWindow(nullptr);
            return 0;
        }
        // Panel mode is on from here even if the handle turns out unusable; the option still
        // answers 0 then.
        panelMode_ = true;
        const HWND panel = windowHandle(value);
        // Naming the panel that already hosts the set-up changes nothing, so a host may repeat the
        // option without the window being closed and moved.
        if (setupMenu_ == nullptr || panel == nullptr || !IsWindow(panel) || setupMenu_->hostedBy(panel)) return 0;
        setupMenu_->closeSetup();
        setupMenu_->setParentWindow(nullptr);
        if (setupMenu_->openState() == SetupMenuIfc::kOpen) {
            // The parent is set before the configuration is applied again. With notify off, a
            // refused record does not post the configuration-error command to the view window.
            setupMenu_->setParentWindow(panel);
            (void)updateLocalConfiguration(false);
        }
        return 0;
    }
    if (is(key, "popupPosition")) {
        if (value == nullptr) return -1;
        // The length is bounded before the copy, so an overlong value is cut at kPositionTextMax
        // bytes instead of being read to its end.
        const std::string text(value, strnlen(value, kPositionTextMax));
        const std::vector<std::string> parts = splitBars(text);
        long numbers[3] = {0, 0, 0};
        std::size_t count = 0;
        // Reads "x|y|placement" and stops at the first part that is no number. "10|20" reaches
        // count 2 and keeps placement 0; "10|x|5" stops at count 1 and is refused below, even when
        // there is no menu to move.
        for (; count < parts.size() && count < 3; ++count) {
            if (!decimal(parts[count].c_str(), numbers[count])) break;
        }
        if (count < 2) return -1;
        if (setupMenu_ != nullptr) {
            setupMenu_->popupPosition.x = static_cast<std::int32_t>(numbers[0]);
            setupMenu_->popupPosition.y = static_cast<std::int32_t>(numbers[1]);
            setupMenu_->popupPosition.placement = static_cast<std::int32_t>(numbers[2]);
        }
        return 0;
    }
    if (is(key, "applyOnClose")) {
        if (setupMenu_ != nullptr) setupMenu_->applyOnClose();
        return 0;
    }
    if (is(key, "language")) {
        const std::string language = value != nullptr ? value : "";
        // The code names a catalogue file: nothing but a plain code is taken.
        if (!plainLanguageCode(language)) return -1;
        // The text-fit check follows the language even without a set-up menu; the catalogue needs
        // the menu's folder and module name and is loaded only with one.
        textFitChecker().setLanguage(plat::utf8ToUtf16(language));
        if (setupMenu_ != nullptr) {
            // The old texts go before the new catalogue is read, and the menu is told last, when
            // the translations of the new language have been loaded.
            clearTranslations();
            loadTranslations(setupMenu_->folder().c_str(), setupMenu_->moduleName().c_str(), language.c_str());
            setupMenu_->setLanguage(language);
        }
        return 0;
    }
    if (is(key, "tabpage")) {
        if (setupMenu_ != nullptr) setupMenu_->selectPage(0);
        return 0;
    }
    if (is(key, "tabid")) {
        // Stays 0 for a null value or text without a number, which then selects the first page
        // just as "0" and "2" do.
        long id = 0;
        (void)decimal(value, id);
        if (setupMenu_ != nullptr) {
            if (id == 0 || id == 2) {
                setupMenu_->selectPage(0);
            } else if (id == 3) {
                setupMenu_->setPageStateApply();
            } else {
                setupMenu_->setPageStateNormal();
            }
        }
        return 0;
    }
    if (is(key, "subpage")) {
        if (setupMenu_ != nullptr && value != nullptr) {
            for (int page = 0; page < SetupMenuIfc::kPageCount; ++page) {
                // Compares with the same names that getOption gives for "subpage" and
                // "subpagenames", so an answer can be passed back. The first match wins; an
                // unknown name leaves the page as it is and still returns 0.
                if (setupMenu_->pageName(page) == value) {
                    setupMenu_->selectPage(page);
                    break;
                }
            }
        }
        return 0;
    }
    if (is(key, "subpageid")) {
        long page = 0;
        // Unlike "subpage", a page number has an effect only while the set-up is open; otherwise
        // it is dropped and the option still succeeds.
        if (setupMenu_ != nullptr && decimal(value, page) && setupMenu_->openState() == SetupMenuIfc::kOpen) {
            setupMenu_->selectPage(static_cast<int>(page));
        }
        return 0;
    }
    if (is(key, "mergenames")) {
        // Starts from nothing, so names left out are switched off and a null value clears the
        // flags. The names are compared in the language loaded now. With untranslated texts
        // "Tasks|Metadata Generation" gives 2 + 4 = 6, which "mergemask" reports as 0x00000006.
        mergeFlags_ = 0;
        if (value != nullptr) {
            const std::string tasks = taskWizardText(u"Tasks");
            const std::string tamper = taskWizardText(u"Tamper Detection");
            const std::string metadata = taskWizardText(u"Metadata Generation");
            for (const std::string& name : splitBars(value)) {
                if (name == tasks) mergeFlags_ += 2;
                if (name == tamper) mergeFlags_ += 1;
                if (name == metadata) mergeFlags_ += 4;
            }
        }
        return 0;
    }
    if (is(key, "mergemask")) {
        // Base 16 takes the "0x" prefix as well, so the text getOption gives for this key can be
        // set again unchanged. Text without hexadecimal digits gives 0.
        mergeFlags_ = value != nullptr ? static_cast<std::uint32_t>(std::strtoul(value, nullptr, 16)) : 0;
        return 0;
    }
    if (is(key, "searchlayer")) {
        long layer = 0;
        (void)decimal(value, layer);
        searchLayer_ = static_cast<int>(layer);
        return 0;
    }
    if (is(key, "configMode")) {
        if (setupMenu_ != nullptr) setupMenu_->configMode = isTrue(value);
        return 0;
    }
    if (is(key, "forensicMode")) {
        lock::ScopedLock guard(&mutex_);
        if (!isTrue(value)) {
            searchMode_ = 0;
            stopForensicSearch();
            return 0;
        }
        searchMode_ = 1;
        // A search already running is kept: creating another would overwrite the pointer by which
        // the first one is stopped and destroyed.
        if (forensicSearch_ != nullptr) return 0;
        forensicSearch_ = createForensicSearch(this);
        if (forensicSearch_ == nullptr) return -1;
        forensicSearch_->setFormatId(record_->version);
        // Here 0 means refusal, the opposite of setOption's own result. The search must then be
        // destroyed and the pointer cleared, because a non-null pointer counts as a running
        // search, which receives the packets in place of the chain.
        if (forensicSearch_->configure(record_->partDataConst(1), ConfigDataBase::partCapacity(),
                                       C_ForensicSearch::MODE_CONFIGURATION) == 0) {
            destroyForensicSearch(forensicSearch_);
            forensicSearch_ = nullptr;
            return -1;
        }
        forensicSearch_->beginSearch();
        return 0;
    }
    return -1;
}

// True with an empty answer means there is nothing to report, and unknown keys end that way too.
// getOption then writes an empty string into a buffer that has room, while false leaves the buffer
// untouched; the result is 0 in both cases.
bool Plugin::optionAnswer(const char* key, std::string& answer, bool& unwritable, AlarmInfo& reported,
                          bool& handsOut) {
    if (is(key, "alarmStateInfo")) {
        // The record stays queued until its answer is written: a host whose
        // buffer was too small asks again.
        AlarmInfo record;
        {
            lock::ScopedLock guard(&alarmMutex_);
            // The handle is copied under the alarm mutex and the text is built after it is
            // released, so the queue is not blocked by the XML work.
            record = alarmQueue_.front();
        }
        if (!record) return true;
        // Tells getOption which record to take off the queue once the answer has really been
        // written.
        reported = record;
        pugi::xml_document doc;
        pugi::xml_node alarm = doc.append_child("alarm");
        const std::string end = secondsText(record->packetTime);
        char start[40];
        std::snprintf(start, sizeof start, "%d.%03d", record->startSeconds, record->startMilliseconds);
        alarm.append_child("start").text().set(start);
        alarm.append_child("end").text().set(end.c_str());
        const std::string task(record->taskName.c_str(), record->taskName.length());
        alarm.append_child("info").text().set(task.c_str());
        alarm.append_child("id").text().set(static_cast<int>(record->eventId));
        // The object id and the box are optional elements: they are left out, not written as
        // zeros, when the record has none.
        if (record->objectId != 0) alarm.append_child("oid").text().set(static_cast<int>(record->objectId));
        if (record->hasBox) {
            pugi::xml_node box = alarm.append_child("bb");
            pugi::xml_node upperLeft = box.append_child("ul");
            upperLeft.append_attribute("x").set_value(static_cast<int>(record->boxLeft));
            upperLeft.append_attribute("y").set_value(static_cast<int>(record->boxTop));
            pugi::xml_node lowerRight = box.append_child("lr");
            lowerRight.append_attribute("x").set_value(static_cast<int>(record->boxRight));
            lowerRight.append_attribute("y").set_value(static_cast<int>(record->boxBottom));
        }
        answer = xmlText(doc);
        // Both bits of 0x410 must be set; one alone does not switch this line on.
        if (log_ != nullptr && (log_->flags() & 0x410) == 0x410 && log_->stream() != nullptr) {
            *log_->stream() << "tspan: " << end << "-" << start << ": " << answer << "\n";
        }
        return true;
    }
    if (is(key, "propertyPanel")) {
        pugi::xml_document doc;
        pugi::xml_node panel = doc.append_child("panel");
        panel.append_child("width").text().set(kPanelWidth);
        panel.append_child("height").text().set(kPanelHeight);
        answer = xmlText(doc);
        // With a buffer that is too small, getOption returns -1 for this key instead of the needed
        // length.
        unwritable = true;
        return true;
    }
    if (is(key, "tabnames")) {
        if (setupMenu_ != nullptr && setupMenu_->configMode) answer = taskWizardText(u"Metadata Generation");
        return true;
    }
    if (is(key, "subpagenames") || is(key, "subpage") || is(key, "subpageid")) {
        if (setupMenu_ == nullptr) return true;
        setupMenu_->pagesQueried = true;
        if (is(key, "subpageid")) {
            answer = std::to_string(setupMenu_->currentPage());
        } else if (is(key, "subpage")) {
            answer = setupMenu_->pageName(setupMenu_->currentPage());
        } else if (setupMenu_->openState() == SetupMenuIfc::kOpen) {
            std::vector<std::string> names;
            for (int page = 0; page < SetupMenuIfc::kPageCount; ++page) {
                std::string name = setupMenu_->pageName(page);
                // Pages without a name are skipped, so a position in this list can differ from the
                // page index that "subpageid" uses.
                if (!name.empty()) names.push_back(std::move(name));
            }
            answer = joinBars(names);
        }
        return true;
    }
    if (is(key, "searchMode")) {
        if (setupMenu_ == nullptr) return true;
        std::vector<std::string> names;
        // Search modes are counted from 1 up to and including the count, unlike the pages, which
        // start at 0.
        for (int mode = 1; mode <= setupMenu_->searchModeCount(); ++mode) names.push_back(setupMenu_->searchModeName(mode));
        answer = joinBars(names);
        return true;
    }
    if (is(key, "intercom")) {
        lock::ScopedLock guard(&mutex_);
        if (intercom_.ensure() != nullptr) {
            answer = intercom_.address();
            // The address alone carries no reference; getOption adds it after writing, so a failed
            // or null-buffer query leaves the count as it was.
            handsOut = true;
        }
        return true;
    }
    if (is(key, "helpPath")) {
        if (setupMenu_ != nullptr) answer = setupMenu_->helpPath();
        return true;
    }
    if (is(key, "info")) {
        pugi::xml_document doc;
        pugi::xml_node search = doc.append_child("info").append_child("search");
        search.append_attribute("layer").set_value(searchLayer_);
        search.append_attribute("pre").set_value(kSearchPre);
        search.append_attribute("post").set_value(kSearchPost);
        std::ostringstream out;
        doc.save(out, "", pugi::format_raw | pugi::format_no_declaration | pugi::format_attribute_single_quote);
        answer = out.str();
        return true;
    }
    if (is(key, "forensicMode")) {
        // The only key that answers false: with the mode off the caller's buffer is not written at
        // all.
        if (searchMode_ == 0) return false;
        answer = "true";
        return true;
    }
    if (is(key, "searchlayer")) {
        answer = std::to_string(searchLayer_);
        return true;
    }
    if (is(key, "canConvertFrom")) {
        answer = convertibleVersions(record_->version);
        return true;
    }
    if (is(key, "mergenames")) {
        answer = joinBars({taskWizardText(u"Tamper Detection"), taskWizardText(u"Metadata Generation")});
        return true;
    }
    if (is(key, "mergemask")) {
        answer = hex8(mergeFlags_);
        return true;
    }
    return true;
}

int Plugin::getOption(const char* key, char* out, int size) {
    if (key == nullptr) return 0;
    const bool tracing = log_ != nullptr && log_->tracing();
    if (tracing) log_->trace(__FILE__, __LINE__, (std::string("getOption ") + key).c_str(), true);
    std::string answer;
    bool unwritable = false;
    AlarmInfo reported;
    bool handsOut = false;
    const bool answered = optionAnswer(key, answer, unwritable, reported, handsOut);
    int result = 0;
    if (!answered) {
        result = 0;
    } else if (out != nullptr) {
        // The strict comparison keeps room for the terminator: five characters need a size of 6.
        // The sign is tested first, since a negative size would become huge in the cast.
        const bool fits = size > 0 && answer.size() < static_cast<std::size_t>(size);
        if (fits) {
            std::memcpy(out, answer.c_str(), answer.size() + 1);
            result = static_cast<int>(answer.size());
            if (reported) {
                // Unless the queue was cleared meanwhile, the record answered
                // is still its oldest.
                lock::ScopedLock guard(&alarmMutex_);
                // The alarm mutex was free since the record was read. Comparing identities avoids
                // removing a newer record that the host has not seen yet.
                if (alarmQueue_.front().get() == reported.get()) (void)alarmQueue_.pop();
            }
            if (handsOut) {
                // The receiver of the written address owns this reference.
                lock::ScopedLock guard(&mutex_);
                // The instance mutex was free in between too, so the reference is handed out only
                // if the address written is still the current one.
                if (intercom_.address() == answer) (void)intercom_.handOut();
            }
        } else {
            // The length excludes the terminator, so a result equal to or above size tells the
            // host that nothing was written and that it needs at least one byte more than the
            // result.
            result = unwritable ? -1 : static_cast<int>(answer.size());
        }
    } else if (!answer.empty()) {
        // Five characters give max(13, 6) + 1 = 14, twenty give max(13, 21) + 1 = 22. A query
        // without a buffer takes no alarm off the queue.
        result = std::max(kInternalAnswerMin, static_cast<int>(answer.size()) + 1) + 1;
    }
    if (tracing) log_->trace(__FILE__, __LINE__, (std::string(key) + " " + answer).c_str(), false);
    return result;
}

}  // namespace MOB
