"""Sign-in, second factor, token refresh, current user, domain change,
biometric registration, password check, password reset and push-token removal.

Test controls:
    POST /_test/domains/refuse  {"token", "status", "times"?}: the next
                                "times" (1) domain changes of that session
                                answer "status" and leave it in its domain.
"""

import json
import os
import time

# Set by the service when it loads this module.
service = globals().get("service")
route = service.route
Reply = service.Reply
error = service.error
json_body = service.json_body
BadRequest = service.BadRequest
STATE = lambda: service.STATE  # noqa: E731

_FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixture_users.json")


def _seed_users(state):
    """Adds the accounts of fixture_users.json (a user with a second factor
    and a different set of roles in each of two domains)."""
    with open(_FIXTURE, encoding="utf-8") as f:
        extra = json.load(f)
    for user in extra.get("users", []):
        user.setdefault("trusted_devices", [])
        user.setdefault("biometric_ids", [])
        state.users[user["email"].lower()] = user


service.RESET_HOOKS.append(_seed_users)
if service.STATE is not None:
    _seed_users(service.STATE)


def _user_form(session):
    """The "user" object of the sign-in, second-factor and domain-change answers."""
    user = session.user
    membership = user["domains"].get(session.domain) or {}
    return {
        "id": user["id"],
        "email": user["email"],
        "domain": session.domain,
        "roles": membership.get("roles", []),
        "extension": membership.get("extension"),
        "msg_size": user.get("msg_size"),
    }


def _login_answer(session, auth_completed=True):
    access, refresh = STATE().issue(session)
    topics = [STATE().fixture["mercure"]["topics_prefix"] + session.domain,
              STATE().fixture["mercure"]["topics_prefix"] + session.domain + "/" + str(session.user["id"])]
    return {
        "token": access,
        "refresh_token": refresh,
        "user": _user_form(session),
        "realtime": {
            "mercure_hub": service.SERVICE_URL + "/.well-known/mercure",
            "token": session.subscriber_token,
            "topics": topics,
        },
        "two_fa_enabled": session.user.get("two_factor") is not None,
        "auth_completed": auth_completed,
    }


def _text(body, name):
    value = body.get(name)
    if not isinstance(value, str):
        raise BadRequest("Missing \"%s\"" % name)
    return value


@route("POST", "auth", "/api/login_check", auth=False)
def login_check(request):
    body = json_body(request)
    username = _text(body, "username").strip().lower()
    password = _text(body, "password")
    with STATE().lock:
        user = STATE().users.get(username)
        if user is None or user["password"] != password:
            return error(401, "Invalid credentials.")
        session = service.Session(user)
        device = request.headers.get("Device-Id") or ""
        headers = []
        needs_code = user.get("two_factor") is not None and device not in user["trusted_devices"]
        if needs_code:
            session.two_factor_pending = True
            headers.append(("Set-Cookie", "PHPSESSID=%s; path=/; secure; HttpOnly; SameSite=Lax" % session.phpsessid))
        answer = _login_answer(session, auth_completed=not needs_code)
    return Reply(200, answer, headers)


@route("POST", "auth", "/api/2fa_check")
@service.allow_pending_2fa
def two_factor_check(request):
    body = json_body(request)
    code = body.get("authCode")
    session = request.session
    cookie = request.headers.get("Cookie") or ""
    cookies = dict(p.strip().partition("=")[::2] for p in cookie.split(";") if "=" in p)
    with STATE().lock:
        if not session.two_factor_pending:
            return error(400, "Two-factor authentication is not pending")
        if cookies.get("PHPSESSID") != session.phpsessid:
            return error(401, "Invalid two-factor authentication code")
        if str(code) != session.user["two_factor"]["code"]:
            return error(401, "Invalid two-factor authentication code")
        session.two_factor_pending = False
        return Reply(200, _login_answer(session, auth_completed=True))


@route("POST", "auth", "/api/security/add-2fa-trusted-device")
def add_trusted_device(request):
    device = request.headers.get("Device-Id")
    if not device:
        return error(400, "Missing Device-Id")
    with STATE().lock:
        if device not in request.session.user["trusted_devices"]:
            request.session.user["trusted_devices"].append(device)
    return Reply(200, {})


@route("POST", "auth", "/api/token/refresh", auth=False)
def token_refresh(request):
    body = json_body(request)
    token = body.get("refresh_token")
    with STATE().lock:
        session = STATE().refresh.pop(token, None) if isinstance(token, str) else None
        if session is None:
            return error(401, "Invalid JWT Refresh Token")
        session.refresh_count += 1
        access, refresh = STATE().issue(session)
    return Reply(200, {"token": access, "refresh_token": refresh})


@route("GET", "auth", "/api/users/me")
def users_me(request):
    session = request.session
    user = session.user
    with STATE().lock:
        domains = [{"domain": {k: STATE().domains[uuid].get(k) for k in ("domainName", "domainUuid", "domainDescription")}}
                   for uuid in user["domains"] if uuid in STATE().domains]
        membership = user["domains"].get(session.domain) or {}
        return Reply(200, {
            "id": user["id"],
            "email": user["email"],
            "domain": session.domain,
            "roles": membership.get("roles", []),
            "name": user["name"],
            "lastname": user["lastname"],
            "phone_number": user.get("phone_number"),
            "timezone": user.get("timezone"),
            "domainsUsers": domains,
            "isGoogleAuthenticatorEnabled": user.get("two_factor") is not None,
        })


@route("POST", "auth", "/api/domains/change/{uuid}")
def change_domain(request, uuid):
    session = request.session
    with STATE().lock:
        refusal = STATE().data.get("domain_refusals", {}).get(session.id)
        if refusal and refusal["times"] > 0:
            refusal["times"] -= 1
            return error(refusal["status"], "Domain change refused by a test")
        if uuid not in session.user["domains"]:
            return error(403, "Access Denied.")
        session.domain = uuid
        return Reply(200, _login_answer(session))


@route("POST", None, "/_test/domains/refuse", auth=False)
def test_refuse_domain_change(request):
    body = json_body(request)
    token = body.get("token")
    status = body.get("status")
    times = body.get("times", 1)
    if not isinstance(status, int) or not 400 <= status <= 599 or not isinstance(times, int) or times < 0:
        raise BadRequest("status must be an HTTP error status and times a count")
    with STATE().lock:
        session = STATE().session_of(token) if isinstance(token, str) else None
        if session is None:
            raise BadRequest("Unknown token")
        STATE().data.setdefault("domain_refusals", {})[session.id] = {"status": status, "times": times}
    return Reply(200, {})


@route("POST", "auth", "/api/biometric/register")
def biometric_register(request):
    biometric_id = _text(json_body(request), "biometricId")
    with STATE().lock:
        request.session.user["biometric_ids"].append(biometric_id)
    return Reply(201, {"biometricId": biometric_id})


@route("POST", "auth", "/api/security/password-check")
def password_check(request):
    password = _text(json_body(request), "password")
    if password != request.session.user["password"]:
        return error(400, "Invalid password")
    return Reply(204)


@route("POST", "main", "/reset-password/request/{email}", auth=False)
def reset_password_request(request, email):
    # The same answer whether or not the address is known.
    with STATE().lock:
        STATE().data.setdefault("reset_requests", []).append({"email": email, "time": time.time()})
    return Reply(200, {})


@route("DELETE", "main", "/api/devtoken/{token}")
def remove_device_token(request, token):
    with STATE().lock:
        STATE().data.setdefault("removed_device_tokens", []).append(token)
    return Reply(204)
