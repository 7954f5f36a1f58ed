#!/usr/bin/env bash
# Times the headless regression mode on the bundled samples/, on generated folders of laser parts
# (about N copies each, samples/makeSamples.py --copies N) and on the detailed drawings of
# bench/detailedDrawings (three Bezier-ornament panels with a dozen small parts, 89 letters as
# paths, two detailed badges with three inlays, and 2,500 rings of 5,000 circles), and prints for each: wall and CPU time (user + system, all threads), sheets used,
# utilisation, the area lower bound on the sheet count (placed net area over one sheet's area,
# rounded up), and the run's placement and post-optimisation times from its profile line.
#   bench/regressionBench.sh [copies...]   (default 500; uses build/orbelant, or the program
#                                           $ORBELANT names, and build/bench/detailedDrawings;
#                                           builds when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$#" -gt 0 ] || set -- 500
program="$(realpath "${ORBELANT:-build/orbelant}")"
{ [ -x "$program" ] && [ -x build/bench/detailedDrawings ]; } || bash scripts/build.sh

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for copies in "$@"; do
  /usr/bin/python3 samples/makeSamples.py --copies "$copies" "$work/copies-$copies" >/dev/null
done
build/bench/detailedDrawings "$work/detailed" 2>/dev/null

run() {
  local label="$1" folder="$2"
  local status=0
  # Each run gets its own data folder and settings, so no saved job or setting carries over.
  APPIMAGE="$work/$label/Orbelant.AppImage" XDG_CONFIG_HOME="$work/$label/config" \
    QT_QPA_PLATFORM=offscreen /usr/bin/time -f "TIME wall=%e user=%U system=%S" -o "$work/$label.time" \
    "$program" --regression-dxf "$folder" \
    >"$work/$label.json" 2>"$work/$label.err" || status=$?
  /usr/bin/python3 - "$label" "$status" "$work/$label.time" "$work/$label.json" "$work/$label.err" <<'PY'
import json, math, re, sys
label, status, timing, out, err = sys.argv[1:]
lines = open(err, errors="replace").read().splitlines()
imported = next((l.strip() for l in lines if l.startswith("imported ")), "")
times = dict(re.findall(r"(\w+)=([\d.]+)", open(timing).read()))
wall = float(times.get("wall", 0))
cpu = float(times.get("user", 0)) + float(times.get("system", 0))
profile = next((l for l in lines if l.startswith("NEST_PROFILE phase=job")), "")
fields = dict(re.findall(r"(\w+)=(\d+)", profile))
placement = int(fields.get("placementMs", 0)) / 1000
post = int(fields.get("postMs", 0)) / 1000
phases = (f"placement {placement:.1f} s, post {post:.1f} s"
          + (f" ({post / placement:.1f}x)" if placement > 0 else ""))
# The run's own stage times, the preparation first, stages of 100 ms or more in run order.
stages = [("prepare", int(fields.get("prepareMs", 0)))]
stages += [(name, int(ms)) for name, ms in
           (re.findall(r"NEST_PROFILE phase=stage name=(\S+) ms=(\d+)", "\n".join(lines)))]
stageText = ", ".join(f"{name} {ms} ms" for name, ms in stages if ms >= 100 or name == "prepare")
try:
    result = json.loads(open(out).readline())
except ValueError:
    print(f"{label}: exit {status} after {wall:.1f} s wall, {cpu:.1f} s CPU, no summary ({imported})")
    sys.exit(0)
sheets = result["sheets"]
area = sum(s["width"] * s["height"] for s in sheets)
net = sum(s["utilization"] * s["width"] * s["height"] for s in sheets)
one = sheets[0]["width"] * sheets[0]["height"] if sheets else 0
bound = math.ceil(net / one - 1e-9) if one else 0
copies = sum(s["parts"] for s in sheets)
print(f"{label}: {imported}; wall {wall:.1f} s, CPU {cpu:.1f} s; {phases}; {copies} copies on "
      f"{len(sheets)} sheets; utilisation {net / area if area else 0:.4f}; area lower bound "
      f"{bound} sheets; exit {status}\n    stages: {stageText}")
PY
}

run samples "$PWD/samples"
for copies in "$@"; do
  run "copies-$copies" "$work/copies-$copies"
done
run ornament "$work/detailed/ornament"
run letters "$work/detailed/letters"
run badges "$work/detailed/badges"
run rings "$work/detailed/rings"
