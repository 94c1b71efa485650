# Kamailio: registrar and proxy with digest authentication, SIP over
# secure WebSocket (certificate from the tests' CA) for the client and UDP
# for sipp, on free ports. Exports QUORVIX_KAMAILIO_WSS_URL, _WSS_PORT,
# _UDP_PORT, _LOG, QUORVIX_SIP_DOMAIN, QUORVIX_SIP_PASSWORD,
# QUORVIX_CALL_REPORT_PORT (where it reports the calls it carries: the
# service listens there, see tests/service/endpoints_calls.py) and
# QUORVIX_KAMAILIO_RUNNER (run-kamailio, for tests that need a private
# instance they can stop and start).

start_kamailio() {
  local dir="$QUORVIX_TEST_RUN_DIR/kamailio"
  mkdir -p "$dir"
  issue_cert kamailio 127.0.0.1 localhost
  cp "$QUORVIX_TEST_RUN_DIR/certs/kamailio.crt" "$dir/server.crt"
  cp "$QUORVIX_TEST_RUN_DIR/certs/kamailio.key" "$dir/server.key"
  export QUORVIX_KAMAILIO_RUNNER="$QUORVIX_SOURCE_DIR/tests/peers/kamailio/run-kamailio"
  if ! "$QUORVIX_KAMAILIO_RUNNER" start "$dir"; then
    cp "$dir/kamailio.log" "$QUORVIX_TEST_RUN_DIR/logs/kamailio.log" 2>/dev/null || true
    return 1
  fi
  ln -sf "$dir/kamailio.log" "$QUORVIX_TEST_RUN_DIR/logs/kamailio.log"
  # shellcheck source=/dev/null
  source "$dir/env"
}

stop_kamailio() {
  "$QUORVIX_SOURCE_DIR/tests/peers/kamailio/run-kamailio" stop "$QUORVIX_TEST_RUN_DIR/kamailio"
}
