"""The call side: call history (calls gateway), recordings, voicemails and
their audio, extensions, business numbers, the favourite texting number,
call blocks, reports, cellular (DISA) calls, mobile-number verification and
the access number for cellular calls. Seeded from fixture_calls.json; the
recordings and voicemails stream the small MP3 files of audio/.

Search ("terms") of the two lists: an entry matches when the terms, ignoring
case, are part of a caller name or number, a dialled number or its
contact's name. Lists answer {"items": [...], "total": N, "page": P,
"limit": L}, in the fixture's order, newest first; the calls the local
Kamailio carries are added at the top (see the end of this module).
"""

import copy
import hmac
import json
import os
import re
import socket
import sys
import threading
import time
import uuid
from datetime import date, datetime, timedelta, timezone

# Set by the service when it loads this module.
service = globals().get("service")
route = service.route
Reply = service.Reply
error = service.error
json_body = service.json_body
BadRequest = service.BadRequest
STATE = lambda: service.STATE  # noqa: E731

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixture_calls.json")
AUDIO = {"recording": os.path.join(HERE, "audio", "recording.mp3"),
         "voicemail": os.path.join(HERE, "audio", "voicemail.mp3")}
KEY = "calls"


def _iso(moment):
    return moment.isoformat(timespec="seconds")


def _generated_calls(gen, start):
    out = []
    for i in range(gen["count"]):
        n = i + 1
        begin = start - timedelta(minutes=10 * i)
        number = str(gen["first_number"] + i)
        out.append({
            "xmlCdrUuid": "g%07d-0000-4000-8000-%012d" % (n, n),
            "direction": "outbound" if n % 3 == 0 else "inbound",
            "extension": {"extension": "1001", "extensionUuid": "e1000000-0000-4000-8000-000000001001",
                          "destination": None} if n % 2 == 0 else None,
            "callerIdName": "%s %03d" % (gen["name"], n),
            "callerIdNumber": number,
            "callerDestination": "3055550100",
            "destinationNumber": "1001",
            "startStamp": _iso(begin),
            "endStamp": _iso(begin + timedelta(seconds=30 + n)),
            "duration": str(30 + n),
            "missedCall": n % 5 == 0,
            "contact": None,
            "recordPath": "/var/lib/recordings/g%04d.mp3" % n if n % 7 == 0 else None,
            "recordName": "g%04d.mp3" % n if n % 7 == 0 else None,
            "callBlock": None,
            "disa": False,
        })
    return out


def _generated_voicemails(gen, start):
    out = []
    for i in range(gen["count"]):
        n = i + 1
        out.append({
            "voicemailMessageUuid": "gv%06d-0000-4000-8000-%012d" % (n, n),
            "voicemail": None,
            "createdEpoch": _iso(start - timedelta(minutes=15 * i)),
            "readEpoch": None,
            "callerIdName": "%s %03d" % (gen["name"], n),
            "callerIdNumber": str(gen["first_number"] + i),
            "messageLength": "%d.0" % (3 + n % 20),
            "contact": None,
            "callBlock": None,
        })
    return out


def _load():
    with open(FIXTURE, encoding="utf-8") as f:
        fixture = json.load(f)
    start = datetime.fromisoformat(fixture["generated_start"])
    data = copy.deepcopy(fixture)
    for kind, generate in (("calls", _generated_calls), ("voicemails", _generated_voicemails)):
        for domain, entry in data[kind].items():
            if "generated" in entry:
                entry["items"] += generate(entry["generated"], start)
    data["codes"] = {}  # number -> the code sent to it
    return data


def _data():
    """This module's state; seeded again after every /_test/reset."""
    state = STATE()
    with state.lock:
        if KEY not in state.data:
            state.data[KEY] = _load()
        return state.data[KEY]


def _member_of(request, domain):
    return domain in request.session.user["domains"]


def _int_param(request, name, default):
    raw = (request.query.get(name) or [str(default)])[0]
    try:
        return int(raw)
    except ValueError:
        raise BadRequest("\"%s\" is not a number" % name)


def _matches(entry, terms):
    if not terms:
        return True
    needle = terms.lower()
    for key in ("callerIdName", "callerIdNumber", "callerDestination", "destinationNumber"):
        value = entry.get(key)
        if isinstance(value, str) and needle in value.lower():
            return True
    contact = entry.get("contact") or {}
    name = " ".join(contact.get(k) or "" for k in ("contactNameGiven", "contactNameFamily"))
    return needle in name.lower()


def _reference_number(entry, kind):
    """The number a list entry blocks: a voicemail's caller; a call's other
    party (the caller unless outbound, then the dialled number of a
    cellular call, else the caller destination)."""
    if kind == "voicemails" or entry.get("direction") != "outbound":
        return entry.get("callerIdNumber")
    return entry.get("destinationNumber") if entry.get("disa") else entry.get("callerDestination")


def _with_blocks(entries, kind, domain):
    """The entries as the service lists them: each carries the domain's
    call-block rule on its number, or none (a block or an unblock shows in
    the next page asked for)."""
    rules = {b["callBlockNumber"]: b for b in _data()["call_blocks"].get(domain, [])}
    for entry in entries:
        rule = rules.get(_reference_number(entry, kind))
        entry["callBlock"] = None if rule is None else {
            "callBlockUuid": rule["callBlockUuid"], "domainUuid": domain,
            "callBlockNumber": rule["callBlockNumber"],
            "dateAdded": rule.get("dateAdded") or "2024-04-30T09:00:00+00:00",
            "callBlockEnabled": "1", "callBlockDescription": rule.get("callBlockDescription")}
    return entries


def _page(request, domain, kind):
    if not _member_of(request, domain):
        return error(403, "Access Denied.")
    page = _int_param(request, "page", 1)
    limit = _int_param(request, "limit", 30)
    if page < 1 or limit < 1:
        raise BadRequest("page and limit start at 1")
    terms = (request.query.get("terms") or [""])[0]
    with STATE().lock:
        entries = _data()[kind].get(domain, {}).get("items", [])
        found = [e for e in entries if _matches(e, terms)]
        start = (page - 1) * limit
        items = _with_blocks(copy.deepcopy(found[start:start + limit]), kind, domain)
    return Reply(200, {"items": items, "total": len(found), "page": page, "limit": limit})


def _find(kind, key, value, request):
    """The entry of one of the session's domains whose KEY is VALUE."""
    with STATE().lock:
        for domain, entry in _data()[kind].items():
            if not _member_of(request, domain):
                continue
            for item in entry.get("items", []):
                if item.get(key) == value:
                    return item
    return None


def _audio(name):
    with open(AUDIO[name], "rb") as f:
        return Reply(200, raw=f.read(), content_type="audio/mpeg")


# -- Call history and recordings


@route("GET", "calls", "/api/calls/domain/{domain}")
def list_calls(request, domain):
    return _page(request, domain, "calls")


@route("GET", "main", "/api/calls/stream/{call_id}")
def call_recording(request, call_id):
    call = _find("calls", "xmlCdrUuid", call_id, request)
    if call is None or not call.get("recordPath"):
        return error(404, "Not Found")
    return _audio("recording")


# -- Voicemail


@route("GET", "main", "/api/voicemails/domain/{domain}")
def list_voicemails(request, domain):
    return _page(request, domain, "voicemails")


@route("GET", "main", "/api/voicemails/stream/{message_id}")
def voicemail_audio(request, message_id):
    if _find("voicemails", "voicemailMessageUuid", message_id, request) is None:
        return error(404, "Not Found")
    return _audio("voicemail")


# -- Reports


def _date_param(request, name, pattern):
    raw = (request.query.get(name) or [""])[0]
    try:
        return datetime.strptime(raw, pattern)
    except ValueError:
        raise BadRequest("\"%s\" is not a date" % name)


def _report_days(request, first, last):
    """The report days of the session's domain from `first` to `last` (dates,
    both included). A day has a fixed "date" or is "days_ago" days before the
    service's local today, so the recent periods always hold figures."""
    today = date.today()
    with STATE().lock:
        days = copy.deepcopy(_data()["report_days"].get(request.session.domain, []))
    out = []
    for day in days:
        when = date.fromisoformat(day["date"]) if "date" in day else today - timedelta(days=day["days_ago"])
        if first <= when <= last:
            out.append(day)
    return out


def _number(value):
    try:
        return float(value)
    except (TypeError, ValueError):
        return 0.0


def _figure(value):
    """A figure as the service writes it: text, without decimals when whole."""
    return str(int(value)) if float(value).is_integer() else str(round(value, 2))


def _sum_extensions(days):
    """The call counts of each extension over `days`, in order of first
    appearance. One day is answered as it is stored (text and number forms)."""
    if len(days) == 1:
        return days[0]["extensions"]
    rows = {}
    for day in days:
        for row in day["extensions"]:
            key = row["extensionUuid"]
            if key not in rows:
                rows[key] = dict(row, total=0, inbound=0, outbound=0)
            for field in ("total", "inbound", "outbound"):
                rows[key][field] += int(_number(row.get(field)))
    return [dict(r, total=str(r["total"]), inbound=str(r["inbound"]), outbound=str(r["outbound"]))
            for r in rows.values()]


def _sum_totals(days):
    """The totals over `days`: counts added, longest times the largest,
    average talk weighted by the answered calls, average wait by the
    received ones. One day is answered as it is stored."""
    if len(days) == 1:
        return days[0]["totals"]
    sums = {k: 0.0 for k in ("callsReceived", "callsAnswered", "callsMissed", "callsWaiting")}
    talk = wait = 0.0
    longest_talk = longest_wait = 0.0
    for day in days:
        t = {k: _number(v) for k, v in day["totals"].items()}
        for k in sums:
            sums[k] += t.get(k, 0.0)
        talk += t.get("averageTalk", 0.0) * t.get("callsAnswered", 0.0)
        wait += t.get("averageWait", 0.0) * t.get("callsReceived", 0.0)
        longest_talk = max(longest_talk, t.get("longestTalk", 0.0))
        longest_wait = max(longest_wait, t.get("longestWait", 0.0))
    out = {k: _figure(v) for k, v in sums.items()}
    out["averageTalk"] = _figure(talk / sums["callsAnswered"] if sums["callsAnswered"] else 0)
    out["longestTalk"] = _figure(longest_talk)
    out["averageWait"] = _figure(wait / sums["callsReceived"] if sums["callsReceived"] else 0)
    out["longestWait"] = _figure(longest_wait)
    return out


@route("GET", "main", "/api/calls/reports/extensions")
def report_extensions(request):
    # The days come without leading zeros: 2024-3-5.
    first = _date_param(request, "fromDate", "%Y-%m-%d").date()
    last = _date_param(request, "toDate", "%Y-%m-%d").date()
    return Reply(200, _sum_extensions(_report_days(request, first, last)))


@route("GET", "main", "/api/calls/reports/totals")
def report_totals(request):
    first = _date_param(request, "fromDate", "%Y-%m-%d %H:%M:%S").date()
    last = _date_param(request, "toDate", "%Y-%m-%d %H:%M:%S").date()
    return Reply(200, _sum_totals(_report_days(request, first, last)))


# -- Call blocks


@route("POST", "main", "/api/callblocks")
def block_number(request):
    body = json_body(request)
    number = body.get("callBlockNumber")
    if not isinstance(number, str) or not number:
        raise BadRequest("Missing \"callBlockNumber\"")
    block = {"callBlockUuid": str(uuid.uuid4()), "callBlockNumber": number,
             "callBlockDescription": body.get("callBlockDescription"),
             "dateAdded": _iso(datetime.now().astimezone())}
    with STATE().lock:
        _data()["call_blocks"].setdefault(request.session.domain, []).append(block)
    return Reply(201, block)


@route("DELETE", "main", "/api/callblocks/{block_uuid}")
def unblock_number(request, block_uuid):
    with STATE().lock:
        blocks = _data()["call_blocks"].get(request.session.domain, [])
        kept = [b for b in blocks if b["callBlockUuid"] != block_uuid]
        if len(kept) == len(blocks):
            return error(404, "Not Found")
        _data()["call_blocks"][request.session.domain] = kept
    return Reply(204)


# -- Extensions and numbers


@route("GET", "main", "/api/extensions/domain/{domain}/short")
def extensions(request, domain):
    if not _member_of(request, domain):
        return error(403, "Access Denied.")
    with STATE().lock:
        return Reply(200, copy.deepcopy(_data()["extensions"].get(domain, [])))


@route("GET", "main", "/api/destinations/domain/{domain}")
def destinations(request, domain):
    if not _member_of(request, domain):
        return error(403, "Access Denied.")
    kind = (request.query.get("type") or [""])[0]
    limit = _int_param(request, "limit", 100)
    with STATE().lock:
        items = [d for d in _data()["destinations"].get(domain, []) if kind in ("", d.get("destinationTypeVoice"))]
        items = copy.deepcopy(items[:limit])
    return Reply(200, {"items": items, "total": len(items)})


@route("GET", "conversations", "/api/local-number/user/favorite/{domain}")
def favorite_destination(request, domain):
    if not _member_of(request, domain):
        return error(403, "Access Denied.")
    with STATE().lock:
        favorite = copy.deepcopy(_data()["favorite_destinations"].get(domain))
    if favorite is None:
        return Reply(200, raw=b"null")
    return Reply(200, favorite)


@route("GET", "main", "/api/destinations/user/{user_id}")
def user_destinations(request, user_id):
    if user_id != str(request.session.user["id"]):
        return error(403, "Access Denied.")
    with STATE().lock:
        return Reply(200, copy.deepcopy(_data()["user_destinations"].get(user_id, [])))


@route("PUT", "main", "/api/destinations/{destination_uuid}")
def update_destination(request, destination_uuid):
    body = json_body(request)
    if body.get("destinationUuid") != destination_uuid:
        raise BadRequest("The destination does not match the address")
    domain_text = body.get("domain")
    if domain_text is not None and not isinstance(domain_text, str):
        raise BadRequest("\"domain\" is not a text")
    with STATE().lock:
        for domain, items in _data()["destinations"].items():
            if not _member_of(request, domain):
                continue
            for d in items:
                if d["destinationUuid"] == destination_uuid:
                    for key in ("destination_forwarding_status", "ringGroupForwardDestination",
                                "destination_sms_notify", "destination_email_notify", "destination_sms_reply",
                                "destination_missed_reply", "destination_ivr_to_textmessage",
                                "destinationDescription"):
                        if key in body:
                            d[key] = body[key]
                    return Reply(200, copy.deepcopy(d))
    return error(404, "Not Found")


# -- Cellular calls and the user's mobile number


@route("POST", "main", "/api/disa")
def disa_call(request):
    body = json_body(request)
    for key in ("callerIdNumber", "callerDestination", "domainCallerId"):
        if not isinstance(body.get(key), str) or not body[key]:
            raise BadRequest("Missing \"%s\"" % key)
    return Reply(201, {"id": str(uuid.uuid4())})


@route("POST", "main", "/api/validations/phone/send/{number}")
def send_verification(request, number):
    with STATE().lock:
        data = _data()
        if number in data["verified_numbers"]:
            return Reply(208, {"result": True, "verification": True})
        data["codes"][number] = data["verification_code"]
    return Reply(200, {"result": True, "verification": False})


@route("POST", "main", "/api/validations/phone/check/{number}")
def check_verification(request, number):
    code = json_body(request).get("code")
    with STATE().lock:
        data = _data()
        if data["codes"].get(number) is None or code != data["codes"][number]:
            return Reply(400, {"code": 400, "message": "Invalid verification code"})
        del data["codes"][number]
        data["verified_numbers"].append(number)
    return Reply(200, {"result": True})


@route("GET", "main", "/api/parameter/quorvix_called_number")
def quorvix_called_number(request):
    with STATE().lock:
        return Reply(200, {"name": "quorvix_called_number", "value": _data()["quorvix_called_number"]})


# -- Calls carried by the local Kamailio
#
# Beside the telephony peers (QUORVIX_CALL_REPORT_PORT set by
# tests/peers/kamailio.peer.sh), the Kamailio reports each call as it goes:
# a SIP MESSAGE over loopback UDP whose body is
#   event=start|answered|failed|ended;code=N;call=HEX[;from=HEX;name=HEX;to=HEX];key=KEY
# (the values of call, from, name and to hex-encoded UTF-8; the parties only
# with "start"; KEY the Kamailio's SIP password). A call that ends or fails
# becomes an entry of the call history of each party's domain, as the hosted
# PBX writes them: "outbound" for the caller's extension, named after the
# far end (the callee's extension name, else the number dialled), "inbound"
# for the callee's, named after the caller (the From display name, else the
# caller's extension name), with the start, the end, the seconds talked (0
# unanswered) and the callee's unanswered call marked missed. Parties that are no extension
# of the fixture (the demo far end, a sipp port) get no entry of their own.
#
# The development service (service.py --record-calls, as run-dev starts it)
# records every extension's calls. The tests' service records only the
# extensions a test names (POST /_test/calls/record {"extensions": [..]}):
# the many tests that call through the shared Kamailio would otherwise
# change the history that other tests count.

_PENDING_LIMIT = 200


def _unhex(text):
    try:
        return bytes.fromhex(text or "").decode("utf-8", "replace")
    except ValueError:
        return ""


def _display_name(text):
    """A From display name as the SIP header holds it (Kamailio's $fn keeps
    the quotes of a quoted string): without its quotes and escapes."""
    text = text.strip()
    if len(text) >= 2 and text[0] == '"' and text[-1] == '"':
        return re.sub(r'\\(.)', r'\1', text[1:-1])
    return text


def report_fields(body):
    """The fields of a report body, or None when its key is not this run's
    SIP password (or there is none)."""
    fields = {}
    for part in body.split(";"):
        name, _, value = part.partition("=")
        fields[name.strip()] = value.strip()
    key = os.environ.get("QUORVIX_SIP_PASSWORD") or ""
    if not key or not hmac.compare_digest(fields.get("key", "").encode(), key.encode()):
        return None
    return fields


def _extension_of(data, number):
    """(domain, {"extensionUuid", "name"}) of an extension of the fixture:
    an account's SIP extension or one of the domains' extension list; (None,
    None) for any other number."""
    for domain, entries in data["extensions"].items():
        for entry in entries:
            if entry.get("extension") == number:
                return domain, {"extensionUuid": entry.get("extensionUuid"), "name": entry.get("effectiveCallerIdName")}
    for user in STATE().users.values():
        for domain, membership in (user.get("domains") or {}).items():
            extension = membership.get("extension") if isinstance(membership, dict) else None
            if isinstance(extension, dict) and extension.get("extension") == number:
                name = " ".join(n for n in (user.get("name"), user.get("lastname")) if n)
                return domain, {"extensionUuid": None, "name": name or None}
    return None, None


def _stamp(moment):
    return datetime.fromtimestamp(moment, timezone.utc).isoformat(timespec="seconds")


def _history_entries(data, call, end):
    """The entries of a finished call: (domain, entry) for each party that is
    an extension of the fixture."""
    answered = call.get("answered")
    talked = max(0, round(end - answered)) if answered else 0
    out = []
    for number, direction in ((call["from"], "outbound"), (call["to"], "inbound")):
        if not (service.RECORD_CALLS or number in data.get("recorded_extensions", ())):
            continue
        domain, extension = _extension_of(data, number)
        if domain is None:
            continue
        if direction == "outbound":
            # The caller's own entry names the far end: its extension's name,
            # else the number dialled.
            _, callee = _extension_of(data, call["to"])
            name = (callee or {}).get("name") or call["to"]
        else:
            _, caller = _extension_of(data, call["from"])
            name = call["name"] or (caller or {}).get("name") or call["from"]
        out.append((domain, {
            "xmlCdrUuid": str(uuid.uuid4()),
            "direction": direction,
            "extension": {"extension": number, "extensionUuid": extension.get("extensionUuid"), "destination": None},
            "callerIdName": name,
            "callerIdNumber": call["from"],
            "callerDestination": call["to"],
            "destinationNumber": call["to"],
            "startStamp": _stamp(call["start"]),
            "endStamp": _stamp(end),
            "duration": str(talked),
            "missedCall": direction == "inbound" and not answered,
            "contact": None,
            "recordPath": None,
            "recordName": None,
            "callBlock": None,
            "disa": False,
        }))
    return out


def call_event(fields, now=None):
    """Applies one reported event (report_fields) to the calls under way and
    the call history. A repeated or unknown event changes nothing."""
    now = time.time() if now is None else now
    call_id = _unhex(fields.get("call"))
    event = fields.get("event")
    if not call_id:
        return
    with STATE().lock:
        data = _data()
        pending = data.setdefault("sip_calls", {})  # Call-ID -> the call under way
        if event == "start":
            if call_id in pending:
                return
            pending[call_id] = {"from": _unhex(fields.get("from")), "name": _display_name(_unhex(fields.get("name"))),
                                "to": _unhex(fields.get("to")), "start": now, "answered": None}
            # Calls whose end never came (a lost BYE) are forgotten, oldest first.
            for stale in list(pending)[:-_PENDING_LIMIT]:
                del pending[stale]
        elif event == "answered":
            if call_id in pending and pending[call_id]["answered"] is None:
                pending[call_id]["answered"] = now
        elif event in ("ended", "failed"):
            call = pending.pop(call_id, None)
            if call is None:
                return
            for domain, entry in _history_entries(data, call, now):
                data["calls"].setdefault(domain, {"items": []}).setdefault("items", []).insert(0, entry)
        else:
            return
        STATE().touch()


@route("POST", None, "/_test/calls/record", auth=False)
def test_record_calls(request):
    extensions = json_body(request).get("extensions")
    if not isinstance(extensions, list) or not all(isinstance(e, str) for e in extensions):
        raise BadRequest("\"extensions\" is not a list of texts")
    with STATE().lock:
        recorded = _data().setdefault("recorded_extensions", [])
        recorded += [e for e in extensions if e not in recorded]
    return Reply(200, {})


def _header(lines, *names):
    return [line for line in lines if line.split(":", 1)[0].strip().lower() in names]


def answer_report(datagram):
    """Reads one datagram: the report it carries is applied; answers the SIP
    reply to send back (None for what is no SIP request)."""
    text = datagram.decode("utf-8", "replace")
    head, _, body = text.partition("\r\n\r\n")
    lines = head.split("\r\n")
    if len(lines) < 2 or not lines[0].endswith(" SIP/2.0"):
        return None
    fields = report_fields(body.strip()) if lines[0].startswith("MESSAGE ") else None
    if fields is not None:
        sys.stderr.write("[service] call %s: %s (code %s)\n" % (_unhex(fields.get("call")), fields.get("event"),
                                                                fields.get("code")))
        call_event(fields)
    status = "200 OK" if fields is not None else "403 Forbidden"
    to = _header(lines, "to", "t")
    to = [t if ";tag=" in t else t + ";tag=service" for t in to]
    reply = (["SIP/2.0 " + status] + _header(lines, "via", "v") + _header(lines, "from", "f") + to
             + _header(lines, "call-id", "i") + _header(lines, "cseq") + ["Content-Length: 0", "", ""])
    return "\r\n".join(reply).encode("utf-8")


def _serve_reports(sock):
    sock.settimeout(0.5)
    while not service.SHUTDOWN.is_set():
        try:
            datagram, peer = sock.recvfrom(65535)
        except socket.timeout:
            continue
        except OSError:
            return
        try:
            reply = answer_report(datagram)
            if reply:
                sock.sendto(reply, peer)
        except Exception as e:  # a fault of the service itself: keep listening
            sys.stderr.write("[service] call report not read: %r\n" % (e,))


def start_report_listener():
    port = os.environ.get("QUORVIX_CALL_REPORT_PORT")
    if not port:
        return
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        sock.bind(("127.0.0.1", int(port)))
    except OSError as e:
        sys.stderr.write("[service] no call reports on port %s: %s\n" % (port, e))
        return
    threading.Thread(target=_serve_reports, args=(sock,), daemon=True).start()
    sys.stderr.write("[service] call reports of the local Kamailio on udp 127.0.0.1:%s\n" % port)


service.STARTUP_HOOKS.append(start_report_listener)
