# The recordings the local test service streams, to compare downloads with.
target_compile_definitions(${QUORVIX_TEST_TARGET} PRIVATE
  QUORVIX_SERVICE_AUDIO="${CMAKE_SOURCE_DIR}/tests/service/audio")
