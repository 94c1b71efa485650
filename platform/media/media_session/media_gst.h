#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstPromise GstPromise;
typedef struct _GstWebRTCSessionDescription GstWebRTCSessionDescription;

class MediaSessionHub;

// Small GStreamer helpers the parts of the media session share.
namespace MediaGst {

// A new element of `factory` (floating), named when a name is given.
GstElement* make(const char* factory, const QByteArray& name = {});

// An element made by the caller's own reference (not floating), as
// AudioDeviceMonitor::openElement hands out devices.
GstElement* owned(GstElement* element);

// Links the elements one after the other; logs the first link that fails.
bool linkAll(const QList<GstElement*>& chain);

// A promise whose reply is read on webrtcbin's thread and handed over with
// hub->post; nothing ever waits on it.
GstPromise* makePromise(const std::shared_ptr<MediaSessionHub>& hub,
                        std::function<void(MediaSessionHub*, GstPromise*)> handle);

// The error a replied promise carries, empty when none.
QString promiseError(GstPromise* promise);

// The SDP text of a description, which it frees.
QString takeDescriptionText(GstWebRTCSessionDescription* desc);

// The SDP text of webrtcbin's "local-description" or "remote-description".
QString descriptionText(GstElement* webrtc, const char* property);

// The description ("offer" or "answer") a create-offer or create-answer
// promise replied with, or the error why there is none.
QString createdDescription(GstPromise* promise, const char* field, QString* sdp);

}  // namespace MediaGst
