#pragma once
// What the task-script editor needs of the set-up that opens it. The set-up
// context owns the configuration record being edited; the owner editor is
// the graphic editor that opened the dialog and is told when it closes.

#include <cstdint>

#include "common/evl/script_content.h"
#include "common/rulesxml/parser/xml_rules_parser.h"
#include "common/share/vcd/config/config_data_base.h"

// The set-up context the graphic editor hands to the dialog.
class RuleEditorContext {
public:
    // The configuration record: its task-script model and its analysis size.
    virtual ConfigDataBase& configuration() = 0;
    // The configuration's device information.
    virtual const kiv::DeviceRecord& deviceRecord() = 0;
    // The device's largest script in bytes.
    virtual std::uint32_t maxScriptSize() = 0;
    // After a successful OK or Apply.
    virtual void apply() = 0;
    // When a checked script's size fits the device limit.
    virtual void accept() = 0;

protected:
    ~RuleEditorContext() = default;
};

// Takes the current configuration into the live rule engine.
class RuleEngineHook {
public:
    [[nodiscard]] virtual bool takeConfiguration() = 0;

protected:
    ~RuleEngineHook() = default;
};

// The graphic editor that opened the dialog.
class RuleEditorOwnerEditor {
public:
    // Rebuilds the editor's graphic objects from a checked model.
    virtual void rebuildTaskObjects(const ScriptContent& model, int flags) = 0;
    // Destroys the attached task-script editor and forgets it.
    virtual void closeScriptEditor() = 0;
    // May be null.
    virtual RuleEngineHook* ruleEngineHook() = 0;

protected:
    ~RuleEditorOwnerEditor() = default;
};
