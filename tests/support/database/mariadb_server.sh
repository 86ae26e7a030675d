#!/bin/bash
# The throw-away MariaDB server of the database tests.
#
#   mariadb_server.sh start DIR SCHEMA   makes DIR afresh, installs a server in DIR/data with the
#                                        test databases made from SCHEMA and the test accounts,
#                                        starts it on 127.0.0.1 and writes its port to DIR/port
#   mariadb_server.sh stop DIR           stops the server that "start" left in DIR, by its id
#
# The databases and accounts made here are the ones that tests/support/database/test_server.h
# names; change both together. The server listens on 127.0.0.1 only, on a free port, and on the
# socket file DIR/socket. Its log is DIR/mariadbd.err.
set -euo pipefail

readonly mariadbd=/usr/sbin/mariadbd
readonly system_sql=/usr/share/mysql
readonly start_timeout=60
readonly stop_timeout=60

fail() {
  echo "mariadb_server.sh: $*" >&2
  if [ -n "${dir:-}" ] && [ -f "$dir/mariadbd.err" ]; then
    echo "--- last lines of $dir/mariadbd.err:" >&2
    tail -n 20 "$dir/mariadbd.err" >&2
  fi
  exit 1
}

# Options of every run of the server: nothing from the machine's option files, small buffers,
# temporary files in a folder of its own (servers installed at the same time in one folder can
# remove each other's, and an installation then fails). mariadbd refuses to run as root unless
# told to.
server_options=()

# What the server runs at the start of every session of an account without SUPER: the sessions
# of sonvik_gbk read and answer in GBK, as SET NAMES gbk makes them, whatever character set the
# client asked for. In GBK a byte from 0x81 to 0xFE takes the next byte into its letter, so a
# backslash escaped for another character set can vanish into the letter before it.
readonly gbk_sessions="SET character_set_client = IF(@gbk, 'gbk', @@character_set_client),
  character_set_connection = IF(@gbk, 'gbk', @@character_set_connection),
  character_set_results = IF(@gbk, 'gbk', @@character_set_results)"
readonly init_connect="SET @gbk = SUBSTRING_INDEX(USER(), '@', 1) = 'sonvik_gbk'; $gbk_sessions"

set_server_options() {
  server_options=(--no-defaults "--datadir=$dir/data" "--tmpdir=$dir/tmp"
    --innodb-buffer-pool-size=64M --innodb-log-file-size=16M --innodb-flush-log-at-trx-commit=2)
  [ "$(id -u)" -ne 0 ] || server_options+=(--user=root)
}

# True while the process `pid` runs the server of $dir (a reused id names another process).
is_our_server() {
  local pid=$1 state
  [ -r "/proc/$pid/cmdline" ] || return 1
  tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "--datadir=$dir/data" || return 1
  # A zombie has ended; whoever adopted it reaps it.
  state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || echo Z)
  [ "$state" != Z ]
}

stop_server() {
  local pid
  [ -f "$dir/mariadbd.pid" ] || return 0
  pid=$(cat "$dir/mariadbd.pid")
  [[ "$pid" =~ ^[0-9]+$ ]] || return 0
  if is_our_server "$pid"; then
    kill -TERM "$pid"
    for _ in $(seq $((stop_timeout * 10))); do
      is_our_server "$pid" || break
      sleep 0.1
    done
    if is_our_server "$pid"; then
      echo "mariadb_server.sh: the server did not stop in ${stop_timeout} s; killing it" >&2
      kill -KILL "$pid"
    fi
  fi
  rm -f "$dir/mariadbd.pid"
}

# The statements that make an empty data directory a server with the test databases: the system
# tables, as the server's packages ship them, then the databases and the accounts.
install_statements() {
  local database
  echo "CREATE DATABASE IF NOT EXISTS mysql;"
  echo "USE mysql;"
  echo "SET @auth_root_socket=NULL;"
  cat "$system_sql/mysql_system_tables.sql" "$system_sql/mysql_performance_tables.sql" \
    "$system_sql/mysql_system_tables_data.sql"
  # The system tables give root password-less accounts on the loopback addresses; only the one on
  # the socket file stays. Account statements then need the grant tables, which a bootstrap run
  # has not loaded yet.
  echo "DELETE FROM global_priv WHERE User = 'root' AND Host <> 'localhost';"
  echo "DELETE FROM proxies_priv WHERE Host <> 'localhost';"
  echo "FLUSH PRIVILEGES;"
  for database in sonvik_songs sonvik_largest_id; do
    echo "CREATE DATABASE $database;"
    echo "USE $database;"
    cat "$schema"
  done
  echo "CREATE DATABASE sonvik_no_tables;"
  echo "CREATE USER 'sonvik'@'127.0.0.1' IDENTIFIED BY 'sonvik-test-0b5e';"
  for database in sonvik_songs sonvik_largest_id sonvik_no_tables; do
    echo "GRANT SELECT, INSERT, DELETE ON $database.* TO 'sonvik'@'127.0.0.1';"
  done
  echo "CREATE USER 'sonvik_gbk'@'127.0.0.1' IDENTIFIED BY 'sonvik-gbk-5d27';"
  echo "GRANT SELECT, INSERT, DELETE ON sonvik_songs.* TO 'sonvik_gbk'@'127.0.0.1';"
  echo "CREATE USER 'sonvik_admin'@'127.0.0.1' IDENTIFIED BY 'sonvik-admin-9c41';"
  echo "GRANT ALL PRIVILEGES ON *.* TO 'sonvik_admin'@'127.0.0.1' WITH GRANT OPTION;"
}

start_server() {
  [ -x "$mariadbd" ] || fail "$mariadbd is missing (Debian package mariadb-server-core)"
  [ -r "$schema" ] || fail "cannot read $schema"
  mkdir -p "$dir"
  stop_server  # one left behind by an interrupted run
  rm -rf "$dir/data" "$dir/tmp" "$dir/port" "$dir/socket" "$dir/mariadbd.err"
  mkdir -p "$dir/data" "$dir/tmp"

  set_server_options
  if ! install_statements | "$mariadbd" "${server_options[@]}" --bootstrap --log-warnings=0 \
    --enforce-storage-engine="" --max-allowed-packet=8M >"$dir/install.log" 2>&1; then
    tail -n 20 "$dir/install.log" >&2
    fail "installing the server in $dir/data failed"
  fi

  local attempt port pid=""
  for attempt in $(seq 20); do
    port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    # Its own session, with no terminal and none of the test's pipes, so that the test ends.
    setsid "$mariadbd" "${server_options[@]}" --port="$port" --bind-address=127.0.0.1 \
      --socket="$dir/socket" --pid-file="$dir/mariadbd.pid" --log-error="$dir/mariadbd.err" \
      --skip-name-resolve --max-allowed-packet=64M "--init-connect=$init_connect" \
      </dev/null >/dev/null 2>&1 &
    local launched=$!
    for _ in $(seq $((start_timeout * 10))); do
      if grep -q "ready for connections" "$dir/mariadbd.err" 2>/dev/null; then
        pid=$(cat "$dir/mariadbd.pid")
        break 2
      fi
      kill -0 "$launched" 2>/dev/null || break
      sleep 0.1
    done
    if kill -0 "$launched" 2>/dev/null; then
      kill -KILL "$launched"
      fail "the server was not ready in ${start_timeout} s"
    fi
    wait "$launched" 2>/dev/null || true
    grep -q "Address already in use" "$dir/mariadbd.err" 2>/dev/null \
      || fail "the server did not start (attempt $attempt, port $port)"
    rm -f "$dir/mariadbd.err"
  done
  [ -n "$pid" ] || fail "found no free port for the server"
  echo "$port" >"$dir/port"
  echo "MariaDB server $pid listens on 127.0.0.1:$port"
}

[ $# -ge 2 ] || fail "usage: mariadb_server.sh start DIR SCHEMA | stop DIR"
# The server takes relative paths from its base directory, not from here.
dir=$(realpath -m -- "$2")
readonly dir
case "$1" in
  start)
    [ $# -eq 3 ] || fail "usage: mariadb_server.sh start DIR SCHEMA"
    readonly schema=$3
    start_server
    ;;
  stop)
    stop_server
    rm -rf "$dir/data" "$dir/tmp" "$dir/port" "$dir/socket"
    ;;
  *) fail "unknown command $1" ;;
esac
