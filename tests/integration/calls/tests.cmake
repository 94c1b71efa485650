# The recordings the local test service streams, to compare downloads with.
target_compile_definitions(${QUORVIX_TEST_TARGET} PRIVATE
  QUORVIX_SERVICE_AUDIO="${CMAKE_SOURCE_DIR}/tests/service/audio")
# The machine running the tests has no sound server, which Qt Multimedia's
# GStreamer backend needs even to open a file; its FFmpeg backend opens one
# without.
set(QUORVIX_TEST_ENV "QT_MEDIA_BACKEND=ffmpeg")
# The recording test counts the service's requests for the demo account's
# recorded call, which other tests of this program and the calls page's
# tests fetch too: never side by side with them.
set(QUORVIX_TEST_LOCK "demo_account")
