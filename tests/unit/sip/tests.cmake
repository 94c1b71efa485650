target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE QuorvixSipTestMedia)
