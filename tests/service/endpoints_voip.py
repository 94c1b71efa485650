"""SIP accounts of the fixture's users on the local Kamailio.

When the service runs beside the local telephony peers (tests/peers/with-peers
for the tests, run-dev --telephony for scripts/run), their Kamailio takes any
extension of its SIP domain with one shared password. The environment names
both (QUORVIX_SIP_DOMAIN, QUORVIX_SIP_PASSWORD, exported by
tests/peers/kamailio.peer.sh); every extension of the fixture is then an
account on that Kamailio: "user" is the PBX domain the client registers on and
"password" the Kamailio password. Without that environment the fixture's
accounts stand as written. The accounts are adjusted after every load of the
fixture, including the users other modules seed (this module's name sorts
after theirs, so its hook runs last), and after a stored state is read back
(the Kamailio of this run has a password of its own).
"""

import os

service = globals().get("service")


def sip_environment():
    domain = os.environ.get("QUORVIX_SIP_DOMAIN") or ""
    password = os.environ.get("QUORVIX_SIP_PASSWORD") or ""
    return (domain, password) if domain and password else None


def accounts_on_local_kamailio(state):
    env = sip_environment()
    if env is None:
        return
    domain, password = env
    for user in state.users.values():
        for membership in (user.get("domains") or {}).values():
            extension = membership.get("extension") if isinstance(membership, dict) else None
            if isinstance(extension, dict):
                extension["user"] = domain
                extension["password"] = password


service.RESET_HOOKS.append(accounts_on_local_kamailio)
service.RESTORE_HOOKS.append(accounts_on_local_kamailio)
if service.STATE is not None:
    accounts_on_local_kamailio(service.STATE)
