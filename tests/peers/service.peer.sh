# Local test service (tests/service): HTTPS on a free loopback port with a
# certificate of the test CA. Exports for the tests:
#   QUORVIX_TEST_SERVICE_URL     https://127.0.0.1:PORT (the /_test control endpoints live here)
#   QUORVIX_TEST_SERVICE_PORT    PORT
#   QUORVIX_TEST_SERVICE_CONFIG  client configuration file pointing at the service
#   QUORVIX_CONFIG               the same file: the client's run-time override
start_service() {
  local dir="$QUORVIX_TEST_RUN_DIR/service" src="$QUORVIX_SOURCE_DIR/tests/service"
  mkdir -p "$dir"
  issue_cert service 127.0.0.1 localhost || return 1
  rm -f "$dir/port"
  python3 "$src/service.py" --port 0 --port-file "$dir/port" \
    --cert "$QUORVIX_TEST_RUN_DIR/certs/service.crt" --key "$QUORVIX_TEST_RUN_DIR/certs/service.key" \
    --token-ttl 600 >"$QUORVIX_TEST_RUN_DIR/logs/service.log" 2>&1 &
  SERVICE_PID=$!
  local i
  for ((i=0; i<200; i++)); do
    [ -s "$dir/port" ] && break
    kill -0 "$SERVICE_PID" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -s "$dir/port" ] || return 1
  local port; port=$(cat "$dir/port")
  wait_port "$port" || return 1
  "$src/write-client-config" "https://127.0.0.1:$port" "$QUORVIX_TEST_CA_CERT" > "$dir/client.json" || return 1
  export QUORVIX_TEST_SERVICE_PORT="$port"
  export QUORVIX_TEST_SERVICE_URL="https://127.0.0.1:$port"
  export QUORVIX_TEST_SERVICE_CONFIG="$dir/client.json"
  export QUORVIX_CONFIG="$dir/client.json"
}
stop_service() {
  [ -n "${SERVICE_PID:-}" ] && kill "$SERVICE_PID" 2>/dev/null && wait "$SERVICE_PID" 2>/dev/null
  return 0
}
