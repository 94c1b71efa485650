# The machine running the tests has no sound server, which Qt Multimedia's
# GStreamer backend needs even to open a file; its FFmpeg backend opens one
# without.
set(QUORVIX_TEST_ENV "QT_MEDIA_BACKEND=ffmpeg")
