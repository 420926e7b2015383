/*
 * Keeps one process-wide pointer to the installed compiler; setting it replaces the previous one.
 */
#include "common/evl/script_compiler.h"

namespace {

ScriptCompilerIfc* installedCompiler = nullptr;

}  // namespace

void setScriptCompiler(ScriptCompilerIfc* compiler) {
    installedCompiler = compiler;
}

ScriptCompilerIfc* scriptCompiler() {
    return installedCompiler;
}
