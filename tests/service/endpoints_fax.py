"""Faxes: the received and sent lists with paging and search, the domain's
fax lines, documents (a document still in transmission answers 424), the
multipart upload of a new fax (PDF, TIFF, JPEG, PNG, Word and Excel
documents), resending and editing a fax line.

Data per domain is seeded from fixture_fax.json at the first use after each
reset; documents are the real PDF files under documents/."""

import copy
import datetime
import email.parser
import email.policy
import io
import json
import os
import re
import secrets
import zipfile

# Set by the service when it loads this module.
service = globals().get("service")
route = service.route
Reply = service.Reply
error = service.error
json_body = service.json_body
BadRequest = service.BadRequest
STATE = lambda: service.STATE  # noqa: E731

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixture_fax.json")
DOCUMENT = os.path.join(HERE, "documents", "fax.pdf")
IN_TRANSMISSION = 1
FAX_NUMBER = re.compile(r"^\+?[0-9]{7,15}$")
MAX_FILES = 10
MAX_FILE_BYTES = 10 * 1024 * 1024
# The documents a fax may carry, told by their content: a PDF; a TIFF, JPEG or
# PNG image; a Word or Excel 97 document (a compound file); a Word or Excel
# document of today (a ZIP archive holding the document's or the workbook's
# main part). The service turns each into fax pages.
DOCUMENT_STARTS = (b"%PDF-", b"II*\x00", b"MM\x00*", b"\xff\xd8\xff", b"\x89PNG\r\n\x1a\n",
                   b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1")
ZIP_MAIN_PARTS = ("word/document.xml", "xl/workbook.xml")


def _data():
    """The fax data of every domain, seeded once per reset."""
    with STATE().lock:
        data = STATE().data.get("fax")
        if data is None:
            with open(FIXTURE, encoding="utf-8") as f:
                fixture = json.load(f)
            data = {"domains": copy.deepcopy(fixture["domains"]), "sessions": {}, "uploads": [],
                    "fixture": fixture["domains"]}
            STATE().data["fax"] = data
        return data


def _domain(request, domain_uuid=None):
    """The fax data of the session's domain; a path naming another domain is
    refused."""
    session = request.session
    if domain_uuid is not None and domain_uuid != session.domain:
        return None, error(403, "Access Denied.")
    return _fax_of(session), None


def _empty():
    return {"lines": [], "outbox": [], "inbox": []}


def _fax_of(session):
    """The session's own copy when a test asked for one, else its domain's."""
    data = _data()
    with STATE().lock:
        own = data["sessions"].get(session.id)
        if own is not None:
            return own
        return data["domains"].setdefault(session.domain, _empty())


def _page_args(request):
    def number(name, default):
        raw = (request.query.get(name) or [str(default)])[0]
        try:
            value = int(raw)
        except ValueError:
            raise BadRequest("\"%s\" is not a number" % name)
        if value < 1:
            raise BadRequest("\"%s\" must be 1 or more" % name)
        return value

    return number("page", 1), min(number("limit", 15), 100)


def _matches(fax, terms):
    terms = terms.lower()
    for key in ("faxDestination", "faxCallerIdName", "faxCallerIdNumber", "recipientName", "notes"):
        value = fax.get(key)
        if isinstance(value, str) and terms in value.lower():
            return True
    return False


def _find(domain, uuid):
    for box in ("outbox", "inbox"):
        for fax in domain[box]:
            if fax["faxFileUuid"] == uuid:
                return fax
    return None


def _now():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S+00:00")


@route("GET", "main", "/api/faxes/domain/{domain}/mode/{mode}")
def fax_list(request, domain, mode):
    if mode not in ("tx", "rx"):
        return error(404, "Not Found")
    data, denied = _domain(request, domain)
    if denied:
        return denied
    page, limit = _page_args(request)
    terms = (request.query.get("terms") or [""])[0]
    with STATE().lock:
        faxes = list(data["outbox" if mode == "tx" else "inbox"])
    if terms:
        faxes = [f for f in faxes if _matches(f, terms)]
    faxes.sort(key=lambda f: f.get("faxDate") or "", reverse=True)
    start = (page - 1) * limit
    return Reply(200, {"items": faxes[start:start + limit], "total": len(faxes), "page": page, "limit": limit})


@route("GET", "main", "/api/faxes/config/domain/{domain}")
def fax_lines(request, domain):
    data, denied = _domain(request, domain)
    if denied:
        return denied
    with STATE().lock:
        return Reply(200, {"items": copy.deepcopy(data["lines"])})


@route("GET", "main", "/api/faxes/content/{uuid}")
def fax_document(request, uuid):
    data, _ = _domain(request)
    with STATE().lock:
        fax = _find(data, uuid)
        status = (fax or {}).get("status") or {}
    if fax is None:
        return error(404, "Fax not found")
    if status.get("id") == IN_TRANSMISSION:
        return error(424, "The fax document is not available while it is being transmitted")
    with open(DOCUMENT, "rb") as f:
        return Reply(200, raw=f.read(), content_type="application/pdf")


@route("PUT", "main", "/api/faxes/config/{uuid}")
def fax_line_edit(request, uuid):
    data, _ = _domain(request)
    body = json_body(request)
    name = body.get("faxCallerIdName")
    mail = body.get("faxEmail")
    if not isinstance(name, str) or not name.strip():
        return error(400, "Invalid fax line", detail="faxCallerIdName: This value should not be blank.")
    if mail is not None and (not isinstance(mail, str) or (mail and "@" not in mail)):
        return error(400, "Invalid fax line", detail="faxEmail: This value is not a valid email address.")
    with STATE().lock:
        for line in data["lines"]:
            if line["faxUuid"] == uuid:
                line["faxCallerIdName"] = name.strip()
                line["faxEmail"] = mail or None
                return Reply(200, copy.deepcopy(line))
    return error(404, "Fax line not found")


def _is_document(data):
    """Whether `data` is a document the service can fax."""
    if data.startswith(DOCUMENT_STARTS):
        return True
    if not data.startswith(b"PK\x03\x04"):
        return False
    try:
        with zipfile.ZipFile(io.BytesIO(data)) as archive:
            names = set(archive.namelist())
    except (zipfile.BadZipFile, ValueError):
        return False
    return any(part in names for part in ZIP_MAIN_PARTS)


def _multipart(request):
    ctype = request.headers.get("Content-Type") or ""
    if not ctype.startswith("multipart/form-data"):
        raise BadRequest("not a multipart form")
    msg = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + ctype.encode("latin-1") + b"\r\n\r\n" + request.body_bytes)
    if not msg.is_multipart():
        raise BadRequest("not a multipart form")
    fields, files = {}, []
    for part in msg.iter_parts():
        name = part.get_param("name", header="content-disposition")
        payload = part.get_payload(decode=True) or b""
        if part.get_filename() is not None:
            files.append({"field": name, "filename": part.get_filename(), "data": payload,
                          "content_type": part.get_content_type()})
        else:
            fields[name] = payload.decode("utf-8")
    return fields, files


@route("POST", "main", "/api/faxes")
def fax_send(request):
    data, _ = _domain(request)
    fields, files = _multipart(request)
    destination = (fields.get("faxDestination") or "").strip()
    caller = (fields.get("faxCallerIdNumber") or "").strip()
    if not FAX_NUMBER.match(destination):
        return error(400, "Invalid fax", detail="faxDestination: The value is not a valid phone number.")
    with STATE().lock:
        line = next((l for l in data["lines"] if l["faxCallerIdNumber"] == caller), None)
    if line is None:
        return error(400, "Invalid fax", detail="faxCallerIdNumber: not a fax line of this domain.")
    if not files:
        return error(400, "Invalid fax", detail="files: at least one document is required.")
    if len(files) > MAX_FILES:
        return error(400, "Invalid fax", detail="files: too many documents.")
    for f in files:
        if f["field"] != "files[]":
            return error(400, "Invalid fax", detail="files: documents go in the field files[].")
        if len(f["data"]) > MAX_FILE_BYTES or not _is_document(f["data"]):
            return error(400, "Invalid fax", detail="files: every document must be a PDF, TIFF, JPEG, PNG, "
                                                    "Word or Excel document.")
    fax = {
        "faxFileUuid": "0e5f9a10-%s-4000-9000-%s" % (secrets.token_hex(2), secrets.token_hex(6)),
        "faxMode": "tx", "faxDestination": destination, "faxFileType": "pdf",
        "faxCallerIdName": line.get("faxCallerIdName"), "faxCallerIdNumber": caller,
        "faxDate": _now(), "faxEpoch": str(len(files)),
        "recipientName": fields.get("recipientName") or None, "notes": fields.get("notes") or None,
        "status": {"id": IN_TRANSMISSION, "name": "in progress"},
    }
    with STATE().lock:
        data["outbox"].insert(0, fax)
        _data()["uploads"].append({
            "session": request.session.id,
            "fields": fields,
            "files": [{"field": f["field"], "filename": f["filename"], "size": len(f["data"]),
                       "content_type": f["content_type"]} for f in files],
            "faxFileUuid": fax["faxFileUuid"],
        })
    return Reply(201, {"faxFileUuid": fax["faxFileUuid"]})


@route("POST", "main", "/api/faxes/resend")
def fax_resend(request):
    data, _ = _domain(request)
    body = json_body(request)
    uuid = body.get("faxFileUuid")
    destination = body.get("faxDestination")
    if not isinstance(uuid, str) or not isinstance(destination, str):
        raise BadRequest("faxFileUuid and faxDestination are required")
    if not FAX_NUMBER.match(destination.strip()):
        return error(400, "Invalid fax", detail="faxDestination: The value is not a valid phone number.")
    with STATE().lock:
        original = _find(data, uuid)
        if original is None:
            return error(404, "Fax not found")
        fax = copy.deepcopy(original)
        fax.update({"faxFileUuid": "0e5f9a10-%s-4000-9000-%s" % (secrets.token_hex(2), secrets.token_hex(6)),
                    "faxMode": "tx", "faxDestination": destination.strip(), "faxDate": _now(),
                    "status": {"id": IN_TRANSMISSION, "name": "in progress"}})
        data["outbox"].insert(0, fax)
    return Reply(201, {"faxFileUuid": fax["faxFileUuid"]})


# --------------------------------------------------------------------------
# Test controls


def _session_of_body(request):
    token = json_body(request).get("token")
    session = STATE().session_of(token) if isinstance(token, str) else None
    if session is None:
        raise BadRequest("Unknown token")
    return session


@route("POST", None, "/_test/fax/isolate", auth=False)
def test_fax_isolate(request):
    """{"token"}: the session of that token gets its own copy of its domain's
    faxes and fax lines as the fixture seeds them, so tests running side by
    side do not see each other's changes."""
    session = _session_of_body(request)
    with STATE().lock:
        _data()["sessions"][session.id] = copy.deepcopy(_data()["fixture"].get(session.domain) or _empty())
    return Reply(200, {})


@route("POST", None, "/_test/fax/uploads", auth=False)
def test_fax_uploads(request):
    """{"token"}: the faxes that session uploaded: form fields and the name,
    size and type of each file."""
    session = _session_of_body(request)
    with STATE().lock:
        return Reply(200, [u for u in copy.deepcopy(_data()["uploads"]) if u["session"] == session.id])


@route("POST", None, "/_test/fax/status", auth=False)
def test_fax_status(request):
    """{"token", "faxFileUuid", "id", "name"}: sets the status of a fax that
    session sees."""
    body = json_body(request)
    session = _session_of_body(request)
    with STATE().lock:
        fax = _find(_fax_of(session), body.get("faxFileUuid"))
        if fax is None:
            return error(404, "Fax not found")
        fax["status"] = {"id": int(body.get("id", 2)), "name": str(body.get("name", "sent"))}
        return Reply(200, fax)
