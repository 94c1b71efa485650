# The SIP integration tests drive the sip-probe tool and sipp against the
# Kamailio test peer.
add_dependencies(${QUORVIX_TEST_TARGET} sip-probe)
target_compile_definitions(${QUORVIX_TEST_TARGET} PRIVATE
  QUORVIX_SIP_PROBE="$<TARGET_FILE:sip-probe>"
  QUORVIX_SIPP_SCENARIOS="${CMAKE_SOURCE_DIR}/tests/peers/sipp")
# The probe's media-engine test reads the coturn peer like the media tests do.
target_sources(${QUORVIX_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/integration/media/media_test_env.cpp)
target_include_directories(${QUORVIX_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/integration/media)
