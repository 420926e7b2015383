#pragma once
// The interface a host calls on a plug-in instance. The host calls its
// operations by their place in the table, so their order is fixed.

#include <cstdint>

#include "common/foundation/time64.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/win32/win32.h"

#define GUNWALE_EXPORT __attribute__((visibility("default")))

// Called with the host's user value, the alarm's time and its state.
using AlarmCallback = void (*)(void* user, Time64 time, unsigned short state);
// Stored for the host; the plug-in never calls it.
using ConfigTagCallback = void (*)(void* user);

class GUNWALE_EXPORT KivUiPluginBase {
public:
    // The configuration size every plug-in reports.
    static constexpr unsigned kConfigurationSize = 6152;

    KivUiPluginBase();
    KivUiPluginBase(const KivUiPluginBase& other);
    KivUiPluginBase& operator=(const KivUiPluginBase& other);

    virtual ~KivUiPluginBase();
    virtual void setDisplay(HWND window, Gdiplus::Image* image, const Gdiplus::Rect* area) = 0;
    virtual void handleMessage(unsigned message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void setMode(int mode, unsigned flags) = 0;
    virtual void processKivData(Time64 time, const unsigned char* packet, int length, const unsigned char* extra);
    [[nodiscard]] virtual int configure(int algorithm, const unsigned char* data, int length) = 0;
    [[nodiscard]] virtual int getCurrentConfiguration(unsigned char* out, int size, int* written) = 0;
    virtual void setConfigTags(const unsigned char* tags) = 0;
    virtual void setConfigTagCallback(ConfigTagCallback callback, void* user) = 0;
    virtual void setAlarmCallback(AlarmCallback callback, void* user) = 0;
    // An empty text into out (when it has room for one) and 0.
    [[nodiscard]] virtual int getOption(const char* key, char* out, int size);
    // -1: no option is known.
    [[nodiscard]] virtual int setOption(const char* key, const char* value);
    virtual void setBackground(Gdiplus::Image* image, const Gdiplus::Rect* area);
    [[nodiscard]] virtual unsigned getConfigurationSize();
};
