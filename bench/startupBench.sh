#!/usr/bin/env bash
# Times the window start-up under a virtual X display: the splash's first frame, the main
# window built, and the main window's first frame, in milliseconds from the start of the
# start-up sequence. Each run uses a fresh data folder and ends by itself (page tour).
#   bench/startupBench.sh [program] [runs]
set -euo pipefail
program=${1:-build/orbelant}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'run\tsplash_frame_ms\tmain_built_ms\tmain_frame_ms\n'
for i in $(seq 1 "$runs"); do
  home="$work/$i"
  mkdir -p "$home"
  HOME="$home" XDG_CONFIG_HOME="$home/config" APPIMAGE="$home/Orbelant.AppImage" LANG=en_US.UTF-8 \
    QT_LOGGING_RULES="orbelant.startup.debug=true" \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$program" --smoke-pages >/dev/null 2>"$home/err" || true
  pick() { sed -n "s/.*$1 at \([0-9]*\) ms.*/\1/p" "$home/err" | head -1; }
  printf '%s\t%s\t%s\t%s\n' "$i" "$(pick 'first splash frame')" "$(pick 'main window built')" \
    "$(pick 'main window first frame')"
done
