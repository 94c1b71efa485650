# The call manager against the local peers: a private Kamailio for the
# recovery test (SIP only, the test media session), the shared Kamailio,
# coturn and test service for the demo call (sip-probe as the far end).
target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE QuorvixSipTestMedia QuorvixMedia)
add_dependencies(${QUORVIX_TEST_TARGET} sip-probe)
target_compile_definitions(${QUORVIX_TEST_TARGET} PRIVATE QUORVIX_SIP_PROBE="$<TARGET_FILE:sip-probe>")
target_sources(${QUORVIX_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/integration/sip/probe_process.cpp)
target_include_directories(${QUORVIX_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/integration/sip)
# The demo account on the shared local service and Kamailio: its contacts
# (added by one program, counted by another) and its SIP registration
# (a second client of the same extension takes its calls away).
set(QUORVIX_TEST_LOCK "demo_account")
# The refused-microphone call makes the devices' elements itself.
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUORVIX_CALL_MANAGER_GST REQUIRED IMPORTED_TARGET gstreamer-1.0)
target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE PkgConfig::QUORVIX_CALL_MANAGER_GST)
