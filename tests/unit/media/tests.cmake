target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE QuorvixMedia)
# The device tests put a device provider of their own into GStreamer.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUORVIX_UNIT_MEDIA_GST REQUIRED IMPORTED_TARGET gstreamer-1.0)
target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE PkgConfig::QUORVIX_UNIT_MEDIA_GST)
