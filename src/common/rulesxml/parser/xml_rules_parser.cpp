/*
 * Loads rules from either script text or a Rules document into one script model, and hands them
 * back as either. Loading checks the form of the text, then compiles the script or walks the XML,
 * marks the document stale and adds a default task if no script compiled. The document is a view
 * of the model, rebuilt when it is asked for after a change. Single tasks are edited in task_:
 * recreateTask() gives it an id and builds template_, and commitTask() puts it into the model. The
 * mutex is taken by the public entry points that change state, while helpers such as finishLoad()
 * expect it to be held.
 */
#include "common/rulesxml/parser/xml_rules_parser.h"

#include <cstdio>
#include <new>

#include "common/foundation/trace_log.h"
#include "common/rulesxml/parser/rules_values.h"

namespace kiv {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

const char* skipBlanks(const char* p) {
    while (blank(*p)) ++p;
    return p;
}

// 1-based line of a byte offset in text.
int lineOf(const char* text, std::ptrdiff_t offset) {
    if (offset < 0) return 0;
    int line = 1;
    for (std::ptrdiff_t i = 0; i < offset && text[i] != '\0'; ++i) {
        if (text[i] == '\n') ++line;
    }
    return line;
}

}  // namespace

// Decides how parse() reads the text. Blanks and one XML declaration may stand before the root;
// anything else makes it a script.
bool isRulesDocument(const char* text) {
    if (text == nullptr) return false;
    const char* p = skipBlanks(text);
    // The character after "<?xml" is checked so that another instruction whose name merely starts
    // that way is not taken for the declaration.
    if (std::strncmp(p, "<?xml", 5) == 0 && (blank(p[5]) || p[5] == '?')) {
        const char* end = std::strstr(p, "?>");
        if (end == nullptr) return false;
        p = skipBlanks(end + 2);
    }
    if (std::strncmp(p, "<Rules", 6) != 0) return false;
    // The name has to end here, so "<RulesSet>" does not match.
    return p[6] == '>' || blank(p[6]);
}

XmlRulesParser::XmlRulesParser(std::int32_t width, std::int32_t height) {
    // A failed allocation leaves a null pointer instead of throwing, and parse() tests for it.
    model_ = new (std::nothrow) ScriptContent(width, height);
    copy_ = new (std::nothrow) ScriptContent(width, height);
    construct();
}

XmlRulesParser::XmlRulesParser() : XmlRulesParser(32768, 32768) {}

void XmlRulesParser::construct() {
    mutex_ = createMutex();
    geometry_.clear();
    task_.reset();
    colours_.colors.clear();
}

XmlRulesParser::~XmlRulesParser() {
    {
        // The guard's block ends before the mutex is deleted, because unlocking a deleted mutex
        // would be an error.
        lock::ScopedLock guard(mutex_);
        if (template_ != nullptr) destroyTask(template_);
        template_ = nullptr;
    }
    deleteMutex(mutex_);
    delete copy_;
    delete model_;
}

const char* XmlRulesParser::errorText(std::int32_t code) {
    switch (code) {
    case -1: return "";
    case 0: return "Requested node cannot be found.";
    case 1: return "Operation is not allowed on the requested element.";
    case 2: return "Path or parameters of the request are not valid.";
    case 3: return "Request content is invalid.";
    case 4: return "Requested operation is not yet implemented.";
    case 5: return "Element state does not allow to set value.";
    case 6: return "An internal server error occurred.";
    default: return "Unknown";
    }
}

TaskTypeName XmlRulesParser::taskTypeInfo(std::uint32_t code) { return taskTypeName(code); }

// Routes are called Track here, but Route in detectorLabel(), so the two are not interchangeable.
const char* XmlRulesParser::detectorPrefix(std::uint32_t type) {
    switch (type) {
    case geometryField: return "Field ";
    case geometryLine: return "Line ";
    case geometryRoute: return "Track ";
    case geometryCrowdField: return "CrowdField ";
    default: return "";
    }
}

smart_string XmlRulesParser::detectorLabel(std::uint32_t type, const char* suffix) {
    const char* base = nullptr;
    switch (type) {
    case geometryField: base = "Field"; break;
    case geometryLine: base = "Line"; break;
    case geometryRoute: base = "Route"; break;
    case geometryCrowdField: base = "CrowdField"; break;
    default: return {};
    }
    return formatText("%s%s", base, suffix == nullptr ? "" : suffix);
}

// Tells writeTask() to show the body as text. That holds for a fixed set of types, for types whose
// key leads back to another code, and for types where no template exists or the built task has a
// different type.
bool XmlRulesParser::bodyIsScript(std::uint8_t type, const Task* tpl) {
    if (type == 0 || type == 7 || type == 13 || type == 15 || type == 16 || type == 41) return true;
    // A type without a kind element of its own is written as Custom.
    if (taskTypeCode(taskTypeInfo(type).key) != type) return true;
    return findTaskTemplate(type) == nullptr || tpl == nullptr || tpl->type() != type;
}

bool XmlRulesParser::parse(const char* text, const DeviceRecord& device, SyntaxCheckerCallback* callback) {
    lock::ScopedLock guard(mutex_);
    if (model_ == nullptr || copy_ == nullptr) return false;
    if (text == nullptr) text = "";
    device_ = device;
    model_->callback = callback;
    // The language level is the low 16 bits of the default algorithm id, and it is set before the
    // text is compiled.
    model_->scriptText.languageLevel = static_cast<std::uint16_t>(device.defaultAlgorithmId & 0xFFFFu);
    loadError_ = RulesLoadError();
    if (isRulesDocument(text)) {
        pugi::xml_document request;
        const pugi::xml_parse_result parsed = request.load_string(text);
        if (!parsed) {
            // A broken document is refused whole rather than applied in part.
            loadError_.code = 3;
            loadError_.message = formatText("XML: %s", parsed.description());
            loadError_.line = lineOf(text, parsed.offset);
            return false;
        }
        WalkContext context;
        // With pugixml's default options the declaration and comments are not kept, so the first
        // child is the Rules element.
        context.target = request.first_child();
        const std::int32_t r = walkRules(request.first_child(), context);
        if (r != walkContinue) {
            loadError_.code = r;
            // The walk's own message is preferred, and the general text for the code is used when
            // it left none.
            loadError_.message = context.message.empty() ? smart_string::borrow(errorText(r)) : context.message;
            loadError_.line = context.node ? lineOf(text, context.node.offset_debug()) : 0;
            return false;
        }
        documentStale_ = true;
        modelLoaded_ = true;
    } else {
        // The model counts as loaded even if the script did not compile; the result is kept in
        // scriptCompiled_.
        scriptCompiled_ = model_->parse(text, false) == 0;
        modelLoaded_ = true;
    }
    documentStale_ = true;
    (void)refreshDocument();
    finishLoad();
    return scriptCompiled_;
}

// Does nothing for a device without a default algorithm. Otherwise it adds the default task when
// no script compiled, and fills in a missing algorithm id from the default.
void XmlRulesParser::finishLoad() {
    if (device_.defaultAlgorithmId == 0) return;
    if (!scriptCompiled_) addDefaultTask();
    if (device_.algorithmId == 0) {
        device_.algorithmId = device_.defaultAlgorithmId;
        if (device_.algorithmId == uncalibratedAlgorithmId) device_.calibrated = 0;
    }
}

bool XmlRulesParser::getText(smart_string& out, int kind) {
    lock::ScopedLock guard(mutex_);
    out = smart_string();
    if (kind == 1) {
        out = smart_string::fromText(model_->text(), model_->scriptText.length);
        // An empty result for a text that has a length means that the copy failed, and this is
        // reported as false.
        return model_->scriptText.length == 0 || !out.empty();
    }
    if (kind == 2) {
        (void)refreshDocument();
        xml_string_writer writer;
        document_.print(writer, "\t", pugi::format_indent | pugi::format_no_declaration);
        out = writer.text;
        return !writer.lost;
    }
    return true;
}

bool XmlRulesParser::getScriptModel(ScriptContent& out) const {
    out = *model_;
    return scriptCompiled_;
}

bool XmlRulesParser::setModel(const ScriptContent& model, const Capabilities& capabilities, const DeviceRecord& device) {
    lock::ScopedLock guard(mutex_);
    *model_ = model;
    capabilities_ = capabilities;
    device_ = device;
    // Runs after the capabilities and the device are stored, because the default task is chosen
    // from them. The document is not written here but on the next request.
    finishLoad();
    modelLoaded_ = true;
    documentStale_ = true;
    return true;
}

void XmlRulesParser::reset() {
    lock::ScopedLock guard(mutex_);
    model_->clear();
    document_.reset();
    document_.append_child("Rules");
}

bool XmlRulesParser::refreshDocument() {
    if (!documentStale_) return true;
    // Cleared before the write, so a refused write leaves an empty Rules element until the
    // document is marked stale again.
    documentStale_ = false;
    document_.reset();
    return writeRules(document_.append_child("Rules"));
}

// Rebuilds template_ from task_ and first picks an id if the task has none. It returns false when
// no id is free, and template_ is null then.
bool XmlRulesParser::recreateTask() {
    if (template_ != nullptr) destroyTask(template_);
    template_ = nullptr;
    *copy_ = *model_;
    (void)copy_->enableAllTasks();
    std::memcpy(usedIds_, copy_->usedIds, sizeof usedIds_);
    if (task_.id == 0) {
        // Task ids run 1..16 like the event states that tell tasks apart, and
        // a new task never takes the id of one the model holds.
        std::uint32_t taken = usedIds_[usedStates];
        for (int i = 0; i < copy_->taskCount && i < ScriptContent::maxTasks; ++i) {
            const int used = copy_->taskAt(i).id;
            // Ids are counted from the top bit down: id 1 sets bit 31 and id 16 sets bit 16.
            if (used >= 1 && used <= 32) taken |= 1u << (32 - used);
        }
        const int id = findFreeBit(taken, true);
        if (id < 1 || id > ScriptContent::maxTasks) return false;
        task_.id = static_cast<std::uint8_t>(id);
        task_.modified = true;
    }
    if (traceLogEnabled()) traceLogPrintf("### Buffer USED: %u\n", allocator_.used());
    // Comes after template_ is destroyed, since that object lived in this memory.
    allocator_.empty();
    char name[Task::nameSize] = {};
    (void)task_.name().copyTo(name, sizeof name);
    template_ = createTask(usedIds_, task_.id, task_.type, name, &allocator_, task_.body().c_str());
    return true;
}

// Inserts the task if the model does not know its id and replaces the old one otherwise. A task
// without an id is refused with 1.
std::int32_t XmlRulesParser::commitTask() {
    if (task_.id == 0) return 1;
    if (task_.name().empty()) {
        (void)task_.setName(formatText("%s %u", taskTypeInfo(task_.type).label, task_.id));
    }
    const smart_string block = task_.write();
    TaskContent scratch;
    // A result of 6 is taken to mean that the id is not in the model, and only then is createdId_
    // set.
    if (model_->getTask(task_.id, scratch) == 6) {
        createdId_ = smart_string::fromInt(task_.id);
        (void)model_->insertTask(task_);
    } else {
        (void)model_->replaceTask(task_.id, task_);
    }
    // The model leaves its text as it was when the block does not fit.
    if (block.empty() || std::strstr(model_->text(), block.c_str()) == nullptr) return 6;
    return walkContinue;
}

void XmlRulesParser::addDefaultTask() {
    if (!capabilities_.hasDefaultTask()) return;
    const std::uint8_t type = capabilities_.defaultTaskType();
    const char* what = type == 1 ? "object" : type == 40 ? "flow" : type == 42 ? "motion" : "...";
    task_.set(ScriptSpan(), type, 0, 1, formatText("Detect any %s", what), false, true);
    // recreateTask() also returns true when createTask() gave no object, so template_ has to be
    // tested separately before it renders the body.
    if (!recreateTask() || template_ == nullptr) return;
    (void)task_.setBody(template_->renderTask());
    (void)commitTask();
}

// Returns 6 if the device names no default task type, and 1 if no id is free for the task.
std::int32_t XmlRulesParser::applyDefaultTaskType() {
    if (!capabilities_.hasDefaultTask()) return 6;
    task_.type = capabilities_.defaultTaskType();
    task_.modified = true;
    if (!recreateTask()) return 1;
    return walkContinue;
}

C_VCDHSVColorEntry& XmlRulesParser::colourEntry(std::uint32_t index) {
    // Indexes from 19 on share the last entry, so 25 yields entry 19 and the access stays inside
    // the array.
    return colours_.colors.entries[index < 19 ? index : 19];
}

// Stores the message and passes the code through, so that a caller can return the result directly.
std::int32_t XmlRulesParser::fail(WalkContext& c, std::int32_t code, const char* text) {
    c.message = smart_string::borrow(text);
    return code;
}

void XmlRulesParser::clearGathered() {
    for (smart_string& g : gathered_) g = smart_string();
}

}  // namespace kiv
