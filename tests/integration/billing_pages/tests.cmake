# The downloads are compared with the documents the local test service serves.
target_compile_definitions(${QUORVIX_TEST_TARGET} PRIVATE
  QUORVIX_SERVICE_DOCUMENTS="${CMAKE_SOURCE_DIR}/tests/service/documents")
