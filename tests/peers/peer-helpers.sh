# Helpers shared by the scripts that start local peers (tests/peers/with-peers
# for the tests, tests/service/run-dev for scripts/run). Source it with
# QUORVIX_TEST_RUN_DIR (certificates go to its certs/ folder) and
# QUORVIX_TEST_CA_CERT set; the CA's key is QUORVIX_TEST_CA_KEY, by default
# ca/ca.key beside the run folder's CA.

# issue_cert NAME SAN...: a server certificate of the CA for the given names
# and addresses, written to certs/NAME.crt and certs/NAME.key.
issue_cert() {
  local name=$1; shift
  local san="" s
  for s in "$@"; do
    if [[ $s =~ ^[0-9.]+$ ]]; then san+="IP:$s,"; else san+="DNS:$s,"; fi
  done
  san=${san%,}
  local dir="$QUORVIX_TEST_RUN_DIR/certs"
  local key=${QUORVIX_TEST_CA_KEY:-$QUORVIX_TEST_RUN_DIR/ca/ca.key}
  mkdir -p "$dir"
  openssl req -newkey rsa:2048 -nodes -subj "/CN=$1" -keyout "$dir/$name.key" -out "$dir/$name.csr" >/dev/null 2>&1
  printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$san" > "$dir/$name.ext"
  openssl x509 -req -in "$dir/$name.csr" -CA "$QUORVIX_TEST_CA_CERT" -CAkey "$key" \
    -CAcreateserial -days 2 -extfile "$dir/$name.ext" -out "$dir/$name.crt" >/dev/null 2>&1
}

# wait_port PORT [SECONDS]: waits until something listens on the loopback port.
wait_port() {
  local port=$1 secs=${2:-20} i
  for ((i=0; i<secs*10; i++)); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then return 0; fi
    sleep 0.1
  done
  echo "[peers] nothing listens on port $port" >&2
  return 1
}
export -f issue_cert wait_port
