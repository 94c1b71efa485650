"""Real-time hub (Mercure style) and the connectivity-check address.

Hub: GET /.well-known/mercure?topic=...&topic=... with the subscriber token of
a sign-in as bearer (or the "authorization" query parameter, or the
"mercureAuthorization" cookie) opens a text/event-stream of the events
published to those topics ("*" subscribes to all). A "Last-Event-ID" header
(or "lastEventID" parameter) naming an event the hub still holds replays the
later events of those topics first.

Test controls:
    POST /_test/publish       {"topic", "data", "type"?, "id"?, "retry"?}
                              -> {"id", "delivered"}
    GET  /_test/subscribers   -> {"count", "topics"}
    POST /_test/hub/restart   {"token"?, "down_seconds"?}: ends the open
                              streams (of that subscriber token only, when
                              given) and answers new subscriptions 503 for
                              down_seconds (0: up again at once); the events
                              published stay available for replay.
    POST /_test/hub/misbehave {"token", "mode", "bytes"?}: how the hub answers
                              that subscriber token from now on: "close"
                              (200, then the stream ends at once),
                              "long_line" (a data line of `bytes` bytes
                              without an end), "long_event" (data lines of
                              `bytes` bytes in all without a blank line),
                              "flood" (events "id: <n>" / "data: <n> yyy..."
                              of about 100 bytes each, n from 0, `bytes`
                              bytes in all, as fast as the client takes
                              them), then the connection is held; "" as
                              usual.
    POST /_test/hub/expire    {"token"}: the subscriber token expires while
                              its session goes on: the hub refuses it (401)
                              from now on and ends its open streams; the
                              session's next sign-in, second-factor or
                              domain-change answer carries a new one.
    POST /_test/connectivity  {"scope"?, "delay_ms"?, "status"?, "drop"?}:
                              how /generate_204?scope=... answers from now on
                              (defaults: no delay, 204, no drop; the scope ""
                              is the address without ?scope=).
"""

import queue
import secrets
import ssl
import threading
import time

service = globals().get("service")
route = service.route
Reply = service.Reply
error = service.error
json_body = service.json_body
BadRequest = service.BadRequest
STATE = lambda: service.STATE  # noqa: E731

HISTORY = 1000
_END = object()  # put on a subscriber's queue: end its stream


class Hub:
    def __init__(self):
        self.lock = threading.Lock()
        self.subscribers = []  # {"topics", "queue", "token"}
        self.history = []  # {"id", "topic", "type", "data", "retry"}, oldest first
        self.down_until = {}  # subscriber token or "*" -> time

    def publish(self, topic, data, event_type=None, event_id=None, retry=None):
        with self.lock:
            event = {"id": event_id or "urn:uuid:%s" % secrets.token_hex(16), "topic": topic,
                     "type": event_type, "data": data, "retry": retry}
            self.history.append(event)
            del self.history[:-HISTORY]
            delivered = 0
            for sub in self.subscribers:
                if _matches(sub["topics"], topic):
                    sub["queue"].put(event)
                    delivered += 1
            return event["id"], delivered

    def is_down(self, token):
        now = time.time()
        with self.lock:
            return self.down_until.get("*", 0) > now or self.down_until.get(token, 0) > now

    def open(self, topics, token, last_event_id):
        """A new subscriber and the events to replay to it, taken at once, so
        that an event is either replayed or queued, never both or neither."""
        sub = {"topics": set(topics), "queue": queue.Queue(), "token": token}
        replay = []
        with self.lock:
            if last_event_id:
                ids = [e["id"] for e in self.history]
                if last_event_id in ids:
                    later = self.history[ids.index(last_event_id) + 1:]
                    replay = [e for e in later if _matches(sub["topics"], e["topic"])]
            self.subscribers.append(sub)
        return sub, replay

    def close(self, sub):
        with self.lock:
            if sub in self.subscribers:
                self.subscribers.remove(sub)

    def restart(self, token=None, down_seconds=0):
        with self.lock:
            ended = [s for s in self.subscribers if token is None or s["token"] == token]
            for s in ended:
                self.subscribers.remove(s)
                s["queue"].put(_END)
            # 0 ends an earlier down time of the same scope.
            self.down_until[token or "*"] = time.time() + float(down_seconds)
            return len(ended)


def _matches(topics, topic):
    return "*" in topics or topic in topics


HUB = Hub()


def _event_text(ev):
    lines = ["id: %s" % ev["id"]]
    if ev["type"]:
        lines.append("event: %s" % ev["type"])
    if ev["retry"] is not None:
        lines.append("retry: %d" % int(ev["retry"]))
    for line in str(ev["data"]).split("\n"):
        lines.append("data: %s" % line)
    return ("\n".join(lines) + "\n\n").encode("utf-8")


@route("GET", None, "/.well-known/mercure", auth=False)
def mercure_subscribe(request):
    token = service.bearer(request) or (request.query.get("authorization") or [None])[0]
    if not token:
        cookie = request.headers.get("Cookie") or ""
        for part in cookie.split(";"):
            name, _, value = part.strip().partition("=")
            if name == "mercureAuthorization":
                token = value
    with STATE().lock:
        session = STATE().subscriber.get(token) if token else None
    if session is None:
        return error(401, "Unauthorized")
    topics = request.query.get("topic") or []
    if not topics:
        return error(400, "Missing \"topic\" parameter")
    if HUB.is_down(token):
        return error(503, "Hub restarting")
    with _MISBEHAVIOUR_LOCK:
        misbehaviour = _MISBEHAVIOUR.get(token)
    if misbehaviour:
        return _misbehave(request, misbehaviour)
    last_id = request.headers.get("Last-Event-ID") or (request.query.get("lastEventID") or [None])[0]
    sub, replay = HUB.open(topics, token, last_id)
    request.send_response(200)
    request.send_header("Content-Type", "text/event-stream")
    request.send_header("Cache-Control", "no-cache")
    request.send_header("Connection", "close")
    request.end_headers()
    request.close_connection = True
    try:
        request.wfile.write(b":\n\n")
        for ev in replay:
            request.wfile.write(_event_text(ev))
        request.wfile.flush()
        while not service.SHUTDOWN.is_set():
            try:
                ev = sub["queue"].get(timeout=1.0)
            except queue.Empty:
                request.wfile.write(b":\n\n")  # keep-alive comment
                request.wfile.flush()
                continue
            if ev is _END:
                break
            request.wfile.write(_event_text(ev))
            request.wfile.flush()
    except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
        pass
    finally:
        HUB.close(sub)
    return None


@route("POST", None, "/_test/publish", auth=False)
def test_publish(request):
    body = json_body(request)
    if "topic" not in body or "data" not in body:
        raise BadRequest("topic and data are required")
    data = body["data"] if isinstance(body["data"], str) else service.json.dumps(body["data"])
    event_id, delivered = HUB.publish(body["topic"], data, body.get("type"), body.get("id"), body.get("retry"))
    return Reply(200, {"id": event_id, "delivered": delivered})


@route("GET", None, "/_test/subscribers", auth=False)
def test_subscribers(request):
    with HUB.lock:
        return Reply(200, {"count": len(HUB.subscribers),
                           "topics": sorted({t for s in HUB.subscribers for t in s["topics"]})})


@route("POST", None, "/_test/hub/restart", auth=False)
def test_hub_restart(request):
    body = json_body(request)
    down = body.get("down_seconds") or 0
    if not isinstance(down, (int, float)) or down < 0:
        raise BadRequest("down_seconds must be a number of seconds")
    ended = HUB.restart(body.get("token"), down)
    return Reply(200, {"ended": ended})


@route("POST", None, "/_test/hub/expire", auth=False)
def test_hub_expire(request):
    token = json_body(request).get("token")
    with STATE().lock:
        session = STATE().subscriber.pop(token, None) if isinstance(token, str) else None
        if session is None:
            return error(404, "Unknown subscriber token")
        if session.subscriber_token == token:
            session.subscriber_token = None
    ended = HUB.restart(token, 0)
    return Reply(200, {"ended": ended})


_MISBEHAVIOUR = {}  # subscriber token -> {"mode", "bytes"}
_MISBEHAVIOUR_LOCK = threading.Lock()


def _misbehave(request, misbehaviour):
    request.send_response(200)
    request.send_header("Content-Type", "text/event-stream")
    request.send_header("Connection", "close")
    request.end_headers()
    request.close_connection = True
    if misbehaviour["mode"] == "close":
        return None
    mode = misbehaviour["mode"]
    long_line = mode == "long_line"
    piece = b"x" * 65536 if long_line else b"data: " + b"y" * 1000 + b"\n"
    try:
        if long_line:
            request.wfile.write(b"data: ")
        sent = 0
        n = 0
        while sent < misbehaviour["bytes"] and not service.SHUTDOWN.is_set():
            if mode == "flood":
                piece = b"id: %d\ndata: %d %s\n\n" % (n, n, b"y" * 80)
                n += 1
            request.wfile.write(piece)
            sent += len(piece)
        request.wfile.flush()
        # Held open until the client lets go (without an end of the line or
        # the event, unless flooding).
        while not service.SHUTDOWN.is_set():
            time.sleep(0.2)
            request.wfile.write(b":\n" if mode == "flood" else b"x" if long_line else b"data: y\n")
            request.wfile.flush()
    except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
        pass
    return None


@route("POST", None, "/_test/hub/misbehave", auth=False)
def test_hub_misbehave(request):
    body = json_body(request)
    mode = body.get("mode") or ""
    size = body.get("bytes") or 0
    if mode not in ("", "close", "long_line", "long_event", "flood") or not body.get("token"):
        raise BadRequest("token and a mode of close, long_line, long_event or flood are required")
    if not isinstance(size, int) or size < 0:
        raise BadRequest("bytes must be a whole number")
    with _MISBEHAVIOUR_LOCK:
        if mode:
            _MISBEHAVIOUR[body["token"]] = {"mode": mode, "bytes": size}
        else:
            _MISBEHAVIOUR.pop(body["token"], None)
    return Reply(200, {"mode": mode})


# --------------------------------------------------------------------------
# Connectivity check

_CHECKS = {}  # scope -> {"delay_ms", "status", "drop"}
_CHECKS_LOCK = threading.Lock()


@route("POST", None, "/_test/connectivity", auth=False)
def test_connectivity(request):
    body = json_body(request)
    scope = body.get("scope") or ""
    setting = {"delay_ms": body.get("delay_ms") or 0, "status": body.get("status") or 204,
               "drop": bool(body.get("drop"))}
    if not isinstance(setting["delay_ms"], int) or setting["delay_ms"] < 0:
        raise BadRequest("delay_ms must be a whole number of milliseconds")
    if not isinstance(setting["status"], int) or not 200 <= setting["status"] <= 599:
        raise BadRequest("status must be an HTTP status")
    with _CHECKS_LOCK:
        _CHECKS[scope] = setting
    return Reply(200, setting)


@route("HEAD", None, "/generate_204", auth=False)
@route("GET", None, "/generate_204", auth=False)
def connectivity_check(request):
    """Stand-in for the connectivity-check addresses."""
    scope = (request.query.get("scope") or [""])[0]
    with _CHECKS_LOCK:
        setting = dict(_CHECKS.get(scope) or {"delay_ms": 0, "status": 204, "drop": False})
    if setting["delay_ms"]:
        time.sleep(setting["delay_ms"] / 1000.0)
    if setting["drop"]:
        request.close_connection = True
        return None  # no answer at all: the connection just closes
    return Reply(setting["status"])
