"""Tests of the local test service itself (run by CTest as service_test):
the development service's state across a restart, and the calls the local
Kamailio reports. Each test starts its own service on free loopback ports
with a throw-away certificate; no other peer is needed."""

import datetime
import http.client
import io
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.error
import urllib.request
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEMO = {"username": "demo@quorvix.test", "password": "Demo-Passw0rd"}
DOMAIN = "7d0b1f3e-0c55-4c1e-9a43-2b7a1f0f5a01"
WEST = "a3c2e0d4-4b9a-4f5e-8f1d-6c3b2a1e0f02"


def free_port():
    out = subprocess.run([os.path.join(HERE, "..", "peers", "free-port")], check=True, capture_output=True, text=True)
    return int(out.stdout)


class Service:
    """One service process; stopped as run-dev stops it (SIGTERM)."""

    def __init__(self, folder, state_dir=None, sip_password="kamailio-secret", record_calls=True):
        self.folder = folder
        self.report_port = free_port()
        self.sip_password = sip_password
        port_file = os.path.join(folder, "port")
        if os.path.exists(port_file):
            os.remove(port_file)
        env = dict(os.environ, QUORVIX_SIP_DOMAIN="quorvix.test", QUORVIX_SIP_PASSWORD=sip_password,
                   QUORVIX_CALL_REPORT_PORT=str(self.report_port))
        args = [sys.executable, os.path.join(HERE, "service.py"), "--port", "0", "--port-file", port_file,
                "--cert", os.path.join(folder, "cert.pem"), "--key", os.path.join(folder, "key.pem")]
        if state_dir:
            args += ["--state-dir", state_dir]
        if record_calls:
            args.append("--record-calls")
        self.log = open(os.path.join(folder, "service.log"), "ab")
        self.process = subprocess.Popen(args, env=env, stdout=self.log, stderr=self.log)
        for _ in range(200):
            if os.path.exists(port_file) or self.process.poll() is not None:
                break
            time.sleep(0.05)
        if not os.path.exists(port_file):
            self.stop()
            raise RuntimeError("the service did not start; see %s" % self.log.name)
        with open(port_file) as f:
            self.url = "https://127.0.0.1:%d" % int(f.read())
        self.tls = ssl.create_default_context(cafile=os.path.join(folder, "cert.pem"))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=30)
        self.log.close()

    def ask(self, method, path, body=None, token=None):
        """(status, JSON answer or None)."""
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.url + path, data=data, method=method)
        request.add_header("Content-Type", "application/json")
        if token:
            request.add_header("Authorization", "Bearer " + token)
        try:
            with urllib.request.urlopen(request, context=self.tls, timeout=20) as reply:
                raw = reply.read()
                return reply.status, json.loads(raw) if raw else None
        except urllib.error.HTTPError as e:
            return e.code, None

    def fetch(self, path, data=None, content_type=None, token=None):
        """(status, body bytes, Content-Type) of a GET, or of a POST of DATA."""
        request = urllib.request.Request(self.url + path, data=data, method="POST" if data is not None else "GET")
        if content_type:
            request.add_header("Content-Type", content_type)
        if token:
            request.add_header("Authorization", "Bearer " + token)
        try:
            with urllib.request.urlopen(request, context=self.tls, timeout=20) as reply:
                return reply.status, reply.read(), reply.headers.get("Content-Type")
        except urllib.error.HTTPError as e:
            return e.code, e.read(), e.headers.get("Content-Type")

    def report(self, body, call_id="report-1", cseq=1):
        """Sends a report as Kamailio's uac module does; answers the reply's text."""
        message = ("MESSAGE sip:calls@127.0.0.1:%d SIP/2.0\r\n"
                   "Via: SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bK%s%d\r\n"
                   "From: <sip:kamailio@quorvix.test>;tag=k1\r\n"
                   "To: <sip:calls@127.0.0.1>\r\n"
                   "Call-ID: %s\r\n"
                   "CSeq: %d MESSAGE\r\n"
                   "Content-Type: text/plain\r\n"
                   "Content-Length: %d\r\n\r\n%s") % (self.report_port, call_id, cseq, call_id, cseq,
                                                      len(body.encode()), body)
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.settimeout(10)
            s.sendto(message.encode(), ("127.0.0.1", self.report_port))
            return s.recvfrom(65535)[0].decode()

    def call_event(self, event, call, code=0, key=None, **parties):
        fields = ["event=" + event, "code=%d" % code, "call=" + call.encode().hex()]
        fields += ["%s=%s" % (name, value.encode().hex()) for name, value in parties.items()]
        fields.append("key=" + (self.sip_password if key is None else key))
        return self.report(";".join(fields), call_id="r-%s-%s" % (call, event))


class ServiceCase(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="quorvix-service-test-")
        self.addCleanup(shutil.rmtree, self.folder, True)
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", os.path.join(self.folder, "key.pem"), "-out", os.path.join(self.folder, "cert.pem")],
                       check=True, capture_output=True)

    def start(self, **kwargs):
        service = Service(self.folder, **kwargs)
        self.addCleanup(service.stop)
        return service

    def sign_in(self, service):
        status, answer = service.ask("POST", "/auth/api/login_check", DEMO)
        self.assertEqual(status, 200)
        return answer

    def history(self, service, token, limit=10):
        status, answer = service.ask("GET", "/calls/api/calls/domain/%s?limit=%d" % (DOMAIN, limit), token=token)
        self.assertEqual(status, 200)
        return answer["items"]


class StateAcrossRestarts(ServiceCase):
    def test_a_sign_in_and_the_data_outlive_a_restart_with_a_state_folder(self):
        state = os.path.join(self.folder, "state")
        first = self.start(state_dir=state, sip_password="first-password")
        login = self.sign_in(first)
        status, contact = first.ask("POST", "/main/api/contacts",
                                    {"contactNameGiven": "Kept", "contactNameFamily": "Across",
                                     "phones": [{"phoneNumber": "3055557788"}]}, token=login["token"])
        self.assertEqual(status, 201)
        first.stop()

        # The next run's Kamailio has another password.
        second = self.start(state_dir=state, sip_password="second-password")
        status, me = second.ask("GET", "/auth/api/users/me", token=login["token"])
        self.assertEqual(status, 200, "the stored access token is still valid")
        self.assertEqual(me["email"], DEMO["username"])
        status, contacts = second.ask("GET", "/main/api/contacts/domain/%s?terms=Kept" % DOMAIN, token=login["token"])
        self.assertIn(contact["contactUuid"], [c["contactUuid"] for c in contacts["items"]])
        status, refreshed = second.ask("POST", "/auth/api/token/refresh", {"refresh_token": login["refresh_token"]})
        self.assertEqual(status, 200, "the stored refresh token is still valid")
        status, changed = second.ask("POST", "/auth/api/domains/change/%s" % DOMAIN, {}, token=refreshed["token"])
        self.assertEqual(status, 200)
        self.assertEqual(changed["user"]["extension"]["password"], "second-password",
                         "the SIP account follows this run's Kamailio")
        second.stop()

        # A removed folder starts again from the fixtures.
        shutil.rmtree(state)
        third = self.start(state_dir=state)
        self.assertEqual(third.ask("GET", "/auth/api/users/me", token=refreshed["token"])[0], 401)

    def test_an_uploaded_picture_is_still_served_after_a_restart(self):
        state = os.path.join(self.folder, "state")
        first = self.start(state_dir=state)
        token = self.sign_in(first)["token"]
        picture = b"\x89PNG\r\n\x1a\n" + os.urandom(64)
        boundary = "kept-across-restarts"
        form = ("--%s\r\nContent-Disposition: form-data; name=\"file\"; filename=\"shop.png\"\r\n"
                "Content-Type: image/png\r\n\r\n" % boundary).encode() + picture + ("\r\n--%s--\r\n" % boundary).encode()
        status, body, _ = first.fetch("/conversations/api/conversation-message/upload-file/%s" % DOMAIN, form,
                                      "multipart/form-data; boundary=" + boundary, token)
        self.assertEqual(status, 201, body)
        name = json.loads(body)["url"].rsplit("/", 1)[1]
        self.assertEqual(first.fetch("/_media/files/" + name)[:2], (200, picture))
        first.stop()

        second = self.start(state_dir=state)
        self.assertEqual(second.fetch("/_media/files/" + name), (200, picture, "image/png"))
        self.assertEqual(second.fetch("/_media/files/" + name.replace("upload-", "upload-0"))[0], 404)

    def test_without_a_state_folder_every_start_is_fresh(self):
        first = self.start()
        login = self.sign_in(first)
        first.stop()
        second = self.start()
        self.assertEqual(second.ask("GET", "/auth/api/users/me", token=login["token"])[0], 401)

    def test_a_damaged_state_file_starts_fresh(self):
        state = os.path.join(self.folder, "state")
        os.makedirs(state)
        with open(os.path.join(state, "state.pickle"), "wb") as f:
            f.write(b"not a stored state")
        service = self.start(state_dir=state)
        self.sign_in(service)


class TokenControls(ServiceCase):
    def test_a_forgotten_token_leaves_its_session_and_a_revoked_one_ends_it(self):
        service = self.start()
        for control, renews in (("forget", True), ("revoke", False)):
            with self.subTest(control):
                login = self.sign_in(service)
                self.assertEqual(service.ask("POST", "/_test/tokens/" + control, {"token": login["token"]})[0], 200)
                status, _ = service.ask("GET", "/auth/api/users/me", token=login["token"])
                self.assertEqual(status, 401)
                status, _ = service.ask("POST", "/auth/api/token/refresh", {"refresh_token": login["refresh_token"]})
                self.assertEqual(status, 200 if renews else 401)

    def test_the_hub_refuses_the_subscriber_token_of_a_revoked_session_or_one_that_expired(self):
        service = self.start()

        # Without a topic the hub answers 400 to a token it accepts, and never streams.
        def hub(token):
            return service.ask("GET", "/.well-known/mercure", token=token)[0]

        login = self.sign_in(service)
        subscriber = login["realtime"]["token"]
        self.assertEqual(hub(subscriber), 400)
        self.assertEqual(service.ask("POST", "/_test/tokens/revoke", {"token": login["token"]})[0], 200)
        self.assertEqual(hub(subscriber), 401)

        # An expired subscriber token: the session goes on, and its next
        # domain answer carries a new token the hub accepts.
        login = self.sign_in(service)
        subscriber = login["realtime"]["token"]
        self.assertEqual(service.ask("POST", "/_test/hub/expire", {"token": subscriber})[0], 200)
        self.assertEqual(hub(subscriber), 401)
        self.assertEqual(service.ask("GET", "/auth/api/users/me", token=login["token"])[0], 200)
        status, answer = service.ask("POST", "/auth/api/domains/change/" + DOMAIN, token=login["token"])
        self.assertEqual(status, 200)
        self.assertNotEqual(answer["realtime"]["token"], subscriber)
        self.assertEqual(hub(answer["realtime"]["token"]), 400)
        self.assertEqual(service.ask("POST", "/_test/hub/expire", {"token": subscriber})[0], 404)


class DomainChanges(ServiceCase):
    def test_a_refused_change_leaves_the_session_in_its_domain_the_next_one_goes_through(self):
        service = self.start()
        login = self.sign_in(service)
        self.assertEqual(service.ask("POST", "/_test/domains/refuse", {"token": login["token"], "status": 503})[0], 200)
        status, _ = service.ask("POST", "/auth/api/domains/change/%s" % WEST, {}, token=login["token"])
        self.assertEqual(status, 503)
        status, session = service.ask("GET", "/_test/session?token=" + login["token"])
        self.assertEqual((status, session["domain"]), (200, DOMAIN))
        status, changed = service.ask("POST", "/auth/api/domains/change/%s" % WEST, {}, token=login["token"])
        self.assertEqual((status, changed["user"]["domain"]), (200, WEST))
        self.assertEqual(service.ask("POST", "/_test/domains/refuse", {"token": "none", "status": 503})[0], 400)


class ReportedCalls(ServiceCase):
    def test_an_answered_call_between_two_extensions_enters_both_histories(self):
        service = self.start()
        token = self.sign_in(service)["token"]
        reply = service.call_event("start", "c1@test", **{"from": "1002", "name": "Front desk", "to": "1004"})
        self.assertTrue(reply.startswith("SIP/2.0 200 OK\r\n"), reply)
        self.assertIn("Via: SIP/2.0/UDP 127.0.0.1:5060;branch=z9hG4bKr-c1@test-start1\r\n", reply)
        self.assertIn("Call-ID: r-c1@test-start\r\n", reply)
        self.assertIn("CSeq: 1 MESSAGE\r\n", reply)
        self.assertEqual(self.history(service, token, 1)[0]["xmlCdrUuid"][:2], "a1", "nothing before the end")
        service.call_event("answered", "c1@test", code=200)
        service.call_event("answered", "c1@test", code=200)  # a re-INVITE's answer
        service.call_event("ended", "c1@test")
        service.call_event("ended", "c1@test")  # repeated

        inbound, outbound = self.history(service, token, 3)[:2]
        self.assertEqual(outbound["direction"], "outbound")
        self.assertEqual(outbound["extension"]["extension"], "1002")
        self.assertEqual(inbound["direction"], "inbound")
        self.assertEqual(inbound["extension"]["extension"], "1004")
        self.assertEqual(inbound["callerIdName"], "Front desk", "the callee's entry names the caller")
        self.assertEqual(outbound["callerIdName"], "Mia Multi", "the caller's entry names the callee")
        for entry in (inbound, outbound):
            self.assertEqual(entry["callerIdNumber"], "1002")
            self.assertEqual(entry["callerDestination"], "1004")
            self.assertFalse(entry["missedCall"])
            self.assertTrue(entry["duration"].isdigit())
            self.assertIsNotNone(entry["endStamp"])
        self.assertNotEqual(self.history(service, token, 3)[2]["extension"], outbound["extension"],
                            "a repeated end adds nothing")

    def test_an_unanswered_call_is_missed_for_the_callee_only(self):
        service = self.start()
        token = self.sign_in(service)["token"]
        service.call_event("start", "c2@test", **{"from": "1001", "name": "", "to": "1004"})
        service.call_event("failed", "c2@test", code=487)
        inbound, outbound = self.history(service, token, 2)
        self.assertEqual((inbound["direction"], inbound["missedCall"], inbound["duration"]), ("inbound", True, "0"))
        self.assertEqual((outbound["direction"], outbound["missedCall"], outbound["duration"]), ("outbound", False, "0"))
        self.assertEqual(inbound["callerIdName"], "Dana Demo", "the caller's extension name without a display name")
        self.assertEqual(outbound["callerIdName"], "Mia Multi", "the caller's own entry names the far end")

    def test_a_quoted_display_name_is_recorded_without_its_quotes(self):
        # Kamailio reports the From display name as the header holds it.
        service = self.start()
        token = self.sign_in(service)["token"]
        cases = [('"1001"', "1001"), ('"Dana \\"D\\" Demo"', 'Dana "D" Demo'), ("Dana", "Dana"), ('"', '"')]
        for n, (reported, recorded) in enumerate(cases):
            service.call_event("start", "q%d@test" % n, **{"from": "1001", "name": reported, "to": "1002"})
            service.call_event("ended", "q%d@test" % n)
            callee = self.history(service, token, 1)[0]
            self.assertEqual((callee["direction"], callee["callerIdName"]), ("inbound", recorded), reported)

    def test_a_call_to_a_number_outside_the_fixture_enters_the_callers_history_only(self):
        service = self.start()
        token = self.sign_in(service)["token"]
        service.call_event("start", "c3@test", **{"from": "1001", "name": "Dana", "to": "1090"})
        service.call_event("answered", "c3@test", code=200)
        service.call_event("ended", "c3@test")
        first, second = self.history(service, token, 2)
        self.assertEqual((first["direction"], first["callerDestination"]), ("outbound", "1090"))
        self.assertEqual((first["callerIdNumber"], first["callerIdName"]), ("1001", "1090"),
                         "named after the number called, not after the caller's own extension")
        self.assertNotEqual(second["callerDestination"], "1090")

    def test_the_tests_service_records_only_the_extensions_a_test_names(self):
        service = self.start(record_calls=False)
        token = self.sign_in(service)["token"]
        before = self.history(service, token, 1)
        service.call_event("start", "c5@test", **{"from": "1001", "name": "", "to": "1002"})
        service.call_event("failed", "c5@test", code=486)
        self.assertEqual(self.history(service, token, 1), before)

        self.assertEqual(service.ask("POST", "/_test/calls/record", {"extensions": ["1002"]})[0], 200)
        service.call_event("start", "c6@test", **{"from": "1001", "name": "", "to": "1002"})
        service.call_event("failed", "c6@test", code=486)
        first, second = self.history(service, token, 2)
        self.assertEqual((first["direction"], first["extension"]["extension"]), ("inbound", "1002"))
        self.assertEqual(second, before[0])

    def test_a_report_with_another_key_is_refused_and_changes_nothing(self):
        service = self.start()
        token = self.sign_in(service)["token"]
        before = self.history(service, token, 1)
        reply = service.call_event("start", "c4@test", key="guess", **{"from": "1001", "name": "", "to": "1004"})
        self.assertTrue(reply.startswith("SIP/2.0 403 "), reply)
        service.call_event("failed", "c4@test", code=486)
        self.assertEqual(self.history(service, token, 1), before)


class CallReports(ServiceCase):
    def report(self, service, token, first, last):
        totals = service.ask("GET", "/main/api/calls/reports/totals?fromDate=%s%%2000:00:00&toDate=%s%%2023:59:59"
                             % (first.isoformat(), last.isoformat()), token=token)
        extensions = service.ask("GET", "/main/api/calls/reports/extensions?fromDate=%s&toDate=%s&page=1&limit=500"
                                 % (first.isoformat(), last.isoformat()), token=token)
        self.assertEqual((totals[0], extensions[0]), (200, 200))
        return totals[1], {row["extension"]: row for row in extensions[1]}

    def test_a_period_adds_up_the_days_it_holds(self):
        service = self.start()
        token = self.sign_in(service)["token"]
        today = datetime.date.today()
        # Today alone: the stored day as it is.
        totals, rows = self.report(service, token, today, today)
        self.assertEqual(totals["callsReceived"], "1")
        self.assertEqual(set(rows), {"1001"})
        # The last seven days: today, yesterday and five days ago.
        totals, rows = self.report(service, token, today - datetime.timedelta(days=7), today)
        self.assertEqual(totals["callsReceived"], "7")
        self.assertEqual(totals["callsAnswered"], "6")
        self.assertEqual(totals["longestTalk"], "300")
        # Talk weighted by the answered calls: (60 + 300 + 4 * 45) / 6.
        self.assertEqual(totals["averageTalk"], "90")
        self.assertEqual((rows["1001"]["inbound"], rows["1001"]["outbound"], rows["1001"]["total"]), ("7", "2", "9"))
        self.assertEqual(rows["1002"]["total"], "3")
        # A period without days: zeros and no extension.
        totals, rows = self.report(service, token, datetime.date(2001, 1, 1), datetime.date(2001, 1, 31))
        self.assertEqual(totals["callsReceived"], "0")
        self.assertEqual(rows, {})

    def test_a_date_that_is_no_date_is_refused(self):
        service = self.start()
        token = self.sign_in(service)["token"]
        status, _ = service.ask("GET", "/main/api/calls/reports/totals?fromDate=yesterday&toDate=2024-03-05%2000:00:00",
                                token=token)
        self.assertEqual(status, 400)
class DemoConversation(ServiceCase):
    MAIN_LINE = "d1000000-0000-4000-8000-000000000001"

    def send(self, service, token, text):
        now = time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime())
        body = {"domainUuid": DOMAIN, "messageUuid": "local-1", "conversationUuid": "cv-sms-0001", "type": "sms",
                "provider": "bandwidth", "messageText": text, "messageDate": now, "createdAt": now,
                "scheduled": False, "medias": [], "localNumberUuid": self.MAIN_LINE}
        status, _ = service.ask("POST", "/conversations/api/conversation-message", body, token=token)
        self.assertEqual(status, 201)

    def texts(self, service, token):
        status, answer = service.ask("GET", "/conversations/api/conversation-message/%s/cv-sms-0001" % DOMAIN,
                                     token=token)
        self.assertEqual(status, 200)
        return [m["messageText"] for m in answer]

    def test_the_demo_conversation_answers_a_second_later(self):
        service = self.start()
        token = self.sign_in(service)["token"]
        self.send(service, token, "Hello there")
        self.assertEqual(self.texts(service, token)[0], "Hello there", "no answer at once")
        for _ in range(100):
            if self.texts(service, token)[0] != "Hello there":
                break
            time.sleep(0.05)
        self.assertTrue(self.texts(service, token)[0].startswith("Thanks, got it!"))

    def test_an_isolated_session_gets_the_answer_only_when_it_asks(self):
        service = self.start()
        for asks in (False, True):
            token = self.sign_in(service)["token"]
            status, _ = service.ask("POST", "/_test/conversations/isolate", {"token": token, "demoReply": asks})
            self.assertEqual(status, 200)
            self.send(service, token, "Hi")
            time.sleep(1.6)
            self.assertEqual(self.texts(service, token)[0] != "Hi", asks)


class ConversationList(ServiceCase):
    ALICE = "cv-sms-0001"

    def conversations(self, service, token, query=""):
        status, answer = service.ask("GET", "/conversations/api/conversation/%s?itemsPerPage=100%s" % (DOMAIN, query),
                                     token=token)
        self.assertEqual(status, 200)
        return answer

    def unread_of(self, service, token, conversation):
        return next(c for c in self.conversations(service, token) if c["id"] == conversation)["totalUnread"]

    def messages(self, service, token, query=""):
        status, answer = service.ask("GET", "/conversations/api/conversation-message/%s/%s%s"
                                     % (DOMAIN, self.ALICE, query), token=token)
        self.assertEqual(status, 200)
        return answer

    def arrive(self, service, token, text):
        status, _ = service.ask("POST", "/_test/conversations/inbound",
                                {"token": token, "conversation": self.ALICE, "text": text})
        self.assertEqual(status, 200)

    def test_fetching_the_newest_messages_marks_the_conversation_read(self):
        service = self.start()
        token = self.sign_in(service)["token"]
        self.assertEqual(self.unread_of(service, token, self.ALICE), 2)
        status, total = service.ask("GET", "/conversations/api/conversation/%s/total-unread" % DOMAIN, token=token)
        self.assertEqual(status, 200)

        # An older page is no sign of reading the conversation.
        newest = self.messages(service, token, "?itemsPerPage=1&lastMessageDate=2030-01-01T00:00:00Z")
        self.assertEqual(len(newest), 1)
        self.messages(service, token, "?itemsPerPage=1&lastMessageUuid=" + newest[0]["id"])
        self.assertEqual(self.unread_of(service, token, self.ALICE), 2)

        self.messages(service, token)
        self.assertEqual(self.unread_of(service, token, self.ALICE), 0)
        status, after = service.ask("GET", "/conversations/api/conversation/%s/total-unread" % DOMAIN, token=token)
        self.assertEqual(after["total"], total["total"] - 1)

        # Replies while it is open count until the next fetch of the newest.
        self.arrive(service, token, "First reply")
        self.arrive(service, token, "Second reply")
        self.assertEqual(self.unread_of(service, token, self.ALICE), 2)
        self.assertEqual(self.messages(service, token)[0]["messageText"], "Second reply")
        self.assertEqual(self.unread_of(service, token, self.ALICE), 0)

        # A new sign-in sees it read.
        again = self.sign_in(service)["token"]
        self.assertEqual(self.unread_of(service, again, self.ALICE), 0)

    def test_pinned_conversations_come_first_each_group_newest_first(self):
        service = self.start()
        token = self.sign_in(service)["token"]
        status, _ = service.ask("PATCH", "/conversations/api/conversation/toggle-pinning/%s/%s" % (DOMAIN, self.ALICE),
                                {}, token=token)
        self.assertEqual(status, 204)

        listed = self.conversations(service, token)
        pinned = [c for c in listed if c["pinedAt"]]
        self.assertEqual(len(pinned), 3, "Alice and the two pinned in the fixture")
        self.assertEqual(listed[:len(pinned)], pinned, "the pinned ones head the list")
        self.assertEqual(listed[0]["id"], self.ALICE, "the newest of the pinned")

        def dates(group):
            return [datetime.datetime.fromisoformat(c["lastMessageDate"].replace("Z", "+00:00"))
                    for c in group if c["lastMessageDate"]]

        for group in (pinned, listed[len(pinned):]):
            self.assertEqual(dates(group), sorted(dates(group), reverse=True))

        # Pages follow the same order, each conversation once.
        paged, cursor = [], ""
        while True:
            page = service.ask("GET", "/conversations/api/conversation/%s?itemsPerPage=7%s" % (DOMAIN, cursor),
                               token=token)[1]
            if not page:
                break
            paged += page
            cursor = "&lastConversationUuid=" + page[-1]["id"]
        self.assertEqual([c["id"] for c in paged], [c["id"] for c in listed])

        # Unpinned again: back among the others by date.
        service.ask("PATCH", "/conversations/api/conversation/toggle-pinning/%s/%s" % (DOMAIN, self.ALICE), {},
                    token=token)
        ids = [c["id"] for c in self.conversations(service, token)]
        self.assertEqual(ids.index(self.ALICE), 2)


class ReportFigures(CallReports):
    def periods(self):
        """The periods of the call summary, as the client asks for them."""
        today = datetime.date.today()
        return {"today": (today, today),
                "yesterday": (today - datetime.timedelta(days=1),) * 2,
                "last 7 days": (today - datetime.timedelta(days=7), today),
                "this month": (today.replace(day=1), today),
                "last 30 days": (today - datetime.timedelta(days=30), today),
                "this year": (today.replace(month=1, day=1), today),
                "a stored date": (datetime.date(2024, 3, 1), datetime.date(2024, 3, 31))}

    def test_every_period_shows_figures_that_agree(self):
        service = self.start()
        token = self.sign_in(service)["token"]
        figures = {}
        for name, (first, last) in self.periods().items():
            with self.subTest(period=name):
                totals, rows = self.report(service, token, first, last)
                t = {k: float(v) for k, v in totals.items()}
                figures[name] = (first, last, t)
                self.assertLessEqual(t["averageTalk"], t["longestTalk"])
                self.assertLessEqual(t["averageWait"], t["longestWait"])
                self.assertLessEqual(t["callsAnswered"] + t["callsMissed"], t["callsReceived"])
                # The summary shows a time under an hour as minutes and
                # seconds and a longer one as hours and minutes: a mix reads
                # as figures that contradict each other.
                for key in ("averageTalk", "longestTalk", "averageWait", "longestWait"):
                    self.assertLess(t[key], 3600, key)
                for extension, row in rows.items():
                    self.assertTrue(row.get("effectiveCallerIdName"), "extension %s has its name" % extension)
        for outer, (first, last, big) in figures.items():
            for inner, (start, end, small) in figures.items():
                if first <= start and end <= last:
                    with self.subTest(outer=outer, inner=inner):
                        self.assertGreaterEqual(big["longestTalk"], small["longestTalk"])
                        self.assertGreaterEqual(big["longestWait"], small["longestWait"])
                        self.assertGreaterEqual(big["callsReceived"], small["callsReceived"])


class SampleData(ServiceCase):
    def test_invoice_numbers_are_bare(self):
        # The client writes the "INV" before the number itself.
        service = self.start()
        token = self.sign_in(service)["token"]
        status, billing = service.ask("POST", "/_test/billing/state", {"token": token})
        self.assertEqual(status, 200)
        numbers = [i["number"] for i in billing["invoices"]] + [p["invoice"]["number"] for p in billing["payments"]]
        self.assertTrue(numbers)
        for number in numbers:
            self.assertRegex(number, r"^[0-9]+$")

    def test_the_printed_accounts_say_what_each_may_use(self):
        sys.path.insert(0, HERE)
        self.addCleanup(sys.path.remove, HERE)
        import accounts
        paths = [os.path.join(HERE, "fixture.json")] + sorted(
            os.path.join(HERE, f) for f in os.listdir(HERE) if f.startswith("fixture_") and f.endswith(".json"))
        out = subprocess.run([sys.executable, os.path.join(HERE, "accounts.py")] + paths, check=True,
                             capture_output=True, text=True).stdout.splitlines()
        said = {out[i].split()[0]: out[i + 1].strip() for i in range(0, len(out), 2)}
        self.assertEqual(said["secure@quorvix.test"], "administrator: billing and every other page")
        self.assertEqual(said["demo@quorvix.test"],
                         "user: calls, texting, fax, voicemail, call blocks; in Acme West, user: calls")
        self.assertEqual(said["multi@quorvix.test"], "user: calls, texting; in Acme West, user: fax, billing")
        self.assertEqual(said["texter@quorvix.test"], "user: texting")
        self.assertEqual(accounts.roles_in_words(["ROLE_USER"]), "user: contacts and settings only")
        self.assertEqual(accounts.roles_in_words(["ROLE_SUPER_ADMIN"]), "administrator: billing and every other page")


class InvoicePayments(ServiceCase):
    """Paying an invoice twice: by a repeated key, and by a new key for an
    invoice already paid."""

    ADMIN = {"username": "secure@quorvix.test", "password": "Secure-Passw0rd"}

    def call(self, service, path, body, token=None, cookie=None):
        """(status, answer or error detail, Set-Cookie) of a POST."""
        request = urllib.request.Request(service.url + path, data=json.dumps(body).encode(), method="POST")
        request.add_header("Content-Type", "application/json")
        if token:
            request.add_header("Authorization", "Bearer " + token)
        if cookie:
            request.add_header("Cookie", cookie)
        try:
            with urllib.request.urlopen(request, context=service.tls, timeout=20) as reply:
                raw = reply.read()
                return reply.status, json.loads(raw) if raw else None, reply.headers.get("Set-Cookie") or ""
        except urllib.error.HTTPError as e:
            return e.code, json.loads(e.read() or b"{}").get("detail"), ""

    def sign_in_admin(self, service):
        status, first, cookie = self.call(service, "/auth/api/login_check", self.ADMIN)
        self.assertEqual(status, 200)
        status, answer, _ = self.call(service, "/auth/api/2fa_check", {"authCode": "424242"}, token=first["token"],
                                      cookie=cookie.split(";")[0])
        self.assertEqual(status, 200)
        return answer["token"]

    def pay(self, service, token, invoice, key):
        body = {"invoiceId": invoice, "token": "tok_visa_4242", "persist": False, "useAlways": False, "type": 3}
        if key is not None:
            body["idempotencyKey"] = key
        status, answer, _ = self.call(service, "/main/api/billing/pay/invoice", body, token=token)
        return status, None if status == 201 else answer

    def payments(self, service, token):
        status, answer = service.ask("GET", "/main/api/billing/transactions/domain/%s?limit=100" % DOMAIN, token=token)
        self.assertEqual(status, 200)
        return [p["invoice"]["id"] for p in answer["items"]]

    def test_a_second_payment_is_refused_and_charges_nothing(self):
        service = self.start()
        token = self.sign_in_admin(service)
        before = self.payments(service, token)
        self.assertEqual(self.pay(service, token, "inv-0001", "key-1"), (201, None))
        cases = [
            ("the same key again", "inv-0001", "key-1", "This payment was already sent"),
            ("the same key for another invoice", "inv-0002", "key-1", "This payment was already sent"),
            ("a new key for the paid invoice", "inv-0001", "key-2", "The invoice is not open"),
            ("no key", "inv-0002", None, "idempotencyKey: This value should not be blank."),
        ]
        for what, invoice, key, reason in cases:
            with self.subTest(what):
                self.assertEqual(self.pay(service, token, invoice, key), (400, reason))
        self.assertEqual(self.payments(service, token), ["inv-0001"] + before)

    def billing(self, service, token):
        status, answer = service.ask("POST", "/_test/billing/state", {"token": token})
        self.assertEqual(status, 200)
        return answer

    def test_a_held_payment_waits_for_its_release_and_a_cut_one_is_taken_unanswered(self):
        service = self.start()
        token = self.sign_in_admin(service)
        before = self.payments(service, token)

        self.assertEqual(service.ask("POST", "/_test/billing/payments", {"token": token, "hold": True})[0], 200)
        outcome = []
        waiting = threading.Thread(target=lambda: outcome.append(self.pay(service, token, "inv-0001", "key-h")))
        waiting.start()
        deadline = time.time() + 20
        while self.billing(service, token).get("payments_held") != 1 and time.time() < deadline:
            time.sleep(0.05)
        self.assertEqual(self.billing(service, token).get("payments_held"), 1)
        self.assertEqual(self.payments(service, token), before)
        self.assertEqual(service.ask("POST", "/_test/billing/release", {"token": token})[0], 200)
        waiting.join(20)
        self.assertEqual(outcome, [(201, None)])
        self.assertEqual(self.payments(service, token), ["inv-0001"] + before)

        self.assertEqual(service.ask("POST", "/_test/billing/payments", {"token": token, "cut": True})[0], 200)
        for attempt in range(2):
            with self.subTest(attempt=attempt):
                with self.assertRaises((http.client.RemoteDisconnected, urllib.error.URLError, ConnectionError)):
                    self.pay(service, token, "inv-0002", "key-c")
        # Taken once: the repeat of the same key was refused, unanswered too.
        self.assertEqual(self.payments(service, token), ["inv-0002", "inv-0001"] + before)
        self.assertEqual(self.billing(service, token)["payment_requests"], 3)

        self.assertEqual(service.ask("POST", "/_test/billing/payments", {"token": token})[0], 200)
        self.assertEqual(self.pay(service, token, "inv-0003", "key-n"), (201, None))


class FaxDocuments(ServiceCase):
    """A new fax carries the documents the client attaches: each kind is
    taken and listed first in Sent; anything else is refused and not
    listed."""

    @staticmethod
    def office_zip(*parts):
        out = io.BytesIO()
        with zipfile.ZipFile(out, "w") as archive:
            archive.writestr("[Content_Types].xml", "<Types/>")
            for part in parts:
                archive.writestr(part, "<x/>")
        return out.getvalue()

    def send(self, service, token, filename, content_type, data):
        boundary = "fax-boundary-7f3a"
        body = b""
        for name, value in (("faxDestination", "13055558812"), ("faxCallerIdNumber", "+13055550190"),
                            ("recipientName", filename)):
            body += ("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n\r\n%s\r\n"
                     % (boundary, name, value)).encode()
        body += ("--%s\r\nContent-Disposition: form-data; name=\"files[]\"; filename=\"%s\"\r\n"
                 "Content-Type: %s\r\n\r\n" % (boundary, filename, content_type)).encode()
        body += data + ("\r\n--%s--\r\n" % boundary).encode()
        request = urllib.request.Request(service.url + "/main/api/faxes", data=body, method="POST")
        request.add_header("Content-Type", "multipart/form-data; boundary=" + boundary)
        request.add_header("Authorization", "Bearer " + token)
        try:
            with urllib.request.urlopen(request, context=service.tls, timeout=20) as reply:
                return reply.status
        except urllib.error.HTTPError as e:
            return e.code

    def sent_names(self, service, token):
        status, answer = service.ask("GET", "/main/api/faxes/domain/%s/mode/tx?limit=100" % DOMAIN, token=token)
        self.assertEqual(status, 200)
        return [fax.get("recipientName") for fax in answer["items"]]

    def test_each_fax_document_is_taken_and_listed_in_sent(self):
        service = self.start()
        token = self.sign_in(service)["token"]
        compound = b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(504)
        office = "application/vnd.openxmlformats-officedocument."
        cases = [
            ("contract.pdf", "application/pdf", b"%PDF-1.4\n%%EOF\n", 201),
            ("scan.tif", "image/tiff", b"II*\x00" + bytes(60), 201),
            ("scan-mm.tiff", "image/tiff", b"MM\x00*" + bytes(60), 201),
            ("photo.jpg", "image/jpeg", b"\xff\xd8\xff\xe0" + bytes(60), 201),
            ("photo.png", "image/png", b"\x89PNG\r\n\x1a\n" + bytes(60), 201),
            ("letter.doc", "application/msword", compound, 201),
            ("sums.xls", "application/vnd.ms-excel", compound, 201),
            ("letter.docx", office + "wordprocessingml.document", self.office_zip("word/document.xml"), 201),
            ("sums.xlsx", office + "spreadsheetml.sheet", self.office_zip("xl/workbook.xml"), 201),
            ("song.mp3", "audio/mpeg", b"ID3\x04" + bytes(60), 400),
            ("notes.docx", office + "wordprocessingml.document", self.office_zip("notes.txt"), 400),
            ("broken.docx", office + "wordprocessingml.document", b"PK\x03\x04" + bytes(60), 400),
            ("notes.txt", "text/plain", b"hello", 400),
        ]
        for filename, content_type, data, status in cases:
            with self.subTest(filename):
                self.assertEqual(self.send(service, token, filename, content_type, data), status)
                listed = self.sent_names(service, token)
                if status == 201:
                    self.assertEqual(listed[0], filename)
                else:
                    self.assertNotIn(filename, listed)

if __name__ == "__main__":
    unittest.main()
