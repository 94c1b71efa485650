# The demo account on the shared local service: its domain's real-time topic
# (an event published here reaches every subscriber of the demo domain, such
# as the home shell test) and its SIP extension.
set(QUORVIX_TEST_LOCK "demo_account")
