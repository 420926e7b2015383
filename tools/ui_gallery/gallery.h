#pragma once
// The gallery dialog: every toolkit control in its states, one section per
// control family, under a title strip. A toolkit issue adds its controls
// by adding a section to gallerySections().

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/ui/dialog/dialog.h"
#include "common/ui/layout/layout.h"

class GalleryDialog;

struct GallerySection {
    const char* name;
    // Adds the section's nodes to the flow; the nodes belong to the dialog.
    std::function<void(GalleryDialog&, mui::VFlow&)> build;
};

// The sections in the order the gallery shows them.
const std::vector<GallerySection>& gallerySections();

inline constexpr UINT kGalleryTemplate = 4901;

class GalleryDialog : public mui::Dialog {
public:
    GalleryDialog();
    BOOL OnInitDialog() override;

    // Keeps a node for the dialog's life and returns it.
    template <class T, class... Args>
    T& keep(Args&&... args) {
        auto node = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *node;
        nodes_.push_back(std::move(node));
        return ref;
    }
    // Keeps a window object that is no layout node (a page, a tab strip).
    template <class T, class... Args>
    T& keepWindow(Args&&... args) {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *object;
        windows_.push_back(std::move(object));
        return ref;
    }
    // Calls each after the layout (states that need the windows).
    void afterLayout(std::function<void()> step) { after_.push_back(std::move(step)); }

private:
    std::vector<std::unique_ptr<mui::LayoutInfo>> nodes_;
    std::vector<std::unique_ptr<CWnd>> windows_;
    std::vector<std::function<void()>> after_;
    std::unique_ptr<mui::VFlow> flow_;
};

// Registers the gallery's template (a visible top-level dialog).
void registerGalleryTemplate();
