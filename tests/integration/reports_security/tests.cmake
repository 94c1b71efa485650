# Signs in to the demo account and the second-factor account of the shared
# local service, as the other programs of the demo account do.
set(QUORVIX_TEST_LOCK "demo_account")
