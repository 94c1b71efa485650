# Parking through a private Kamailio: the call manager and its SIP wrapper
# for real (SDP-only test media), sipp as the far end and as the park slot.
target_sources(${QUORVIX_TEST_TARGET} PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/integration/sip/private_kamailio.cpp
  ${CMAKE_SOURCE_DIR}/tests/integration/sip/sipp_process.cpp)
target_include_directories(${QUORVIX_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/integration/sip)
target_compile_definitions(${QUORVIX_TEST_TARGET} PRIVATE
  QUORVIX_SIPP_SCENARIOS="${CMAKE_SOURCE_DIR}/tests/peers/sipp")
target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE QuorvixSip QuorvixSipTestMedia)
