#include "platform/media/audio_device_monitor.h"

#include "platform/core/audio_device_rules.h"
#include "platform/media/gst_runtime.h"

#include <QDebug>
#include <QMetaObject>
#include <QMutexLocker>

#include <gst/gst.h>

namespace {

const char* classFor(AudioDevice::Kind kind)
{
    return kind == AudioDevice::Kind::Input ? "Audio/Source" : "Audio/Sink";
}

QString propertyString(GstStructure* props, const char* name)
{
    if (!props) return {};
    const gchar* value = gst_structure_get_string(props, name);
    return value ? QString::fromUtf8(value) : QString();
}

// A stable id: the sound server's own device name when it gives one, else the
// display name. The device's "internal-name" (the name its element opens,
// e.g. PulseAudio's sink or source name) comes first: the card name is the
// same for every device of a card (speaker, headphones, HDMI ports).
QString deviceId(GstDevice* device)
{
    QString id;
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(device), "internal-name")) {
        gchar* internalName = nullptr;
        g_object_get(device, "internal-name", &internalName, nullptr);
        id = QString::fromUtf8(internalName ? internalName : "");
        g_free(internalName);
    }
    GstStructure* props = gst_device_get_properties(device);
    if (id.isEmpty()) id = propertyString(props, "node.name");
    if (id.isEmpty()) id = propertyString(props, "device.name");
    if (id.isEmpty()) id = propertyString(props, "alsa.card_name");
    if (props) gst_structure_free(props);
    if (id.isEmpty()) {
        gchar* name = gst_device_get_display_name(device);
        id = QString::fromUtf8(name ? name : "");
        g_free(name);
    }
    return id;
}

bool isDefault(GstDevice* device)
{
    GstStructure* props = gst_device_get_properties(device);
    gboolean value = FALSE;
    if (props) {
        gst_structure_get_boolean(props, "is-default", &value);
        gst_structure_free(props);
    }
    return value;
}

// autoaudiosrc and autoaudiosink that found no device open a fake element
// inside themselves instead of failing: that is no device either.
bool isStandIn(GstElement* element)
{
    if (!GST_IS_BIN(element)) return false;
    bool fake = false;
    GstIterator* children = gst_bin_iterate_elements(GST_BIN(element));
    GValue item = G_VALUE_INIT;
    while (!fake && gst_iterator_next(children, &item) == GST_ITERATOR_OK) {
        GstElementFactory* factory = gst_element_get_factory(GST_ELEMENT(g_value_get_object(&item)));
        const gchar* name = factory ? gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory)) : nullptr;
        fake = name && (g_str_equal(name, "fakesrc") || g_str_equal(name, "fakesink") || g_str_equal(name, "fakeaudiosink"));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(children);
    return fake;
}

GstBusSyncReply onMonitorMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* self = static_cast<AudioDeviceMonitor*>(data);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_DEVICE_ADDED:
    case GST_MESSAGE_DEVICE_REMOVED:
    case GST_MESSAGE_DEVICE_CHANGED:
        QMetaObject::invokeMethod(self, &AudioDeviceMonitor::devicesChanged, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

}  // namespace

AudioDeviceMonitor& AudioDeviceMonitor::instance()
{
    static AudioDeviceMonitor* monitor = new AudioDeviceMonitor();
    return *monitor;
}

AudioDeviceMonitor::AudioDeviceMonitor()
{
    GstRuntime::ensureInitialised();
}

AudioDeviceMonitor::~AudioDeviceMonitor()
{
    if (monitor_) {
        gst_device_monitor_stop(monitor_);
        gst_object_unref(monitor_);
    }
}

void AudioDeviceMonitor::ensureStarted()
{
    if (monitor_) return;
    monitor_ = gst_device_monitor_new();
    GstCaps* caps = gst_caps_new_empty_simple("audio/x-raw");
    gst_device_monitor_add_filter(monitor_, "Audio/Source", caps);
    gst_device_monitor_add_filter(monitor_, "Audio/Sink", caps);
    gst_caps_unref(caps);
    GstBus* bus = gst_device_monitor_get_bus(monitor_);
    gst_bus_set_sync_handler(bus, onMonitorMessage, this, nullptr);
    gst_object_unref(bus);
    if (!gst_device_monitor_start(monitor_)) qDebug() << "[AudioDevices] device monitor did not start";
}

QList<AudioDevice> AudioDeviceMonitor::devices(AudioDevice::Kind kind)
{
    QMutexLocker lock(&mutex_);
    ensureStarted();
    QList<AudioDevice> out;
    QString defaultLabel;
    GList* list = gst_device_monitor_get_devices(monitor_);
    for (GList* it = list; it; it = it->next) {
        GstDevice* device = GST_DEVICE(it->data);
        if (!gst_device_has_classes(device, classFor(kind))) continue;
        gchar* name = gst_device_get_display_name(device);
        const QString label = QString::fromUtf8(name ? name : "");
        g_free(name);
        const QString id = deviceId(device);
        if (id.isEmpty() || id == AudioDeviceRules::kDefaultId) continue;
        // The default device names the default entry; without one, the first.
        if (isDefault(device) || (defaultLabel.isEmpty() && out.isEmpty())) defaultLabel = label.isEmpty() ? id : label;
        out.append(AudioDevice{id, label.isEmpty() ? id : label, kind});
    }
    g_list_free_full(list, gst_object_unref);
    const QString entry = defaultLabel.isEmpty() ? QStringLiteral("Default")
                                                 : QStringLiteral("Default (%1)").arg(defaultLabel);
    out.prepend(AudioDevice{AudioDeviceRules::kDefaultId, entry, kind});
    return out;
}

GstElement* AudioDeviceMonitor::createElement(AudioDevice::Kind kind, const QString& id)
{
    {
        QMutexLocker lock(&mutex_);
        if (testFactory_) return testFactory_(kind, id);
    }
    const bool wantsDevice = !id.isEmpty() && id != AudioDeviceRules::kDefaultId;
    if (wantsDevice) {
        QMutexLocker lock(&mutex_);
        ensureStarted();
        GstElement* element = nullptr;
        GList* list = gst_device_monitor_get_devices(monitor_);
        for (GList* it = list; it && !element; it = it->next) {
            GstDevice* device = GST_DEVICE(it->data);
            if (gst_device_has_classes(device, classFor(kind)) && deviceId(device) == id)
                element = gst_device_create_element(device, nullptr);
        }
        g_list_free_full(list, gst_object_unref);
        if (element) return element;
        qDebug().noquote() << "[AudioDevices]" << (kind == AudioDevice::Kind::Input ? "input" : "output") << id
                           << "gone, using the default";
    }
    const char* preferred = kind == AudioDevice::Kind::Input ? "pulsesrc" : "pulsesink";
    const char* fallback = kind == AudioDevice::Kind::Input ? "autoaudiosrc" : "autoaudiosink";
    GstElement* element = GstRuntime::hasElement(preferred) ? gst_element_factory_make(preferred, nullptr) : nullptr;
    if (!element) element = gst_element_factory_make(fallback, nullptr);
    return element;
}

GstElement* AudioDeviceMonitor::openElement(AudioDevice::Kind kind, const QString& id)
{
    GstElement* element = createElement(kind, id);
    if (!element) return nullptr;
    gst_object_ref_sink(element);
    // Opening happens on the way to READY; a refused device fails there (its
    // error message goes nowhere: the element has no bus yet).
    if (gst_element_set_state(element, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE || isStandIn(element)) {
        gst_element_set_state(element, GST_STATE_NULL);
        gst_object_unref(element);
        return nullptr;
    }
    return element;
}

void AudioDeviceMonitor::setElementFactoryForTesting(ElementFactory factory)
{
    QMutexLocker lock(&mutex_);
    testFactory_ = std::move(factory);
}
