#pragma once
// The seam through which the script model compiles its text: the syntax
// checker lives in a layer above the model and installs itself here.

class ScriptContent;

class ScriptCompilerIfc {
public:
    // Compiles model's text into its tables (resolution, geometries, tasks,
    // used ids, task uses) through the model's recording operations. 0 when
    // the compiler ran to the end, 1 when it aborted.
    virtual int compileScript(ScriptContent& model, bool validateRoutes) = 0;

protected:
    ~ScriptCompilerIfc() = default;
};

// Process-wide; null (the default) leaves task scripts uncompiled.
void setScriptCompiler(ScriptCompilerIfc* compiler);
ScriptCompilerIfc* scriptCompiler();
