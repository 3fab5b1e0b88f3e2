# Sourced by the shell tests that wait for something to happen (a window, a service, a file).
# until_true SECONDS COMMAND...: runs the command every tenth of a second until it succeeds; fails
# once SECONDS have passed without.
until_true() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
