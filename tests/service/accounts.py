#!/usr/bin/env python3
"""accounts.py FIXTURE...
Prints every account the service seeds (fixture.json and the modules'
fixture_*.json, as run-dev passes them): its e-mail and password, the second
factor code and the extension when it has them, and under it, in a word,
what its roles let it use in each of its companies, e.g.
"administrator: billing and every other page" or "user: calls, texting".

Python 3 standard library only."""

import json
import sys

ADMIN_ROLES = ("ROLE_SUPER_ADMIN", "ROLE_ADMIN", "ROLE_DOMAIN_ADMIN")
# What a role opens, in the order the words are printed.
ROLE_WORDS = (
    (("ROLE_EXTENSION_CALL", "ROLE_DOMAIN_CALL"), "calls"),
    (("ROLE_DOMAIN_TEXTING",), "texting"),
    (("ROLE_DOMAIN_FAX",), "fax"),
    (("ROLE_DOMAIN_VOICEMAIL",), "voicemail"),
    (("ROLE_DOMAIN_CALLBLOCK",), "call blocks"),
    (("ROLE_DOMAIN_BILLING",), "billing"),
)


def roles_in_words(roles):
    """What ROLES let an account use, in a word: "administrator: billing and
    every other page", or "user: " and the pages its roles open."""
    roles = set(roles or [])
    if roles & set(ADMIN_ROLES):
        return "administrator: billing and every other page"
    words = [word for names, word in ROLE_WORDS if roles & set(names)]
    return "user: " + (", ".join(words) if words else "contacts and settings only")


def describe(users, domains):
    """The printed lines of USERS (the fixtures' "users"); DOMAINS maps a
    domain's id to its fixture entry (for the company's name)."""
    lines = []
    for u in users:
        extra = "  (second factor code %s)" % u["two_factor"]["code"] if u.get("two_factor") else ""
        current = u.get("current_domain")
        membership = u["domains"].get(current) or {}
        ext = (membership.get("extension") or {}).get("extension")
        if ext:
            extra += "  extension %s" % ext
        lines.append("  %-24s %s%s" % (u["email"], u["password"], extra))
        # The company signed in to first, then the others by name.
        said = [roles_in_words(membership.get("roles"))]
        for domain_id, other in u["domains"].items():
            if domain_id == current:
                continue
            domain = domains.get(domain_id) or {}
            name = domain.get("domainDescription") or domain.get("domainName") or domain_id
            said.append("in %s, %s" % (name, roles_in_words((other or {}).get("roles"))))
        lines.append("      " + "; ".join(said))
    return lines


def main(paths):
    users, domains = [], {}
    for path in paths:
        with open(path, encoding="utf-8") as f:
            fixture = json.load(f)
        users += fixture.get("users") or []
        for d in fixture.get("domains") or []:
            if isinstance(d, dict) and "domainUuid" in d:
                domains[d["domainUuid"]] = d
    print("\n".join(describe(users, domains)))


if __name__ == "__main__":
    main(sys.argv[1:])
