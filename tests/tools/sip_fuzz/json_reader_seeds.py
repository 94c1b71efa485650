#!/usr/bin/env python3
"""Writes the seed corpus of json_reader_fuzzer: the answers the local test
service (tests/service) gives from its fixtures, asked in process (no
server, no network), each prefixed with the digit that picks its reader.

  json_reader_seeds.py [OUT_DIR]   (default: corpus/json_reader next to this)

It also writes json_reader.dict next to itself: JSON's tokens and every key
of the seeds, for libFuzzer's -dict.

The digits follow kReaders in json_reader_fuzzer.cpp: 0 conversations,
1 messages, 2 contacts, 3 a number's history, 4 fax, 5 billing, 6 the user,
7 voicemail. Run it again after a fixture changes and commit the result."""

import importlib.util
import json
import os
import re
import shutil
import sys
from urllib.parse import parse_qs

HERE = os.path.dirname(os.path.abspath(__file__))
SERVICE = os.path.join(HERE, "..", "..", "service")
READERS = ["thread", "message", "contact", "history", "fax", "billing", "user", "voicemail"]


def load_service():
    spec = importlib.util.spec_from_file_location("service", os.path.join(SERVICE, "service.py"))
    service = importlib.util.module_from_spec(spec)
    sys.modules["service"] = service
    spec.loader.exec_module(service)
    service.STATE = service.State(os.path.join(SERVICE, "fixture.json"), 300)
    service.SERVICE_URL = "https://127.0.0.1:1"
    service.load_endpoint_modules()
    return service


class Request:
    """What a handler reads of a request."""

    def __init__(self, session, query, body=b""):
        self.session = session
        self.query = parse_qs(query, keep_blank_values=True)
        self.raw_query = query
        self.body_bytes = body
        self.headers = {"Content-Type": "application/json"}


def ask(service, session, method, path, body=None):
    """The JSON answer of the route for METHOD and PATH (the service's own
    routing rules: the first segment may name a base)."""
    raw_path, _, query = path.partition("?")
    segments = raw_path.split("/")[1:]
    base = segments[0] if segments and segments[0] in service.BASES else None
    rest = "/" + "/".join(segments[1:]) if base else raw_path
    for r in service.ROUTES:
        m = r.regex.match(rest) if r.base == base and r.method == method else None
        if m:
            data = json.dumps(body).encode() if body is not None else b""
            reply = r.handler(Request(session, query, data), **m.groupdict())
            return json.loads(reply.payload()) if reply.status == 200 else None
    raise SystemExit("no route for %s %s" % (method, path))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "corpus", "json_reader")
    service = load_service()
    state = service.STATE
    seeds = {}

    def add(reader, name, value):
        data = (str(READERS.index(reader)) + json.dumps(value, ensure_ascii=False)).encode()
        if data not in seeds.values():  # another account or domain saw the same answer
            seeds["%s-%s.json" % (reader, name)] = data

    # Each account in each of its domains: what the service answers differs
    # by the domain's data and the roles held there.
    accounts = [(email, domain) for email, user in sorted(state.users.items()) for domain in sorted(user["domains"])]
    for email, domain in accounts:
        user = state.users[email]
        session = service.Session(user)
        session.domain = domain
        state.issue(session)
        who = "%s-%s" % (re.sub(r"\W", "", email.split("@")[0]), domain[:4])
        login = ask(service, None, "POST", "/auth/api/login_check",
                    {"username": user["email"], "password": user["password"]})
        add("user", who + "-login", login)
        me = ask(service, session, "GET", "/auth/api/users/me")
        add("user", who + "-me", me)
        add("user", who + "-domain", me["domainsUsers"][0])

        # Lists as the clients read them: the answer's "items" or the list itself.
        def items(path):
            answer = ask(service, session, "GET", path)
            return answer.get("items", []) if isinstance(answer, dict) else answer or []

        threads = items("/conversations/api/conversation/%s?limit=5" % domain)
        if threads:
            add("thread", who + "-list", threads)
            add("thread", who + "-one", threads[0])
            messages = items("/conversations/api/conversation-message/%s/%s?limit=5" % (domain, threads[0]["id"]))
            if messages:
                add("message", who + "-list", messages)
                medias = [m for message in messages for m in message.get("medias") or []]
                if medias:
                    add("message", who + "-media", medias[0])
        templates = items("/main/api/messages/message_template/domain?location=1")
        if templates:
            add("message", who + "-templates", templates)

        contacts = items("/main/api/contacts/domain/%s?limit=5" % domain)
        if contacts:
            add("contact", who + "-list", contacts)
            phones = [c for c in contacts if c.get("phones")]
            if phones:  # the form that holds its phones as JSON text
                add("contact", who + "-phones-as-text", dict(phones[0], phones=json.dumps(phones[0]["phones"])))
        history = items("/main/api/contacts/history/2125550142")
        if history:
            add("history", who, history)

        for mode in ("tx", "rx"):
            faxes = items("/main/api/faxes/domain/%s/mode/%s?limit=3" % (domain, mode))
            if faxes:
                add("fax", "%s-%s" % (who, mode), faxes)
                if faxes[0].get("status"):
                    add("fax", "%s-%s-status" % (who, mode), faxes[0]["status"])
        lines = items("/main/api/faxes/config/domain/%s" % domain)
        if lines:
            add("fax", who + "-lines", lines)

        for kind, path in (("invoices", "/main/api/billing/invoices/domain/%s?limit=3" % domain),
                           ("payments", "/main/api/billing/transactions/domain/%s?limit=3" % domain),
                           ("methods", "/main/api/billing/invoices/get/actives/payment/methods")):
            answer = items(path)  # none unless an administrator here
            if answer:
                add("billing", "%s-%s" % (who, kind), answer)

        voicemails = items("/main/api/voicemails/domain/%s?limit=5" % domain)
        if voicemails:
            add("voicemail", who + "-list", voicemails)
            boxes = [v["voicemail"] for v in voicemails if v.get("voicemail")]
            if boxes:
                add("voicemail", who + "-box", boxes[0])
        blocks = [c["callBlock"] for c in items("/calls/api/calls/domain/%s?limit=100" % domain) if c.get("callBlock")]
        if blocks:
            add("voicemail", who + "-block", blocks[0])

    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)
    for name, data in sorted(seeds.items()):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    print("%d seeds in %s: %s" % (len(seeds), out, ", ".join(sorted(seeds))))

    keys = set()

    def collect(value):
        if isinstance(value, dict):
            keys.update(value)
            for v in value.values():
                collect(v)
        elif isinstance(value, list):
            for v in value:
                collect(v)

    for data in seeds.values():
        collect(json.loads(data[1:]))
    tokens = ["{", "}", "[", "]", ":", ",", "null", "true", "false", "-0", "0.5", "1e3", '""', "\\u",
              "T00:00:00", "+00:00", "Z", "0", "1", "2"] + ['"%s"' % k for k in sorted(keys)]
    with open(os.path.join(HERE, "json_reader.dict"), "w", encoding="utf-8") as f:
        f.write("# Tokens of the service's JSON answers (written by json_reader_seeds.py).\n")
        for token in tokens:
            f.write('"%s"\n' % token.replace("\\", "\\\\").replace('"', '\\"'))


if __name__ == "__main__":
    main()
