/*
 * Registers a made-up GStreamer device provider with two outputs of one sound card, then checks
 * that AudioDeviceMonitor gives them different ids and opens the one asked for. The provider's
 * probe builds the devices, each with a label and an internal name, and a device names the element
 * it creates after that internal name. This lets the test read from the element which device was
 * opened, without real hardware. GStreamer has to be initialised before the provider is
 * registered, and the provider registered before the monitor is asked for devices.
 */
#include "platform/media/audio_device_monitor.h"
#include "platform/media/gst_runtime.h"

#include <gst/gst.h>

#include <gtest/gtest.h>

// A device provider shaped like the sound server's: every device of one card
// carries the same "alsa.card_name", and each has its own "internal-name"
// (the name the server knows it by, which its element is opened with).

struct QuorvixFakeDevice {
    // Has to be the first member: GObject treats a pointer to the instance as a pointer to its
    // parent type.
    GstDevice parent;
    // Owned by the device: copied in when the property is set, freed on replacement and in
    // fakeFinalize.
    gchar* internalName;
};
struct QuorvixFakeDeviceClass {
    GstDeviceClass parentClass;
};
// Defines quorvix_fake_device_get_type and the parent class pointer that fakeFinalize uses, and
// expects class_init and init functions with this same prefix.
G_DEFINE_TYPE(QuorvixFakeDevice, quorvix_fake_device, GST_TYPE_DEVICE)

namespace {

// Property ids start at 1 because GObject reserves 0.
enum { PROP_INTERNAL_NAME = 1 };

GstElement* fakeCreateElement(GstDevice* device, const gchar*)
{
    // The element is named after the device it opens.
    return gst_element_factory_make("fakesink", reinterpret_cast<QuorvixFakeDevice*>(device)->internalName);
}

void fakeSetProperty(GObject* object, guint id, const GValue* value, GParamSpec* spec)
{
    auto* self = reinterpret_cast<QuorvixFakeDevice*>(object);
    if (id == PROP_INTERNAL_NAME) {
        g_free(self->internalName);
        self->internalName = g_value_dup_string(value);
    } else {
        G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
    }
}

void fakeGetProperty(GObject* object, guint id, GValue* value, GParamSpec* spec)
{
    if (id == PROP_INTERNAL_NAME) g_value_set_string(value, reinterpret_cast<QuorvixFakeDevice*>(object)->internalName);
    else G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
}

void fakeFinalize(GObject* object)
{
    g_free(reinterpret_cast<QuorvixFakeDevice*>(object)->internalName);
    // The parent's finalize frees what GstDevice holds, so it must be called, and last, after this
    // type's own field is released.
    G_OBJECT_CLASS(quorvix_fake_device_parent_class)->finalize(object);
}

}  // namespace

static void quorvix_fake_device_class_init(QuorvixFakeDeviceClass* klass)
{
    GObjectClass* object = G_OBJECT_CLASS(klass);
    object->set_property = fakeSetProperty;
    object->get_property = fakeGetProperty;
    object->finalize = fakeFinalize;
    GST_DEVICE_CLASS(klass)->create_element = fakeCreateElement;
    // Construct-only, so the name is set while g_object_new runs and cannot change afterwards.
    g_object_class_install_property(object, PROP_INTERNAL_NAME,
                                    g_param_spec_string("internal-name", "Internal name", "The server's device name",
                                                        "", GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT_ONLY)));
}

static void quorvix_fake_device_init(QuorvixFakeDevice*) {}

struct QuorvixFakeProvider {
    GstDeviceProvider parent;
};
struct QuorvixFakeProviderClass {
    GstDeviceProviderClass parentClass;
};
G_DEFINE_TYPE(QuorvixFakeProvider, quorvix_fake_provider, GST_TYPE_DEVICE_PROVIDER)

namespace {

GstDevice* fakeOutput(const char* label, const char* internalName, bool isDefault)
{
    // The card name is the same for both outputs, so an id built from it alone would make them
    // collide.
    GstStructure* props = gst_structure_new("fake-proplist", "device.api", G_TYPE_STRING, "alsa", "alsa.card_name",
                                            G_TYPE_STRING, "sof-hda-dsp", "is-default", G_TYPE_BOOLEAN,
                                            isDefault ? TRUE : FALSE, nullptr);
    GstCaps* caps = gst_caps_new_empty_simple("audio/x-raw");
    auto* device = GST_DEVICE(g_object_new(quorvix_fake_device_get_type(), "display-name", label, "caps", caps,
                                           "device-class", "Audio/Sink", "internal-name", internalName, "properties",
                                           props, nullptr));
    // The new device keeps its own reference to the caps and its own copy of the structure, so the
    // ones made here are released.
    gst_caps_unref(caps);
    gst_structure_free(props);
    return device;
}

GList* fakeProbe(GstDeviceProvider*)
{
    GList* devices = nullptr;
    devices = g_list_append(devices, fakeOutput("Speaker", "quorvix_test_output.speaker", true));
    devices = g_list_append(devices, fakeOutput("HDMI 2", "quorvix_test_output.hdmi2", false));
    return devices;
}

}  // namespace

static void quorvix_fake_provider_class_init(QuorvixFakeProviderClass* klass)
{
    GstDeviceProviderClass* provider = GST_DEVICE_PROVIDER_CLASS(klass);
    provider->probe = fakeProbe;
    gst_device_provider_class_set_static_metadata(provider, "Quorvix test outputs", "Sink/Audio",
                                                  "Outputs of one card", "Quorvix");
}

static void quorvix_fake_provider_init(QuorvixFakeProvider*) {}

namespace {

// Several outputs of one card at once (speaker, HDMI ports) are told apart:
// choosing one plays on that one.
TEST(AudioDeviceMonitor, OutputsOfOneCardKeepTheirOwnIds)
{
    GstRuntime::ensureInitialised();
    ASSERT_TRUE(gst_device_provider_register(nullptr, "quorvixtestoutputs", GST_RANK_PRIMARY,
                                             quorvix_fake_provider_get_type()));
    const QList<AudioDevice> outputs = AudioDeviceMonitor::instance().devices(AudioDevice::Kind::Output);
    AudioDevice speaker, hdmi;
    // Picked by label, since the machine running the test may add outputs of its own to the list.
    for (const AudioDevice& d : outputs) {
        if (d.label == QLatin1String("Speaker")) speaker = d;
        if (d.label == QLatin1String("HDMI 2")) hdmi = d;
    }
    // An id still empty here means that no output with that label was listed.
    ASSERT_FALSE(speaker.id.isEmpty());
    ASSERT_FALSE(hdmi.id.isEmpty());
    EXPECT_NE(speaker.id, hdmi.id);

    GstElement* element = AudioDeviceMonitor::instance().createElement(AudioDevice::Kind::Output, hdmi.id);
    ASSERT_NE(element, nullptr);
    // A new element comes with a floating reference. Sinking it makes the test the owner, and the
    // unref below then frees it.
    gst_object_ref_sink(element);
    // fakeCreateElement gave the element this name, so it shows that the HDMI output was opened
    // and not the speaker.
    EXPECT_STREQ(GST_OBJECT_NAME(element), "quorvix_test_output.hdmi2");
    gst_object_unref(element);
}

}  // namespace
