#pragma once
// The seam through which the script model hands a Rules XML text to the
// Rules XML interface, which lives in a layer above the model and installs
// itself here. Without one such a text is stored, not applied, and refused.

class ScriptContent;

class RulesXmlApplierIfc {
public:
    // Applies the document in model's text to model; 0 applied, 1 refused.
    virtual int applyRulesXml(ScriptContent& model) = 0;

protected:
    ~RulesXmlApplierIfc() = default;
};

void setRulesXmlApplier(RulesXmlApplierIfc* applier);
RulesXmlApplierIfc* rulesXmlApplier();
// The message given when a Rules XML text meets no installed interface.
inline constexpr const char* rulesXmlRefusedText = "Rules XML texts are not supported: no Rules XML interface is installed\n";
