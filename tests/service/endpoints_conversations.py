"""Conversations and messages (conversations gateway) with the message
templates and the profile update (main API), seeded from
fixture_conversations.json: conversations on every channel with their
messages, the domain's own numbers, the texting-campaign status and the
channel providers' sign-in status.

Conversation list: the pinned conversations first, then the others, each
group newest first by the last message's date; the next page
starts after "lastConversationUuid" (or, when that conversation is not in
the list any more, below "lastMessageDate", a local time
"YYYY-MM-DD HH:MM:SS.mmm[uuu]"); "status=unread" keeps conversations with
unread messages, "searchTerm" matches the external name (ignoring case) or,
with digits, the external number, "lastMessageChannel" the channel.
Messages: newest first; the next page starts after "lastMessageUuid" (or
below "lastMessageDate", an ISO-8601 date-time). Fetching the newest
messages (no cursor) marks the conversation read: its unread count drops to
zero until the next message arrives.
Demo conversation: a conversation marked "demoReply" in the fixture (the
demo domain's Alice Archer) answers every message sent to it a second later,
on the same channel; the hub publishes the answer as an inbound message. A
session with its own copy (isolate) gets these answers only when it asked
for them ("demoReply": true).
Profile photos: the fixture's addresses on media.quorvix.test are answered
as addresses of this service, "/_media/profile/<name>", which serves a PNG
of its own for each name (no sign-in needed, as a photo host would).
Message attachments: the fixture's other addresses on media.quorvix.test
are answered as "/_media/files/<name>" of this service, which serves the
files of MEDIA_FILES without a sign-in (as a file host would);
"/_media/slow/<name>" answers the same file only after SLOW_MEDIA_SECONDS.
An uploaded file is served there too, under the name of its address
("upload-<id>.<extension>"), once the upload is answered; with a state
folder (run-dev) the uploaded files are kept in it and are still served
after a restart.

Test controls (each takes the "token" of a sign-in):
    POST /_test/conversations/isolate  {"token", "demoReply"?}: that
                                       session gets its own copy of its
                                       domain's data as seeded, so tests
                                       running side by side do not see each
                                       other's changes; the demo conversation
                                       answers only with "demoReply": true.
    POST /_test/conversations/inbound  {"token", "conversation", "text"}:
                                       a message arrives from the customer;
                                       the hub then publishes
                                       {"eventData": <conversation>} on the
                                       domain's message topic.
    POST /_test/conversations/history  {"token", "conversation", "count"}:
                                       `count` older messages ("Older
                                       message <n>", alternating sides, an
                                       hour apart) join the conversation.
    POST /_test/conversations/timeout  {"token", "conversation", "provider",
                                       "isTimeOutReached", "isOPTStoped"}:
                                       what that provider's time-out check
                                       of the conversation answers.
    POST /_test/conversations/fault    {"token", "endpoint", "status",
                                       "times"?}: the next "times" (1)
                                       requests of that session to
                                       "upload", "send", "pin", "unread",
                                       "total" or "campaign" answer "status".
    POST /_test/media/requests         {"name"}: how many requests the
                                       attachment file <name> received, and
                                       whether any carried a credential
                                       ("Authorization" or "Cookie").
    POST /_test/conversations/inspect  {"token"}: what that session sent
                                       (message bodies, uploads, profiles)
                                       and how many requests each endpoint
                                       received from it.
"""

import copy
import datetime
import email.parser
import email.policy
import json
import os
import re
import struct
import time
import threading
import uuid
import zlib

# Set by the service when it loads this module.
service = globals().get("service")
route = service.route
Reply = service.Reply
error = service.error
json_body = service.json_body
BadRequest = service.BadRequest
STATE = lambda: service.STATE  # noqa: E731

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixture_conversations.json")
KEY = "conversations"
# Keys of a stored conversation that are the service's own.
PRIVATE = ("messages", "timeouts", "localNumberUuid", "demoReply")
# Profile photos of the fixture live on this host; the lists answer them as
# addresses of this service ("/_media/profile/<name>"), which serves them.
PHOTO_HOST = "https://media.quorvix.test/profile/"
MEDIA_HOST = "https://media.quorvix.test/"
HERE = os.path.dirname(os.path.abspath(__file__))
VCARD = ("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bruno Baker\r\nN:Baker;Bruno;;;\r\n"
         "TEL;TYPE=CELL:+13055550177\r\nEND:VCARD\r\n").encode("utf-8")
# The attachment files of the fixture: name -> (file under this folder, or
# the bytes themselves; MIME type).
MEDIA_FILES = {
    "md-0001.jpeg": ("media/storefront.jpeg", "image/jpeg"),
    "md-0002.pdf": ("documents/invoice.pdf", "application/pdf"),
    "md-0003.mp3": ("audio/voicemail.mp3", "audio/mpeg"),
    "md-0004.vcf": (VCARD, "text/vcard"),
}
SLOW_MEDIA_SECONDS = 4
MEDIA_REQUESTS = {}
# Uploaded files by the name of their address: name -> (bytes, MIME type).
# With a state folder they are kept in its "uploads" instead (UPLOADS_FOLDER),
# each beside a "<name>.type" file holding its MIME type.
UPLOADED_FILES = {}
UPLOADS_FOLDER = "uploads"
UPLOAD_NAME = re.compile(r"^upload-[0-9a-f-]{36}(\.[a-z0-9]{1,5})?$")
CURSOR_DATE = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}(\d{3})?$")
TYPES = {"sms": {"bandwidth"}, "dm": {"facebook_messenger", "instagram", "whatsapp", "livechat"}}
CHANNEL_OF_PROVIDER = {"bandwidth": "sms", "facebook_messenger": "facebook", "instagram": "instagram",
                       "whatsapp": "whatsapp", "livechat": "livechat"}
FILTER_OF_CHANNEL = {"facebook": "facebook_messenger"}
MAX_UPLOAD_BYTES = 5 * 1024 * 1024
MAX_TEXT = 500
# A conversation with "demoReply" in the fixture answers each message sent to
# it this many seconds later, through the hub, as a customer would.
DEMO_REPLY_SECONDS = 1.0
DEMO_REPLY_TEXT = "Thanks, got it! I will get back to you shortly."


# --------------------------------------------------------------------------
# Data


def _iso(date):
    return date.isoformat(timespec="microseconds")


def _generated(gen):
    out = []
    newest = _parse_iso(gen["newest"])
    for i in range(gen["count"]):
        n = i + 1
        date = newest - datetime.timedelta(minutes=gen["minutes_apart"] * i)
        number = "+1%d" % (gen["first_number"] + i)
        out.append({
            "id": "cv-gen-%04d" % n, "pinedAt": None, "hasInbound": True, "totalUnread": 1 if n % 7 == 0 else 0,
            "lastMessageDirection": "inbound", "lastMessageText": "Message %d" % n, "lastMessageDate": _iso(date),
            "lastMessageProvider": "bandwidth", "lastMessageUserName": None, "lastMessagesStatus": "received",
            "lastMessagesUuid": None, "profilePhoto": None, "reviewRating": None, "localName": "Main line",
            "localPhoneNumber": "+13055550100", "externalName": "%s %03d" % (gen["name"], n),
            "externalPhoneNumber": number, "availableProviders": ["bandwidth"], "channels": ["sms"],
            "lastMessageChannel": "sms", "localNumberUuid": "d1000000-0000-4000-8000-000000000001",
            "messages": [{"id": "ms-gen-%04d" % n, "direction": "inbound", "provider": "bandwidth",
                          "status": "received", "messageText": "Message %d" % n, "username": None,
                          "clientDate": _iso(date), "cratedAt": _iso(date), "scheduled": False,
                          "mPermalinkUrl": None, "medias": [], "channel": "sms", "type": "sms"}],
        })
    return out


def _seed(domain_fixture):
    data = copy.deepcopy(domain_fixture)
    generated = data.pop("generated", None)
    if generated:
        data["conversations"] = data.get("conversations", []) + _generated(generated)
    return data


def _data():
    """This module's state; seeded again after every /_test/reset."""
    state = STATE()
    with state.lock:
        data = state.data.get(KEY)
        if data is None:
            with open(FIXTURE, encoding="utf-8") as f:
                fixture = json.load(f)
            data = {"fixture": fixture["domains"], "domains": {}, "sessions": {}, "faults": {}, "journal": {}}
            state.data[KEY] = data
        return data


def _empty_domain():
    return {"local_numbers": [], "campaign": {}, "provider_auth": {}, "templates": [], "conversations": []}


def _of(session):
    """The conversations data the session works on: its own copy when a test
    asked for one, else its domain's."""
    data = _data()
    with STATE().lock:
        own = data["sessions"].get(session.id)
        if own is not None:
            return own
        if session.domain not in data["domains"]:
            fixture = data["fixture"].get(session.domain)
            data["domains"][session.domain] = _seed(fixture) if fixture else _empty_domain()
        return data["domains"][session.domain]


def _journal(session):
    with STATE().lock:
        return _data()["journal"].setdefault(session.id, {"sent": [], "uploads": [], "profiles": [], "calls": {}})


def _enter(request, endpoint):
    """Counts the request; answers the fault a test asked for, if any."""
    session = request.session
    with STATE().lock:
        calls = _journal(session)["calls"]
        calls[endpoint] = calls.get(endpoint, 0) + 1
        faults = _data()["faults"].get(session.id, {})
        fault = faults.get(endpoint)
        if fault and fault["times"] > 0:
            fault["times"] -= 1
            if fault["status"] < 300:
                return Reply(fault["status"], {"note": "answered %d by a test" % fault["status"]})
            return error(fault["status"], "Fault asked for by a test")
    return None


def _domain_of(request, domain):
    if domain != request.session.domain:
        return error(403, "Access Denied.")
    return None


def _parse_iso(text):
    """An aware datetime, or None. Naive texts are local time."""
    if not isinstance(text, str):
        return None
    try:
        date = datetime.datetime.fromisoformat(text.replace("Z", "+00:00"))
    except ValueError:
        return None
    return date if date.tzinfo else date.astimezone()


def _now():
    return datetime.datetime.now(datetime.timezone.utc)


def _sort_date(conversation):
    date = _parse_iso(conversation.get("_sortDate") or conversation.get("lastMessageDate"))
    return date or datetime.datetime.min.replace(tzinfo=datetime.timezone.utc)


def _photo_address(photo, host):
    """A profile photo's address as the lists answer it: the fixture's
    addresses on PHOTO_HOST become addresses of this service on `host`."""
    if host and isinstance(photo, str) and photo.startswith(PHOTO_HOST):
        return "https://%s/_media/profile/%s" % (host, photo[len(PHOTO_HOST):])
    return photo


def _public(conversation, host=None):
    """A conversation as the service answers it; its photo an address of
    this service on `host` (the Host the request named), when given."""
    out = {k: v for k, v in conversation.items() if k not in PRIVATE and not k.startswith("_")}
    if "profilePhoto" in out:
        out["profilePhoto"] = _photo_address(out["profilePhoto"], host)
    return out


def _png(width, height, pixel):
    """A PNG of `width` x `height` whose colour at (x, y) is pixel(x, y)."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def _find(data, conversation_id):
    return next((c for c in data["conversations"] if c.get("id") == conversation_id), None)


def _digits(text):
    return re.sub(r"[^0-9]", "", text or "")


def _matches(conversation, term):
    if not term:
        return True
    name = conversation.get("externalName")
    if isinstance(name, str) and term.lower() in name.lower():
        return True
    # A number, written with or without separators.
    digits = _digits(term)
    return bool(digits) and re.fullmatch(r"[0-9+() .-]+", term) is not None \
        and digits in _digits(conversation.get("externalPhoneNumber"))


def _int_param(request, name, default, low, high):
    raw = (request.query.get(name) or [str(default)])[0]
    try:
        value = int(raw)
    except ValueError:
        raise BadRequest("\"%s\" is not a number" % name)
    if not low <= value <= high:
        raise BadRequest("\"%s\" is out of range" % name)
    return value


def _param(request, name):
    values = request.query.get(name)
    if values and len(values) > 1:
        raise BadRequest("\"%s\" is given more than once" % name)
    return values[0] if values else None


def _json_list(request):
    """The body as a JSON list of texts (sent as text/plain)."""
    try:
        value = json.loads(request.body_bytes.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        raise BadRequest("Invalid JSON body")
    if not isinstance(value, list) or not all(isinstance(v, str) for v in value):
        raise BadRequest("The body must be a list of ids")
    return value


def _json_object(request):
    """The body as a JSON object whatever its content type says."""
    try:
        value = json.loads(request.body_bytes.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        raise BadRequest("Invalid JSON body")
    if not isinstance(value, dict):
        raise BadRequest("Invalid JSON body")
    return value


def _hub():
    """The real-time hub of endpoints_realtime.py, found through its routes."""
    for r in service.ROUTES:
        if r.pattern == "/_test/publish":
            return r.handler.__globals__["HUB"]
    return None


# --------------------------------------------------------------------------
# Conversations


@route("GET", "conversations", "/api/conversation/{domain}")
def list_conversations(request, domain):
    refused = _domain_of(request, domain)
    if refused:
        return refused
    per_page = _int_param(request, "itemsPerPage", 30, 1, 100)
    if _param(request, "sort") not in (None, "desc"):
        raise BadRequest("\"sort\" must be desc")
    status = _param(request, "status")
    if status not in (None, "unread"):
        raise BadRequest("Unknown status")
    term = _param(request, "searchTerm") or ""
    channel = _param(request, "lastMessageChannel")
    after_uuid = _param(request, "lastConversationUuid")
    before_text = _param(request, "lastMessageDate")
    before = None
    if before_text is not None:
        if not CURSOR_DATE.match(before_text):
            raise BadRequest("\"lastMessageDate\" is not a date")
        before = _parse_iso(before_text)
    with STATE().lock:
        data = _of(request.session)
        listed = sorted(data["conversations"], key=lambda c: (_parse_iso(c.get("pinedAt")) is not None, _sort_date(c), str(c.get("id"))),
                        reverse=True)
        listed = [c for c in listed if _matches(c, term)
                  and (status is None or (c.get("totalUnread") or 0) > 0)
                  and (channel is None or c.get("lastMessageChannel") == channel)]
        ids = [c.get("id") for c in listed]
        if after_uuid is not None and after_uuid in ids:
            listed = listed[ids.index(after_uuid) + 1:]
        elif before is not None:
            listed = [c for c in listed if _sort_date(c) < before]
        return Reply(200, [_public(c, request.headers.get("Host")) for c in listed[:per_page]])


def _media_address(url, host):
    """The fixture's attachment address as one of this service."""
    if host and isinstance(url, str) and url.startswith(MEDIA_HOST) and not url.startswith(PHOTO_HOST):
        return "https://%s/_media/files/%s" % (host, url[len(MEDIA_HOST):])
    return url


def _public_message(message, request):
    out = copy.deepcopy(message)
    host = request.headers.get("Host")
    for nested in (out, out.get("messageReply")):
        if isinstance(nested, dict):
            for media in nested.get("medias") or []:
                if isinstance(media, dict):
                    media["url"] = _media_address(media.get("url"), host)
    return out


def _serve_media(request, name):
    known = MEDIA_FILES.get(name) or _kept_upload(name)
    if known is None:
        return error(404, "Not Found")
    with STATE().lock:
        seen = MEDIA_REQUESTS.setdefault(name, {"count": 0, "credentials": False})
        seen["count"] += 1
        if request.headers.get("Authorization") or request.headers.get("Cookie"):
            seen["credentials"] = True
    source, ctype = known
    if isinstance(source, bytes):
        payload = source
    else:
        with open(os.path.join(HERE, source), "rb") as f:
            payload = f.read()
    return Reply(200, raw=payload, content_type=ctype)


@route("GET", None, "/_media/files/{name}", auth=False)
def media_file(request, name):
    """An attachment of the fixture's messages, served as its host would."""
    return _serve_media(request, name)


@route("GET", None, "/_media/slow/{name}", auth=False)
def slow_media_file(request, name):
    """The same attachment from a host too slow to wait for."""
    time.sleep(SLOW_MEDIA_SECONDS)
    return _serve_media(request, name)


@route("POST", None, "/_test/media/requests", auth=False)
def media_requests(request):
    body = json_body(request)
    name = body.get("name") if isinstance(body, dict) else None
    if not isinstance(name, str):
        raise BadRequest("name is required")
    with STATE().lock:
        seen = MEDIA_REQUESTS.get(name, {"count": 0, "credentials": False})
        return Reply(200, dict(seen))


@route("GET", None, "/_media/profile/{name}", auth=False)
def profile_photo(request, name):
    """A profile photo of the fixture: a gradient of its own per name, 96 x 96."""
    if not re.match(r"^[A-Za-z0-9._-]+$", name):
        return error(404, "Not Found")
    seed = zlib.crc32(name.encode("utf-8"))
    r, g, b = seed & 0xFF, (seed >> 8) & 0xFF, (seed >> 16) & 0xFF
    photo = _png(96, 96, lambda x, y: ((r + x) % 256, (g + y) % 256, b))
    return Reply(200, raw=photo, content_type="image/png")


@route("GET", "conversations", "/api/conversation/{domain}/total-unread")
def total_unread(request, domain):
    refused = _domain_of(request, domain) or _enter(request, "total")
    if refused:
        return refused
    with STATE().lock:
        total = sum(1 for c in _of(request.session)["conversations"] if (c.get("totalUnread") or 0) > 0)
    return Reply(200, {"total": total})


@route("POST", "conversations", "/api/conversation/{domain}/delete-multiple")
def delete_conversations(request, domain):
    refused = _domain_of(request, domain)
    if refused:
        return refused
    ids = set(_json_list(request))
    with STATE().lock:
        data = _of(request.session)
        data["conversations"] = [c for c in data["conversations"] if c.get("id") not in ids]
    return Reply(204)


@route("PATCH", "conversations", "/api/conversation/toggle-pinning/{domain}/{conversation_id}")
def toggle_pinning(request, domain, conversation_id):
    refused = _domain_of(request, domain) or _enter(request, "pin")
    if refused:
        return refused
    with STATE().lock:
        conversation = _find(_of(request.session), conversation_id)
        if conversation is None:
            return error(404, "Not Found")
        conversation["pinedAt"] = None if conversation.get("pinedAt") else _iso(_now())
    return Reply(204)


@route("PATCH", "conversations", "/api/conversation/unread/{domain}/{conversation_id}")
def mark_unread(request, domain, conversation_id):
    refused = _domain_of(request, domain) or _enter(request, "unread")
    if refused:
        return refused
    with STATE().lock:
        conversation = _find(_of(request.session), conversation_id)
        if conversation is None:
            return error(404, "Not Found")
        conversation["totalUnread"] = max(conversation.get("totalUnread") or 0, 1)
    return Reply(204)


@route("GET", "conversations", "/api/conversation/{domain}/campaign-approval-status")
def campaign_status(request, domain):
    refused = _domain_of(request, domain) or _enter(request, "campaign")
    if refused:
        return refused
    with STATE().lock:
        return Reply(200, copy.deepcopy(_of(request.session)["campaign"]))


@route("GET", "conversations", "/api/meta/domains/{domain}/providers/{provider}/auth-status")
def provider_auth_status(request, domain, provider):
    refused = _domain_of(request, domain) or _enter(request, "auth-status")
    if refused:
        return refused
    with STATE().lock:
        known = _of(request.session)["provider_auth"]
        if provider not in known:
            return error(404, "Unknown provider")
        return Reply(200, {"provider": provider, "authenticated": bool(known[provider])})


@route("GET", "conversations", "/api/conversations/{domain}/externalPhoneNumber/{number}")
def conversations_by_number(request, domain, number):
    refused = _domain_of(request, domain) or _enter(request, "lookup")
    if refused:
        return refused
    digits = _digits(number)
    with STATE().lock:
        data = _of(request.session)
        out = []
        for local in data["local_numbers"]:
            found = next((c for c in data["conversations"]
                          if c.get("localNumberUuid") == local["id"] and digits
                          and _digits(c.get("externalPhoneNumber")) == digits), None)
            out.append({"id": local["id"], "number": local["number"], "conversation": found.get("id") if found else None})
        return Reply(200, out)


@route("POST", "conversations", "/api/conversation")
def create_conversation(request):
    body = _json_object(request)
    refused = _enter(request, "create")
    if refused:
        return refused
    for key in ("domainUuid", "provider", "externalPhoneNumber", "localNumberUuid"):
        if not isinstance(body.get(key), str) or not body[key]:
            raise BadRequest("\"%s\" is required" % key)
    if body["domainUuid"] != request.session.domain:
        return error(403, "Access Denied.")
    if body["provider"] != "bandwidth":
        raise BadRequest("Unknown provider")
    if not 7 <= len(_digits(body["externalPhoneNumber"])) <= 15:
        raise BadRequest("externalPhoneNumber: not a valid phone number")
    with STATE().lock:
        data = _of(request.session)
        local = next((n for n in data["local_numbers"] if n["id"] == body["localNumberUuid"]), None)
        if local is None:
            raise BadRequest("localNumberUuid: not a number of the domain")
        conversation = {
            "id": str(uuid.uuid4()), "pinedAt": None, "hasInbound": False, "totalUnread": 0,
            "lastMessageDirection": None, "lastMessageText": None, "lastMessageDate": _iso(_now()),
            "lastMessageProvider": None, "lastMessageUserName": None, "lastMessagesStatus": None,
            "lastMessagesUuid": None, "profilePhoto": None, "reviewRating": None, "localName": local["name"],
            "localPhoneNumber": local["number"], "externalName": body.get("externalName"),
            "externalPhoneNumber": body["externalPhoneNumber"], "availableProviders": ["bandwidth"],
            "channels": ["sms"], "lastMessageChannel": "sms", "localNumberUuid": local["id"], "messages": []}
        data["conversations"].append(conversation)
        return Reply(201, _public(conversation, request.headers.get("Host")))


# --------------------------------------------------------------------------
# Messages


def _message_date(message):
    return _parse_iso(message.get("cratedAt") or message.get("clientDate")) \
        or datetime.datetime.min.replace(tzinfo=datetime.timezone.utc)


@route("GET", "conversations", "/api/conversation-message/{domain}/{conversation_id}")
def list_messages(request, domain, conversation_id):
    refused = _domain_of(request, domain)
    if refused:
        return refused
    per_page = _int_param(request, "itemsPerPage", 50, 1, 100)
    if _param(request, "sort") not in (None, "desc"):
        raise BadRequest("\"sort\" must be desc")
    after_uuid = _param(request, "lastMessageUuid")
    before_text = _param(request, "lastMessageDate")
    before = None
    if before_text is not None:
        before = _parse_iso(before_text)
        if before is None:
            raise BadRequest("\"lastMessageDate\" is not a date")
    with STATE().lock:
        conversation = _find(_of(request.session), conversation_id)
        if conversation is None:
            return error(404, "Not Found")
        if after_uuid is None and before is None:
            # The newest messages fetched: the conversation has been read.
            conversation["totalUnread"] = 0
        listed = sorted(conversation.get("messages", []), key=lambda m: (_message_date(m), m["id"]), reverse=True)
        ids = [m["id"] for m in listed]
        if after_uuid is not None and after_uuid in ids:
            listed = listed[ids.index(after_uuid) + 1:]
        elif before is not None:
            listed = [m for m in listed if _message_date(m) < before]
        return Reply(200, [_public_message(m, request) for m in listed[:per_page]])


def _multipart_file(request):
    ctype = request.headers.get("Content-Type") or ""
    if not ctype.startswith("multipart/form-data"):
        raise BadRequest("not a multipart form")
    msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + ctype.encode("latin-1") + b"\r\n\r\n" + request.body_bytes)
    parts = [p for p in msg.iter_parts() if p.get_param("name", header="content-disposition") == "file"]
    if len(parts) != 1 or not parts[0].get_filename():
        raise BadRequest("one file is expected in the field \"file\"")
    part = parts[0]
    return part.get_filename(), part.get_content_type(), part.get_payload(decode=True) or b""


@route("POST", "conversations", "/api/conversation-message/upload-file/{domain}")
def upload_file(request, domain):
    refused = _domain_of(request, domain) or _enter(request, "upload")
    if refused:
        return refused
    name, ctype, payload = _multipart_file(request)
    if not payload:
        raise BadRequest("the file is empty")
    if len(payload) > MAX_UPLOAD_BYTES:
        return error(413, "File too large")
    media_id = str(uuid.uuid4())
    extension = os.path.splitext(name)[1].lower()
    served = "upload-%s%s" % (media_id, extension if re.match(r"^\.[a-z0-9]{1,5}$", extension) else "")
    media = {"id": media_id, "filename": name, "type": ctype, "url": MEDIA_HOST + served, "size": len(payload)}
    try:
        _keep_upload(served, bytes(payload), ctype)
    except OSError as e:
        return error(507, "The file was not stored: %s" % e.strerror)
    with STATE().lock:
        _journal(request.session)["uploads"].append(copy.deepcopy(media))
    return Reply(201, media)


def _keep_upload(name, payload, ctype):
    """Keeps an uploaded file: in the state folder when there is one (so it
    is still served after a restart), else in memory."""
    if not service.STATE_DIR:
        with STATE().lock:
            UPLOADED_FILES[name] = (payload, ctype)
        return
    folder = os.path.join(service.STATE_DIR, UPLOADS_FOLDER)
    os.makedirs(folder, mode=0o700, exist_ok=True)
    # The type first: a file is served only once both are whole.
    for suffix, content in ((".type", ctype.encode("utf-8")), ("", payload)):
        path = os.path.join(folder, name + suffix)
        fd = os.open(path + ".tmp", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "wb") as f:
            f.write(content)
        os.replace(path + ".tmp", path)


def _kept_upload(name):
    """(bytes, MIME type) of a file _keep_upload kept, or None."""
    with STATE().lock:
        known = UPLOADED_FILES.get(name)
    if known is not None or not service.STATE_DIR or not UPLOAD_NAME.match(name):
        return known
    path = os.path.join(service.STATE_DIR, UPLOADS_FOLDER, name)
    try:
        with open(path + ".type", "rb") as f:
            ctype = f.read().decode("utf-8", "replace")
        with open(path, "rb") as f:
            return f.read(), ctype
    except OSError:
        return None


def _refuse(detail):
    return Reply(400, {"title": "An error occurred", "detail": detail})


@route("POST", "conversations", "/api/conversation-message")
def send_message(request):
    body = json_body(request)
    refused = _enter(request, "send")
    if refused:
        return refused
    session = request.session
    with STATE().lock:
        _journal(session)["sent"].append(copy.deepcopy(body))
        if body.get("domainUuid") != session.domain:
            return error(403, "Access Denied.")
        data = _of(session)
        conversation = _find(data, body.get("conversationUuid"))
        if conversation is None:
            return _refuse("conversationUuid: unknown conversation")
        provider = body.get("provider")
        if provider not in TYPES.get(body.get("type"), set()):
            return _refuse("provider: %r cannot send messages of type %r" % (provider, body.get("type")))
        text = body.get("messageText")
        medias = body.get("medias")
        if not isinstance(text, str) or not isinstance(medias, list):
            return _refuse("messageText and medias are required")
        if not text.strip() and not medias:
            return _refuse("messageText: a message needs a text or an attachment")
        if len(text) > MAX_TEXT:
            return _refuse("messageText: This value is too long. It should have %d characters or less." % MAX_TEXT)
        uploads = {u["id"]: u for u in _journal(session)["uploads"]}
        if any(m not in uploads for m in medias):
            return _refuse("medias: unknown attachment")
        if not any(n["id"] == body.get("localNumberUuid") for n in data["local_numbers"]):
            return _refuse("localNumberUuid: not a number of the domain")
        for key in ("messageDate", "createdAt"):
            if not isinstance(body.get(key), str) or not body[key].endswith("Z") or _parse_iso(body[key]) is None:
                return _refuse("%s: not a UTC date-time" % key)
        now = _iso(_now())
        message = {"id": str(uuid.uuid4()), "direction": "outbound", "provider": provider, "status": "sent",
                   "messageText": text, "username": "%s %s" % (session.user["name"], session.user["lastname"]),
                   "clientDate": body["messageDate"], "cratedAt": now, "sendAt": now, "scheduled": False,
                   "mPermalinkUrl": None, "channel": CHANNEL_OF_PROVIDER[provider],
                   "type": body["type"], "medias": [{k: uploads[m][k] for k in ("id", "type", "url", "filename")}
                                                    for m in medias]}
        conversation.setdefault("messages", []).append(message)
        conversation.update({"lastMessageDirection": "outbound", "lastMessageText": text, "lastMessageDate": now,
                             "lastMessageProvider": provider, "lastMessageUserName": message["username"],
                             "lastMessagesStatus": "sent", "lastMessagesUuid": message["id"],
                             "lastMessageChannel": FILTER_OF_CHANNEL.get(message["channel"], message["channel"])})
        conversation.pop("_sortDate", None)
        isolated = session.id in _data()["sessions"]
        if conversation.get("demoReply") and (not isolated or session.id in _data().get("demo_sessions", set())):
            _demo_reply_later(session, conversation["id"], provider, request.headers.get("Host"))
        return Reply(201, copy.deepcopy(message))


@route("POST", "conversations", "/api/conversation-message/{domain}/delete-multiple")
def delete_messages(request, domain):
    refused = _domain_of(request, domain)
    if refused:
        return refused
    ids = set(_json_list(request))
    with STATE().lock:
        for conversation in _of(request.session)["conversations"]:
            if "messages" in conversation:
                conversation["messages"] = [m for m in conversation["messages"] if m.get("id") not in ids]
    return Reply(204)


@route("GET", "conversations", "/api/conversation-message/{conversation_id}/providers/{provider}/check-timeout")
def check_timeout(request, conversation_id, provider):
    refused = _enter(request, "check-timeout")
    if refused:
        return refused
    with STATE().lock:
        conversation = _find(_of(request.session), conversation_id)
        if conversation is None:
            return error(404, "Not Found")
        if provider not in conversation.get("availableProviders", []) and provider not in conversation.get("timeouts", {}):
            return error(404, "The conversation has no such provider")
        answer = {"isTimeOutReached": False, "isOPTStoped": False}
        answer.update(conversation.get("timeouts", {}).get(provider, {}))
        return Reply(200, answer)


# --------------------------------------------------------------------------
# Main API: templates and the profile


@route("GET", "main", "/api/messages/message_template/domain")
def message_templates(request):
    if _param(request, "location") != "1":
        raise BadRequest("\"location\" must be 1")
    with STATE().lock:
        items = copy.deepcopy(_of(request.session)["templates"])
    return Reply(200, {"items": items, "total": len(items)})


@route("PUT", "main", "/api/users/profile")
def update_profile(request):
    body = json_body(request)
    for key in ("email", "name", "lastname"):
        if key not in body:
            raise BadRequest("\"%s\" is required" % key)
    # A missing "userExtensions" keeps the assigned extensions; an empty list
    # would unassign them.
    extensions = body.get("userExtensions", [])
    destinations = body.get("usersDestinations")
    if not isinstance(extensions, list) or not all(
            isinstance(e, dict) and isinstance(e.get("extension"), dict)
            and isinstance(e["extension"].get("extensionUuid"), str) for e in extensions):
        raise BadRequest("userExtensions: a list of {\"extension\": {\"extensionUuid\"}} is expected")
    if not isinstance(destinations, list) or not all(
            isinstance(d, dict) and isinstance(d.get("destination"), dict)
            and isinstance(d.get("isFavorite"), bool) for d in destinations):
        raise BadRequest("usersDestinations: a list of {\"destination\", \"isFavorite\"} is expected")
    if sum(1 for d in destinations if d["isFavorite"]) > 1:
        raise BadRequest("usersDestinations: only one favourite number")
    with STATE().lock:
        _journal(request.session)["profiles"].append(copy.deepcopy(body))
    return Reply(200, {"email": body["email"], "name": body["name"], "lastname": body["lastname"]})


# --------------------------------------------------------------------------
# Test controls


def _session_of_body(body):
    token = body.get("token")
    session = STATE().session_of(token) if isinstance(token, str) else None
    if session is None:
        raise BadRequest("Unknown token")
    return session


@route("POST", None, "/_test/conversations/isolate", auth=False)
def test_isolate(request):
    body = json_body(request)
    session = _session_of_body(body)
    with STATE().lock:
        fixture = _data()["fixture"].get(session.domain)
        _data()["sessions"][session.id] = _seed(fixture) if fixture else _empty_domain()
        if body.get("demoReply") is True:
            _data().setdefault("demo_sessions", set()).add(session.id)
        else:
            _data().setdefault("demo_sessions", set()).discard(session.id)
    return Reply(200, {})


def _arrive(session, conversation_id, text, host=None, provider=None):
    """A message from the customer arrives in the conversation; the hub
    publishes {"eventData": <conversation>, "messageUuid": <id>} on the
    domain's message topic. Answers the reply of the test control."""
    with STATE().lock:
        conversation = _find(_of(session), conversation_id)
        if conversation is None:
            return error(404, "Unknown conversation")
        now = _iso(_now())
        # An answer on the channel of the message it answers, else on the
        # conversation's last one.
        channel_changes = provider is not None
        provider = provider or conversation.get("lastMessageProvider") or "bandwidth"
        message = {"id": str(uuid.uuid4()), "direction": "inbound", "provider": provider, "status": "received",
                   "messageText": text, "username": None, "clientDate": now, "cratedAt": now, "receivedAt": now,
                   "scheduled": False, "mPermalinkUrl": None, "medias": [],
                   "channel": CHANNEL_OF_PROVIDER.get(provider, "sms")}
        conversation.setdefault("messages", []).append(message)
        conversation.update({"hasInbound": True, "totalUnread": (conversation.get("totalUnread") or 0) + 1,
                             "lastMessageDirection": "inbound", "lastMessageText": text, "lastMessageDate": now,
                             "lastMessageUserName": None, "lastMessagesStatus": "received",
                             "lastMessagesUuid": message["id"]})
        if channel_changes:
            conversation.update({"lastMessageProvider": provider, "lastMessageChannel": FILTER_OF_CHANNEL.get(
                message["channel"], message["channel"])})
        conversation.pop("_sortDate", None)
        public = _public(conversation, host)
        event = {"eventData": public, "messageUuid": message["id"]}
        topic = STATE().fixture["mercure"]["topics_prefix"] + session.domain
    hub = _hub()
    if hub is None:
        return error(500, "No real-time hub")
    event_id, delivered = hub.publish(topic, json.dumps(event), "message")
    return Reply(200, {"id": message["id"], "event": event_id, "delivered": delivered})


def _demo_reply_later(session, conversation_id, provider, host):
    timer = threading.Timer(DEMO_REPLY_SECONDS, _arrive, args=(session, conversation_id, DEMO_REPLY_TEXT, host, provider))
    timer.daemon = True
    timer.start()


@route("POST", None, "/_test/conversations/inbound", auth=False)
def test_inbound(request):
    body = json_body(request)
    session = _session_of_body(body)
    text = body.get("text")
    if not isinstance(text, str):
        raise BadRequest("\"text\" is required")
    return _arrive(session, body.get("conversation"), text, request.headers.get("Host"))


@route("POST", None, "/_test/conversations/history", auth=False)
def test_history(request):
    body = json_body(request)
    session = _session_of_body(body)
    count = body.get("count")
    if not isinstance(count, int) or not 0 < count <= 20000:
        raise BadRequest("\"count\" must be a count")
    with STATE().lock:
        conversation = _find(_of(session), body.get("conversation"))
        if conversation is None:
            return error(404, "Unknown conversation")
        messages = conversation.setdefault("messages", [])
        oldest = min((_message_date(m) for m in messages), default=_now())
        provider = conversation.get("lastMessageProvider") or "bandwidth"
        for n in range(1, count + 1):
            date = _iso(oldest - datetime.timedelta(hours=n))
            messages.append({"id": "old-%s-%05d" % (conversation["id"], n),
                             "direction": "inbound" if n % 2 else "outbound", "provider": provider,
                             "status": "received" if n % 2 else "delivered", "messageText": "Older message %d" % n,
                             "username": None, "clientDate": date, "cratedAt": date, "scheduled": False,
                             "mPermalinkUrl": None, "medias": [], "channel": CHANNEL_OF_PROVIDER.get(provider, "sms")})
    return Reply(200, {"count": len(messages)})


@route("POST", None, "/_test/conversations/timeout", auth=False)
def test_timeout(request):
    body = json_body(request)
    session = _session_of_body(body)
    provider = body.get("provider")
    flags = {k: body.get(k) for k in ("isTimeOutReached", "isOPTStoped")}
    if not isinstance(provider, str) or not all(isinstance(v, bool) for v in flags.values()):
        raise BadRequest("\"provider\" and the two flags are required")
    with STATE().lock:
        conversation = _find(_of(session), body.get("conversation"))
        if conversation is None:
            return error(404, "Unknown conversation")
        conversation.setdefault("timeouts", {})[provider] = dict(flags, provider=provider)
    return Reply(200, {})


@route("POST", None, "/_test/conversations/fault", auth=False)
def test_fault(request):
    body = json_body(request)
    session = _session_of_body(body)
    endpoint = body.get("endpoint")
    status = body.get("status")
    times = body.get("times", 1)
    if endpoint not in ("upload", "send", "pin", "unread", "total", "campaign", "auth-status", "check-timeout",
                        "lookup", "create"):
        raise BadRequest("Unknown endpoint")
    if not isinstance(status, int) or not 200 <= status <= 599 or not isinstance(times, int) or times < 0:
        raise BadRequest("status must be an HTTP status and times a count")
    with STATE().lock:
        _data()["faults"].setdefault(session.id, {})[endpoint] = {"status": status, "times": times}
    return Reply(200, {})


@route("POST", None, "/_test/conversations/inspect", auth=False)
def test_inspect(request):
    session = _session_of_body(json_body(request))
    with STATE().lock:
        journal = copy.deepcopy(_journal(session))
        data = _of(session)
        journal["conversations"] = [_public(c) for c in data["conversations"]]
    return Reply(200, journal)
