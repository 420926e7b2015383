// Requests on the Rules document: GET reads the annotated document, PUT,
// POST and DELETE become a small document that the walk applies to the
// model, after which the document is written again.
#include <cstring>
#include <string>

#include "common/rulesxml/parser/rules_values.h"
#include "common/rulesxml/parser/xml_rules_parser.h"

namespace kiv {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The path of a request line: from its first "/" to the first "?" or blank
// after it.
void pathOf(const char* line, const char*& begin, const char*& end) {
    begin = std::strchr(line, '/');
    if (begin == nullptr) {
        begin = end = line + std::strlen(line);
        return;
    }
    end = begin;
    while (*end != '\0' && *end != '?' && *end != ' ') ++end;
}

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The element a request's path names: its last segment, or the one before a
// final id.
std::string namedElement(const char* line) {
    const char* begin = nullptr;
    const char* end = nullptr;
    pathOf(line, begin, end);
    std::string path(begin, end);
    while (!path.empty() && path.back() == '/') path.pop_back();
    std::size_t slash = path.find_last_of('/');
    std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!last.empty() && last.find_first_not_of("0123456789") == std::string::npos && slash != std::string::npos) {
        path.erase(slash);
        slash = path.find_last_of('/');
        last = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    return last;
}

}  // namespace

smart_string XmlRulesParser::errorReply(std::int32_t code) {
    return formatText("<data error=\"%d\">%s</data>", code, errorText(code));
}

smart_string XmlRulesParser::pathToXPath(const char* line) {
    const char* begin = nullptr;
    const char* end = nullptr;
    pathOf(line, begin, end);
    while (end > begin + 1 && end[-1] == '/') --end;
    smart_string out;
    const char* p = begin;
    while (p < end) {
        if (*p == '/' && p + 1 < end && digit(p[1])) {
            const char* q = p + 1;
            while (q < end && digit(*q)) ++q;
            if (q == end || *q == '/') {
                (void)out.appendFormat("[@id=\"%.*s\"]", static_cast<int>(q - p - 1), p + 1);
                p = q;
                continue;
            }
        }
        (void)out.append(p, 1);
        ++p;
    }
    return out;
}

pugi::xml_node XmlRulesParser::buildRequestNodes(pugi::xml_node parent, const char* line, smart_string& id,
                                                 bool keepLast) {
    id = smart_string();
    const char* begin = nullptr;
    const char* end = nullptr;
    pathOf(line, begin, end);
    // Skip the Rules segment.
    const char* second = begin < end ? static_cast<const char*>(std::memchr(begin + 1, '/', static_cast<std::size_t>(end - begin - 1))) : nullptr;
    if (second == nullptr) return parent;
    const bool trailingSlash = end[-1] == '/';
    pugi::xml_node last = parent;
    bool appended = false;
    const char* p = second + 1;
    while (p < end) {
        const char* slash = static_cast<const char*>(std::memchr(p, '/', static_cast<std::size_t>(end - p)));
        const std::string segment(p, slash == nullptr ? end : slash);
        if (slash == nullptr) {
            if (keepLast && !segment.empty()) {
                last = last.append_child(segment.c_str());
                appended = true;
            }
            break;
        }
        const char* q = slash + 1;
        const char* n = q;
        while (n < end && digit(*n)) ++n;
        const bool number = n > q && (n == end || *n == '/');
        if (number && (n == end || (n + 1 == end && trailingSlash))) {
            // A final number is the id of the segment's element.
            id = smart_string::fromText(q, static_cast<std::uint32_t>(n - q));
            if (keepLast && !segment.empty()) {
                last = last.append_child(segment.c_str());
                appended = true;
            }
            return last;
        }
        if (segment.empty()) {
            p = q;
            continue;
        }
        last = last.append_child(segment.c_str());
        appended = true;
        if (number) {
            last.append_attribute("id") = std::string(q, n).c_str();
            p = n < end ? n + 1 : n;
        } else {
            p = q;
        }
    }
    if (trailingSlash && appended) {
        pugi::xml_node up = last.parent();
        up.remove_child(last);
        return up;
    }
    return last;
}

smart_string XmlRulesParser::answerXPath(pugi::xml_node document, const char* expression, bool indent) {
    pugi::xpath_node_set nodes;
    try {
        nodes = document.select_nodes(expression);
    } catch (const pugi::xpath_exception&) {
        return formatText("<data>%s</data>", errorText(2));
    }
    if (nodes.empty()) return formatText("<data>%s</data>", errorText(0));
    nodes.sort();
    xml_string_writer writer;
    for (const pugi::xpath_node& n : nodes) {
        if (n.attribute()) {
            writer.write(n.attribute().value(), std::strlen(n.attribute().value()));
            continue;
        }
        n.node().print(writer, "\t", (indent ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration);
    }
    if (writer.lost) return formatText("<data>%s</data>", errorText(6));
    return writer.text;
}

bool XmlRulesParser::equalSelections(pugi::xml_node a, pugi::xml_node b, const char* expression) {
    try {
        const pugi::xpath_node_set left = a.select_nodes(expression);
        const pugi::xpath_node_set right = b.select_nodes(expression);
        if (left.size() != right.size()) return false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            const pugi::xml_node l = left[i].node();
            const pugi::xml_node r = right[i].node();
            if (std::strcmp(l.name(), r.name()) != 0 || std::strcmp(l.child_value(), r.child_value()) != 0 ||
                std::strcmp(l.attribute("id").value(), r.attribute("id").value()) != 0) {
                return false;
            }
        }
        return true;
    } catch (const pugi::xpath_exception&) {
        return false;
    }
}

void XmlRulesParser::request(smart_string& reply, const char* line, const char* content, bool indent) {
    lock::ScopedLock guard(mutex_);
    if (line == nullptr) line = "";
    if (content == nullptr) content = "";
    reply = smart_string();
    const bool get = startsWith(line, "GET");
    const bool put = !get && startsWith(line, "PUT");
    const bool post = !get && !put && startsWith(line, "POST");
    const bool remove = !get && !put && !post && startsWith(line, "DELETE");
    if (get) {
        (void)refreshDocument();
        const smart_string path = pathToXPath(line);
        reply = answerXPath(document_, path.c_str(), indent);
        return;
    }
    if (!put && !post && !remove) {
        reply = errorReply(2);
        return;
    }
    const smart_string path = pathToXPath(line);
    if (std::strncmp(path.c_str(), "/Rules", 6) != 0 || (path.c_str()[6] != '\0' && path.c_str()[6] != '/' && path.c_str()[6] != '[')) {
        reply = errorReply(0);
        return;
    }
    createdId_ = smart_string();
    WalkContext context;
    context.targetFlags = post ? 1 : remove ? 2 : 0;
    pugi::xml_document request;
    pugi::xml_node root = request.append_child("data");
    smart_string id;
    // A request on /Rules itself carries a Rules element; a deeper one is
    // built from its path below a root that the walk takes as Rules.
    const bool whole = path.length() == 6;
    // Removing the whole document is no request the handlers know.
    if (whole && remove) {
        reply = errorReply(4);
        return;
    }
    pugi::xml_node holder = buildRequestNodes(root, line, id, remove || (post && content[0] == '\0'));
    pugi::xml_node target;
    if (remove || (post && content[0] == '\0')) {
        target = holder;
    } else {
        if (content[0] != '\0' && !holder.append_buffer(content, std::strlen(content))) {
            reply = errorReply(3);
            return;
        }
        target = holder.first_child();
    }
    // Content that is not the element the path names would reach no handler
    // and change nothing.
    if (!target || (whole && std::strcmp(target.name(), "Rules") != 0) ||
        (!whole && !remove && content[0] != '\0' && namedElement(line) != target.name())) {
        reply = errorReply(3);
        return;
    }
    if (!id.empty() && target != root) {
        target.remove_attribute("id");
        target.append_attribute("id") = id.c_str();
    }
    context.target = target;
    const std::int32_t r = whole ? walkRules(target, context) : walkRules(root, context);
    if (r != walkContinue) {
        reply = errorReply(r);
        documentStale_ = true;
        return;
    }
    documentStale_ = true;
    modelLoaded_ = true;
    (void)refreshDocument();
    if (post) {
        const char* begin = nullptr;
        const char* end = nullptr;
        pathOf(line, begin, end);
        std::string created(begin, end);
        while (created.size() > 1 && created.back() == '/') created.pop_back();
        if (!createdId_.empty()) created += std::string("/") + createdId_.c_str();
        reply = answerXPath(document_, pathToXPath(created.c_str()).c_str(), indent);
    }
}

}  // namespace kiv
