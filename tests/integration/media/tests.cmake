target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE QuorvixMedia)
if(TARGET QuorvixSip)
  target_link_libraries(${QUORVIX_TEST_TARGET} PRIVATE QuorvixSip)
endif()
