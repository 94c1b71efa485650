#include "platform/media/gst_runtime.h"

#include <gst/gst.h>

#include <mutex>

void GstRuntime::ensureInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

bool GstRuntime::hasElement(const char* factory)
{
    ensureInitialised();
    GstElementFactory* f = gst_element_factory_find(factory);
    if (!f) return false;
    gst_object_unref(f);
    return true;
}
