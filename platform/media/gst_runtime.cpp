#include "platform/media/gst_runtime.h"

#include <gst/gst.h>

#include <algorithm>
#include <cmath>
#include <mutex>

void GstRuntime::ensureInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] { gst_init(nullptr, nullptr); });
}

bool GstRuntime::initialised()
{
    return gst_is_initialized();
}

bool GstRuntime::hasElement(const char* factory)
{
    ensureInitialised();
    GstElementFactory* f = gst_element_factory_find(factory);
    if (!f) return false;
    gst_object_unref(f);
    return true;
}

double GstRuntime::levelRms(const GstStructure* level)
{
    const GValue* rms = gst_structure_get_value(level, "rms");
    if (!rms) return 0.0;
    double best = -200.0;
    if (G_VALUE_HOLDS_BOXED(rms)) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        GValueArray* arr = static_cast<GValueArray*>(g_value_get_boxed(rms));
        for (guint i = 0; arr && i < arr->n_values; ++i) best = std::max(best, g_value_get_double(&arr->values[i]));
        G_GNUC_END_IGNORE_DEPRECATIONS
    } else if (GST_VALUE_HOLDS_LIST(rms) || GST_VALUE_HOLDS_ARRAY(rms)) {
        const guint n = GST_VALUE_HOLDS_LIST(rms) ? gst_value_list_get_size(rms) : gst_value_array_get_size(rms);
        for (guint i = 0; i < n; ++i) {
            const GValue* v = GST_VALUE_HOLDS_LIST(rms) ? gst_value_list_get_value(rms, i) : gst_value_array_get_value(rms, i);
            best = std::max(best, g_value_get_double(v));
        }
    }
    return std::clamp(std::pow(10.0, best / 20.0), 0.0, 1.0);
}
