// gunwale rules template: the task-script text a task template gives for
// its settings, and the list of the committed templates.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "input_file.h"
#include "common/rulesxml/task/task.h"

namespace {

int badArguments(const char* message) {
    std::fprintf(stderr, "gunwale rules: %s\n", message);
    rulesUsage(stderr);
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "gunwale rules: %s\n", message.c_str());
    return 1;
}

int list() {
    for (int i = 0; i < kiv::taskTemplateCount(); ++i) {
        const kiv::TaskTemplateInfo& t = kiv::taskTemplateAt(i);
        std::printf("%-22s type %u\n", t.name, static_cast<unsigned>(t.type));
    }
    return 0;
}

bool endsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

struct Assignment {
    std::string name;
    std::string value;
};

// "G.L", "G.L.KEY" or "name".
bool applySetting(kiv::Task& task, const std::string& templateName, const Assignment& a, std::string& error) {
    if (a.name == "name") {
        if (!task.setName(a.value.c_str())) {
            error = "a task name may not hold quotes, backslashes or control characters";
            return false;
        }
        const smart_string name = smart_string::borrow(task.name());
        (void)task.assignVariable(smart_string::borrow("w"), name);
        return true;
    }
    unsigned group = 0;
    char letter = 0;
    int used = 0;
    if (std::sscanf(a.name.c_str(), "%u.%c%n", &group, &letter, &used) != 2 || letter < 'a' || letter > 'z' ||
        (a.name[static_cast<std::size_t>(used)] != '\0' && a.name[static_cast<std::size_t>(used)] != '.')) {
        error = "'" + a.name + "' names no element (GROUP.LETTER or GROUP.LETTER.KEY)";
        return false;
    }
    const std::string key = a.name[static_cast<std::size_t>(used)] == '.' ? a.name.substr(static_cast<std::size_t>(used) + 1) : "";
    if (a.name[static_cast<std::size_t>(used)] == '.' && key.empty()) {
        error = "'" + a.name + "' has an empty key";
        return false;
    }
    kiv::TaskElement* e = task.findElement(group, letter);
    if (e == nullptr) {
        error = templateName + " has no element " + std::to_string(group) + "." + letter;
        return false;
    }
    if (!e->parseValue(key.empty() ? nullptr : key.c_str(), a.value.c_str(), -1)) {
        error = "element " + std::to_string(group) + "." + letter + " refuses '" + a.value + "'" +
                (key.empty() ? "" : " for " + key);
        return false;
    }
    return true;
}

int render(const std::string& which, const std::vector<Assignment>& settings, int index) {
    const kiv::TaskTemplateInfo* info = nullptr;
    std::string fileText;
    std::string source = which;
    if (endsWith(which, ".tpl")) {
        // A template file named after a committed one: that task's elements
        // with the file's text.
        std::size_t slash = which.find_last_of('/');
        const std::string stem = which.substr(slash == std::string::npos ? 0 : slash + 1, which.size() - 4 - (slash == std::string::npos ? 0 : slash + 1));
        info = kiv::findTaskTemplate(stem.c_str());
        if (info == nullptr) return fail(which + ": names no committed template (see gunwale rules template --list)");
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!readWholeFile(which.c_str(), bytes, error)) return fail(which + ": " + error);
        fileText.assign(bytes.begin(), bytes.end());
        if (fileText.find('\0') != std::string::npos) return fail(which + ": the template holds a zero byte");
        if (!fileText.empty() && fileText.back() == '\n') fileText.pop_back();
        if (fileText.size() > kiv::templateMaxLength) return fail(which + ": " + kiv::templateStatusText(kiv::TemplateStatus::tooLong));
    } else {
        info = kiv::findTaskTemplate(which.c_str());
        if (info == nullptr) {
            char* end = nullptr;
            const unsigned long type = std::strtoul(which.c_str(), &end, 10);
            if (!which.empty() && *end == '\0' && type <= 255) info = kiv::findTaskTemplate(static_cast<std::uint8_t>(type));
        }
        if (info == nullptr) return fail("no template '" + which + "' (see gunwale rules template --list)");
        source = std::string("data/templates/") + info->name + ".tpl";
    }
    std::uint32_t usedIds[6] = {};
    const std::string name = std::string(info->name) + " " + std::to_string(index);
    kiv::Task* task = fileText.empty() && !endsWith(which, ".tpl")
                          ? kiv::createTask(usedIds, static_cast<std::uint8_t>(index), info->type, name.c_str(), nullptr, nullptr)
                          : kiv::createTaskWithText(usedIds, static_cast<std::uint8_t>(index), info->type, name.c_str(),
                                                    fileText.c_str());
    if (task == nullptr) return fail("out of memory");
    for (const Assignment& a : settings) {
        std::string error;
        if (!applySetting(*task, info->name, a, error)) {
            kiv::destroyTask(task);
            return fail(error);
        }
    }
    const smart_string text = task->renderTask();
    const kiv::TemplateResult r = task->lastRender();
    kiv::destroyTask(task);
    if (!r.ok()) {
        if (r.line > 0) {
            return fail(source + ":" + std::to_string(r.line) + ":" + std::to_string(r.column) + ": " +
                        kiv::templateStatusText(r.status));
        }
        return fail(source + ": " + kiv::templateStatusText(r.status));
    }
    if (text.empty()) return fail("out of memory");
    std::fwrite(text.c_str(), 1, text.length(), stdout);
    return 0;
}

int templateVerb(int argc, char** argv) {
    if (argc == 1 && std::strcmp(argv[0], "--list") == 0) return list();
    std::string which;
    std::vector<Assignment> settings;
    int index = 1;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--set" || arg == "--index") {
            if (i + 1 >= argc) return badArguments((arg + " needs a value").c_str());
            const std::string v = argv[++i];
            if (arg == "--index") {
                char* end = nullptr;
                const long n = std::strtol(v.c_str(), &end, 10);
                if (v.empty() || *end != '\0' || n < 0 || n > 32) return badArguments("--index takes 0 to 32");
                index = static_cast<int>(n);
                continue;
            }
            const std::size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) return badArguments("--set takes NAME=VALUE");
            settings.push_back({v.substr(0, eq), v.substr(eq + 1)});
        } else if (arg == "--list") {
            return badArguments("--list takes no other arguments");
        } else if (!arg.empty() && arg[0] == '-') {
            return badArguments(("unknown option " + arg).c_str());
        } else if (which.empty()) {
            which = arg;
        } else {
            return badArguments("expected one template");
        }
    }
    if (which.empty()) return badArguments("expected a template");
    return render(which, settings, index);
}

}  // namespace

void rulesUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale rules template TEMPLATE [--index N] [--set NAME=VALUE ...]\n"
                 "       gunwale rules template --list\n"
                 "\n"
                 "template  prints the task body a task template renders for its settings:\n"
                 "          the element values line, then the task-script text. TEMPLATE is\n"
                 "          a name or type from --list, or a file NAME.tpl holding a changed\n"
                 "          template text for that task. --set G.L=V sets the text of\n"
                 "          element G.L, --set G.L.KEY=V one of its settings, --set name=V\n"
                 "          the task name; --index N is the task's id (default 1). A bad\n"
                 "          template gives FILE:LINE:COLUMN: and the reason, exit 1\n"
                 "--list    names the committed templates (data/templates) and their types\n");
}

int runRules(int argc, char** argv) {
    if (argc >= 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) {
        rulesUsage(stdout);
        return 0;
    }
    if (argc < 1) return badArguments("expected a verb");
    if (std::strcmp(argv[0], "template") == 0) {
        if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
            rulesUsage(stdout);
            return 0;
        }
        return templateVerb(argc - 1, argv + 1);
    }
    return badArguments("unknown verb");
}
