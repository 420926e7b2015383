/*
 * Stands in for the script compiler so that model tests can decide what a compilation does and
 * look at how it was asked for. Constructing a FakeCompiler makes it the globally installed one;
 * each call records its arguments and then runs the test's function. The geometry builder returns
 * small records that tests feed to a model.
 */
#pragma once
// Helpers of the script model tests: a compiler that runs a test's own
// function and installs itself for its lifetime, and geometry records.

#include <cstdint>
#include <functional>
#include <string>

#include "common/evl/script_compiler.h"
#include "common/evl/script_content.h"

namespace evl_testing {

class FakeCompiler : public ScriptCompilerIfc {
public:
    using Body = std::function<int(ScriptContent&, bool)>;
    explicit FakeCompiler(Body body = [](ScriptContent&, bool) { return 0; }) : body_(std::move(body)) {
        setScriptCompiler(this);
    }
    FakeCompiler(const FakeCompiler&) = delete;
    FakeCompiler& operator=(const FakeCompiler&) = delete;
    // Leaves no compiler installed rather than the previous one, so an outer instance is no longer
    // reachable once an inner one has ended.
    ~FakeCompiler() { setScriptCompiler(nullptr); }

    int compileScript(ScriptContent& model, bool validateRoutes) override {
        ++calls;
        lastValidateRoutes = validateRoutes;
        lastText = model.text();
        return body_(model, validateRoutes);
    }

    int calls = 0;
    bool lastValidateRoutes = false;
    std::string lastText;

private:
    Body body_;
};

inline ScriptGeometry geometry(std::uint16_t type, std::uint16_t id, std::int32_t firstX = 0) {
    ScriptGeometry g;
    g.type = type;
    g.id = id;
    g.componentId = id;
    if (type == geometryField) {
        g.field.pointCount = 3;
        g.field.x[0] = firstX;
    } else if (type == geometryLine) {
        g.line.pointCount = 2;
        g.line.x[0] = firstX;
    }
    return g;
}

inline std::string repeated(char c, std::size_t n) {
    return std::string(n, c);
}

}  // namespace evl_testing
