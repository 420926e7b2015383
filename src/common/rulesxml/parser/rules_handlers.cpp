// The handlers of the Rules document's detectors and tasks: each turns one
// element into an edit of the script model or of the current task's
// template, after checking its value.
#include <cmath>
#include <cstring>

#include "common/evl/script_geometry_writer.h"
#include "common/rulesxml/parser/rules_values.h"
#include "common/rulesxml/parser/xml_rules_parser.h"

namespace kiv {

namespace {

// Carries a walk over a Rules document into the script model, keeping one task and one detector in
// progress. Entering a task resets task_ and in most cases rebuilds template_; the elements inside
// it set keys of that template, and leaving the task renders the template into the body and
// commits it. Entering a detector fills geometry_ with defaults or the stored record, the elements
// inside change it, and leaving stores or removes it. Elements made of several values, such as a
// position or a time span, clear gathered_ on enter, let their children fill it and read it on
// leave. The handlers therefore rely on the order enter, children, leave, and answer walkContinue
// or an error code with a message.
constexpr std::uint32_t postFlag = 1;
constexpr std::uint32_t deleteFlag = 2;

// The phase and the request's flags share the bits of c.phase. These tests find the phase whatever
// flags come with it, while the comparison c.phase == walkEnter used by some handlers holds only
// when no flag is set.
bool isEnter(const WalkContext& c) { return (c.phase & walkEnter) != 0; }
bool isLeave(const WalkContext& c) { return (c.phase & walkLeave) != 0; }
bool hasFlag(const WalkContext& c, std::uint32_t flag) { return (c.phase & flag) != 0; }

bool targetIs(const WalkContext& c, const char* name) {
    // A walk without a target element matches no name, so the branches for a request on a given
    // element are skipped.
    return c.target && std::strcmp(c.target.name(), name) == 0;
}
bool targetWithoutId(const WalkContext& c, const char* name) {
    // An id attribute that is present but empty counts as an id here; only an element with no such
    // attribute passes.
    return targetIs(c, name) && !c.target.attribute("id");
}
// Whether the request's target lies inside the element being walked.
bool targetInside(const WalkContext& c) {
    // The search starts at the target's parent, so an element that is itself the target is not
    // inside itself. onRulesTask needs that difference to tell a request on a task from a request
    // on one of its parts.
    for (pugi::xml_node n = c.target.parent(); n; n = n.parent()) {
        if (n == c.node) return true;
    }
    return false;
}

// The element's id as a number: 0 when empty, -1 when not a number.
std::int64_t idOf(const WalkContext& c) {
    if (c.id.empty()) return 0;
    std::int64_t v = 0;
    // A number below zero is folded into -1 too, so callers can refuse both cases with id < 0.
    if (!readInteger(c.id, v) || v < 0) return -1;
    return v;
}

const char* textOf(const WalkContext& c) { return c.value.c_str(); }

// The longest time in seconds that the script's debounce and loitering times
// take (their 90 kHz ticks stay below 2^31).
constexpr double longestScriptSeconds = 23860;

// Pixels of the picture to the stored units of geometry records.
std::int32_t storedX(const ScriptResolution& r, std::int32_t pixel) { return r.xToStored(r.xFromPixel(pixel)); }
std::int32_t storedY(const ScriptResolution& r, std::int32_t pixel) { return r.yToStored(r.yFromPixel(pixel)); }
std::uint16_t storedLength(const ScriptResolution& r, std::int32_t pixels) {
    // A length is measured as the distance between two stored places on the x axis, so an offset
    // of the origin cancels out. The result is clamped before it is narrowed to 16 bits: -3
    // becomes 0 and 70000 becomes 65535 instead of wrapping round.
    const std::int32_t d = storedX(r, pixels) - storedX(r, 0);
    return static_cast<std::uint16_t>(d < 0 ? 0 : d > 65535 ? 65535 : d);
}

}  // namespace

// Needs a template, which both callers here test for first. When the template refuses the name, w
// keeps its former value.
void XmlRulesParser::nameTemplate() {
    // The templates read the name as their variable w.
    if (!template_->setName(task_.name().c_str())) return;
    (void)template_->assignVariable(smart_string::borrow("w"), smart_string::borrow(template_->name()));
}

// Gives null when there is no template as well as when the lookup finds nothing, so callers handle
// both cases with one test. The pointer belongs to the template, so fetch it again after
// recreateTask.
TaskElement* XmlRulesParser::element(std::uint32_t kind) const {
    return template_ == nullptr ? nullptr : template_->findElementByKind(kind);
}

TaskElement* XmlRulesParser::element(std::uint32_t group, char letter) const {
    return template_ == nullptr ? nullptr : template_->findElement(group, letter);
}

// Sets one key of one element in the current template. It answers 6 with the caller's text when
// there is no such element, which includes having no template yet, and 3 when the element refuses
// the value. An empty value clears a key that was set.
std::int32_t XmlRulesParser::setKey(WalkContext& c, std::uint32_t kind, const char* key, const char* value,
                                    const char* error6) {
    TaskElement* e = element(kind);
    if (e == nullptr) return fail(c, 6, error6);
    // An unset key stays unset rather than set to an empty text.
    if (value[0] == '\0' && e->value(key).empty()) return walkContinue;
    if (!e->parseValue(key, value, -1)) return fail(c, 3, "Value cannot be stored.");
    return walkContinue;
}

// ---- Document and tasks -----------------------------------------------------------

std::int32_t XmlRulesParser::onProfileRules(WalkContext& c) {
    if (c.phase != walkEnter) return walkContinue;
    task_.reset();
    (void)task_.setName(smart_string());
    (void)task_.setBody(smart_string());
    // Only a request on the whole Rules element starts from an empty model. With a target deeper
    // in the document the stored tasks and detectors stay and are edited in place.
    if (targetIs(c, "Rules")) model_->clear();
    return walkContinue;
}

void XmlRulesParser::removeTasksOfMask(std::uint32_t mask) {
    for (int id = 1; id <= ScriptContent::maxTasks; ++id) {
        // Bit 0 stands for task 1, so a mask of 0x5 removes tasks 1 and 3. The result is ignored,
        // so one task that cannot be removed does not keep the others from going.
        if ((mask & (1u << (id - 1))) != 0) (void)model_->removeTask(id);
    }
}

std::int32_t XmlRulesParser::onRulesDetectors(WalkContext& c) {
    // The Detectors element has no id, so its phase never carries the
    // request's flags: a POST adds the detectors it holds to the others and
    // removes no task.
    const bool whole = targetWithoutId(c, "Detectors") && c.targetFlags != postFlag;
    auto unionOfMasks = [this]() {
        std::uint32_t mask = 0;
        // Each geometry has a mask of tasks, and their union names the tasks tied to at least one
        // detector. The low 16 bits cover the task ids 1 to 16.
        for (int i = 0; i < model_->geometryCount; ++i) mask |= model_->taskMasks[i];
        return mask & 0xFFFFu;
    };
    if (isEnter(c)) {
        detectorMaskTaken_ = false;
        detectorMask_ = 0;
        if (!hasFlag(c, postFlag) && !hasFlag(c, deleteFlag) && whole) {
            // The union has to be taken before the geometries go, because it is computed from the
            // masks of the geometries still in the model.
            detectorMask_ = unionOfMasks();
            detectorMaskTaken_ = true;
            if (model_->removeAllGeometries() != 0) return fail(c, 6, "Geometries cannot be removed.");
        }
        return walkContinue;
    }
    if (whole) {
        const std::uint32_t now = unionOfMasks();
        // The exclusive or leaves the tasks whose tie to a detector changed between enter and
        // leave. With 0x6 before and 0x2 now, 0x4 is left and task 3 is removed. When no union was
        // taken on enter, the present one alone decides.
        removeTasksOfMask((detectorMaskTaken_ ? detectorMask_ : 0) ^ now);
    }
    return walkContinue;
}

// Enter prepares the task in progress and leave removes or stores it, so the elements between them
// work on task_ and template_ and not on the stored task.
std::int32_t XmlRulesParser::onRulesTask(WalkContext& c) {
    const std::int64_t id = idOf(c);
    if (isEnter(c)) {
        // The task starts empty, so that nothing of a task met earlier in the same document
        // carries over into this one.
        task_.reset();
        (void)task_.setName(smart_string());
        (void)task_.setBody(smart_string());
        keepBody_ = false;
        // Task ids run 1..16 in every request and in a loaded document.
        if (id < 0 || id >= 17) return fail(c, 0, "Task index exceeds maximum range (>16).");
        if (hasFlag(c, postFlag)) {
            task_.id = static_cast<std::uint8_t>(id);
            task_.modified = true;
            if (!recreateTask()) return fail(c, 1, "Task index exceeds maximum range (>16).");
            return walkContinue;
        }
        if (targetIs(c, "Rules")) {
            if (!recreateTask()) return fail(c, 1, "Task index exceeds maximum range (>16).");
        } else if (targetWithoutId(c, "Task")) {
            // A PUT of the task list replaces every task by the ones it holds;
            // a DELETE of it removes them on leave.
            if (!hasFlag(c, deleteFlag)) {
                if (model_->removeAllTasks() != 0) return 6;
                if (!recreateTask()) return fail(c, 1, "Task index exceeds maximum range (>16).");
                c.targetFlags = postFlag;
            }
        } else {
            TaskContent scratch;
            // The lookup comes first, so a request on a task that does not exist ends before the
            // model is changed. When the Task element itself is the target, the copy serves only
            // as this test and the task is built from the document alone.
            if (model_->getTask(static_cast<int>(id), scratch) != 0) return fail(c, 0, "Task not found.");
            if (targetInside(c)) {
                // A request on an element of the task edits the model's task;
                // its closing line brings the body's last line feed back.
                task_ = scratch;
                std::uint32_t n = scratch.body().length();
                while (n > 0 && scratch.body().c_str()[n - 1] == '\n') --n;
                if (!task_.setBody(scratch.body().c_str(), n)) return fail(c, 6, "Task cannot be read.");
                if (!recreateTask()) return fail(c, 1, "Task index exceeds maximum range (>16).");
                // A body that is a script of its own has to survive the leave phase. Without this
                // mark, changing only the name of such a task would replace its script with the
                // rendered template.
                keepBody_ = bodyIsScript(task_.type, template_);
            }
        }
        // An id of 0 leaves task_.id alone; if that is 0 as well, the leave phase takes the
        // template's index.
        if (id > 0) {
            task_.id = static_cast<std::uint8_t>(id);
            task_.modified = true;
        }
        return walkContinue;
    }
    if (hasFlag(c, deleteFlag)) {
        // A DELETE without an id empties the whole task list; with an id it removes that task and
        // answers 0 when there is none.
        if (id != 0) {
            if (model_->removeTask(static_cast<int>(id)) != 0) return fail(c, 0, "Task not found. Task cannot be removed.");
        } else if (model_->removeAllTasks() != 0) {
            return fail(c, 6, "Tasks cannot be removed.");
        }
        return walkContinue;
    }
    // No type was set by the elements of this task. Only when a Task is the request's target may
    // the default type fill in; for other targets the element is passed over and nothing is
    // stored.
    if (task_.type == TaskContent::noType) {
        if (!targetIs(c, "Task")) return walkContinue;
        if (capabilities_.hasDefaultTask()) {
            task_.type = capabilities_.defaultTaskType();
            task_.modified = true;
            if (!recreateTask()) return fail(c, 1, "Task index exceeds maximum range (>16).");
        }
    }
    if (task_.id == 0 && template_ != nullptr) task_.id = template_->index();
    // The made-up name ends in the id, so this step has to follow the one that settles the id: id
    // 3 gives the type's label followed by 3. The template gets the name before it is rendered,
    // since it reads it as w.
    if (task_.name().empty()) {
        (void)task_.setName(formatText("%s %u", taskTypeInfo(task_.type).label, task_.id));
        if (template_ != nullptr) nameTemplate();
    }
    // A task of type 0 and a body marked by keepBody_ are committed as they stand; the others get
    // their body from the template, with the settings the inner elements left there.
    if (template_ != nullptr && task_.type != 0 && !keepBody_) {
        const smart_string body = template_->renderTask();
        if (!template_->lastRender().ok() || body.empty()) return fail(c, 6, "Task cannot be rendered.");
        if (!task_.setBody(body)) return fail(c, 6, "Task cannot be rendered.");
        // Rendering can succeed and still have run out of ids, so this is asked separately. The
        // return comes before commitTask, so the stored task stays as it was.
        if (template_->identifiersExhausted()) {
            c.message = formatText("Task %u cannot be stored: no state or event id is free.", task_.id);
            return 1;
        }
    }
    // The code from commitTask is passed on as it is; only 6 gets a message here.
    const std::int32_t stored = commitTask();
    if (stored == 6) c.message = formatText("Task %u cannot be stored: the task script is full.", task_.id);
    return stored;
}

std::int32_t XmlRulesParser::onTaskName(WalkContext& c) {
    // The limit counts characters and not bytes, so 30 characters of two bytes each, 60 bytes in
    // all, still pass.
    if (utf8Characters(c.value.c_str(), c.value.length()) > 30) return fail(c, 3, "Task Name too long.");
    if (!safeSettingText(textOf(c))) return fail(c, 3, "Task Name holds characters that are not allowed.");
    if (!task_.setName(c.value)) return fail(c, 6, "Task Name cannot be set.");
    // The template gets the new name at once, so that w agrees with task_ when the task is
    // rendered on leave.
    if (template_ != nullptr) nameTemplate();
    return walkContinue;
}

std::int32_t XmlRulesParser::onTaskEnabled(WalkContext& c) {
    if (!task_.setEnabled(textBool(c.value))) return fail(c, 3, "Task cannot be disabled.");
    return walkContinue;
}

std::int32_t XmlRulesParser::onTaskType(WalkContext& c) {
    std::uint8_t code = 255;
    if (!c.value.empty()) code = taskTypeCode(textOf(c));
    else if (capabilities_.hasDefaultTask()) code = capabilities_.defaultTaskType();
    // 255 means that no type is known, for instance for an empty element when there is no default
    // type. The task then keeps the type it has.
    if (code == 255) return walkContinue;
    const std::uint8_t previous = task_.type;
    task_.type = code;
    task_.modified = true;
    // Naming the type the task already has keeps its body and its template, and with them the
    // settings read from the model.
    if (code == previous) return walkContinue;
    (void)task_.setBody(smart_string());
    // The old body belonged to the old type and has just been emptied. With the mark still set,
    // the leave phase would store that empty body and not the rendering of the new template.
    keepBody_ = false;
    if (!recreateTask()) return fail(c, 1, "Task index exceeds maximum range (>16).");
    // Type 3 starts with the same r and s that onTaskLoitering fills in. They are written without
    // a look at former values, because recreateTask has just run for the new type.
    if (code == 3) {
        TaskElement* e = element(12);
        if (e != nullptr) {
            (void)e->parseValue("r", "15", -1);
            (void)e->parseValue("s", "10", -1);
        }
    }
    return walkContinue;
}

// Shared by the task elements that need no defaults. It takes no kind from its caller, so
// recreateTask has only the state of the parser to go by, not the element that was met. The other
// phases have nothing to do, as onRulesTask renders and stores the task when the walk leaves it.
std::int32_t XmlRulesParser::kindEnter(WalkContext& c) {
    if (c.phase != walkEnter) return walkContinue;
    if (!recreateTask()) return fail(c, 1, "Task index exceeds maximum range (>16).");
    return walkContinue;
}

std::int32_t XmlRulesParser::onTaskConditionChange(WalkContext& c) { return kindEnter(c); }
std::int32_t XmlRulesParser::onTaskCounter(WalkContext& c) { return kindEnter(c); }
std::int32_t XmlRulesParser::onTaskCrossingLine(WalkContext& c) { return kindEnter(c); }
std::int32_t XmlRulesParser::onTaskCrowdDetection(WalkContext& c) { return kindEnter(c); }
std::int32_t XmlRulesParser::onTaskEnteringField(WalkContext& c) { return kindEnter(c); }
std::int32_t XmlRulesParser::onTaskFlow(WalkContext& c) { return kindEnter(c); }
std::int32_t XmlRulesParser::onTaskFollowingRoute(WalkContext& c) { return kindEnter(c); }
std::int32_t XmlRulesParser::onTaskIdleObject(WalkContext& c) { return kindEnter(c); }
std::int32_t XmlRulesParser::onTaskLeavingField(WalkContext& c) { return kindEnter(c); }
std::int32_t XmlRulesParser::onTaskMotion(WalkContext& c) { return kindEnter(c); }
std::int32_t XmlRulesParser::onTaskObjectInField(WalkContext& c) { return kindEnter(c); }
std::int32_t XmlRulesParser::onTaskOccupancy(WalkContext& c) { return kindEnter(c); }
std::int32_t XmlRulesParser::onTaskRemovedObject(WalkContext& c) { return kindEnter(c); }

// Does the work of kindEnter and then looks at element 12, which has to wait until recreateTask
// has run. The two keys are tested separately: a task that holds only s = 30 gets r = 15 and keeps
// its 30.
std::int32_t XmlRulesParser::onTaskLoitering(WalkContext& c) {
    if (c.phase != walkEnter) return walkContinue;
    if (!recreateTask()) return fail(c, 1, "Task index exceeds maximum range (>16).");
    TaskElement* e = element(12);
    if (e == nullptr) return fail(c, 6, "Cannot set task loitering.");
    // The defaults of a new task; a task read from the model for a request
    // inside it keeps its own.
    if (e->value("r").empty()) (void)e->parseValue("r", "15", -1);
    if (e->value("s").empty()) (void)e->parseValue("s", "10", -1);
    return walkContinue;
}

std::int32_t XmlRulesParser::onCustomScript(WalkContext& c) {
    // The task's block ends at the first "//@}" and a "//@Task" line opens
    // another: a body holding either would split into other tasks.
    if (std::strstr(textOf(c), "//@}") != nullptr || std::strstr(textOf(c), "//@Task") != nullptr) {
        return fail(c, 3, "Task script holds a task block line.");
    }
    if (!task_.setBody(c.value)) return fail(c, 3, "Task script cannot be set.");
    // Makes the leave phase store this text and not render the template over it. A later change of
    // type clears both the text and the mark.
    keepBody_ = true;
    return walkContinue;
}

// ---- Detectors --------------------------------------------------------------------

std::int32_t XmlRulesParser::detectorEnter(WalkContext& c, std::uint16_t type) {
    const std::int64_t id = idOf(c);
    if (id < 0 || id > 65535) return fail(c, 3, "Cannot find detector.");
    const char* const beyondLimit = type == geometryField  ? "Max. number of areas exceeeded."
                                    : type == geometryLine ? "Max. number of lines exceeeded."
                                                           : "Max. number of routes exceeeded.";
    // The script numbers the detectors of each kind 1..32.
    if (id > 32 && !hasFlag(c, deleteFlag)) return fail(c, 1, beyondLimit);
    geometry_.clear();
    geometry_.type = type;
    const std::uint32_t family = device_.algorithmId >> 16;
    if (type == geometryField) {
        // In the coding of trigger(), 4 is FootPoint and 0 is BaryCenter, so only families 7 and
        // 10 start areas with FootPoint. The family is the upper half of algorithmId: 0x000A0001
        // gives 10.
        geometry_.field.objectSetFlags = family == 7 || family == 10 ? 4 : 0;
    } else if (type == geometryLine) {
        // Lines and routes start with FootPoint and with Forward, the meaning that trigger() and
        // direction() give to 4 and 1.
        geometry_.line.flags = 4;
        geometry_.line.direction = 1;
    } else {
        geometry_.route.flags = 4;
        geometry_.route.direction = 1;
        // Both values are on the scale from 0 to 100 that onRouteMinPatch and onRouteMaxGap
        // accept.
        geometry_.route.minPercentage = 80;
        geometry_.route.maxGap = 10;
    }
    std::int64_t use = id;
    if ((c.phase & postFlag) != 0 && id == 0) {
        // Only a POST without an id is given a free one. The limit depends on the kind: 17 is
        // accepted for an area and refused for a line. The id is kept in createdId_ for the reply.
        use = model_->nextFreeGeometryId(type);
        const int limit = type == geometryField ? 32 : type == geometryLine ? 16 : 8;
        if (use > limit) return fail(c, 1, beyondLimit);
        createdId_ = smart_string::fromInt(static_cast<std::int32_t>(use));
    } else {
        ScriptGeometry stored;
        // A stored detector replaces the defaults above, so what the request does not mention
        // keeps its stored value, the points included. When none is found, the defaults stand.
        if (model_->copyGeometry(static_cast<int>(id), type, stored) == 0) geometry_ = stored;
    }
    // Set after the copy, so both ids hold the chosen number whichever way the record was filled.
    // An id of 0 stays 0, and detectorLeave stores nothing for it on the way out.
    geometry_.id = static_cast<std::uint16_t>(use);
    geometry_.componentId = static_cast<std::uint16_t>(use);
    return walkContinue;
}

int XmlRulesParser::pointCount() const {
    switch (geometry_.type) {
    case geometryField: return geometry_.field.pointCount;
    case geometryLine: return geometry_.line.pointCount;
    case geometryRoute: return geometry_.route.pointCount;
    default: return 0;
    }
}

// Takes stored units and neither checks the index nor changes the point count. The caller has to
// keep the index within the arrays and raise the count itself.
void XmlRulesParser::setPoint(int index, std::int32_t x, std::int32_t y) {
    switch (geometry_.type) {
    case geometryField: geometry_.field.x[index] = x, geometry_.field.y[index] = y; break;
    case geometryLine: geometry_.line.x[index] = x, geometry_.line.y[index] = y; break;
    case geometryRoute: geometry_.route.x[index] = x, geometry_.route.y[index] = y; break;
    default: break;
    }
}

// A type that is neither area nor line reads the route's arrays, so the type and the index have to
// be valid before the call.
std::int32_t XmlRulesParser::pointX(int index) const {
    return geometry_.type == geometryField  ? geometry_.field.x[index]
           : geometry_.type == geometryLine ? geometry_.line.x[index]
                                            : geometry_.route.x[index];
}

std::int32_t XmlRulesParser::pointY(int index) const {
    return geometry_.type == geometryField  ? geometry_.field.y[index]
           : geometry_.type == geometryLine ? geometry_.line.y[index]
                                            : geometry_.route.y[index];
}

std::int32_t XmlRulesParser::detectorLeave(WalkContext& c) {
    const ScriptResolution& r = model_->resolution;
    const std::uint16_t type = geometry_.type;
    const int points = pointCount();
    if (!hasFlag(c, deleteFlag)) {
        // Without points the detector gets a shape around the centre of the picture: an area
        // becomes a square, its corners listed in order round the edge, a line or route a level
        // stroke. With centre (160,120) and e = 40 the pixels are (120,80), (200,80), (200,160)
        // and (120,160) for the square, and (120,120) and (200,120) for the stroke.
        if (points == 0) {
            const std::int32_t cx = r.width / 2;
            const std::int32_t cy = r.height / 2;
            const std::int32_t e = r.lengthFromNormalized(0.3f);
            if (type == geometryField) {
                const std::int32_t xs[4] = {cx - e, cx + e, cx + e, cx - e};
                const std::int32_t ys[4] = {cy - e, cy - e, cy + e, cy + e};
                for (int i = 0; i < 4; ++i) setPoint(i, storedX(r, xs[i]), storedY(r, ys[i]));
                geometry_.field.pointCount = 4;
            } else {
                setPoint(0, storedX(r, cx - e), storedY(r, cy));
                setPoint(1, storedX(r, cx + e), storedY(r, cy));
                if (type == geometryLine) {
                    geometry_.line.pointCount = 2;
                    geometry_.line.pointCountCopy = 2;
                } else {
                    geometry_.route.pointCount = 2;
                    // A route holds one width for each point, so both ends get the same one.
                    const std::uint16_t w = storedLength(r, r.lengthFromNormalized(0.056f));
                    geometry_.route.distance[0] = w;
                    geometry_.route.distance[1] = w;
                }
            }
        } else if (type == geometryField && points < 3) {
            return fail(c, 3, "Number of area positions must be greater than 2.");
        } else if (type == geometryLine && points < 2) {
            return fail(c, 3, "Number of line positions must be greater than 1.");
        } else if (type == geometryRoute && points < 2) {
            return fail(c, 3, "Number of route positions must be greater than 1.");
        }
        // position() changes only pointCount when it adds or removes a point, so the copy is
        // brought level here, before the record is written.
        if (type == geometryLine) geometry_.line.pointCountCopy = geometry_.line.pointCount;
        // The points were converted with the model's resolution, so the script gets it before the
        // first geometry if it has none yet.
        if (!model_->hasResolution()) (void)model_->writeResolution();
        char statement[1024];
        // This text is not what gets stored; the model writes its own. It serves as the proof
        // below: if the script does not contain it after the store, the detector did not fit. A
        // length of 0 counts as a failure too.
        const int written = writeGeometryStatement(geometry_, model_->resolution, statement, sizeof statement);
        // Replacing needs no free place, so it is tried before the limit on the number of
        // detectors. A full script can still have its present detectors edited.
        if (model_->findGeometry(geometry_.id, type) != nullptr) {
            (void)model_->replaceGeometry(geometry_.id, type, geometry_);
        } else if (geometry_.id != 0 && model_->geometryCount >= ScriptContent::maxGeometries) {
            c.message = formatText("%s %u cannot be stored: the script holds %d detectors.",
                                   detectorLabel(type, "").c_str(), static_cast<unsigned>(geometry_.id),
                                   ScriptContent::maxGeometries);
            return 1;
        } else {
            (void)model_->insertGeometry(geometry_);
        }
        // The model leaves its text as it was when the statement does not fit;
        // an element without id (the document's pattern for a new detector)
        // stores nothing.
        if (geometry_.id != 0 && (written == 0 || std::strstr(model_->text(), statement) == nullptr)) {
            c.message = formatText("%s %u cannot be stored: the task script is full.", detectorLabel(type, "").c_str(),
                                   static_cast<unsigned>(geometry_.id));
            return 6;
        }
        return walkContinue;
    }
    if (geometry_.id == 0) {
        // The tasks of the removed detectors go with them, as for one detector.
        std::uint32_t mask = 0;
        // The masks are read while the detectors are still in the model, since the removal takes
        // the ties to the tasks away with them. Tasks tied only to detectors of other kinds are
        // left alone.
        for (int i = 0; i < model_->geometryCount; ++i) {
            const ScriptGeometry& g = model_->geometries[i];
            if (g.type == type) mask |= model_->geometryTaskMask(g.id, type);
        }
        if (model_->removeGeometriesOfType(type) != 0) return fail(c, 6, "Cannot remove all detectors.");
        removeTasksOfMask(mask & 0xFFFFu);
        return walkContinue;
    }
    // Read before the removal for the same reason. If the detector is not found, the method
    // returns before a task is touched.
    const std::uint32_t mask = model_->geometryTaskMask(geometry_.id, type);
    if (model_->removeGeometry(geometry_.id, type) != 0) return fail(c, 0, "Cannot remove detector. Detector not found.");
    removeTasksOfMask(mask & 0xFFFFu);
    return walkContinue;
}

// Any phase that is not an enter is handled as a leave.
std::int32_t XmlRulesParser::detector(WalkContext& c, std::uint16_t type) {
    if (isEnter(c)) return detectorEnter(c, type);
    return detectorLeave(c);
}

std::int32_t XmlRulesParser::onDetectorsField(WalkContext& c) { return detector(c, geometryField); }
std::int32_t XmlRulesParser::onDetectorsLine(WalkContext& c) { return detector(c, geometryLine); }
std::int32_t XmlRulesParser::onDetectorsRoute(WalkContext& c) { return detector(c, geometryRoute); }
// Crowd fields cannot be edited through the document, so every phase answers 4. A task can still
// refer to one by its number through onCrowdDetectionCrowdFieldID.
std::int32_t XmlRulesParser::onDetectorsCrowdField(WalkContext& c) { return fail(c, 4, "Cannot set crowd field."); }
std::int32_t XmlRulesParser::onCrowdFieldPosition(WalkContext& c) {
    return fail(c, 4, "Cannot set crowd field position.");
}

// X and Y are only kept as text here. position() checks and converts them on leave, when both are
// known in whatever order they came.
std::int32_t XmlRulesParser::onPositionX(WalkContext& c) {
    gathered_[gX] = c.value;
    return walkContinue;
}
std::int32_t XmlRulesParser::onPositionY(WalkContext& c) {
    gathered_[gY] = c.value;
    return walkContinue;
}
std::int32_t XmlRulesParser::onRoutePositionX(WalkContext& c) { return onPositionX(c); }
std::int32_t XmlRulesParser::onRoutePositionY(WalkContext& c) { return onPositionY(c); }
std::int32_t XmlRulesParser::onRoutePositionWidth(WalkContext& c) {
    gathered_[gWidth] = c.value;
    return walkContinue;
}

// Adds, overwrites or removes one point of geometry_. Ids count from 1 and indices from 0; minimum
// guards the removal and maximum the adding.
std::int32_t XmlRulesParser::position(WalkContext& c, int minimum, int maximum) {
    if (isEnter(c)) {
        // Without this, a point that leaves out a value would take it from the point before it.
        clearGathered();
        return walkContinue;
    }
    if (hasFlag(c, deleteFlag)) {
        // A removed point takes its width along; the detector keeps its minimum.
        const std::int64_t id = idOf(c);
        const int count = pointCount();
        if (id < 1 || id > count) return fail(c, 0, "Cannot find position id.");
        if (count <= minimum) return fail(c, 1, "Detector has minimum number of positions. Cannot remove position.");
        // The later points move down by one and the last slot is zeroed. Removing id 2 from A, B,
        // C, D gives A, C, D and a count of 3, so the ids of the points behind the removed one
        // drop by one.
        for (int i = static_cast<int>(id) - 1; i + 1 < count; ++i) {
            setPoint(i, pointX(i + 1), pointY(i + 1));
            if (geometry_.type == geometryRoute) geometry_.route.distance[i] = geometry_.route.distance[i + 1];
        }
        setPoint(count - 1, 0, 0);
        switch (geometry_.type) {
        case geometryField: --geometry_.field.pointCount; break;
        case geometryLine: --geometry_.line.pointCount; break;
        default:
            geometry_.route.distance[count - 1] = 0;
            --geometry_.route.pointCount;
            break;
        }
        return walkContinue;
    }
    // A position without an id is passed over unless a Position is the request's target; in that
    // case idOf gives 0 and the point is appended.
    if (c.id.empty() && !targetIs(c, "Position")) return walkContinue;
    const std::int64_t id = idOf(c);
    const int count = pointCount();
    std::int64_t index = id - 1;
    // With 4 points, id 3 overwrites index 2 and id 5 appends at index 4. Ids 0 and 9 append there
    // as well, so the points never have a gap.
    const bool append = id <= 0 || id > count + 1 || index == count;
    if (append) index = count;
    const bool route = geometry_.type == geometryRoute;
    // A route that already has its 8 points answers 3 here, ahead of the general test below, which
    // answers 1.
    if (route && append && count > 7) return fail(c, 3, "Maximum number of route positions exceeded.");
    if (index >= maximum) return fail(c, 1, "Maximum number of positions exceeded.");
    const ScriptResolution& r = model_->resolution;
    double x = 0;
    double y = 0;
    const bool hasX = hasGathered(gX);
    const bool hasY = hasGathered(gY);
    const int i = static_cast<int>(index);
    // Both coordinates have to be numbers from -1 to 1. Leaving out both is accepted only where
    // enough points come before: one for an area, two for a line or route. Giving just one of them
    // fails.
    if (hasX && hasY) {
        if (!readReal(gathered_[gX], x) || !readReal(gathered_[gY], y) || !within(x, -1, 1) || !within(y, -1, 1)) {
            return fail(c, 3, "Cannot set empty position.");
        }
    } else if (!hasX && !hasY && i > 0 && (geometry_.type == geometryField || i > 1)) {
        // Made up from the points before it.
    } else {
        return fail(c, 3, "Cannot set empty position.");
    }
    std::uint16_t width = 0;
    if (route) {
        double w = 0;
        // A width counts only together with X and Y. If all three are missing the width of the
        // point before is repeated, and every other mix is refused.
        if (hasX && hasY && hasGathered(gWidth)) {
            if (!readReal(gathered_[gWidth], w) || !within(w, 0, 2)) {
                return fail(c, 3, "Route position incomplete (X,Y or width missing).");
            }
            width = storedLength(r, r.lengthFromNormalized(static_cast<float>(w)));
        } else if (!hasX && !hasY && !hasGathered(gWidth) && i > 0) {
            width = geometry_.route.distance[i - 1];
        } else {
            return fail(c, 3, "Route position incomplete (X,Y or width missing).");
        }
    }
    std::int32_t px = 0;
    std::int32_t py = 0;
    // Testing X alone is enough, because a point with only one coordinate has already been
    // refused.
    if (hasX) {
        px = storedX(r, r.xFromNormalized(static_cast<float>(x)));
        py = storedY(r, r.yFromNormalized(static_cast<float>(y)));
    } else if (geometry_.type == geometryField) {
        // A made-up area point lies halfway along the closing edge, between the point before it
        // and the first one: x values of 100 and 0 give 50.
        px = (pointX(i - 1) + pointX(0)) / 2;
        py = (pointY(i - 1) + pointY(0)) / 2;
    } else {
        // A made-up point of a line or route continues the last stretch by half its length: x
        // values of 100 and 200 give (600 - 100) / 2 = 250. It reads two points back, which the
        // test for i > 1 above allows.
        px = (3 * pointX(i - 1) - pointX(i - 2)) / 2;
        py = (3 * pointY(i - 1) - pointY(i - 2)) / 2;
    }
    // All checks are passed by now, so a refused position leaves the detector unchanged. The count
    // below rises only for an appended point.
    setPoint(i, px, py);
    if (route) geometry_.route.distance[i] = width;
    if (append) {
        switch (geometry_.type) {
        case geometryField: ++geometry_.field.pointCount; break;
        case geometryLine: ++geometry_.line.pointCount; break;
        default: ++geometry_.route.pointCount; break;
        }
        // The reply to a POST is the element it made: the point when the
        // point is the request's target, not a point of a new detector.
        if (hasFlag(c, postFlag)) createdId_ = smart_string::fromInt(i + 1);
    }
    return walkContinue;
}

// The minimums equal those that detectorLeave asks for, so removing points cannot leave a detector
// too short to store.
std::int32_t XmlRulesParser::onFieldPosition(WalkContext& c) { return position(c, 3, 16); }
std::int32_t XmlRulesParser::onLinePosition(WalkContext& c) { return position(c, 2, 16); }
std::int32_t XmlRulesParser::onRoutePosition(WalkContext& c) { return position(c, 2, 8); }

std::int32_t XmlRulesParser::onFieldDebounceTime(WalkContext& c) {
    double s = 0;
    if (!readReal(c.value, s) || !within(s, 0, longestScriptSeconds)) {
        return fail(c, 2, "Field debounce time out of range.");
    }
    // Parts of a millisecond are cut off: 1.5 s gives 1500 and 0.0019 s gives 1. The range test
    // comes first, so the largest result is 23860000, which fits 32 bits.
    geometry_.debounceMs = static_cast<std::uint32_t>(std::trunc(s * 1000.0));
    return walkContinue;
}

std::int32_t XmlRulesParser::onLineDebounceTime(WalkContext& c) {
    double s = 0;
    if (!readReal(c.value, s) || !within(s, 0, longestScriptSeconds)) {
        return fail(c, 3, "Line debounce time is out of range.");
    }
    geometry_.debounceMs = static_cast<std::uint32_t>(std::trunc(s * 1000.0));
    return walkContinue;
}

// An empty element means Any and sets 0. An element that is left out does not come here, so the
// detector keeps its stored direction or the Forward of a new one.
std::int32_t XmlRulesParser::direction(WalkContext& c, std::uint8_t& out, const char* error) {
    const char* t = textOf(c);
    if (t[0] == '\0' || std::strcmp(t, "Any") == 0) out = 0;
    else if (std::strcmp(t, "Forward") == 0) out = 1;
    else if (std::strcmp(t, "Backward") == 0) out = 2;
    else return fail(c, 3, error);
    return walkContinue;
}

std::int32_t XmlRulesParser::onLineDirection(WalkContext& c) {
    return direction(c, geometry_.line.direction, "Invalid line direction mode cannot be set.");
}
std::int32_t XmlRulesParser::onRouteDirection(WalkContext& c) {
    return direction(c, geometry_.route.direction, "Invalid route direction.");
}

std::int32_t XmlRulesParser::onRouteMaxGap(WalkContext& c) {
    std::int64_t v = 0;
    // The range is tested before the value is narrowed to 8 bits; otherwise 300 would be stored as
    // 44.
    if (!readInteger(c.value, v) || v < 0 || v > 100) return fail(c, 3, "Setting Route MaxGap out of range [0-100].");
    geometry_.route.maxGap = static_cast<std::uint8_t>(v);
    return walkContinue;
}

std::int32_t XmlRulesParser::onRouteMinPatch(WalkContext& c) {
    std::int64_t v = 0;
    if (!readInteger(c.value, v) || v < 0 || v > 100) return fail(c, 3, "Setting Route MinPatch out of range [0-100].");
    geometry_.route.minPercentage = static_cast<std::uint8_t>(v);
    return walkContinue;
}

// Covering and BoundingBox are taken for areas only, so a line or route that names them is
// refused. An empty element means FootPoint for all three kinds, even where detectorEnter starts
// an area with BaryCenter.
std::int32_t XmlRulesParser::trigger(WalkContext& c) {
    const char* t = textOf(c);
    const bool field = geometry_.type == geometryField;
    if (!field && geometry_.type != geometryLine && geometry_.type != geometryRoute) {
        return fail(c, 6, "Detector type not supported.");
    }
    std::uint8_t v = 0;
    if (t[0] == '\0' || std::strcmp(t, "FootPoint") == 0) v = 4;
    else if (std::strcmp(t, "BaryCenter") == 0) v = 0;
    else if (field && std::strcmp(t, "Covering") == 0) v = 1;
    else if (field && std::strcmp(t, "BoundingBox") == 0) v = 2;
    else return fail(c, 3, "Invalid trigger type.");
    if (field) geometry_.field.objectSetFlags = v;
    else if (geometry_.type == geometryLine) geometry_.line.flags = v;
    else geometry_.route.flags = v;
    return walkContinue;
}

std::int32_t XmlRulesParser::onFieldTrigger(WalkContext& c) { return trigger(c); }
std::int32_t XmlRulesParser::onLineTrigger(WalkContext& c) { return trigger(c); }
std::int32_t XmlRulesParser::onRouteTrigger(WalkContext& c) { return trigger(c); }

// ---- Detector references -------------------------------------------------------------

std::int32_t XmlRulesParser::reference(WalkContext& c, std::uint16_t type, std::uint32_t group) {
    TaskElement* e = element(group, 'a');
    if (e == nullptr) return fail(c, 6, "Cannot set detector id.");
    // The n-th reference of a task (its id, 1 when it has none) is setting
    // sn; the element's text renders s1, so a task keeps all three.
    const std::int64_t n = c.id.empty() ? 1 : idOf(c);
    if (n < 1 || n > 3) return fail(c, 3, "Cannot find detector.");
    // A reference with id 2 is written to the key s2. The range test above keeps the number to one
    // digit, which is all that the key has room for.
    char key[3] = {'s', static_cast<char>('0' + n), '\0'};
    const char* k = key;
    std::int64_t id = 0;
    if (!c.value.empty() && (!readInteger(c.value, id) || id < 0 || id > 65535)) return fail(c, 3, "Cannot find detector.");
    // An empty value skips the reading and leaves id at 0, so it clears the reference just as a
    // written 0 does.
    if (id == 0) {
        if (!e->parseValue(k, "", 0)) return fail(c, 6, "Cannot set detector id.");
        return walkContinue;
    }
    // The detector has to be in the model already and be of the wanted kind. A document that
    // brings both must therefore list its detectors before the tasks that refer to them.
    if (model_->findGeometry(static_cast<int>(id), type) == nullptr) return fail(c, 3, "Cannot find detector.");
    const smart_string text = smart_string::fromInt(static_cast<std::int32_t>(id));
    if (!e->parseValue(k, text.c_str(), -1)) return fail(c, 6, "Cannot set detector id.");
    return walkContinue;
}

std::int32_t XmlRulesParser::onConditionChangeFieldID(WalkContext& c) { return reference(c, geometryField, 4); }
std::int32_t XmlRulesParser::onCounterLineID(WalkContext& c) { return reference(c, geometryLine, 1); }
std::int32_t XmlRulesParser::onCrossingLineLineID(WalkContext& c) { return reference(c, geometryLine, 1); }
std::int32_t XmlRulesParser::onFollowingRouteRouteID(WalkContext& c) { return reference(c, geometryRoute, 1); }
std::int32_t XmlRulesParser::onEnteringFieldFieldID(WalkContext& c) { return reference(c, geometryField, 1); }
std::int32_t XmlRulesParser::onFlowFieldID(WalkContext& c) { return reference(c, geometryField, 1); }
std::int32_t XmlRulesParser::onIdleObjectFieldID(WalkContext& c) { return reference(c, geometryField, 1); }
std::int32_t XmlRulesParser::onLeavingFieldFieldID(WalkContext& c) { return reference(c, geometryField, 1); }
std::int32_t XmlRulesParser::onLoiteringFieldID(WalkContext& c) { return reference(c, geometryField, 1); }
std::int32_t XmlRulesParser::onMotionFieldID(WalkContext& c) { return reference(c, geometryField, 1); }
std::int32_t XmlRulesParser::onObjectInFieldFieldID(WalkContext& c) { return reference(c, geometryField, 1); }
std::int32_t XmlRulesParser::onOccupancyFieldID(WalkContext& c) { return reference(c, geometryField, 1); }
std::int32_t XmlRulesParser::onRemovedObjectFieldID(WalkContext& c) { return reference(c, geometryField, 1); }

// ---- Task values ---------------------------------------------------------------------

std::int32_t XmlRulesParser::onCounterCounting(WalkContext& c) {
    const char* t = textOf(c);
    const char* v = nullptr;
    // Restarting is the state in which t is unset, so it is chosen by clearing the key and not by
    // storing a value.
    if (std::strcmp(t, "RestartAtMaxValue") == 0) v = "";
    else if (std::strcmp(t, "StopAtMaxValue") == 0) v = "1";
    else return fail(c, 3, "Invalid counter counting type.");
    return setKey(c, 29, "t", v, "Cannot set counter counting type.");
}

std::int32_t XmlRulesParser::onCounterMaxValue(WalkContext& c) {
    std::int64_t v = 0;
    // The upper bound also keeps the number within 32 bits for the cast below.
    if (!readInteger(c.value, v) || v < 1 || v > 1000000000) return fail(c, 3, "Max. value of counter exceeded.");
    return setKey(c, 29, "m", smart_string::fromInt(static_cast<std::int32_t>(v)).c_str(), "Cannot set counter max value.");
}

std::int32_t XmlRulesParser::onCounterMaxValueAlarm(WalkContext& c) {
    // A switch is "1" when on and empty when off; "0" is not used. The same holds for
    // onCrossingLineOrdered and onOccupancyEnableAlarm.
    return setKey(c, 29, "a", textBool(c.value) ? "1" : "", "Cannot set counter alarm.");
}

std::int32_t XmlRulesParser::onCrossingLineOrdered(WalkContext& c) {
    return setKey(c, 11, "l4", textBool(c.value) ? "1" : "", "Cannot set crossing line ordered.");
}

std::int32_t XmlRulesParser::onCrossingLineTimeSpan(WalkContext& c) {
    if (c.phase == walkEnter) {
        clearGathered();
        return walkContinue;
    }
    // The work is done only on a leave without request flags, when Min and Max have been gathered.
    // All checks come before the first write, so a refused span leaves the stored one as it was.
    if (c.phase != walkLeave) return walkContinue;
    TaskElement* e = element(11);
    if (e == nullptr) return fail(c, 6, "Cannot set crossing line time span.");
    const bool hasMin = hasGathered(gMin);
    const bool hasMax = hasGathered(gMax);
    double min = 0;
    double max = 0;
    if (hasMin && (!readReal(gathered_[gMin], min) || min < 0)) return fail(c, 3, "Min. value out of range.");
    if (hasMax && (!readReal(gathered_[gMax], max) || max < 0)) return fail(c, 3, "Max. value out of range.");
    // The end of the span may not come before its start, neither given here
    // nor stored from before.
    double stored = 0;
    // l1 tells whether a span is in use. Only then are the stored l2 and l3 compared with a value
    // that comes alone.
    const bool spanSet = !e->value("l1").empty();
    if (hasMin && hasMax && max < min) return fail(c, 3, "Cannot set properties: min. must not be greater than max.");
    // With a stored span of 2 to 10, a lone Min of 12 is refused and a lone Min of 5 gives 5 to
    // 10. When both limits are given, only the test above applies and the stored ones do not
    // matter.
    if (hasMin && !hasMax && spanSet && readReal(e->value("l3"), stored) && min > stored) {
        return fail(c, 3, "Cannot set property min.: Value must be smaller or equal than max.");
    }
    if (hasMax && !hasMin && spanSet && readReal(e->value("l2"), stored) && max < stored) {
        return fail(c, 3, "Cannot set property max.: Value must be greater or equal than min.");
    }
    // Either limit alone turns the span on through l1; the other key keeps what it holds.
    if (hasMin) {
        (void)e->parseValue("l1", "1", -1);
        (void)e->parseValue("l2", numberText(min).c_str(), -1);
    }
    if (hasMax) {
        (void)e->parseValue("l1", "1", -1);
        (void)e->parseValue("l3", numberText(max).c_str(), -1);
    }
    return walkContinue;
}

std::int32_t XmlRulesParser::onCrowdDetectionCrowdDensity(WalkContext& c) {
    if (c.phase == walkEnter) {
        clearGathered();
        return walkContinue;
    }
    // Unlike the time span, this accepts a leave that carries request flags. A limit that was not
    // gathered keeps its stored value.
    if (!isLeave(c)) return walkContinue;
    TaskElement* e = element(9);
    if (e == nullptr) return fail(c, 6, "Cannot set crowd detection crowd density.");
    double v = 0;
    if (hasGathered(gMin)) {
        if (!readReal(gathered_[gMin], v) || !within(v, 0, 100)) return fail(c, 3, "Min. crowd density is out of range.");
        (void)e->parseValue("g2", numberText(v).c_str(), -1);
    }
    if (hasGathered(gMax)) {
        if (!readReal(gathered_[gMax], v) || !within(v, 0, 100)) return fail(c, 3, "Max. crowd density is out of range.");
        (void)e->parseValue("g3", numberText(v).c_str(), -1);
    }
    return walkContinue;
}

// The number goes to element 8 with a null key, while the other crowd settings here name a key of
// element 9.
std::int32_t XmlRulesParser::onCrowdDetectionCrowdFieldID(WalkContext& c) {
    std::int64_t v = 0;
    if (!readInteger(c.value, v) || v < 0 || v > 3) return fail(c, 3, "Invalid crowd field id.");
    // 0 is no crowd field (the script has no crowd field 0).
    return setKey(c, 8, nullptr, v == 0 ? "" : smart_string::fromInt(static_cast<std::int32_t>(v)).c_str(),
                  "Cannot set crowd detection field id.");
}

std::int32_t XmlRulesParser::onCrowdDetectionDelayMode(WalkContext& c) {
    const char* t = textOf(c);
    const char* v = nullptr;
    if (std::strcmp(t, "UseDebounceTime") == 0) v = "";
    else if (std::strcmp(t, "UseSmoothingTime") == 0) v = "1";
    else return fail(c, 3, "Invalid crowd detection delay mode.");
    return setKey(c, 9, "r", v, "Cannot set crowd detection delay mode.");
}

std::int32_t XmlRulesParser::onCrowdDetectionTime(WalkContext& c) {
    std::int64_t v = 0;
    if (!readInteger(c.value, v) || v < 0 || v > 120) return fail(c, 3, "Max. crowd detection time exceeded.");
    // One time from the document fills two keys, f2 and f3, which are kept equal. If the first
    // cannot be set, its error is returned and the second is not tried.
    const smart_string text = smart_string::fromInt(static_cast<std::int32_t>(v));
    const std::int32_t r = setKey(c, 9, "f2", text.c_str(), "Crowd detection time cannot be set.");
    if (r != walkContinue) return r;
    return setKey(c, 9, "f3", text.c_str(), "Crowd detection time cannot be set.");
}

std::int32_t XmlRulesParser::onLoiteringRadius(WalkContext& c) {
    std::int64_t v = 0;
    if (!readInteger(c.value, v) || v <= 0 || v > 1000000) return fail(c, 3, "Loitering radius is not set.");
    return setKey(c, 12, "r", smart_string::fromInt(static_cast<std::int32_t>(v)).c_str(), "Loitering radius cannot be set.");
}

std::int32_t XmlRulesParser::onLoiteringTime(WalkContext& c) {
    std::int64_t v = 0;
    // Only whole seconds above 0 are stored, up to the limit shared with the debounce times: 23860
    // passes and 23861 fails.
    if (!readInteger(c.value, v) || v <= 0 || v > longestScriptSeconds) return fail(c, 3, "Loitering time is not set.");
    return setKey(c, 12, "s", smart_string::fromInt(static_cast<std::int32_t>(v)).c_str(), "Loitering time cannot be set.");
}

std::int32_t XmlRulesParser::onOccupancyAlarmThreshold(WalkContext& c) {
    std::int64_t v = 0;
    if (!readInteger(c.value, v) || v < 1 || v > 64) return fail(c, 3, "Occupancy alarm threshold out of range.");
    return setKey(c, 34, "b3", smart_string::fromInt(static_cast<std::int32_t>(v)).c_str(),
                  "Occupancy alarm settings cannot be found.");
}

// The switch b1 and the threshold b3 are separate keys. Turning the alarm off keeps the threshold,
// and the two elements may come in either order.
std::int32_t XmlRulesParser::onOccupancyEnableAlarm(WalkContext& c) {
    return setKey(c, 34, "b1", textBool(c.value) ? "1" : "", "Occupancy alarm settings cannot be found.");
}

std::int32_t XmlRulesParser::onIdleObjectFilter(WalkContext& c) {
    const char* t = textOf(c);
    // An empty element leaves the filter as it is. Any is stored as "0" and does not clear the
    // key, unlike the switches above.
    if (t[0] == '\0') return walkContinue;
    const char* v = std::strcmp(t, "Any") == 0           ? "0"
                    : std::strcmp(t, "StoppedOnly") == 0 ? "1"
                    : std::strcmp(t, "PlacedOnly") == 0  ? "2"
                                                         : nullptr;
    if (v == nullptr) return fail(c, 3, "Invalid line direction mode cannot be set.");
    return setKey(c, 32, "r", v, "Idle objet filter cannot be set.");
}

std::int32_t XmlRulesParser::onRemovedObjectFilter(WalkContext& c) {
    const char* t = textOf(c);
    // Works like the idle object filter, with its own words and with element 33 in place of 32.
    if (t[0] == '\0') return walkContinue;
    const char* v = std::strcmp(t, "Any") == 0           ? "0"
                    : std::strcmp(t, "StartedOnly") == 0 ? "1"
                    : std::strcmp(t, "TakenOnly") == 0   ? "2"
                                                         : nullptr;
    if (v == nullptr) return fail(c, 3, "Invalid removed object filter.");
    return setKey(c, 33, "r", v, "Removed type settings not found.");
}

namespace {

// The match is exact, and null tells the caller that the word is unknown. The digits rise with the
// speed.
const char* speedClass(const char* t) {
    if (std::strcmp(t, "Slow") == 0) return "0";
    if (std::strcmp(t, "Medium") == 0) return "1";
    if (std::strcmp(t, "Fast") == 0) return "2";
    return nullptr;
}

}  // namespace

std::int32_t XmlRulesParser::onSpeedMin(WalkContext& c) {
    // An empty Min means the slowest class and an empty Max, below, the fastest, so a bound left
    // empty does not narrow the range.
    const char* v = c.value.empty() ? "0" : speedClass(textOf(c));
    if (v == nullptr) return fail(c, 3, "Min. Speed value out of range.");
    // The text can be borrowed because v points to a string literal, which lasts as long as the
    // program.
    gathered_[gMin] = smart_string::borrow(v);
    return walkContinue;
}

std::int32_t XmlRulesParser::onSpeedMax(WalkContext& c) {
    const char* v = c.value.empty() ? "2" : speedClass(textOf(c));
    if (v == nullptr) return fail(c, 3, "Max. Speed value out of range.");
    gathered_[gMax] = smart_string::borrow(v);
    return walkContinue;
}

// The value is kept unchecked, because its range depends on the parent: a time span takes numbers
// from 0 up, a crowd density 0 to 100. The parent clears the slot on enter and checks it on leave.
std::int32_t XmlRulesParser::onMin(WalkContext& c) {
    gathered_[gMin] = c.value;
    return walkContinue;
}

std::int32_t XmlRulesParser::onMax(WalkContext& c) {
    gathered_[gMax] = c.value;
    return walkContinue;
}

std::int32_t XmlRulesParser::onMotionMinObjectSize(WalkContext& c) {
    double v = 0;
    if (!readReal(c.value, v) || !within(v, 0, 100)) return fail(c, 3, "Motion min. object size is out of range [0-100].");
    TaskElement* e = element(2, 'b');
    // A template without this element is not an error here: the size has been checked and is then
    // dropped, where most other settings answer 6.
    if (e == nullptr) return walkContinue;
    // h1 switches the size filter on and h2 holds the size. A size of 0 clears only the switch,
    // and only if it was set; h2 keeps its last number.
    if (v > 0) {
        (void)e->parseValue("h1", "1", -1);
        (void)e->parseValue("h2", formatReal(v).c_str(), -1);
    } else if (!e->value("h1").empty()) {
        (void)e->parseValue("h1", "", 0);
    }
    return walkContinue;
}

}  // namespace kiv
