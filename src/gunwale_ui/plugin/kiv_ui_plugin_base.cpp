#include "gunwale_ui/plugin/kiv_ui_plugin_base.h"

KivUiPluginBase::KivUiPluginBase() = default;
KivUiPluginBase::KivUiPluginBase(const KivUiPluginBase& /*other*/) {}
KivUiPluginBase& KivUiPluginBase::operator=(const KivUiPluginBase& /*other*/) { return *this; }
KivUiPluginBase::~KivUiPluginBase() = default;

void KivUiPluginBase::processKivData(Time64 /*time*/, const unsigned char* /*packet*/, int /*length*/,
                                     const unsigned char* /*extra*/) {}

int KivUiPluginBase::getOption(const char* /*key*/, char* out, int size) {
    if (out != nullptr && size > 0) out[0] = '\0';
    return 0;
}

int KivUiPluginBase::setOption(const char* /*key*/, const char* /*value*/) { return -1; }

void KivUiPluginBase::setBackground(Gdiplus::Image* /*image*/, const Gdiplus::Rect* /*area*/) {}

unsigned KivUiPluginBase::getConfigurationSize() { return kConfigurationSize; }
