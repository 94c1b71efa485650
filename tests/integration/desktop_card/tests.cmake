# The compact card changes a real window: these tests need an X display
# (Xvfb from tests/peers/with-peers).
set(QUORVIX_TEST_ENV "QT_QPA_PLATFORM=xcb")
