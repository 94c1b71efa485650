# The recordings the local test service streams, to compare downloads with.
target_compile_definitions(${QUORVIX_TEST_TARGET} PRIVATE
  QUORVIX_SERVICE_AUDIO="${CMAKE_SOURCE_DIR}/tests/service/audio")
# The machine running the tests has no sound server, which Qt Multimedia's
# GStreamer backend needs even to open a file; its FFmpeg backend opens one
# without.
set(QUORVIX_TEST_ENV "QT_MEDIA_BACKEND=ffmpeg")
