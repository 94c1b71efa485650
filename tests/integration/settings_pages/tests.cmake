# The demo account on the shared local service and Kamailio: its SIP
# registration (a second client of the same extension takes its calls away)
# and its numbers' forwarding.
set(QUORVIX_TEST_LOCK "demo_account")
