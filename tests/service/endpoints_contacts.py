"""Business contacts (list with search and paging, create, update) and the
history of one number, seeded from fixture_contacts.json.

Search ("terms"): a contact matches when the terms, ignoring case, are part
of a name or the e-mail, or when the terms hold digits and those digits are
part of the digits of one of its phones. The list answers
{"items": [...], "total": N, "page": P, "limit": L}.
"""

import copy
import json
import os
import re
import uuid
from datetime import datetime, timezone

# Set by the service when it loads this module.
service = globals().get("service")
route = service.route
Reply = service.Reply
error = service.error
json_body = service.json_body
BadRequest = service.BadRequest
STATE = lambda: service.STATE  # noqa: E731

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixture_contacts.json")
KEY = "contacts"


def _load():
    with open(FIXTURE, encoding="utf-8") as f:
        fixture = json.load(f)
    contacts = {domain: copy.deepcopy(items) for domain, items in fixture["contacts"].items()}
    for domain, gen in fixture.get("generated", {}).items():
        items = contacts.setdefault(domain, [])
        for i in range(gen["count"]):
            n = i + 1
            number = str(gen["first_number"] + i)
            items.append({
                "contactUuid": "g%07d-0000-4000-8000-%012d" % (n, n),
                "contactNameGiven": "%s %03d" % (gen["given"], n),
                "contactNameMiddle": None,
                "contactNameFamily": gen["family"],
                "contactEmail": "staff%03d@example.com" % n,
                "phones": [{"contactPhoneUuid": "gp-%04d" % n, "phoneLabel": "work",
                            "phoneNumber": "(%s) %s-%s" % (number[:3], number[3:6], number[6:])}],
            })
    return {"contacts": contacts, "history": fixture.get("history", {})}


def _data():
    """This module's state; seeded again after every /_test/reset."""
    state = STATE()
    with state.lock:
        if KEY not in state.data:
            state.data[KEY] = _load()
        return state.data[KEY]


def _phones(contact):
    phones = contact.get("phones") or []
    if isinstance(phones, str):
        phones = json.loads(phones)
    return phones


def _digits(text):
    return re.sub(r"[^0-9]", "", text or "")


def _matches(contact, terms):
    if not terms:
        return True
    needle = terms.lower()
    for key in ("contactNameGiven", "contactNameMiddle", "contactNameFamily", "contactEmail"):
        value = contact.get(key)
        if isinstance(value, str) and needle in value.lower():
            return True
    digits = _digits(terms)
    if digits:
        return any(digits in _digits(p.get("phoneNumber")) for p in _phones(contact))
    return False


def _member_of(request, domain):
    return domain in request.session.user["domains"]


def _int_param(request, name, default):
    raw = (request.query.get(name) or [str(default)])[0]
    try:
        return int(raw)
    except ValueError:
        raise BadRequest("\"%s\" is not a number" % name)


@route("GET", "main", "/api/contacts/domain/{domain}")
def list_contacts(request, domain):
    if not _member_of(request, domain):
        return error(403, "Access Denied.")
    page = _int_param(request, "page", 1)
    limit = _int_param(request, "limit", 50)
    if page < 1 or limit < 1:
        raise BadRequest("page and limit start at 1")
    terms = (request.query.get("terms") or [""])[0]
    with STATE().lock:
        found = [c for c in _data()["contacts"].get(domain, []) if _matches(c, terms)]
        start = (page - 1) * limit
        items = copy.deepcopy(found[start:start + limit])
    return Reply(200, {"items": items, "total": len(found), "page": page, "limit": limit})


def _checked_body(request):
    body = json_body(request)
    for key in ("contactNameGiven", "contactNameFamily", "contactEmail"):
        if body.get(key) is not None and not isinstance(body[key], str):
            raise BadRequest("\"%s\" is not a text" % key)
    phones = body.get("phones", [])
    if not isinstance(phones, list) or not all(isinstance(p, dict) and isinstance(p.get("phoneNumber"), str)
                                               for p in phones):
        raise BadRequest("\"phones\" is not a list of phone numbers")
    return body, [p["phoneNumber"] for p in phones]


def _validate_numbers(domain_contacts, numbers, own_uuid=None):
    """None, or the 400 answer the service gives for the first bad number."""
    for number in numbers:
        digits = _digits(number)
        if not 7 <= len(digits) <= 15:
            return Reply(400, {"title": "An error occurred", "detail": "phones: %s is not a valid phone number." % number})
        for other in domain_contacts:
            if other.get("contactUuid") == own_uuid:
                continue
            if any(_digits(p.get("phoneNumber")) == digits for p in _phones(other)):
                return Reply(400, {"title": "An error occurred",
                                   "detail": "phones: The contact number must be unique in the domain."})
    return None


def _phone_objects(numbers):
    return [{"contactPhoneUuid": str(uuid.uuid4()), "phoneLabel": None, "phoneNumber": n, "phoneDescription": None}
            for n in numbers]


@route("POST", "main", "/api/contacts")
def create_contact(request):
    body, numbers = _checked_body(request)
    domain = request.session.domain
    with STATE().lock:
        contacts = _data()["contacts"].setdefault(domain, [])
        refused = _validate_numbers(contacts, numbers)
        if refused:
            return refused
        contact = {
            "contactUuid": str(uuid.uuid4()),
            "contactNameGiven": body.get("contactNameGiven"),
            "contactNameMiddle": None,
            "contactNameFamily": body.get("contactNameFamily"),
            "contactEmail": body.get("contactEmail"),
            "phones": _phone_objects(numbers),
        }
        contacts.append(contact)
        return Reply(201, copy.deepcopy(contact))


@route("PUT", "main", "/api/contacts/{contact_uuid}")
def update_contact(request, contact_uuid):
    body, numbers = _checked_body(request)
    domain = request.session.domain
    with STATE().lock:
        contacts = _data()["contacts"].get(domain, [])
        contact = next((c for c in contacts if c.get("contactUuid") == contact_uuid), None)
        if contact is None:
            return error(404, "Not Found")
        refused = _validate_numbers(contacts, numbers, own_uuid=contact_uuid)
        if refused:
            return refused
        for key in ("contactNameGiven", "contactNameFamily", "contactEmail"):
            contact[key] = body.get(key)
        contact["phones"] = _phone_objects(numbers)
        return Reply(200, copy.deepcopy(contact))


def _sort_key(entry):
    """Newest first; entries whose date cannot be read go last."""
    text = entry.get("date")
    try:
        date = datetime.fromisoformat(str(text).replace("Z", "+00:00"))
        if date.tzinfo is None:
            date = date.replace(tzinfo=timezone.utc)
        return (0, -date.timestamp())
    except ValueError:
        return (1, 0)


@route("GET", "main", "/api/contacts/history/{number}")
def number_history(request, number):
    page = _int_param(request, "page", 1)
    limit = _int_param(request, "limit", 100)
    order = (request.query.get("orderBy[0]") or [""])[0]
    digits = _digits(number)
    with STATE().lock:
        entries = copy.deepcopy(_data()["history"].get(digits[-10:], []) if len(digits) >= 10 else [])
    if order == "-date":
        entries.sort(key=_sort_key)
    start = (page - 1) * limit
    return Reply(200, {"items": entries[start:start + limit], "total": len(entries)})


@route("POST", None, "/_test/contacts/remove", auth=False)
def test_contacts_remove(request):
    """{"number"}: removes, in every domain, the contacts holding a phone with
    those digits (a test's own contact), so the seeded pages stay as seeded."""
    digits = _digits(json_body(request).get("number"))
    if not digits:
        raise BadRequest("\"number\" is required")
    removed = 0
    with STATE().lock:
        for domain, contacts in _data()["contacts"].items():
            kept = [c for c in contacts
                    if not any(_digits(p.get("phoneNumber")).endswith(digits) for p in _phones(c))]
            removed += len(contacts) - len(kept)
            contacts[:] = kept
    return Reply(200, {"removed": removed})
