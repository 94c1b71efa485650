#include "platform/media/media_session/media_gst.h"

#include <QDebug>

#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

namespace MediaGst {

namespace {

struct PromiseData {
    std::shared_ptr<MediaSessionHub> hub;
    std::function<void(MediaSessionHub*, GstPromise*)> handle;
};

}  // namespace

GstElement* make(const char* factory, const QByteArray& name)
{
    return gst_element_factory_make(factory, name.isEmpty() ? nullptr : name.constData());
}

GstElement* owned(GstElement* element)
{
    return element ? GST_ELEMENT(gst_object_ref_sink(element)) : nullptr;
}

bool linkAll(const QList<GstElement*>& chain)
{
    for (int i = 0; i + 1 < chain.size(); ++i) {
        if (!gst_element_link(chain.at(i), chain.at(i + 1))) {
            qWarning().noquote() << "[Media] cannot link" << GST_OBJECT_NAME(chain.at(i)) << "to"
                                 << GST_OBJECT_NAME(chain.at(i + 1));
            return false;
        }
    }
    return true;
}

GstPromise* makePromise(const std::shared_ptr<MediaSessionHub>& hub,
                        std::function<void(MediaSessionHub*, GstPromise*)> handle)
{
    auto* data = new PromiseData{hub, std::move(handle)};
    return gst_promise_new_with_change_func(
        [](GstPromise* promise, gpointer user) {
            auto* d = static_cast<PromiseData*>(user);
            d->handle(d->hub.get(), promise);
        },
        data, [](gpointer user) { delete static_cast<PromiseData*>(user); });
}

QString promiseError(GstPromise* promise)
{
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) return QStringLiteral("media engine did not answer");
    const GstStructure* reply = gst_promise_get_reply(promise);
    if (!reply) return {};
    if (gst_structure_has_field(reply, "error")) {
        GError* error = nullptr;
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
        if (error) g_error_free(error);
        return text;
    }
    return {};
}

QString takeDescriptionText(GstWebRTCSessionDescription* desc)
{
    if (!desc) return {};
    gchar* text = gst_sdp_message_as_text(desc->sdp);
    const QString out = QString::fromUtf8(text);
    g_free(text);
    gst_webrtc_session_description_free(desc);
    return out;
}

QString descriptionText(GstElement* webrtc, const char* property)
{
    GstWebRTCSessionDescription* desc = nullptr;
    g_object_get(webrtc, property, &desc, nullptr);
    return takeDescriptionText(desc);
}

QString createdDescription(GstPromise* promise, const char* field, QString* sdp)
{
    const QString err = promiseError(promise);
    if (!err.isEmpty()) return err;
    GstWebRTCSessionDescription* desc = nullptr;
    gst_structure_get(gst_promise_get_reply(promise), field, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &desc, nullptr);
    if (!desc) return QStringLiteral("no ") + QLatin1String(field);
    *sdp = takeDescriptionText(desc);
    return {};
}

}  // namespace MediaGst
