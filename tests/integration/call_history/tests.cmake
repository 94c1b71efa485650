# The machine running the tests has no sound server, which Qt Multimedia's
# GStreamer backend needs even to open a file; its FFmpeg backend opens one
# without.
set(QUORVIX_TEST_ENV "QT_MEDIA_BACKEND=ffmpeg")
# The demo account on the shared local service and Kamailio: its contacts
# (added by one program, counted by another) and its SIP registration
# (a second client of the same extension takes its calls away).
set(QUORVIX_TEST_LOCK "demo_account")
