# The settings page as a user meets it: against the local test service (the
# account with two domains) and Kamailio (do-not-disturb in the REGISTER and
# an incoming test call refused by sipp).
target_sources(${QUORVIX_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/integration/sip/sipp_process.cpp)
target_include_directories(${QUORVIX_TEST_TARGET} PRIVATE ${CMAKE_SOURCE_DIR}/tests/integration/sip)
target_compile_definitions(${QUORVIX_TEST_TARGET} PRIVATE QUORVIX_SIPP_SCENARIOS="${CMAKE_SOURCE_DIR}/tests/peers/sipp")
set(QUORVIX_TEST_LOCK "multi_account")
