#!/usr/bin/env bash
# Times the headless regression mode on the bundled samples/ and on a generated folder of about
# 500 part copies, and prints for each: wall time, sheets used, utilisation and the area lower
# bound on the sheet count (placed net area over one sheet's area, rounded up).
#   bench/regressionBench.sh [copies]     (default 500; uses build/orbelant, builds when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
copies="${1:-500}"
[ -x build/orbelant ] || bash scripts/build.sh

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 samples/makeSamples.py --copies "$copies" "$work/large" >/dev/null

run() {
  local label="$1" folder="$2"
  local start end status=0
  start=$(date +%s.%N)
  # Each run gets its own data folder and settings, so no saved job or setting carries over.
  APPIMAGE="$work/$label/Orbelant.AppImage" XDG_CONFIG_HOME="$work/$label/config" \
    QT_QPA_PLATFORM=offscreen ./build/orbelant --regression-dxf "$folder" \
    >"$work/$label.json" 2>"$work/$label.err" || status=$?
  end=$(date +%s.%N)
  /usr/bin/python3 - "$label" "$status" "$start" "$end" "$work/$label.json" "$work/$label.err" <<'PY'
import json, math, sys
label, status, start, end, out, err = sys.argv[1:]
imported = next((l.strip() for l in open(err) if l.startswith("imported ")), "")
wall = float(end) - float(start)
try:
    result = json.loads(open(out).readline())
except ValueError:
    print(f"{label}: exit {status} after {wall:.1f} s, no summary ({imported})")
    sys.exit(0)
sheets = result["sheets"]
area = sum(s["width"] * s["height"] for s in sheets)
net = sum(s["utilization"] * s["width"] * s["height"] for s in sheets)
one = sheets[0]["width"] * sheets[0]["height"] if sheets else 0
bound = math.ceil(net / one - 1e-9) if one else 0
copies = sum(s["parts"] for s in sheets)
print(f"{label}: {imported}; wall {wall:.1f} s; {copies} copies on {len(sheets)} sheets; "
      f"utilisation {net / area if area else 0:.3f}; area lower bound {bound} sheets; exit {status}")
PY
}

run samples "$PWD/samples"
run large "$work/large"
