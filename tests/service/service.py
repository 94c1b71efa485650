#!/usr/bin/env python3
"""Local stand-in for the telephony service's REST API and real-time hub.

HTTPS on loopback only. One port serves the four API bases as path prefixes:

    https://127.0.0.1:PORT/main            main API
    https://127.0.0.1:PORT/auth            authentication and users
    https://127.0.0.1:PORT/calls           calls gateway
    https://127.0.0.1:PORT/conversations   conversations gateway
    https://127.0.0.1:PORT/.well-known/mercure   server-sent events hub

State lives in memory, seeded from a fixture JSON file; with --state-dir it
is also kept in that folder (written a moment after each change and at the
end) and read back at the next start, so sessions and data outlive a restart
(the development service of run-dev; the tests' service starts fresh); the
files uploaded to it are kept in that folder's "uploads".
Endpoints are added
by modules named endpoints_*.py next to this file (see endpoints_users.py):
each module registers its handlers with the @route decorator.

Test control endpoints (no authentication, loopback only) live under /_test:
see the handlers at the end of this file. The hub, its controls and the
connectivity check are in endpoints_realtime.py.

Python 3 standard library only.
"""

import argparse
import base64
import glob
import hashlib
import hmac
import importlib.util
import json
import os
import pickle
import re
import secrets
import signal
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote

BASES = ("main", "auth", "calls", "conversations")

# --------------------------------------------------------------------------
# Routing


class Route:
    def __init__(self, method, base, pattern, handler, auth):
        self.method = method
        self.base = base
        self.pattern = pattern
        self.handler = handler
        self.auth = auth
        # "{name}" matches one raw path segment; it is percent-decoded before
        # the handler sees it.
        regex = "^" + re.sub(r"\\{(\w+)\\}", r"(?P<\1>[^/]+)", re.escape(pattern)) + "$"
        self.regex = re.compile(regex)


ROUTES = []


def route(method, base, pattern, auth=True):
    """Registers a handler for METHOD on BASE (one of BASES, or None for the
    root) and PATTERN. With auth, a valid access token is required and the
    handler receives the session as request.session."""

    def wrap(fn):
        ROUTES.append(Route(method, base, pattern, fn, auth))
        return fn

    return wrap


class Reply:
    def __init__(self, status, body=None, headers=None, raw=None, content_type="application/json"):
        self.status = status
        self.body = body
        self.headers = headers or []
        self.raw = raw
        self.content_type = content_type

    def payload(self):
        if self.raw is not None:
            return self.raw
        if self.body is None:
            return b""
        return json.dumps(self.body).encode("utf-8")


def error(status, message, **extra):
    body = {"code": status, "message": message}
    body.update(extra)
    return Reply(status, body)


# --------------------------------------------------------------------------
# State


class Session:
    """One sign-in: its user, current domain, and the tokens issued to it.
    Refresh tokens rotate: each refresh invalidates the one it used."""

    def __init__(self, user):
        self.id = secrets.token_hex(8)
        self.user = user
        self.domain = user["current_domain"]
        self.two_factor_pending = False
        self.refresh_count = 0
        self.subscriber_token = None
        self.phpsessid = secrets.token_hex(16)
        self.tokens = []  # every access and refresh token ever issued to it


# Called with the state at the end of every reset: endpoint modules seed
# their own fixture data here (a module also seeds the state that exists when
# it is loaded).
RESET_HOOKS = []
# Called with the state after a stored state was read back: modules adjust
# what depends on this run's surroundings (the SIP accounts' password).
RESTORE_HOOKS = []
# Called once the server listens (SERVICE_URL set): modules start their own
# listeners here.
STARTUP_HOOKS = []


class State:
    def __init__(self, fixture_path, token_ttl):
        self.lock = threading.RLock()
        self.fixture_path = fixture_path
        self.key = secrets.token_bytes(32)
        self.token_ttl = token_ttl
        self.journal = []
        # Counts the changes a stored copy may miss: every request, and the
        # changes that arrive otherwise (touch()).
        self.revision = 0
        self.reset()

    def reset(self):
        with self.lock:
            with open(self.fixture_path, encoding="utf-8") as f:
                self.fixture = json.load(f)
            if self.token_ttl is None:
                self.token_ttl = int(self.fixture.get("token_ttl_seconds", 300))
            self.users = {u["email"].lower(): u for u in self.fixture["users"]}
            for u in self.users.values():
                u.setdefault("trusted_devices", [])
                u.setdefault("biometric_ids", [])
            self.domains = {d["domainUuid"]: d for d in self.fixture["domains"]}
            self.access = {}  # token -> {"session", "exp"}
            self.refresh = {}  # token -> session
            self.subscriber = {}  # token -> session
            self.sessions = {}
            # Data of later endpoint modules; each keeps its own key.
            self.data = {}
            for hook in RESET_HOOKS:
                hook(self)

    def _jwt(self, claims):
        def b64(raw):
            return base64.urlsafe_b64encode(raw).rstrip(b"=").decode("ascii")

        head = b64(json.dumps({"alg": "HS256", "typ": "JWT"}).encode())
        body = b64(json.dumps(claims).encode())
        sig = hmac.new(self.key, (head + "." + body).encode(), hashlib.sha256).digest()
        return head + "." + body + "." + b64(sig)

    def issue(self, session):
        """New access and refresh token for SESSION."""
        with self.lock:
            now = int(time.time())
            access = self._jwt({"sub": session.user["email"], "sid": session.id, "iat": now,
                                "exp": now + self.token_ttl, "jti": secrets.token_hex(8)})
            refresh = secrets.token_hex(32)
            self.access[access] = {"session": session, "exp": now + self.token_ttl}
            self.refresh[refresh] = session
            if session.subscriber_token is None:
                session.subscriber_token = self._jwt({"mercure": {"subscribe": ["*"]}, "sid": session.id,
                                                     "jti": secrets.token_hex(8)})
                self.subscriber[session.subscriber_token] = session
            session.tokens += [access, refresh]
            self.sessions[session.id] = session
            return access, refresh

    def check_access(self, token):
        """(session, None) or (None, error reply)."""
        with self.lock:
            entry = self.access.get(token)
            if entry is None:
                return None, error(401, "Invalid JWT Token")
            if entry["exp"] <= time.time():
                return None, error(401, "Expired JWT Token", cause=1001)
            return entry["session"], None

    def session_of(self, token):
        with self.lock:
            if token in self.access:
                return self.access[token]["session"]
            for s in self.sessions.values():
                if token in s.tokens or token == s.subscriber_token:
                    return s
            return None

    def record(self, entry):
        with self.lock:
            self.journal.append(entry)
            del self.journal[:-5000]
            self.revision += 1

    def touch(self):
        with self.lock:
            self.revision += 1

    # What a stored copy holds: the signing key (issued tokens stay valid),
    # accounts, sessions with their tokens, and every module's data. The
    # request journal is not kept.
    _KEPT = ("key", "users", "domains", "access", "refresh", "subscriber", "sessions", "data")

    def save(self, path):
        """Writes the state to PATH (owner-only, replaced at once)."""
        with self.lock:
            blob = pickle.dumps({"version": 1, **{k: getattr(self, k) for k in self._KEPT}})
        tmp = path + ".tmp"
        fd = os.open(tmp, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "wb") as f:
            f.write(blob)
        os.replace(tmp, path)

    def restore(self, path):
        """Reads a state SAVE wrote (a file of the development folder, which
        only its owner writes). False, keeping the fresh state, when there is
        none or it cannot be read."""
        try:
            with open(path, "rb") as f:
                stored = pickle.load(f)
            if stored.get("version") != 1:
                raise ValueError("version %r" % stored.get("version"))
        except FileNotFoundError:
            return False
        except Exception as e:  # an older service's form, a damaged file
            sys.stderr.write("[service] stored state %s not read (%s): starting fresh\n" % (path, e))
            return False
        with self.lock:
            for k in self._KEPT:
                setattr(self, k, stored[k])
            for hook in RESTORE_HOOKS:
                hook(self)
        return True


def keep_state(state, path, stop):
    """Saves STATE to PATH a moment after each change, until STOP is set."""
    saved = None
    while not stop.wait(0.5):
        if state.revision != saved:
            saved = state.revision
            try:
                state.save(path)
            except OSError as e:
                sys.stderr.write("[service] state not saved: %s\n" % e)


STATE = None
SERVICE_URL = None
# The folder of --state-dir (None for a fresh start each time): modules keep
# their files there too.
STATE_DIR = None
# Whether every call the local Kamailio reports enters the call history
# (--record-calls); see endpoints_calls.py.
RECORD_CALLS = False

# --------------------------------------------------------------------------
# HTTP


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "QuorvixTestService/1.0"
    # The head and the body of an answer go out in separate writes; without
    # this, on a kept-alive connection the body waits for the client's
    # delayed acknowledgement (about 40 ms an answer), which no real server does.
    disable_nagle_algorithm = True

    def log_message(self, fmt, *args):
        sys.stderr.write("[service] %s %s\n" % (self.address_string(), fmt % args))

    def _read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def _dispatch(self, method):
        raw = self.path
        raw_path, _, raw_query = raw.partition("?")
        raw_path = raw_path.split("#", 1)[0]
        body = self._read_body()
        self.raw_path = raw_path
        self.raw_query = raw_query
        self.query = parse_qs(raw_query, keep_blank_values=True)
        self.body_bytes = body
        self.session = None
        segments = raw_path.split("/")[1:]
        STATE.record({
            "method": method,
            "raw_path": raw_path,
            "raw_query": raw_query,
            "segments": [unquote(s) for s in segments],
            "query": self.query,
            "headers": {k: v for k, v in self.headers.items()},
            "body_length": len(body),
            "time": time.time(),
        })

        base = segments[0] if segments and segments[0] in BASES else None
        rest = "/" + "/".join(segments[1:]) if base else raw_path
        reply = None
        method_allowed = False
        for r in ROUTES:
            if r.base != base:
                continue
            m = r.regex.match(rest)
            if not m:
                continue
            method_allowed = True
            if r.method != method:
                continue
            if r.auth:
                token = bearer(self)
                if token is None:
                    reply = error(401, "JWT Token not found")
                    break
                session, err = STATE.check_access(token)
                if err:
                    reply = err
                    break
                if session.two_factor_pending and not getattr(r.handler, "allow_pending_2fa", False):
                    reply = error(401, "Access Denied.")
                    break
                self.session = session
            params = {k: unquote(v) for k, v in m.groupdict().items()}
            try:
                reply = r.handler(self, **params)
            except BadRequest as e:
                reply = error(400, str(e))
            except Exception as e:  # a fault of the service itself
                sys.stderr.write("[service] handler error: %r\n" % (e,))
                reply = error(500, "Internal Server Error")
            break
        else:
            reply = error(405 if method_allowed else 404, "Method Not Allowed" if method_allowed else "Not Found")
        if reply is None:  # streamed already
            return
        self._send(reply)

    def _send(self, reply):
        payload = reply.payload()
        self.send_response(reply.status)
        if reply.content_type and (payload or reply.status not in (204, 304)):
            self.send_header("Content-Type", reply.content_type)
        for name, value in reply.headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        if payload:
            self.wfile.write(payload)

    def do_GET(self):
        self._dispatch("GET")

    def do_POST(self):
        self._dispatch("POST")

    def do_PUT(self):
        self._dispatch("PUT")

    def do_PATCH(self):
        self._dispatch("PATCH")

    def do_DELETE(self):
        self._dispatch("DELETE")

    def do_HEAD(self):
        self._dispatch("HEAD")


class BadRequest(Exception):
    pass


def bearer(request):
    value = request.headers.get("Authorization")
    if not value:
        return None
    scheme, _, token = value.partition(" ")
    if scheme.lower() != "bearer" or not token.strip():
        return None
    return token.strip()


def json_body(request):
    """The request body as a JSON object; BadRequest when it is not one."""
    if not request.body_bytes:
        return {}
    try:
        value = json.loads(request.body_bytes.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        raise BadRequest("Invalid JSON body")
    if not isinstance(value, dict):
        raise BadRequest("Invalid JSON body")
    return value


def allow_pending_2fa(fn):
    fn.allow_pending_2fa = True
    return fn


# --------------------------------------------------------------------------
# Test control


@route("POST", None, "/_test/reset", auth=False)
def test_reset(request):
    STATE.reset()
    return Reply(200, {})


@route("POST", None, "/_test/tokens/expire", auth=False)
def test_expire(request):
    """Makes an access token expired: the next request with it gets 401 with
    cause 1001."""
    token = json_body(request).get("token")
    with STATE.lock:
        entry = STATE.access.get(token)
        if entry is None:
            return error(404, "Unknown token")
        entry["exp"] = time.time() - 1
    return Reply(200, {})


@route("POST", None, "/_test/tokens/revoke", auth=False)
def test_revoke(request):
    """Ends the session of an access token, as a service that lost it: the
    next request with the token gets "Invalid JWT Token", the session's
    refresh tokens are refused, and the hub refuses its subscriber token
    (401) from its next subscription on."""
    token = json_body(request).get("token")
    with STATE.lock:
        entry = STATE.access.pop(token, None)
        if entry is None:
            return error(404, "Unknown token")
        session = entry["session"]
        for t in session.tokens:
            STATE.access.pop(t, None)
            STATE.refresh.pop(t, None)
        STATE.subscriber.pop(session.subscriber_token, None)
    return Reply(200, {})


@route("POST", None, "/_test/tokens/forget", auth=False)
def test_forget(request):
    """Forgets an access token alone: the next request with it gets
    "Invalid JWT Token", while its session still renews with its refresh
    token."""
    token = json_body(request).get("token")
    with STATE.lock:
        if STATE.access.pop(token, None) is None:
            return error(404, "Unknown token")
    return Reply(200, {})


@route("GET", None, "/_test/session", auth=False)
def test_session(request):
    """The session that any of its tokens (?token=) belongs to."""
    token = (request.query.get("token") or [""])[0]
    s = STATE.session_of(token)
    if s is None:
        return error(404, "Unknown token")
    return Reply(200, {"id": s.id, "email": s.user["email"], "domain": s.domain,
                       "refresh_count": s.refresh_count, "two_factor_pending": s.two_factor_pending})


@route("GET", None, "/_test/requests", auth=False)
def test_requests(request):
    """Requests received whose raw path or query contains ?marker= (as it
    arrived, percent-encoded) or whose decoded segments or values equal it."""
    marker = (request.query.get("marker") or [""])[0]
    out = []
    with STATE.lock:
        for e in STATE.journal:
            if e["raw_path"].startswith("/_test/") and not e["raw_path"].startswith(("/_test/echo", "/_test/upload")):
                continue  # the test controls themselves
            values = [v for vs in e["query"].values() for v in vs]
            if (marker and (marker in e["raw_path"] or marker in e["raw_query"]
                            or marker in e["segments"] or marker in values)):
                out.append(e)
    return Reply(200, out)


@route("GET", None, "/_test/echo", auth=False)
def test_echo_root(request):
    return test_echo(request, "")


def test_echo(request, tail):
    return Reply(200, {"method": request.command, "raw_path": request.raw_path,
                       "segments": [unquote(s) for s in request.raw_path.split("/")[1:]],
                       "query": request.query,
                       "content_type": request.headers.get("Content-Type"),
                       "authorization": request.headers.get("Authorization"),
                       "body": request.body_bytes.decode("utf-8", "replace")})


@route("POST", None, "/_test/upload/api/faxes", auth=False)
@route("POST", None, "/_test/upload", auth=False)
def test_upload(request):
    """Parses a multipart form and answers its parts: name, file name, size."""
    import email.parser
    import email.policy
    ctype = request.headers.get("Content-Type") or ""
    if not ctype.startswith("multipart/form-data"):
        raise BadRequest("not a multipart form")
    msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + ctype.encode("latin-1") + b"\r\n\r\n" + request.body_bytes)
    parts = []
    for part in msg.iter_parts():
        payload = part.get_payload(decode=True) or b""
        parts.append({"name": part.get_param("name", header="content-disposition"),
                      "filename": part.get_filename(), "size": len(payload),
                      "value": None if part.get_filename() else payload.decode("utf-8", "replace")})
    return Reply(200, {"parts": parts})


for _m in ("GET", "POST", "PUT", "PATCH", "DELETE"):
    route(_m, None, "/_test/echo/{tail}", auth=False)(test_echo)


@route("GET", None, "/_test/text", auth=False)
def test_text(request):
    """Answers "Núñez" as UTF-8 bytes labelled with ?type= (no label when absent)."""
    ctype = (request.query.get("type") or [None])[0]
    reply = Reply(200, raw="Núñez".encode("utf-8"), content_type=ctype)
    return reply


@route("GET", None, "/_test/health", auth=False)
def test_health(request):
    return Reply(200, {"ok": True})


# --------------------------------------------------------------------------


SHUTDOWN = threading.Event()


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def finish_request(self, request, client_address):
        # The TLS handshake runs in the connection's own thread, so a slow or
        # refused handshake never holds up the other clients.
        try:
            request.settimeout(10)
            request.do_handshake()
            request.settimeout(None)
        except (ssl.SSLError, OSError) as e:
            sys.stderr.write("[service] %s TLS handshake failed: %s\n" % (client_address[0], e))
            return
        super().finish_request(request, client_address)

    def handle_error(self, request, client_address):
        exc = sys.exc_info()[1]
        if isinstance(exc, (ConnectionResetError, BrokenPipeError, ssl.SSLError)):
            return
        super().handle_error(request, client_address)


def load_endpoint_modules():
    here = os.path.dirname(os.path.abspath(__file__))
    for path in sorted(glob.glob(os.path.join(here, "endpoints_*.py"))):
        name = os.path.splitext(os.path.basename(path))[0]
        spec = importlib.util.spec_from_file_location(name, path)
        module = importlib.util.module_from_spec(spec)
        module.service = sys.modules[__name__]
        spec.loader.exec_module(module)


def main():
    global STATE, SERVICE_URL, RECORD_CALLS, STATE_DIR
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0 = a free one)")
    p.add_argument("--port-file", help="write the chosen port here once listening")
    p.add_argument("--cert", required=True, help="server certificate (PEM)")
    p.add_argument("--key", required=True, help="server private key (PEM)")
    p.add_argument("--fixture", default=os.path.join(here, "fixture.json"))
    p.add_argument("--token-ttl", type=int, default=None, help="access-token lifetime in seconds")
    p.add_argument("--state-dir", help="keep the state in this folder across restarts (state.pickle, and "
                                       "the uploaded files in uploads/)")
    p.add_argument("--record-calls", action="store_true",
                   help="every call the local Kamailio reports enters the call history (else only the "
                        "extensions named through /_test/calls/record)")
    args = p.parse_args()
    RECORD_CALLS = args.record_calls

    sys.modules.setdefault("service", sys.modules[__name__])
    STATE = State(args.fixture, args.token_ttl)
    load_endpoint_modules()
    state_file = None
    if args.state_dir:
        os.makedirs(args.state_dir, mode=0o700, exist_ok=True)
        STATE_DIR = os.path.abspath(args.state_dir)
        state_file = os.path.join(args.state_dir, "state.pickle")
        if STATE.restore(state_file):
            sys.stderr.write("[service] state read from %s\n" % state_file)

    server = Server(("127.0.0.1", args.port), Handler)
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.minimum_version = ssl.TLSVersion.TLSv1_2
    ctx.load_cert_chain(args.cert, args.key)
    server.socket = ctx.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    port = server.server_address[1]
    SERVICE_URL = "https://127.0.0.1:%d" % port

    def stop(*_):
        SHUTDOWN.set()
        threading.Thread(target=server.shutdown, daemon=True).start()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    for hook in STARTUP_HOOKS:
        hook()
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d\n" % port)
        os.replace(tmp, args.port_file)
    saver = None
    if state_file:
        saver = threading.Thread(target=keep_state, args=(STATE, state_file, SHUTDOWN), daemon=True)
        saver.start()
    sys.stderr.write("[service] listening on %s (token lifetime %d s)\n" % (SERVICE_URL, STATE.token_ttl))
    sys.stderr.flush()
    server.serve_forever(poll_interval=0.2)
    SHUTDOWN.set()
    if saver:
        saver.join()
        STATE.save(state_file)


if __name__ == "__main__":
    main()
