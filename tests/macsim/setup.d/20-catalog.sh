# The block list the fake curl serves until a test lays its own (hosts format: comments,
# loopback lines and "0.0.0.0 <name>" lines).
mkdir -p "$MACSIM_STATE/curl"
cat >"$MACSIM_STATE/curl/list" <<'LIST'
# Title: simulated block list
# Date: 2026-01-05

127.0.0.1 localhost
127.0.0.1 localhost.localdomain
255.255.255.255 broadcasthost
::1 localhost
0.0.0.0 0.0.0.0

# [ads]
0.0.0.0 ads.example.com
0.0.0.0 tracker.example.net
0.0.0.0 telemetry.example.org
LIST
