# Sourced by the shell tests and benchmarks: the one way they start an X
# server of their own (tests/support/xvfbserver.h is C++'s, xvfb.py Python's).
#
# vtme_start_xvfb FOLDER [SCREEN]
#   Starts Xvfb on a display number it picks itself (-displayfd), so that it
#   never meets another server, with SCREEN (default 1280x1024x24) and no TCP;
#   its messages go to FOLDER/xvfb.log. Waits at most 30 s for it to accept
#   clients, then exports DISPLAY and sets VTME_XVFB_PID (the caller ends it).
#   Returns 1, with the log on standard error and no server left, when it did
#   not start.
vtme_start_xvfb() {
    local folder=$1 screen=${2:-1280x1024x24} number=""
    rm -f "$folder/xvfb-display"
    mkfifo "$folder/xvfb-display" || return 1
    # It writes the number once it listens; reading the FIFO waits for that,
    # and ends with nothing when the server dies first.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp 3>"$folder/xvfb-display" \
        2>"$folder/xvfb.log" &
    VTME_XVFB_PID=$!
    read -r -t 30 number <"$folder/xvfb-display"
    rm -f "$folder/xvfb-display"
    if [[ -z $number ]]; then
        echo "Xvfb did not start: $(cat "$folder/xvfb.log")" >&2
        kill "$VTME_XVFB_PID" 2>/dev/null
        wait "$VTME_XVFB_PID" 2>/dev/null
        unset VTME_XVFB_PID
        return 1
    fi
    export DISPLAY=":$number"
}
