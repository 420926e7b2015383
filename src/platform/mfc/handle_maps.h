#pragma once
// The calling thread's maps from handles to class-library objects.

#include <memory>
#include <unordered_map>

#include "platform/win32/base/types.h"

class CDC;
class CGdiObject;
class CMenu;
class CWnd;

namespace plat::mfc::detail {

struct HandleMaps {
    HandleMaps() = default;
    // Temporary wrappers are detached first: they own nothing.
    ~HandleMaps();
    HandleMaps(const HandleMaps&) = delete;
    HandleMaps& operator=(const HandleMaps&) = delete;
    void freeTemporaries();

    std::unordered_map<HWND, CWnd*> permanent;
    std::unordered_map<HWND, std::unique_ptr<CWnd>> temporaryWindows;
    std::unordered_map<HMENU, std::unique_ptr<CMenu>> temporaryMenus;
    std::unordered_map<HDC, std::unique_ptr<CDC>> temporaryDCs;
    std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>> temporaryObjects;
};

HandleMaps& handleMaps();

}  // namespace plat::mfc::detail
