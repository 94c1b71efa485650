# The demo account on the shared local service and Kamailio: its contacts
# (added by one program, counted by another) and its SIP registration
# (a second client of the same extension takes its calls away).
set(QUORVIX_TEST_LOCK "demo_account")
