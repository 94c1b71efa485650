#pragma once

#include <QString>

// What a received attachment's MIME type allows on this computer. Attachments
// come from outside senders, so the extension a file is saved under is never
// taken from the sender's text: it comes from a fixed list of the types the
// client shows (pictures, voice and video clips, PDF documents, contact
// cards). Any other type is saved as ".bin", which no desktop application
// opens by name, and such a file is only ever saved where the user asks.
class MediaFileType {
public:
    static constexpr const char* kOpaqueExtension = ".bin";

    // The MIME type without parameters, trimmed and lower-cased:
    // "Image/PNG; name=a" gives "image/png".
    static QString baseType(const QString& mimeType);
    // The extension (with the dot) of a type of the list; ".bin" for any
    // other type, the empty one included. Every picture type of the list is
    // kept as ".jpeg", the picture tile's own name for them.
    static QString savedExtension(const QString& mimeType);
    // True when the type is one of the list (its file may be opened with the
    // desktop's default application).
    static bool isKnown(const QString& mimeType);
};
