# The documents the local test service serves (a PDF to attach and compare).
target_compile_definitions(${QUORVIX_TEST_TARGET} PRIVATE
  QUORVIX_SERVICE_DOCUMENTS="${CMAKE_SOURCE_DIR}/tests/service/documents")
