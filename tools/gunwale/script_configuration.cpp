/*
 * Parses a task script into a temporary configuration record, has the record store itself, and
 * copies out the bytes of its part 1. Each refusal sets a one-line reason and leaves the caller's
 * part untouched.
 */
#include "script_configuration.h"

#include "common/foundation/tracked_memory.h"
#include "common/share/rule_engine/live/rule_engine_wrapper.h"
#include "common/share/vcd/config/config_data_base.h"
#include "common/share/vcd/config/config_tag_ids.h"

namespace {
constexpr const char* kSource = "tools/gunwale/script_configuration.cpp";
}  // namespace

bool scriptConfiguration(const std::string& text, std::vector<std::uint8_t>& part, std::string& error) {
    if (text.find('\0') != std::string::npos) {
        error = "script holds a zero byte";
        return false;
    }
    // The sum counts a closing zero byte; as the message tells, 16382 bytes pass and 16383 are
    // refused.
    if (text.size() + 1 >= ScriptText::capacity) {
        error = "script longer than 16382 bytes";
        return false;
    }
    ConfigData* record = createTracked<ConfigData>(kSource, __LINE__);
    if (record == nullptr) {
        error = "out of memory";
        return false;
    }
    record->version = C_VCDRuleEngineWrapper::versionWord;
    record->part2Version = C_VCDRuleEngineWrapper::versionWord;
    record->setTagPresent(KIVConfigTagId::Script, true);
    // Without a compiler installed the model only keeps the text.
    record->script.parse(text.c_str(), false);
    // Only format 1 goes on to store(), so the error choice below can tell a wrong format from a
    // failed store.
    const bool stored = record->script.scriptText.format == 1 && record->store();
    if (stored) {
        const std::uint8_t* bytes = record->partDataConst(1);
        part.assign(bytes, bytes + ConfigDataBase::partCapacity());
    } else {
        error = record->script.scriptText.format != 1 ? "a Rules XML text, not a task script"
                                                      : "script too long for a configuration";
    }
    // Destroyed only after the copy, since bytes points into the record.
    destroyTracked(kSource, __LINE__, record);
    return stored;
}
