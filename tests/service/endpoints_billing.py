"""The company's billing: invoices and payments over several pages, stored
payment methods with the recurring-billing switch and disabling, invoice and
payment PDFs, paying an invoice (new card, new bank account or stored method)
and adding a card, with validation errors. Each payment carries its own
"idempotencyKey": a key seen before, or a second payment of an invoice no
longer open, is refused.

Only administrators and billing users of the session's domain may use it.
Data per domain is seeded from fixture_billing.json at the first use after
each reset; PDFs are the real files under documents/. Card numbers, security
codes and account numbers are checked and dropped at once: nothing keeps or
writes them, only the last digits of a stored method."""

import copy
import datetime
import json
import os
import re
import secrets
import threading

# Set by the service when it loads this module.
service = globals().get("service")
route = service.route
Reply = service.Reply
error = service.error
json_body = service.json_body
BadRequest = service.BadRequest
STATE = lambda: service.STATE  # noqa: E731

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixture_billing.json")
INVOICE_PDF = os.path.join(HERE, "documents", "invoice.pdf")
PAYMENT_PDF = os.path.join(HERE, "documents", "payment.pdf")
BILLING_ROLES = {"ROLE_SUPER_ADMIN", "ROLE_ADMIN", "ROLE_DOMAIN_BILLING"}
OPEN, PAID = 2, 4


def _data():
    """The billing data of every domain, seeded once per reset."""
    with STATE().lock:
        data = STATE().data.get("billing")
        if data is None:
            with open(FIXTURE, encoding="utf-8") as f:
                fixture = json.load(f)
            data = {"domains": copy.deepcopy(fixture["domains"]), "sessions": {}, "next_number": 9000,
                    "fixture": fixture["domains"]}
            STATE().data["billing"] = data
        return data


def admin_only(fn):
    """Runs FN with the billing data of the session's domain, for
    administrators and billing users only."""

    def wrapped(request, **params):
        session = request.session
        roles = set(((session.user.get("domains") or {}).get(session.domain) or {}).get("roles") or [])
        if not roles & BILLING_ROLES:
            return error(403, "Access Denied.")
        domain = params.pop("domain", None)
        if domain is not None and domain != session.domain:
            return error(403, "Access Denied.")
        return fn(request, _billing_of(session), **params)

    wrapped.__name__ = fn.__name__
    return wrapped


def _empty():
    return {"invoices": [], "payments": [], "methods": [], "recurrent": None}


# How the payments of a session are answered, as a test set it (see
# /_test/billing/payments): {"hold": threading.Event or None, "cut": bool}.
# Kept apart from the state, which is saved and read back.
PAYMENT_MODES = {}
HOLD_LIMIT = 60


def _payment_mode(session):
    with STATE().lock:
        return dict(PAYMENT_MODES.get(session.id) or {})


def _billing_of(session):
    """The session's own copy when a test asked for one, else its domain's."""
    data = _data()
    with STATE().lock:
        own = data["sessions"].get(session.id)
        if own is not None:
            return own
        return data["domains"].setdefault(session.domain, _empty())


def _page(request, items):
    def number(name, default):
        raw = (request.query.get(name) or [str(default)])[0]
        try:
            value = int(raw)
        except ValueError:
            raise BadRequest("\"%s\" is not a number" % name)
        if value < 1:
            raise BadRequest("\"%s\" must be 1 or more" % name)
        return value

    page, limit = number("page", 1), min(number("limit", 10), 100)
    start = (page - 1) * limit
    return Reply(200, {"items": copy.deepcopy(items[start:start + limit]), "total": len(items),
                       "page": page, "limit": limit})


def _id(request):
    value = (request.query.get("id") or [""])[0]
    if not value:
        raise BadRequest("Missing \"id\"")
    return value


def _method(billing, method_id):
    return next((m for m in billing["methods"] if m["id"] == method_id), None)


def _now():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S+00:00")


@route("GET", "main", "/api/billing/invoices/domain/{domain}")
@admin_only
def invoices(request, billing):
    with STATE().lock:
        return _page(request, billing["invoices"])


@route("GET", "main", "/api/billing/transactions/domain/{domain}")
@admin_only
def transactions(request, billing):
    with STATE().lock:
        return _page(request, billing["payments"])


@route("GET", "main", "/api/billing/invoices/get/actives/payment/methods")
@admin_only
def payment_methods(request, billing):
    with STATE().lock:
        return Reply(200, copy.deepcopy(billing["methods"]))


@route("GET", "main", "/api/customers")
@admin_only
def customer(request, billing):
    if billing.get("customers_fail"):
        return error(500, "Internal Server Error")
    with STATE().lock:
        recurrent = _method(billing, billing["recurrent"]) if billing["recurrent"] else None
        return Reply(200, {"id": "cus-" + request.session.domain[:8],
                           "recurrentMethod": copy.deepcopy(recurrent) if recurrent else None})


@route("GET", "main", "/api/billing/payment/method/stop/recurrent")
@admin_only
def stop_recurrent(request, billing):
    method_id = _id(request)
    with STATE().lock:
        if _method(billing, method_id) is None:
            return error(404, "Payment method not found")
        if billing["recurrent"] == method_id:
            billing["recurrent"] = None
    return Reply(200, {})


@route("GET", "main", "/api/billing/payment/method/dorecurrent")
@admin_only
def do_recurrent(request, billing):
    method_id = _id(request)
    with STATE().lock:
        method = _method(billing, method_id)
        if method is None:
            return error(404, "Payment method not found")
        if not method["enable"]:
            return error(400, "Payment method disabled", detail="This payment method is disabled.")
        billing["recurrent"] = method_id
    return Reply(200, {})


@route("GET", "main", "/api/billing/payment/method/disable")
@admin_only
def disable_method(request, billing):
    method_id = _id(request)
    with STATE().lock:
        method = _method(billing, method_id)
        if method is None:
            return error(404, "Payment method not found")
        method["enable"] = False
        if billing["recurrent"] == method_id:
            billing["recurrent"] = None
    return Reply(200, {})


def _pdf(path):
    with open(path, "rb") as f:
        return Reply(200, raw=f.read(), content_type="application/pdf")


@route("GET", "main", "/api/billing/invoice/as_pdf")
@admin_only
def invoice_pdf(request, billing):
    invoice_id = _id(request)
    with STATE().lock:
        found = any(i["id"] == invoice_id for i in billing["invoices"])
    return _pdf(INVOICE_PDF) if found else error(404, "Invoice not found")


@route("GET", "main", "/api/billing/transaction/as_pdf")
@admin_only
def payment_pdf(request, billing):
    payment_id = _id(request)
    with STATE().lock:
        found = any(p["id"] == payment_id for p in billing["payments"])
    return _pdf(PAYMENT_PDF) if found else error(404, "Payment not found")


# --------------------------------------------------------------------------
# Paying and adding methods. Validation answers 400 with the reason in
# "detail"; an invalid card number is "Card number is invalid".


class Invalid(Exception):
    pass


def _text(body, name, required=True):
    value = body.get(name)
    if value is None and not required:
        return ""
    if not isinstance(value, str) or (required and not value.strip()):
        raise Invalid("%s: This value should not be blank." % name)
    return value.strip()


def _flag(body, name):
    value = body.get(name)
    if not isinstance(value, bool):
        raise Invalid("%s: This value should be a boolean." % name)
    return value


def _luhn(digits):
    total = 0
    for i, d in enumerate(reversed(digits)):
        n = int(d)
        if i % 2 == 1:
            n *= 2
            if n > 9:
                n -= 9
        total += n
    return total % 10 == 0


def _brand(digits):
    if digits.startswith("4"):
        return "VISA"
    if re.match(r"^(5[1-5]|2(2[2-9]|[3-6][0-9]|7[01]|720))", digits):
        return "MC"
    if re.match(r"^3[47]", digits):
        return "AMEX"
    return "CARD"


def _card(body):
    """Checks a new card; answers its stored form (last digits only)."""
    digits = re.sub(r"[ -]", "", body.get("cardNumber") if isinstance(body.get("cardNumber"), str) else "")
    if not re.match(r"^[0-9]{13,19}$", digits) or not _luhn(digits):
        raise Invalid("Card number is invalid")
    brand = _brand(digits)
    cvv = body.get("cardCvv")
    if not isinstance(cvv, str) or not re.match(r"^[0-9]{4}$" if brand == "AMEX" else r"^[0-9]{3}$", cvv):
        raise Invalid("Security code is invalid")
    expiration = body.get("cardExpiration")
    m = re.match(r"^(0[1-9]|1[0-2])/([0-9]{2}|[0-9]{4})$", expiration if isinstance(expiration, str) else "")
    if not m:
        raise Invalid("Expiration date is invalid")
    year = int(m.group(2))
    year += 2000 if year < 100 else 0
    today = datetime.date.today()
    if (year, int(m.group(1))) < (today.year, today.month):
        raise Invalid("The card has expired")
    zip_code = _text(body, "cardZipCode")
    if not re.match(r"^[0-9A-Za-z -]{3,10}$", zip_code):
        raise Invalid("cardZipCode: This value is not valid.")
    return {"first_name": _text(body, "cardFirstName"), "last_name": _text(body, "cardLastName"),
            "last_digits": digits[-4:], "card_description": brand}


def _aba(digits):
    weights = (3, 7, 1) * 3
    return sum(int(d) * w for d, w in zip(digits, weights)) % 10 == 0


def _bank_account(body):
    """Checks a new bank account; answers its stored form (last digits only)."""
    kind = _text(body, "achAccountType")
    if kind not in ("personal", "bussines"):
        raise Invalid("achAccountType: The value you selected is not a valid choice.")
    route_number = body.get("achRouteNumber")
    if not isinstance(route_number, str) or not re.match(r"^[0-9]{9}$", route_number) or not _aba(route_number):
        raise Invalid("Routing number is invalid")
    account = body.get("achAccountNumber")
    if not isinstance(account, str) or not re.match(r"^[0-9]{4,17}$", account):
        raise Invalid("Account number is invalid")
    company = _text(body, "achCompanyName", required=kind == "bussines")
    # A business account is named by its company; the form hides the
    # holder's names then, and sends them empty.
    personal = kind == "personal"
    first = _text(body, "achFirstName", required=personal) or company
    last = _text(body, "achLastName", required=personal)
    return {"first_name": first, "last_name": last, "last_digits": account[-4:], "card_description": "ACH"}


def _store(billing, stored, always):
    method = dict(stored, id="pm-" + secrets.token_hex(4), enable=True, token="tok_" + secrets.token_hex(8))
    billing["methods"].append(method)
    if always:
        billing["recurrent"] = method["id"]
    return method


def _type(body):
    kind = body.get("type")
    if isinstance(kind, bool) or not isinstance(kind, int):
        raise Invalid("type: This value should be a number.")
    return kind


@route("POST", "main", "/api/billing/pay/invoice")
@admin_only
def pay_invoice(request, billing):
    body = json_body(request)
    mode = _payment_mode(request.session)
    with STATE().lock:
        billing["payment_requests"] = billing.get("payment_requests", 0) + 1
    hold = mode.get("hold")
    if hold is not None:
        with STATE().lock:
            billing["payments_held"] = billing.get("payments_held", 0) + 1
        hold.wait(HOLD_LIMIT)
        with STATE().lock:
            billing["payments_held"] -= 1
    reply = _pay(billing, body)
    if mode.get("cut"):
        # Taken as any payment is, but the answer never leaves: the
        # connection closes without one.
        request.close_connection = True
        return None
    return reply


def _pay(billing, body):
    try:
        kind = _type(body)
        invoice_id = _text(body, "invoiceId")
        key = _text(body, "idempotencyKey")
        persist, always = _flag(body, "persist"), _flag(body, "useAlways")
        with STATE().lock:
            # Each attempt has its own key: a key seen before is a repeat,
            # refused whatever became of the first request.
            keys = billing.setdefault("payment_keys", {})
            if key in keys:
                raise Invalid("This payment was already sent")
            keys[key] = invoice_id
            invoice = next((i for i in billing["invoices"] if i["id"] == invoice_id), None)
            if invoice is None:
                return error(404, "Invoice not found")
            if invoice["status"]["id"] != OPEN:
                raise Invalid("The invoice is not open")
            if kind == 1:
                stored = _card(body)
            elif kind == 2:
                stored = _bank_account(body)
            elif kind == 3:
                token = _text(body, "token")
                method = next((m for m in billing["methods"] if m.get("token") == token and m["enable"]), None)
                if method is None:
                    raise Invalid("The payment method is not available")
                stored = None
                if always:
                    billing["recurrent"] = method["id"]
            else:
                raise Invalid("type: The value you selected is not a valid choice.")
            if stored is not None:
                method = _store(billing, stored, always) if persist else dict(stored, id="pm-once", enable=False,
                                                                            token=None)
            invoice["status"] = {"id": PAID, "name": "paid"}
            invoice["date_paid"] = _now()
            _data()["next_number"] += 1
            billing["payments"].insert(0, {
                "id": "txn-" + secrets.token_hex(4), "number": _data()["next_number"],
                "invoice": copy.deepcopy(invoice), "amount": invoice["total"],
                "payment_method": copy.deepcopy(method), "status": {"id": 1, "name": "successful"}})
    except Invalid as e:
        return error(400, "Validation Failed", detail=str(e))
    return Reply(201, {"paid": invoice_id})


@route("POST", "main", "/api/billing/add/new/payment")
@admin_only
def add_payment_method(request, billing):
    body = json_body(request)
    try:
        if _type(body) != 1:
            raise Invalid("type: only cards can be added here.")
        if body.get("invoiceId") != "":
            raise Invalid("invoiceId: This value should be blank.")
        if _flag(body, "persist") is not True:
            raise Invalid("persist: A new method is always kept.")
        always = _flag(body, "useAlways")
        stored = _card(body)
        with STATE().lock:
            method = _store(billing, stored, always)
    except Invalid as e:
        return error(400, "Validation Failed", detail=str(e))
    return Reply(201, {"id": method["id"]})


# --------------------------------------------------------------------------
# Test controls


def _session_of_body(request):
    token = json_body(request).get("token")
    session = STATE().session_of(token) if isinstance(token, str) else None
    if session is None:
        raise BadRequest("Unknown token")
    return session


@route("POST", None, "/_test/billing/isolate", auth=False)
def test_billing_isolate(request):
    """{"token"}: the session of that token gets its own copy of its domain's
    billing as the fixture seeds it, so tests running side by side do not see
    each other's payments."""
    session = _session_of_body(request)
    with STATE().lock:
        _data()["sessions"][session.id] = copy.deepcopy(_data()["fixture"].get(session.domain) or _empty())
    return Reply(200, {})


@route("POST", None, "/_test/billing/customers", auth=False)
def test_customers(request):
    """{"token", "fail": true} makes /api/customers answer 500 for that
    session's billing until set false."""
    session = _session_of_body(request)
    fail = bool(json_body(request).get("fail"))
    with STATE().lock:
        _billing_of(session)["customers_fail"] = fail
    return Reply(200, {})


@route("POST", None, "/_test/billing/payments", auth=False)
def test_billing_payments(request):
    """{"token", "hold": bool, "cut": bool}: how the payments of that session
    are answered from now on. "hold": each waits (at most a minute) until
    /_test/billing/release, which ends the holding; "cut": each is taken as
    usual, then its connection closes without an answer (a repeat of it
    too, which its key refuses). Both false: answered at once, as usual.
    The billing state counts "payment_requests" received and
    "payments_held" waiting."""
    session = _session_of_body(request)
    body = json_body(request)
    with STATE().lock:
        old = PAYMENT_MODES.pop(session.id, None)
        if old and old.get("hold") is not None:
            old["hold"].set()
        mode = {"hold": threading.Event() if body.get("hold") else None, "cut": bool(body.get("cut"))}
        if mode["hold"] is not None or mode["cut"]:
            PAYMENT_MODES[session.id] = mode
    return Reply(200, {})


@route("POST", None, "/_test/billing/release", auth=False)
def test_billing_release(request):
    """{"token"}: the held payments of that session go on, and later ones
    (a repeat the client's transport sends, say) are no longer held."""
    session = _session_of_body(request)
    with STATE().lock:
        mode = PAYMENT_MODES.get(session.id)
        if mode and mode.get("hold") is not None:
            mode["hold"].set()
            mode["hold"] = None
    return Reply(200, {})


@route("POST", None, "/_test/billing/state", auth=False)
def test_billing_state(request):
    """{"token"}: the billing that session sees, as the service holds it."""
    session = _session_of_body(request)
    with STATE().lock:
        return Reply(200, copy.deepcopy(_billing_of(session)))
