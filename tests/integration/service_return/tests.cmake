# The demo account signs in on a service of each test's own; its SIP
# account still names the shared Kamailio.
set(QUORVIX_TEST_LOCK "demo_account")
