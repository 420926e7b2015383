#pragma once
// The committed task templates, compiled in from data/templates/NAME.tpl.

namespace kiv {

struct CommittedTemplate {
    const char* name;
    const char* text;
};

extern const CommittedTemplate committedTemplates[];
extern const unsigned committedTemplateCount;

}  // namespace kiv
