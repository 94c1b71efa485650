# The SIP wrapper against the Kamailio and coturn test peers: our user agent
# and the media engine for real, sipp on Kamailio's UDP side as a far end.
target_sources(${QUORVIX_TEST_TARGET} PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/integration/media/media_test_env.cpp
  ${CMAKE_SOURCE_DIR}/tests/integration/sip/sipp_process.cpp)
target_include_directories(${QUORVIX_TEST_TARGET} PRIVATE
  ${CMAKE_SOURCE_DIR}/tests/integration/media ${CMAKE_SOURCE_DIR}/tests/integration/sip)
target_compile_definitions(${QUORVIX_TEST_TARGET} PRIVATE
  QUORVIX_SIPP_SCENARIOS="${CMAKE_SOURCE_DIR}/tests/peers/sipp")
target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE QuorvixMedia QuorvixSip QuorvixSipTestMedia)
