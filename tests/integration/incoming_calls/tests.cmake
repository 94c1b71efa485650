# Incoming calls through the call manager and the desktop call services, with
# sipp calling the registered account through the Kamailio test peer.
target_sources(${QUORVIX_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/integration/sip/sipp_process.cpp)
target_include_directories(${QUORVIX_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/integration/sip)
target_compile_definitions(${QUORVIX_TEST_TARGET} PRIVATE QUORVIX_SIPP_SCENARIOS="${CMAKE_SOURCE_DIR}/tests/peers/sipp")
target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE QuorvixSipTestMedia)
