# These tests need a real X server (Xvfb from tests/peers/with-peers).
set(QUORVIX_TEST_LABELS integration)
set(QUORVIX_TEST_ENV "QT_QPA_PLATFORM=xcb")
# Keyboard focus belongs to the whole display: the programs on the X display
# never run side by side (one activating its window took the focus another
# one's test was checking).
set(QUORVIX_TEST_LOCK x_display)
# The host program's own wiring, run as the program runs it.
target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE QuorvixHost)
