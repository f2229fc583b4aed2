#!/usr/bin/env bash
# Starts the standalone application as a user would, on an X display with a window manager:
# its window "Tamro" must appear and hold the 1000 x 450 editor, closing it through the window
# manager must end the program cleanly, and the program must leave its settings file behind.
#
# Usage: standalone_test.sh PATH_TO_TAMRO_STANDALONE
# Uses $DISPLAY when it is a usable 24-bit screen large enough for the window; otherwise it
# starts its own Xvfb. Starts openbox when no window manager runs on the display.
# TAMRO_STANDALONE_SCREENSHOT=file.png saves a picture of the screen once the window is up.

set -u

app=${1:-}
window_wait_seconds=30
exit_wait_seconds=20
editor_width=1000
editor_height=450
min_title_bar_height=20

say()  { echo "standalone test: $*"; }
fail() { echo "standalone test FAILED: $*" >&2; show_log; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tamro-standalone.XXXXXX") || { echo "cannot make a temporary directory" >&2; exit 1; }
app_pid=""
wm_pid=""
xvfb_pid=""

show_log() {
    if [ -s "$work/app.log" ]; then
        echo "--- application output ---" >&2
        tail -n 40 "$work/app.log" >&2
    fi
}

stop_process() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null; return 0; }
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

cleanup() {
    stop_process "$app_pid"
    stop_process "$wm_pid"
    stop_process "$xvfb_pid"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

[ -n "$app" ] || fail "no application path given"
[ -x "$app" ] || fail "$app is not an executable file"

for tool in xwininfo xprop wmctrl openbox; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed (x11-utils, wmctrl, openbox)"
done

# ---------------------------------------------------------------------------------------------
# The display

display_is_usable() {
    local info width height depth
    info=$(DISPLAY=$1 timeout 5 xwininfo -root 2>/dev/null) || return 1
    width=$(awk '/^ *Width:/ { print $2 }' <<<"$info")
    height=$(awk '/^ *Height:/ { print $2 }' <<<"$info")
    depth=$(awk '/^ *Depth:/ { print $2 }' <<<"$info")
    [ "${width:-0}" -ge 1100 ] && [ "${height:-0}" -ge 600 ] && [ "${depth:-0}" -ge 24 ]
}

start_own_display() {
    command -v Xvfb >/dev/null 2>&1 || fail "no usable DISPLAY and Xvfb is not installed"

    local n attempts=0
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        [ "$attempts" -lt 3 ] || break
        attempts=$((attempts + 1))

        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!

        for _ in $(seq 50); do
            kill -0 "$xvfb_pid" 2>/dev/null || break
            if display_is_usable ":$n"; then
                export DISPLAY=":$n"
                say "started Xvfb on $DISPLAY"
                return 0
            fi
            sleep 0.2
        done

        # Lost a race for this display number, or the server did not come up: try the next.
        stop_process "$xvfb_pid"
        xvfb_pid=""
    done

    fail "could not start Xvfb on a free display from :90 to :140: $(tail -n 5 "$work/xvfb.log" 2>/dev/null)"
}

if [ -n "${DISPLAY:-}" ] && display_is_usable "$DISPLAY"; then
    say "using display $DISPLAY"
else
    [ -n "${DISPLAY:-}" ] && say "display $DISPLAY is missing, smaller than 1100 x 600 or not 24-bit"
    start_own_display
fi

# ---------------------------------------------------------------------------------------------
# The window manager: closing a window as a user does goes through it.

window_manager_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"
}

if window_manager_running; then
    say "a window manager already runs on $DISPLAY"
else
    mkdir -p "$work/wm-home"
    HOME="$work/wm-home" openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!

    for _ in $(seq 100); do
        window_manager_running && break
        kill -0 "$wm_pid" 2>/dev/null || fail "openbox exited at once: $(tail -n 5 "$work/openbox.log")"
        sleep 0.1
    done

    window_manager_running || fail "openbox did not come up within 10 s"
    say "started openbox"
fi

# ---------------------------------------------------------------------------------------------
# The application, with a fresh home so that it starts from no settings and writes its own.

home="$work/home"
mkdir -p "$home"

env -u XDG_CONFIG_HOME HOME="$home" "$app" >"$work/app.log" 2>&1 &
app_pid=$!
say "started $app (pid $app_pid)"

# JUCE sets the title as a UTF-8 WM_NAME, which wmctrl does not read, so ask xprop.
window_title() {
    xprop -id "$1" _NET_WM_NAME WM_NAME 2>/dev/null \
        | sed -n 's/^[A-Z_]*([A-Z0-9_]*) = "\(.*\)"$/\1/p' | head -n 1
}

# Prints the id of the application's top-level window titled exactly "Tamro", if there is one.
find_window() {
    local id pid
    while read -r id _ pid _; do
        [ "$pid" = "$app_pid" ] || [ "$pid" = 0 ] || continue
        if [ "$(window_title "$id")" = "Tamro" ]; then
            echo "$id"
            return 0
        fi
    done < <(wmctrl -lp 2>/dev/null)
    return 1
}

window=""
for _ in $(seq $((window_wait_seconds * 5))); do
    kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid"; fail "the application exited (status $?) before showing its window"; }
    window=$(find_window)
    [ -n "$window" ] && break
    sleep 0.2
done

if [ -z "$window" ]; then
    echo "windows on $DISPLAY (id, desktop, pid, title):" >&2
    while read -r id desktop pid _; do
        echo "  $id $desktop $pid \"$(window_title "$id")\"" >&2
    done < <(wmctrl -lp 2>/dev/null)
    fail "no window titled \"Tamro\" appeared within $window_wait_seconds s"
fi

say "window $window is up"

# Let the first layout and paint settle before measuring and taking the picture.
sleep 1

geometry=$(xwininfo -id "$window") || fail "xwininfo cannot read window $window"
width=$(awk '/^ *Width:/ { print $2 }' <<<"$geometry")
height=$(awk '/^ *Height:/ { print $2 }' <<<"$geometry")
say "window size ${width} x ${height}"

if [ -n "${TAMRO_STANDALONE_SCREENSHOT:-}" ] && command -v import >/dev/null 2>&1; then
    import -window root "$TAMRO_STANDALONE_SCREENSHOT" && say "screenshot saved to $TAMRO_STANDALONE_SCREENSHOT"
fi

# The window draws its own title bar with the options button above the editor.
[ "${width:-0}" -ge "$editor_width" ] \
    || fail "window is ${width} pixels wide, too narrow for the ${editor_width}-pixel editor"
[ "${height:-0}" -ge $((editor_height + min_title_bar_height)) ] \
    || fail "window is ${height} pixels high, too low for the ${editor_height}-pixel editor and its title bar"

# ---------------------------------------------------------------------------------------------
# Close as a user would, through the window manager.

wmctrl -i -c "$window" || fail "wmctrl could not ask window $window to close"

exited=0
for _ in $(seq $((exit_wait_seconds * 10))); do
    if ! kill -0 "$app_pid" 2>/dev/null; then
        exited=1
        break
    fi
    sleep 0.1
done

[ "$exited" -eq 1 ] || fail "the application still runs $exit_wait_seconds s after its window was closed"

wait "$app_pid"
status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "the application exited with status $status after its window was closed"
say "the application exited cleanly"

# ---------------------------------------------------------------------------------------------
# The settings file, with the processor's state in it.

settings=$(find "$home" -type f -name "Tamro.settings" -print -quit)
[ -n "$settings" ] || { find "$home" >&2; fail "no Tamro.settings was written under the application's home"; }
say "settings written to ${settings#"$home"/}"

grep -q "<PROPERTIES" "$settings" || fail "$settings is not a properties file"
grep -q 'name="filterState"' "$settings" || fail "$settings holds no saved plug-in state (filterState)"

say "passed"
exit 0
