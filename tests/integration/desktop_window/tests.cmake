# These tests need a real X server (Xvfb from tests/peers/with-peers).
set(QUORVIX_TEST_LABELS integration)
set(QUORVIX_TEST_ENV "QT_QPA_PLATFORM=xcb")
