target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE QuorvixMedia)
if(TARGET QuorvixSip)
  target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE QuorvixSip)
endif()
# The missing-device test makes the devices' elements itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUORVIX_INTEGRATION_MEDIA_GST REQUIRED IMPORTED_TARGET gstreamer-1.0)
target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE PkgConfig::QUORVIX_INTEGRATION_MEDIA_GST)
