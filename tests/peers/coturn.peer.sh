# TURN relay (coturn) on loopback: UDP and TCP on one port, TLS on another,
# a long-term credential user in a user database of its own, relay ports in a
# private range and loopback peers allowed (every test address is loopback).
# Exports:
#   QUORVIX_TURN_HOST        127.0.0.1
#   QUORVIX_TURN_PORT        UDP and TCP listener
#   QUORVIX_TURN_TLS_PORT    TLS listener (certificate from the test CA, SAN 127.0.0.1 and localhost)
#   QUORVIX_TURN_USER, QUORVIX_TURN_PASSWORD, QUORVIX_TURN_REALM

start_coturn() {
  local dir="$QUORVIX_TEST_RUN_DIR/coturn"
  mkdir -p "$dir"
  issue_cert coturn 127.0.0.1 localhost
  export QUORVIX_TURN_HOST=127.0.0.1
  export QUORVIX_TURN_PORT QUORVIX_TURN_TLS_PORT
  QUORVIX_TURN_PORT=$("$QUORVIX_SOURCE_DIR/tests/peers/free-port")
  QUORVIX_TURN_TLS_PORT=$("$QUORVIX_SOURCE_DIR/tests/peers/free-port")
  export QUORVIX_TURN_USER=quorvix
  export QUORVIX_TURN_PASSWORD
  QUORVIX_TURN_PASSWORD=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  export QUORVIX_TURN_REALM=quorvix.test
  local base=$(( 20000 + (RANDOM % 400) * 100 ))
  turnserver -n --no-cli --log-file stdout --simple-log \
    --listening-ip 127.0.0.1 --relay-ip 127.0.0.1 \
    --listening-port "$QUORVIX_TURN_PORT" --tls-listening-port "$QUORVIX_TURN_TLS_PORT" \
    --min-port "$base" --max-port $((base + 99)) \
    --lt-cred-mech --realm "$QUORVIX_TURN_REALM" --user "$QUORVIX_TURN_USER:$QUORVIX_TURN_PASSWORD" \
    --userdb "$dir/turndb.sqlite" --pidfile "$dir/turnserver.pid" \
    --cert "$QUORVIX_TEST_RUN_DIR/certs/coturn.crt" --pkey "$QUORVIX_TEST_RUN_DIR/certs/coturn.key" \
    --allow-loopback-peers --no-multicast-peers --no-dtls \
    >"$QUORVIX_TEST_RUN_DIR/logs/coturn.log" 2>&1 &
  COTURN_PID=$!
  wait_port "$QUORVIX_TURN_PORT" && wait_port "$QUORVIX_TURN_TLS_PORT"
}

stop_coturn() {
  [ -n "${COTURN_PID:-}" ] && kill "$COTURN_PID" 2>/dev/null
  return 0
}
