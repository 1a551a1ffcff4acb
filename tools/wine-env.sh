# Sourced by the scripts that run Windows programs: a Wine prefix of the build tree's own, an Xvfb
# display, and a warm wineserver whose output goes nowhere (a server that inherits a pipe keeps the
# reader of that pipe waiting for ever).
wine_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=$wine_root/build/x86_64/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;winedbg.exe=d"
wine_state=$wine_root/build/x86_64/wine.env
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64

wine_prepare_prefix() {
    [ -f "$WINEPREFIX/.companion-ready" ] && return 0
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # No Mono or Gecko: their install prompts would wait for a click.
    WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d" \
        "$WINE64" wineboot -i </dev/null >/dev/null 2>&1
    "$WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1
    "$WINE64" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
    "$WINESERVER" -w </dev/null >/dev/null 2>&1
    touch "$WINEPREFIX/.companion-ready"
}

wine_start() {
    wine_prepare_prefix
    # Drive Q: has no free space at all (a file system that reports none), for tests of the refusals
    # that a full disk must cause.
    ln -sfn /proc "$WINEPREFIX/dosdevices/q:"
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>"$fdfile" </dev/null >/dev/null 2>&1 &
    wine_xvfb_pid=$!
    for _ in $(seq 50); do [ -s "$fdfile" ] && break; sleep 0.1; done
    export DISPLAY=:$(head -n1 "$fdfile")
    rm -f "$fdfile"
    printf 'DISPLAY=%s\n' "$DISPLAY" >"$wine_state"
    "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true # already running: keep it
    "$WINE64" cmd /c exit </dev/null >/dev/null 2>&1 || true
}

wine_stop() {
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    [ -n "${wine_xvfb_pid:-}" ] && kill "$wine_xvfb_pid" 2>/dev/null || true
    rm -f "$wine_state"
}
